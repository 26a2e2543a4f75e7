// CActor: taking an object to throw, throwing it straight or along a ballistic arc, and the
// ballistic functions with the stock tunables they read.
#include <algorithm>
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CActor/ThrowVectors.h"
#include "Main/GameContext.h"
#include "stock/BindToJoint.h"

namespace grim {

namespace {

using namespace attack;

// NaN and infinity count as absent, so they cannot spread into the throw arithmetic.
double TweakNumber(const Value& v, double fallback) {
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : fallback;
}

// A new object of the actor's `ThrowableItem`, with its context; nothing, said in the log, when
// the template is missing.
std::unique_ptr<CObject> CloneThrowable(const CActor& a, GameContext& S, const char* operation) {
    const ActorAiParams* ai = a.AiParams.get();
    // The result is null without AI parameters, without an item name or without its template. A
    // non-null result therefore proves that `AiParams` exists, and both callers use it unchecked
    // after this.
    auto proto = ai && ai->ThrowableItem ? S.Templates.CloneTemplate(*ai->ThrowableItem) : nullptr;
    if (!proto) {
        S.E.sys->Log("CActor '" + a._Name + "': " + operation + " without a throwable template '" +
                     (ai && ai->ThrowableItem ? *ai->ThrowableItem : std::string()) + "'; nothing thrown");
        return nullptr;
    }
    proto->SetContext(&S);
    return proto;
}

}  // namespace

double StockGravity(const StockContext& ctx) {
    const Table* tweak = ctx.Tweak.AsTable();
    const Table* global = tweak ? tweak->Get("GlobalData").AsTable() : nullptr;
    const double g = global ? TweakNumber(global->Get("Gravity"), 9.81) : 9.81;
    // Zero and negative gravity are replaced too, because the launch formulas need a pull
    // downwards to give an arc.
    return g > 0 ? g : 9.81;
}

double MonsterMonsterDamageModif(const StockContext& ctx) {
    const Table* tweak = ctx.Tweak.AsTable();
    return tweak ? TweakNumber(tweak->Get("MonsterMonsterDamageModif"), 1) : 1;
}

// The pitch is the flat-arc approximation g * d / (2 * v * v), plus height over distance for a
// raised target. With g 9.81, distance 10 and velocity 20 it is about 0.123 radians; a height of 1
// adds 0.1. `maxPitch` is in radians and must not be negative, or the clamp has no valid range.
ThrowVector CalcThrowVectorGivenVelocity(double g, double distance, double velocity, double angleXZ,
                                         std::optional<double> deltaY, double maxPitch) {
    if (!(distance > 0)) distance = 0.1;
    double pitch = g * distance / (2 * velocity * velocity);
    if (deltaY) pitch += *deltaY / distance;
    // NaN is tested first because a clamp would let it through. A velocity of 0 makes the pitch
    // infinite, which the clamp turns into the limit, and the launch vector is then zero.
    pitch = std::isnan(pitch) ? maxPitch : std::clamp(pitch, -maxPitch, maxPitch);
    const Vec3 v{velocity * std::cos(pitch) * std::cos(angleXZ), velocity * std::sin(pitch),
                 velocity * std::cos(pitch) * std::sin(angleXZ)};
    return {v, pitch};
}

// Solves the arc for the speed at a fixed angle. With g 9.81, distance 10 and 45 degrees, level
// ground gives a square of 98.1 and a speed of about 9.9; a target 2 higher gives 981 / 8, about
// 11.1.
ThrowVector CalcThrowVectorGivenAngle(double g, double distance, double angle, double angleXZ,
                                      std::optional<double> deltaY) {
    if (!(distance > 0)) distance = 0.1;
    const double a = angle * kDeg;
    const double level = distance * g / std::sin(2 * a);
    // A target on or above the line of the launch angle cannot be reached at any speed: at 45
    // degrees and distance 10, a height of 10 or more makes the divisor zero or negative, and the
    // level value is used.
    const double square =
        deltaY ? distance * distance * g / ((distance * std::tan(a) - *deltaY) * 2 * std::cos(a) * std::cos(a)) : level;
    // A square that is not finite counts as not above 0.
    auto usable = [](double q) { return std::isfinite(q) && q > 0; };
    const double speed = usable(square) ? std::sqrt(square) : usable(level) ? std::sqrt(level) : 8;
    const Vec3 v{speed * std::cos(a) * std::cos(angleXZ), speed * std::sin(a), speed * std::cos(a) * std::sin(angleXZ)};
    return {v, speed};
}

// Creates the item and ties it to the throwing joint; ThrowTaken later frees and launches it.
void CActor::TakeToThrow() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    auto proto = CloneThrowable(*this, S, "TakeToThrow");
    if (!proto) return;
    const ActorAiParams* ai = AiParams.get();
    proto->ObjOwner = Ref<CObject>(this);
    // The container owns the object from here on, so the code goes on with the pointer it
    // returned; `proto` has been moved from.
    CObject* obj = S.GObjects.Add(S.TempObjName(), std::move(proto));
    obj->Apply();
    obj->Synchronize(0);
    // The physics object is off while the joint carries the item; ThrowTaken switches it on again.
    S.E.entity->PO_Enable(obj->_Entity, false);

