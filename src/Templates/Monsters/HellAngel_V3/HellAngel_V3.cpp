// HellAngel_V3's hooks, its take-off blast and its rocket-jump goal: see HellAngel_V3.h.
#include "Templates/Monsters/HellAngel_V3/HellAngel_V3.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "Classes/CActor/ThrowVectors.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "Templates/Items/Rocket.h"
#include "stock/Actions.h"

namespace grim {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRiseAbove = 1.8;  // the jump's line starts this far above the floor point
constexpr double kLandFrom = 0.1, kLandDepth = 5.0;

// The order matters: the product applies b first and then a.
Quat Mul(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

HellAngel_V3* AngelOf(CAiBrain& brain) {
    return dynamic_cast<HellAngel_V3*>(brain.Objactor());
}

bool OnFloor(const CActor& a) {
    const GameContext& S = GameCtx(a);
    // A missing entity or body interface also reads as not on the floor, so callers that take
    // false for airborne must check the entity themselves.
    return a._Entity != NoEntity && S.E.body && S.E.body->PO_IsOnFloor(a._Entity).onFloor;
}

// The point to aim at: the enemy's last seen point raised by the data's aiming height.
Vec3 AimPoint(const CActor& a, const CAiBrain& brain) {
    // The height is 1.2 both without AiParams and when they leave throwDeltaY out.
    const double dy = a.AiParams ? a.AiParams->throwDeltaY.value_or(1.2) : 1.2;
    return Add(brain._enemyLastSeenPoint, {0, dy, 0});
}

}  // namespace

// The angles are in radians and applied about x first, then y, then z. For example, y = pi / 2
// alone gives w and y of about 0.707 and zeros elsewhere.
Quat QuatFromEuler(double x, double y, double z) {
    const Quat qx{std::cos(x / 2), std::sin(x / 2), 0, 0};
    const Quat qy{std::cos(y / 2), 0, std::sin(y / 2), 0};
    const Quat qz{std::cos(z / 2), 0, 0, std::sin(z / 2)};
    return Mul(qz, Mul(qy, qx));
}

// ---- the goal ----

void RocketJumpGoal::DeclareFields(FieldList<RocketJumpGoal>& f) {
    f.Add("lastTimeRJump", &RocketJumpGoal::lastTimeRJump)
        .Add("lastTimeRJumpRnd", &RocketJumpGoal::lastTimeRJumpRnd)
        .Add("mode", &RocketJumpGoal::mode);
}

// Asking has an effect: a due jump restarts the timer and draws a new random extra wait, so an
// additional call could use up a jump.
double RocketJumpGoal::Evaluate(CAiBrain& brain) {
    if (active) return 0.6;
    HellAngel_V3* a = AngelOf(brain);
    if (!a || !a->RJumpFreq || !a->JumpVelocity || !a->HasContext()) return 0;
    const double now = brain._currentTime;
    // An enemy still counts for one second after it was last seen.
    const bool hasEnemy = brain.r_closestEnemy.get() || brain._enemyLastSeenTime + 1.0 > now;
    if (!hasEnemy || a->_state == "ATTACKING") return 0;
    // With the last jump at 10, a frequency of 5 and an extra of 1.5, the next is due after 16.5.
    if (!(lastTimeRJump + *a->RJumpFreq + lastTimeRJumpRnd < now)) return 0;
    // A jump that is due resets its timer at once, even when OnInit then refuses it.
    lastTimeRJump = now;
    lastTimeRJumpRnd = GameCtx(*a).FRand(0.0, 2.0);
    return 0.6;
}

void RocketJumpGoal::OnInit(CAiBrain& brain) {
    HellAngel_V3* a = AngelOf(brain);
    if (!a || !a->JumpVelocity || !a->HasContext()) return;
    GameContext& S = GameCtx(*a);
    // A speed of 20 under a gravity of 10 gives 40, twice the v * v / 2g of a free rise. The line
    // checked for a ceiling therefore ends above the point where the speed runs out.
    const double height = *a->JumpVelocity * *a->JumpVelocity / StockGravity(S);
    const Vec3 from{a->_groundx, a->_groundy + kRiseAbove, a->_groundz};
    const Vec3 top = Add(from, {0, height, 0});
    // A gravity of zero would make the height infinite, and this ends the attempt before any trace
    // is made.
    if (!Finite(top)) return;
    // A ceiling below the top, or an enemy that the top would not see: no jump.
    if (S.E.world->LineTraceFixedGeom(from, top).hit) return;
    if (S.E.world->LineTraceFixedGeom(top, AimPoint(*a, brain)).hit) return;
    a->FullStop();
    a->SetAnim("rjump_start", false);
    // The flags set here hold for the whole jump and are taken back in OnRelease. They come after
    // the traces, so a refused jump leaves them alone.
    a->_DontCheckFloors = true;
    a->_disableHits = true;
    mode = 0;
    active = true;
    a->_vdest = Vec3{0, *a->JumpVelocity, 0};
    a->disableNoAnimDetection = true;
}

// Mode 0 covers the take-off and the rise, 1 the fall after the shot, 2 the landing animation. The
// mode only goes forward within a jump.
void RocketJumpGoal::OnUpdate(CAiBrain& brain) {
    if (!active) return;
    HellAngel_V3* a = AngelOf(brain);
    if (!a || !a->HasContext()) return;
    GameContext& S = GameCtx(*a);
    ENTITY& ent = *S.E.entity;
    const bool airborne = !OnFloor(*a);
    // The entity is checked again because OnFloor also returns false when there is none.
    if (airborne && a->_Entity != NoEntity && (mode == 0 || mode == 1)) {
        // The pawn's flying state holds it against gravity, as it holds every flier; a jump is
        // ballistic, so gravity acts on the launch speed here.
        Vec3 v = ent.GetVelocity(a->_Entity);
        // Each update takes off a thirtieth of a second of gravity, so about 0.33 for a gravity of
        // 10.
        v.y -= StockGravity(S) / 30;
        ent.SetVelocity(a->_Entity, v);
    }
    if (mode == 0 && airborne) {
        // A vertical speed of zero or less means the rise is over. Moving to mode 1 in the same
        // step keeps the shot to one per jump.
        if (brain._velocityy <= 0) {
            // The top of the jump: one straight rocket at the enemy.
            a->BindRandomSound(Value("shoot"));
            a->ThrowImmid(std::nullopt, true);
            mode = 1;
            return;
        }
        if (Chances(S.Rng, 13)) a->RotateToVector(AimPoint(*a, brain));
    } else if (mode == 0) {
        // On the floor in mode 0 the pawn may just be about to leave it, so the goal waits as long
        // as the take-off animation really advances. A time scale of 0 counts as not playing.
        const bool plays = a->_isAnimating.value_or(false) && a->_Entity != NoEntity &&
                           S.E.mdl->GetAnimTimeScale(a->_Entity, a->_CurAnimIndex) > 0;
        if (!plays || a->Animation != "rjump_start") {
            // The take-off never lifted the pawn.
            a->SetIdle();
            active = false;
        }
    } else if (mode == 1) {
        const Vec3 g{a->_groundx, a->_groundy, a->_groundz};
        // A trace from 0.1 above to 5 below the ground point finds the floor before contact, so
        // the landing animation can begin in the air.
        if (S.E.world->LineTraceFixedGeom(Add(g, {0, kLandFrom, 0}), Sub(g, {0, kLandDepth, 0})).hit) {
            a->StopFlying();
            a->SetAnim("rjump_land", false);
            mode = 2;
            return;
        }
    } else if (mode == 2) {
        if (!a->_isAnimating.value_or(false) || a->Animation != "rjump_land") active = false;
    }
    // The timer is pushed along during the jump, so the wait for the next one counts from its end
    // and not its start.
    lastTimeRJump = brain._currentTime;
}

// The clean-up needs no more than a CActor. It belongs to the release, so a jump that is cut short
// gives back the floor checks and the hits too.
void RocketJumpGoal::OnRelease(CAiBrain& brain) {
    CActor* a = brain.Objactor();
    if (!a) return;
    a->StopFlying();
    a->_DontCheckFloors = false;
    a->disableNoAnimDetection.reset();
    a->_disableHits.reset();
}

// ---- the angel ----

HellAngel_V3::HellAngel_V3() {
    // The goal object belongs to this actor's own list, so its timers are not shared between
    // angels.
    _CustomAiStates.emplace_back(std::make_unique<RocketJumpGoal>());
}

void HellAngel_V3::DeclareFields(FieldList<HellAngel_V3>& f) {
    f.Add("JumpVelocity", &HellAngel_V3::JumpVelocity).Add("RJumpFreq", &HellAngel_V3::RJumpFreq);
}

void HellAngel_V3::DeclareMethods(MethodList<HellAngel_V3>& m) {
    m.Add("RocketJump", [](HellAngel_V3& a, std::span<const Value>) { a.RocketJump(); });
}

void HellAngel_V3::OnInitTemplate() {
    SetAIBrain();
    // Finite speeds and waits only: a launch that is no number would throw the pawn anywhere.
    if (auto v = AiNumber(*this, "JumpVelocity"); v && *v > 0) JumpVelocity = v;
    if (auto f = AiNumber(*this, "RJumpFreq"); f && *f >= 0) RJumpFreq = f;
    if ((!JumpVelocity || !RJumpFreq) && HasContext())
        Ctx().E.sys->Log("HellAngel_V3 '" + (_Name.empty() ? BaseObj : _Name) +
                         "': no JumpVelocity above 0 or RJumpFreq of 0 or more in AiParams; it never rocket-jumps");
}

void HellAngel_V3::OnCreateEntity() {
    // Explosions do not push the angel while it lives; CustomOnDeath turns this on again for the
    // body.
    if (HasContext() && _Entity != NoEntity) Ctx().E.entity->PO_SetMovedByExplosions(_Entity, false);
}

bool HellAngel_V3::CustomOnDeath(CObject*) {
    if (HasContext() && _Entity != NoEntity) Ctx().E.entity->PO_SetMovedByExplosions(_Entity, true);
    return false;
}

DamageOverride HellAngel_V3::CustomOnDamage(int, Vec3, CObject* attacker, double, int attackType, Vec3) {
    // Demon damage is let through before the attacker is compared, so it counts even when the
    // angel is its own attacker. The angel's other damage to itself is skipped, which covers
    // blasts credited to it.
    if (attackType == AttackTypes::Demon) return {};
    if (attacker == this) return {.skip = true, .damage = std::nullopt};
    return {};
}

std::optional<Quat> HellAngel_V3::GetThrowItemRotation() {
    // The facing enters with its sign reversed and a quarter turn off: at angle 0 both the y and
    // the z rotation are -90 degrees.
    return QuatFromEuler(0, -angle - kPi / 2, -kPi / 2);
}

void HellAngel_V3::OnThrow(Vec3, double, std::optional<double>) {
    CObject* rocket = _objTakenToThrow.get();
    if (!rocket || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (rocket->_Entity != NoEntity) {
        // Without gravity the rocket keeps to a straight line.
        S.E.entity->PO_EnableGravity(rocket->_Entity, false);
        S.E.sound->BindSound(rocket->_Entity, "weapons/machinegun/rl-flyingnoise-loop", 3, 18, true, -1, false, false);
    }
    if (auto* r = dynamic_cast<Rocket*>(rocket)) r->ExplodeOnCollision = true;
    if (!AiParams || _Entity == NoEntity) return;
    const std::string joint = AiParams->weaponBindPos.value_or(std::string());
    const Vec3 shift = AiParams->weaponBindPosShift.value_or(Vec3{});
    const Vec3 muzzle = S.E.mdl->TransformPointByJoint(_Entity, S.E.mdl->GetJointIndex(_Entity, joint), shift);
    if (AiParams->weapon && AiParams->weapon->fireParticle)
        BindFX(*AiParams->weapon->fireParticle, AiParams->weapon->fireParticleSize, Value(joint), shift, Value(true),
               Vec3{-kPi / 2, 0, 0});
    // The coordinates are printed into a text command below, where an infinite or NaN value would
    // have no meaning.
    if (!Finite(muzzle)) return;
    char light[160];
    std::snprintf(light, sizeof light, "Light:%.6g,%.6g,%.6g,200,200,100, 8, 10 , 1, 0.02,0.1,0.02", muzzle.x, muzzle.y,
                  muzzle.z);
    AddAction(S, Value::List({Value(std::string(light))}));
}

// The blast is made by creating the angel's throwable at its binding joint and setting it off at
// once, with no flight. A failed step before the object is added leaves nothing behind in the
// game.
void HellAngel_V3::RocketJump() {
    if (!HasContext() || !AiParams || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const std::string key = AiParams->ThrowableItem.value_or(std::string());
    auto made = key.empty() ? nullptr : S.Templates.CloneTemplate(key);
    if (!made) {
        S.E.sys->Log("HellAngel_V3 '" + _Name + "': RocketJump without a throwable template '" + key + "'; no blast");
        return;
    }
    const int joint = S.E.mdl->GetJointIndex(_Entity, AiParams->throwItemBindTo.value_or(std::string()));
    const Vec3 at = S.E.mdl->TransformPointByJoint(_Entity, joint, AiParams->throwItemBindToOffset.value_or(Vec3{}));
    if (!Finite(at)) return;
    // The position and owner are set before the object is added and applied, so both are in place
    // when Apply runs.
    made->SetField("Pos", ToValue(at));
    made->ObjOwner = Ref<CObject>(this);
    CObject* obj = S.GObjects.Add(S.TempObjName(), std::move(made));
    obj->Apply();
    obj->Synchronize(0);
    if (obj->_Entity != NoEntity) {
        if (auto q = GetThrowItemRotation()) S.E.entity->SetQuaternion(obj->_Entity, *q);
    }
    if (auto* rocket = dynamic_cast<Rocket*>(obj)) {
        rocket->Explode();
    } else {
        S.E.sys->Log("HellAngel_V3 '" + _Name + "': the throwable '" + key + "' cannot explode; removed");
        // A throwable that is no Rocket has already been added to the game by now, so it is
        // removed instead of being left lying there.
        S.GObjects.ToKill(obj);
    }
}

}  // namespace grim