    // One reference is kept for the held item, so an earlier one still held is marked for removal
    // before it is overwritten.
    if (CObject* old = _objTakenToThrow.get()) S.GObjects.ToKill(old);
    _objTakenToThrow = Ref<CObject>(obj);
    if (CAiBrain* brain = Brain()) RotateToVector(brain->_enemyLastSeenPoint);

    auto bind = std::make_unique<PBindToJoint>();
    bind->SetContext(&S);
    bind->New(obj->_Entity, _Entity, ai->throwItemBindTo.value_or(std::string()),
              ai->throwItemBindToOffset.value_or(Vec3{}));
    // One step of zero time before the binder is registered, so the item need not wait for the
    // next tick to be placed.
    bind->Tick2(0);
    // ThrowTaken uses this reference both to remove the binder and to tell a carried item from one
    // made on the spot.
    _proc = Ref<CObject>(S.AddObject(std::move(bind), 1, {}, {}, true));
    if (ai->hideMesh) S.E.impact->SetMeshVisibility(_Entity, *ai->hideMesh, false);
}

// Creates the item at the joint and throws it within the same call, with no binder in between. The
// yaw, the mode and the extra angle pass straight to ThrowTaken.
void CActor::ThrowImmid(std::optional<double> angleArg, bool straight, std::optional<std::string> joint,
                        std::optional<double> angleDiff, std::optional<double> jointOffsetX,
                        std::optional<double> jointOffsetY, std::optional<double> jointOffsetZ) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    auto proto = CloneThrowable(*this, S, "ThrowImmid");
    if (!proto) return;
    const ActorAiParams* ai = AiParams.get();
    const std::string jointName = joint ? *joint : ai->throwItemBindTo.value_or(std::string());
    const int index = S.E.mdl->GetJointIndex(_Entity, jointName);
    Vec3 offset;
    // The template's offset goes before the arguments, and these count only when Z is given: X and
    // Y alone leave the offset at zero.
    if (ai->throwItemBindToOffset) {
        offset = *ai->throwItemBindToOffset;
    } else if (jointOffsetZ) {
        offset = {jointOffsetX.value_or(0), jointOffsetY.value_or(0), *jointOffsetZ};
    }
    const Vec3 start = S.E.mdl->TransformPointByJoint(_Entity, index, offset);

    std::optional<Quat> rotation;
    if (ActorHooks().GetThrowItemRotation) rotation = ActorHooks().GetThrowItemRotation(*this);
    // An actor takes the rotation as its field; an item's `Rot` is Euler angles, so its entity
    // is turned once it stands.
    if (rotation && proto->IsActor())
        proto->SetField("Rot", Value::List({rotation->w, rotation->x, rotation->y, rotation->z}));
    proto->ObjOwner = Ref<CObject>(this);
    proto->SetField("_joint", index);
    // Position and joint are set as fields before Apply, so they are already there when the object
    // is set up.
    proto->SetField("Pos", ToValue(start));
    CObject* obj = S.GObjects.Add(S.TempObjName(), std::move(proto));
    obj->Apply();
    obj->Synchronize(0);
    if (rotation && !obj->IsActor() && obj->_Entity != NoEntity) S.E.entity->SetQuaternion(obj->_Entity, *rotation);
    _objTakenToThrow = Ref<CObject>(obj);
    ThrowTaken(angleArg, straight, angleDiff);
    if (ai->hideMesh) S.E.impact->SetMeshVisibility(_Entity, *ai->hideMesh, false);
}

// Launches the held object and returns the direction used. A straight throw returns a yaw from +Z,
// a ballistic one a plane angle from +X, and a call that throws nothing returns the actor's
// facing.
double CActor::ThrowTaken(std::optional<double> forceYaw, bool straight, std::optional<double> angleDiff) {
    if (!HasContext()) return angle;
    GameContext& S = GameCtx(*this);
    ENTITY& ent = *S.E.entity;
    CObject* obj = _objTakenToThrow.get();
    const ActorAiParams* ai = AiParams.get();
    CAiBrain* brain = Brain();

    // The start point.
    const Vec3 raised{_groundx, _groundy + 1.4, _groundz};
    Vec3 start = raised;
    // The binder goes first, even if no throw follows, so that it does not go on tying the object
    // to the hand. In ragdoll mode the start is the actor's own joint, otherwise the place where
    // the object was held.
    if (CObject* proc = _proc.get()) {
        S.GObjects.ToKill(proc);
        _proc.reset();
        if (_throwModeRagdoll && ai) {
            start = S.E.mdl->GetJointPos(_Entity, S.E.mdl->GetJointIndex(_Entity, ai->throwItemBindTo.value_or("")));
        } else if (obj) {
            start = ent.GetPosition(obj->_Entity);
        }
    } else if (obj) {
        const Value model = obj->GetField("Model");
        // An object with a model starts from its joint 0, one without from its entity's position.
        start = model.IsString() && !model.AsString().empty() ? S.E.mdl->GetJointPos(obj->_Entity, 0)
                                                              : ent.GetPosition(obj->_Entity);
    }
    // 2.
    if (!obj || !ai) {
        _objTakenToThrow.reset();
        return angle;
    }

    // The target, and the body switched on.
    const double deltaY = ai->throwDeltaY.value_or(1.2);
    // The aim point falls back in steps: the closest enemy's ground point, then where an enemy was
    // last seen, then the actor's own ground when it has no brain. Each is raised by `deltaY`.
    const Vec3 lastSeen = brain ? brain->_enemyLastSeenPoint : Vec3{_groundx, _groundy, _groundz};
    Vec3 target = Add(lastSeen, {0, deltaY, 0});
    if (CObject* enemy = brain ? brain->r_closestEnemy.get() : nullptr) target = Add(GroundOf(*enemy), {0, deltaY, 0});
    // Must come before the velocities are set, since TakeToThrow left the physics object disabled.
    S.E.entity->PO_Enable(obj->_Entity, true);
    obj->SetField("_enabled", true);

    // The limits.
    const GunRecord* gun = ai->weapon ? &*ai->weapon : nullptr;
    // The item's own limit goes first, then the weapon's, then 30 degrees.
    const double yawLimit = ai->throwMaxAngleYawDiff.value_or(gun && gun->maxYaw ? *gun->maxYaw : 30) * kDeg;
    const Vec3 facing{std::sin(angle), 0, std::cos(angle)};
    // If target and start coincide there is no direction to take, and the throw goes where the
    // actor faces.
    Vec3 v = Unit(Sub(target, start), facing);
    double throwAngle = angle;
    const double spin = ai->throwAngularVelocitySpeed.value_or(0);

    if (straight) {
        // Straight at the target, within the limits; a yaw grows from +Z towards +X.
        const double pitchLimit =
            ai->throwMaxAnglePitchDiff.value_or(gun && gun->maxPitch ? *gun->maxPitch : 30) * kDeg;
        double yaw = std::atan2(v.x, v.z);
        bool rebuild = false;
        const double turn = AngDist(angle, yaw);
        // Facing 0 with a target at 50 degrees and a limit of 30, the yaw becomes 30. The extra
        // angle is added after this and may pass the limit: 10 more gives 40.
        if (std::abs(turn) > yawLimit) {
            yaw = angle + (turn > 0 ? yawLimit : -yawLimit);
            rebuild = true;
        }
        if (angleDiff) {
            yaw += *angleDiff * kDeg;
            rebuild = true;
        }
        // This pitch is positive downwards, hence the minus in the rebuilt vector. From 3 above
        // the target at a horizontal distance of 3 it is 45 degrees; limited to 30, the unit
        // vector's height is -0.5.
        double pitch = std::atan2(start.y - target.y, std::hypot(target.x - start.x, target.z - start.z));
        if (std::abs(pitch) > pitchLimit) {
            pitch = std::clamp(pitch, -pitchLimit, pitchLimit);
            rebuild = true;
        }
        if (rebuild) v = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
        if (!ai->throwVelocity) S.E.sys->Log("CActor '" + _Name + "': a straight throw without throwVelocity");
        // Without a velocity the vector becomes zero, and the object falls from where it is.
        v = grim::Scale(v, ai->throwVelocity.value_or(0));
        if (spin != 0) {
            const double w = -spin * S.FRand(0.8, 1.2);
            // The axis is horizontal and at right angles to the throw, so the object tumbles along
            // its path. A spin of 10 gives a rate between -8 and -12.
            S.E.impact->SetAngularVelocity(obj->_Entity, {std::cos(yaw) * w, 0, -std::sin(yaw) * w});
        }
        if (Finite(v)) {
            ent.SetVelocity(obj->_Entity, v);
        } else {
            S.E.sys->Log("CActor '" + _Name + "': a straight throw without a finite direction; the object drops");
        }
        throwAngle = yaw;
        if (ActorHooks().OnThrow) ActorHooks().OnThrow(*this, v, yaw, pitch);
    } else {
        // Ballistic; a plane angle grows from +X towards +Z.
        const double pitchLimit = ai->throwMaxAnglePitchDiff.value_or(45) * kDeg;
        // Closer targets are treated as 4 away. `throwDistMinus` comes off afterwards, and the
        // launch functions take a result of 0 or less as 0.1.
        const double dist = std::max(4.0, std::hypot(target.x - start.x, target.z - start.z));
        double plane;
        if (!forceYaw) {
            const double turn = AngDist(angle, std::atan2(v.x, v.z));
            if (std::abs(turn) > yawLimit) {
                const double yaw = angle + (turn > 0 ? yawLimit : -yawLimit);
                v = {std::sin(yaw), 0, std::cos(yaw)};
            }
            plane = std::atan2(v.z, v.x);
        } else {
            // A forced angle is already a plane angle, from +X towards +Z, and skips the yaw
            // limit.
            plane = *forceYaw;
        }
        if (angleDiff) plane += *angleDiff * kDeg;
        // The height difference always comes from where the enemy was last seen.
        const double dy = lastSeen.y + 1.2 - start.y;
        const double d = dist - ai->throwDistMinus.value_or(0);
        const double g = StockGravity(S);
        Vec3 launch;
        // A set `throwAngle` decides the method even when a velocity is set too. The pitch limit
        // applies just to the velocity method, as the other takes its angle as given.
        if (!ai->throwAngle && ai->throwVelocity) {
            launch = CalcThrowVectorGivenVelocity(g, d, *ai->throwVelocity, plane, dy, pitchLimit).v;
        } else if (ai->throwAngle) {
            launch = CalcThrowVectorGivenAngle(g, d, *ai->throwAngle, plane, dy).v;
        } else {
            S.E.sys->Log("CActor '" + _Name + "': a ballistic throw without throwVelocity or throwAngle");
        }
        if (!Finite(launch)) {
            S.E.sys->Log("CActor '" + _Name + "': a ballistic throw without a finite velocity; the object drops");
            launch = {};
        }
        if (_throwModeRagdoll) {
            if (brain && brain->_JointH) {
                // The joint is unpinned first so that the launch velocity can move it.
                S.E.impact->SetPinnedJoint(obj->_Entity, *brain->_JointH, false);
                const Vec3 w{S.FRand(0, 8), S.FRand(0, 8), S.FRand(0, 8)};
                S.E.impact->ApplyVelocitiesToJointLinked(obj->_Entity, *brain->_JointH, launch, w);
            }
        } else {
            if (spin != 0) {
                const double w = -spin * S.FRand(0.8, 1.2);
                S.E.impact->SetAngularVelocity(obj->_Entity, {-std::sin(plane) * w, 0, std::cos(plane) * w});
            }
            // When this field holds a value, the launch velocity is stored in it for others to
            // read and the object gets none.
            if (_getVelOnly) {
                _getVelOnly = launch;
            } else {
                ent.SetVelocity(obj->_Entity, launch);
            }
        }
        throwAngle = plane;
        // Here the hook receives the aiming direction, not the launch velocity, and no pitch;
        // after a straight throw it receives the full velocity and the pitch.
        if (ActorHooks().OnThrow) ActorHooks().OnThrow(*this, v, plane, std::nullopt);
    }

    // 8, 9.
    if (brain && ai->escapeAfterThrowTime && *ai->escapeAfterThrowTime > 0) {
        // An escape time of 2 becomes a random 1.6 to 2.6.
        brain->escape = S.FRand(0.8, 1.3) * *ai->escapeAfterThrowTime;
    }
    // The thrown object lives on in its container; dropping the reference makes another call
    // without a new item throw nothing.
    _objTakenToThrow.reset();
    return throwAngle;
}

}  // namespace grim
