// CActor's life cycle: the fields by name, the brain and its drawn speeds, Apply with the
// entity, pawn and children, Synchronize, the per-frame Tick, the per-step PreUpdate and
// Update with the AI switch and watchdogs, RestoreFromSave, Delete and OnClone.
#include "Classes/CActor/CActor.h"

#include <cmath>

#include "Classes/CActor/StockSound.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "stock/Burning.h"

namespace grim {

namespace {

// The typed template records as fields: they read back as the table the data gave.
template <class R>
Value RawOf(const std::shared_ptr<const R>& r) {
    // Hands out a copy, so that data editing the table it has read cannot change the record behind
    // the shared pointer. An empty slot reads as nil.
    return r ? r->raw.DeepCopy() : Value();
}

// Reads a template record into its shared slot; nil clears an optional one.
template <class R>
bool SetShared(std::shared_ptr<const R>& slot, const Value& v, const FieldWarn& warn, bool optional,
               std::shared_ptr<const R> (*read)(const Value&, const DataWarn&)) {
    // A required record such as s_SubClass passes optional as false, so nil goes on to its reader
    // instead of clearing the slot.
    if (optional && v.IsNil()) {
        slot.reset();
        return true;
    }
    auto r = read(v, warn);
    // The slot is written after a successful read, so data that fails to read leaves the former
    // record in place.
    if (!r) return false;
    slot = std::move(r);
    return true;
}
bool SetSubClass(CActor& a, const Value& v, const FieldWarn& warn) {
    // The record is stored before its event methods are checked. Unknown method names lead to
    // warnings, not to a refusal, and the function still returns true for them.
    if (!SetShared(a.s_SubClass, v, warn, false, ReadActorSubClass)) return false;
    // Event methods resolve by name when the events are listed: one that no class of the actor
    // has would never run, so the data is told at once.
    if (!warn) return true;
    const ClassInfo& info = a.Info();
    auto check = [&](const std::string& anim, const AnimEvent& e) {
        if (!e.method.empty() && !info.FindMethod(e.method))
            warn("animation " + anim + ": the event method " + e.method + " exists nowhere; the event does nothing");
    };
    for (const auto& [name, record] : a.s_SubClass->Animations) {
        for (const AnimEvent& e : record.events) check(name, e);
    }
    // The sound bindings carry event methods too, and BuildAnimEvents merges them into the same
    // lists, so they get the same check as the animations' own events.
    for (const auto& [name, events] : a.s_SubClass->SoundsDefinitionsBindings) {
        for (const AnimEvent& e : events) check(name, e);
    }
    return true;
}
bool SetPhysics(CActor& a, const Value& v, const FieldWarn& warn) {
    return SetShared(a.s_Physics, v, warn, true, ReadActorPhysics);
}
bool SetAiParams(CActor& a, const Value& v, const FieldWarn& warn) {
    return SetShared(a.AiParams, v, warn, true, ReadActorAiParams);
}

// The list is ordered w, x, y, z, the order SetRot reads back. Without a quaternion the field is
// nil and the actor's facing comes from angle.
Value RotValue(const CActor& a) {
    if (!a.Rot) return Value();
    return Value::List({a.Rot->w, a.Rot->x, a.Rot->y, a.Rot->z});
}
// Sets the rotation whole or not at all: the parts gather in a local quaternion, and Rot changes
// once four finite numbers have been read. Nil clears it, after which Synchronize places an entity
// without a pawn by angle.
bool SetRot(CActor& a, const Value& v) {
    if (v.IsNil()) {
        a.Rot.reset();
        return true;
    }
    const Table* t = v.AsTable();
    if (!t || t->list.size() != 4) return false;
    Quat q;
    double* parts[] = {&q.w, &q.x, &q.y, &q.z};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!t->list[i].IsNumber() || !std::isfinite(t->list[i].AsNumber())) return false;
        *parts[i] = t->list[i].AsNumber();
    }
    a.Rot = q;
    return true;
}

Value HandleValue(std::uint64_t handle) {
    // Data numbers are doubles, which hold whole numbers exactly up to 2 to the power 53; a larger
    // handle would read back rounded.
    return static_cast<double>(handle);
}

// Speeds without a draw are left out of the table rather than shown as 0. An actor without a
// FlySpeed, for example, has no FlySpeed entry even after SetAIBrain has drawn the others.
Value RandomizedValue(const CActor& a) {
    Value v = Value::NewTable();
    const std::pair<const char*, const std::optional<double>*> parts[] = {
        {"WalkSpeed", &a._randomizedParams.WalkSpeed},
        {"FlySpeed", &a._randomizedParams.FlySpeed},
        {"RunSpeed", &a._randomizedParams.RunSpeed},
        {"RotateSpeed", &a._randomizedParams.RotateSpeed}};
    for (const auto& [name, part] : parts) {
        if (*part) v.AsTable()->Set(name, **part);
    }
    return v;
}

// A hit delay is a number of steps; false, like nil, is none.
bool SetHitDelay(CActor& a, const Value& v) {
    // Needs a branch of its own because false is not a number; nil and numbers go through
    // FromValue. True is not treated as none here.
    if (v.IsBool() && !v.AsBool()) {
        a._hitDelay.reset();
        return true;
    }
    return FromValue(v, a._hitDelay);
}

// A whole number of steps from data: finite and within a sound range.
bool SaneSteps(double v) {
    // Guards countdowns that subtract 1 per step. NaN and positive infinity would stay as they are
    // under that subtraction and never fall below zero, so Update leaves such an enableAIin alone.
    return std::isfinite(v) && std::abs(v) < 1e9;
}

}  // namespace

// Maps the names used by data to the members. Custom entries serve members whose typed form
// differs from the data's form: they take a getter and, where data may write the field, a setter
// that can refuse a value. An entry with a getter alone, such as _randomizedParams, is for
// reading.
void CActor::DeclareFields(FieldList<CActor>& f) {
    f.Add("Model", &CActor::Model)
        .Add("Scale", &CActor::Scale)
        .Add("Pos", &CActor::Pos)
        .Add("angle", &CActor::angle)
        .Custom("Rot", RotValue, SetRot)
        .Add("shadow", &CActor::shadow)
        .Add("IsBoss", &CActor::IsBoss)
        .Add("Health", &CActor::Health)
        .Add("AIenabled", &CActor::AIenabled)
        .Add("enableAIin", &CActor::enableAIin)
        .Add("CreatePO", &CActor::CreatePO)
        .Add("Pinned", &CActor::Pinned)
        .Add("WalkSpeed", &CActor::WalkSpeed)
        .Add("RunSpeed", &CActor::RunSpeed)
        .Add("FlySpeed", &CActor::FlySpeed)
        .Add("RotateSpeed", &CActor::RotateSpeed)
        .Add("randomizeWalks", &CActor::randomizeWalks)
        .Add("Animation", &CActor::Animation)
        .Add("AnimationLoop", &CActor::AnimationLoop)
        .Add("havokInfluenceInMonsterMovement", &CActor::havokInfluenceInMonsterMovement)
        .Add("_DontCheckFloors", &CActor::_DontCheckFloors)
        .Add("maxWalkAcc", &CActor::maxWalkAcc)
        .Add("disableNoAnimDetection", &CActor::disableNoAnimDetection)
        .Add("TimeToDelete", &CActor::TimeToDelete)
        .Add("Visible", &CActor::Visible)
        .Add("_disableRotateHead", &CActor::_disableRotateHead)
        .Add("waterImpJoint", &CActor::waterImpJoint)
        .Add("waterImpAmplitude", &CActor::waterImpAmplitude)
        .Add("waterImpPeriod", &CActor::waterImpPeriod)
        .Add("waterImpRange", &CActor::waterImpRange)
        .Add("waterImpSpeed", &CActor::waterImpSpeed)
        .Add("_notIsWalkingTimerAmount", &CActor::_notIsWalkingTimerAmount)
        .Add("CollisionDetect", &CActor::CollisionDetect)
        .Add("NeverRun", &CActor::NeverRun)
        .Add("NeverWalk", &CActor::NeverWalk)
        .Add("NeverMove", &CActor::NeverMove)
        .Add("onlyWPmove", &CActor::onlyWPmove)
        .Add("doNotUseWP", &CActor::doNotUseWP)
        .Add("smoothFly", &CActor::smoothFly)
        .Add("DeathTimer", &CActor::DeathTimer)
        .Add("throwHeart", &CActor::throwHeart)
        .Add("enableGibWhenHPBelow", &CActor::enableGibWhenHPBelow)
        .Add("_enableGibWhenHPBonusHP", &CActor::_enableGibWhenHPBonusHP)
        .Add("disablePFX", &CActor::disablePFX)
        .Custom(
            "s_SubClass", [](const CActor& a) { return RawOf(a.s_SubClass); }, SetSubClass)
        .Custom(
            "s_Physics", [](const CActor& a) { return RawOf(a.s_Physics); }, SetPhysics)
        .Custom(
            "AiParams", [](const CActor& a) { return RawOf(a.AiParams); }, SetAiParams)
        .Add("_SphereSize", &CActor::_SphereSize)
        .Add("_checkRadius", &CActor::_checkRadius)
        .Add("_groundx", &CActor::_groundx)
        .Add("_groundy", &CActor::_groundy)
        .Add("_groundz", &CActor::_groundz)
        .Add("_HealthMax", &CActor::_HealthMax)
        .Add("_HealthAfterDeath", &CActor::_HealthAfterDeath)
        .Add("_SoundDirectory", &CActor::_SoundDirectory)
        .Add("_state", &CActor::_state)
        .Add("_notIsWalkingTimer", &CActor::_notIsWalkingTimer)
        .Add("_noAnimTimer", &CActor::_noAnimTimer)
        .Custom(
            "_hitDelay", [](const CActor& a) { return ToValue(a._hitDelay); }, SetHitDelay)
        .Add("_lastHitAnim", &CActor::_lastHitAnim)
        .Add("_angleAttackX", &CActor::_angleAttackX)
        .Add("_angleAttackY", &CActor::_angleAttackY)
        .Add("_died", &CActor::_died)
        .Add("_disableHits", &CActor::_disableHits)
        .Add("_disableDeathSounds", &CActor::_disableDeathSounds)
        .Add("_lastDamageTime", &CActor::_lastDamageTime)
        .Add("_enabledRD", &CActor::_enabledRD)
        .Add("_NonCollidableWithOtherRagDolls", &CActor::_NonCollidableWithOtherRagDolls)
        .Add("_gibbed", &CActor::_gibbed)
        .Add("_frozen", &CActor::_frozen)
        .Add("_burning", &CActor::_burning)
        .Add("_lastBlood", &CActor::_lastBlood)
        .Add("_CurAnimIndex", &CActor::_CurAnimIndex)
        .Add("_CurAnimLength", &CActor::_CurAnimLength)
        .Add("_CurAnimTime", &CActor::_CurAnimTime)
        .Add("_LastAnimTime", &CActor::_LastAnimTime)
        .Add("_isAnimating", &CActor::_isAnimating)
        .Add("_animLoop", &CActor::_animLoop)
        .Add("_lastEventCheck", &CActor::_lastEventCheck)
        .Add("_HasMovingCurve", &CActor::_HasMovingCurve)
        .Add("_moveWithAnimation", &CActor::_moveWithAnimation)
        .Add("_oldAngle", &CActor::_oldAngle)
        .Add("_HasMovingCurveRot", &CActor::_HasMovingCurveRot)
        .Add("_animationBeforeHit", &CActor::_animationBeforeHit)
        .Add("_walkAnimSpeed", &CActor::_walkAnimSpeed)
        .Add("_walkAnimSpeedMax", &CActor::_walkAnimSpeedMax)
        .Add("_isWalking", &CActor::_isWalking)
        .Add("_flying", &CActor::_flying)
        .Add("_Point", &CActor::_Point)
        .Add("_Speed", &CActor::_Speed)
        .Add("_runAltAnim", &CActor::_runAltAnim)
        .Add("_forceWalkAnim", &CActor::_forceWalkAnim)
        .Add("_lastCantMoveTime", &CActor::_lastCantMoveTime)
        .Add("_lastlastCantMoveTime", &CActor::_lastlastCantMoveTime)
        .Add("_v_vel", &CActor::_v_vel)
        .Add("_lastPitch", &CActor::_lastPitch)
        .Add("flyingMode", &CActor::flyingMode)
        .Add("doNotDampMovementIfLastStepPassesDestination", &CActor::doNotDampMovementIfLastStepPassesDestination)
        .Add("disbleRotWhenStartWalk", &CActor::disbleRotWhenStartWalk)
        .Add("_doNotLoopWalkAnim", &CActor::_doNotLoopWalkAnim)
        .Add("_disableRotatingWhileWalking", &CActor::_disableRotatingWhileWalking)
        .Add("_moveWithAnimationDoNotUpdateAngle", &CActor::_moveWithAnimationDoNotUpdateAngle)
        .Add("_panzer", &CActor::_panzer)
        .Add("_displacement", &CActor::_displacement)
        .Add("_overrideMovingCurve", &CActor::_overrideMovingCurve)
        .Add("checkColInFlight", &CActor::checkColInFlight)
        .Add("flyEmulateGravityEffect", &CActor::flyEmulateGravityEffect)
        .Add("_flyWithAngle", &CActor::_flyWithAngle)
        .Add("_vdest", &CActor::_vdest)
        .Add("_forceMove", &CActor::_forceMove)
        .Add("_walkWithAngle", &CActor::_walkWithAngle)
        .Add("_moveBackward", &CActor::_moveBackward)
        .Add("_preferWP", &CActor::_preferWP)
        .Add("_disableInitialRotate", &CActor::_disableInitialRotate)
        .Add("_destx", &CActor::_destx)
        .Add("_desty", &CActor::_desty)
        .Add("_destz", &CActor::_destz)
        .Add("_destAngle", &CActor::_destAngle)
        .Add("_distToEnd", &CActor::_distToEnd)
        .Add("_distStart", &CActor::_distStart)
        .Add("_walkMaxDist", &CActor::_walkMaxDist)
        .Add("_walkTotalMove", &CActor::_walkTotalMove)
        .Add("_lastgroundx", &CActor::_lastgroundx)
        .Add("_lastgroundy", &CActor::_lastgroundy)
        .Add("_lastgroundz", &CActor::_lastgroundz)
        .Add("_shouldMove", &CActor::_shouldMove)
        .Add("_butMove", &CActor::_butMove)
        .Add("_lastShouldMove", &CActor::_lastShouldMove)
        .Add("_lastbutMove", &CActor::_lastbutMove)
        .Add("_lastCheck", &CActor::_lastCheck)
        .Add("_lastD", &CActor::_lastD)
        .Add("_lastDistToEnd", &CActor::_lastDistToEnd)
        .Add("_angleDest", &CActor::_angleDest)
        .Add("_distToAngle", &CActor::_distToAngle)
        .Add("_lastVel", &CActor::_lastVel)
        .Add("_angleVel", &CActor::_angleVel)
        .Add("_lastAngle", &CActor::_lastAngle)
        .Add("_isRotating", &CActor::_isRotating)
        .Add("_rotatingWithAnim", &CActor::_rotatingWithAnim)
        .Add("_angleDestAnim", &CActor::_angleDestAnim)
        .Add("_NEXTangleDestAnim", &CActor::_NEXTangleDestAnim)
        .Add("_animRotName", &CActor::_animRotName)
        .Add("_rotateWithAnimgStepAngle", &CActor::_rotateWithAnimgStepAngle)
        .Add("_sndHitName", &CActor::_sndHitName)
        .Add("_sndStoppableID_CBindedName", &CActor::_sndStoppableID_CBindedName)
        .Custom("_randomizedParams", RandomizedValue)
        .Custom("_raggDollPrecomputedCollData",
                [](const CActor& a) { return BoneDataValue(a._raggDollPrecomputedCollData); })
        // The engine gives entities, sounds and paths; data may read the handles but never forge one.
        .Custom("_sndHitId", [](const CActor& a) { return HandleValue(a._sndHitId); })
        .Custom("_sndStoppableID_CBinded", [](const CActor& a) { return HandleValue(a._sndStoppableID_CBinded); })
        .Custom("_Path", [](const CActor& a) { return HandleValue(a._Path); })
        .Custom("_trail", [](const CActor& a) { return HandleValue(a._trail); })
        .Custom("_trails", [](const CActor& a) { return ToValue(a._trails); })
        .Custom("_proc", [](const CActor& a) { return RefName(a._proc); })
        .Custom("_procBind", [](const CActor& a) { return RefName(a._procBind); })
        .Custom("_objWaterImpactMain", [](const CActor& a) { return RefName(a._objWaterImpactMain); });
    DeclareDamageFields(f);
}

// Maps method names to wrappers that unpack event arguments by position. BuildAnimEvents and
// LaunchFullAnimEvent look names up through the class info, so renaming an entry here silences the
// events that use it. Missing numbers mostly stay absent instead of becoming 0, which lets the
// method pick its own default. LaunchFullAnimEvent passes at most the first three arguments, so
// parameters further on are not given on that route.
void CActor::DeclareMethods(MethodList<CActor>& m) {
    m.Add("FootFX", [](CActor& a, std::span<const Value> v) { a.FootFX(EventArgs(v).Text(0), EventArgs(v).Number(1)); })
        .Add("BindTrailSword",
             [](CActor& a, std::span<const Value> v) {
                 std::vector<std::string> joints;
                 // Arguments 1 to 3 name joints and empty ones are skipped, so joints after a gap
                 // move up: the first and third given make a list of two.
                 for (std::size_t i = 1; i < 4; ++i) {
                     if (!EventArgs(v).Text(i).empty()) joints.push_back(EventArgs(v).Text(i));
                 }
                 a.BindTrailSword(EventArgs(v).Text(0), joints);
             })
        .Add("EndTrailSword", [](CActor& a, std::span<const Value>) { a.EndTrailSword(); })
        .Add("StopMovement", [](CActor& a, std::span<const Value>) { a.StopMovement(); })
        .Add("StartMovement", [](CActor& a, std::span<const Value>) { a.StartMovement(); })
        .Add("PlaySoundHitIfNotPlayingLast",
             [](CActor& a, std::span<const Value> v) {
                 a.PlaySoundHitIfNotPlayingLast(EventArgs(v).Text(0), EventArgs(v).Number(1), EventArgs(v).Number(2));
             })
        .Add("SetAnimSpeed",
             [](CActor& a, std::span<const Value> v) {
                 if (auto s = EventArgs(v).Number(0)) a.SetAnimSpeed(*s);
             })
        .Add("LaunchFullAnimEvent",
             [](CActor& a, std::span<const Value> v) { a.LaunchFullAnimEvent(EventArgs(v).Text(0)); })
        // The stock object base's sound methods, as animation events name them.
        .Add("PlaySound",
             [](CActor& a, std::span<const Value> v) {
                 PlayStockSound(a, EventArgs(v).Text(0), EventArgs(v).Number(1), EventArgs(v).Number(2));
             })
        .Add("PlayRandomSound2D",
             [](CActor& a, std::span<const Value> v) {
                 a.PlayRandomSound2D(EventArgs(v).At(0), EventArgs(v).At(1).Truthy());
             })
        .Add("BindRandomSound",
             [](CActor& a, std::span<const Value> v) {
                 a.BindRandomSound(EventArgs(v).At(0), EventArgs(v).Number(1), EventArgs(v).Number(2),
                                   EventArgs(v).At(3));
             })
        .Add("SetVel", [](CActor& a, std::span<const Value>) { a.SetVel(); })
        .Add("StopFlying", [](CActor& a, std::span<const Value>) { a.StopFlying(); })
        .Add("BindFX",
             [](CActor& a, std::span<const Value> v) {
                 // The scale stays optional and the joint stays a raw value for BindFX to
                 // interpret; the three offset parts fall back to 0 one by one.
                 a.BindFX(EventArgs(v).Text(0), EventArgs(v).Number(1), EventArgs(v).At(2),
                          {EventArgs(v).Number(3).value_or(0), EventArgs(v).Number(4).value_or(0),
                           EventArgs(v).Number(5).value_or(0)});
             })
        // Attacks.
        .Add("WeaponFire",
             [](CActor& a, std::span<const Value> v) {
                 a.WeaponFire(EventArgs(v).Number(0), EventArgs(v).Number(1), EventArgs(v).Number(2));
             })
        .Add("damage",
             [](CActor& a, std::span<const Value> v) {
                 std::optional<std::string> sound;
                 // A third argument that is not a string counts as no sound, and damage then falls
                 // back to the template's own damage sounds, if it has them.
                 if (EventArgs(v).At(2).IsString()) sound = EventArgs(v).At(2).AsString();
                 a.damage(EventArgs(v).Number(0), EventArgs(v).Number(1), sound);
             })
        .Add("TakeToThrow", [](CActor& a, std::span<const Value>) { a.TakeToThrow(); })
        .Add("ThrowTaken",
             [](CActor& a, std::span<const Value> v) {
                 a.ThrowTaken(EventArgs(v).Number(0), EventArgs(v).At(1).Truthy(), EventArgs(v).Number(2));
             })
        .Add("ThrowImmid", [](CActor& a, std::span<const Value> v) {
            std::optional<std::string> joint;
            if (EventArgs(v).At(2).IsString()) joint = EventArgs(v).At(2).AsString();
            a.ThrowImmid(EventArgs(v).Number(0), EventArgs(v).At(1).Truthy(), joint, EventArgs(v).Number(3),
                         EventArgs(v).Number(4), EventArgs(v).Number(5), EventArgs(v).Number(6));
        });
}

// Gives the actor its brain, then draws its personal speeds around the template's values. The
// brain gets its context before OnInit runs. Without a context a plain brain is made and the
// speeds are not drawn, since the random source belongs to the context.
void CActor::SetAIBrain() {
    // A fresh copy of the brain's class record, with a goal list and memory of its own.
    if (HasContext()) {
        _AIBrain = GameCtx(*this).AiBrainClass;
        _AIBrain->SetContext(&Ctx());
    } else {
        _AIBrain.reset(std::make_unique<CAiBrain>());
    }
    Brain()->OnInit(*this);
    // WalkSpeed marks that the draw has been made. A second call replaces the brain but keeps the
    // speeds, so the actor does not change pace.
    if (_randomizedParams.WalkSpeed || !HasContext()) return;
    // One draw per speed, in this order; a spread of 0 is a value, not absent.
    const double r = randomizeWalks.value_or(0.15);
    // With the default spread of 0.15 a WalkSpeed of 10 is drawn between 8.5 and 11.5. A spread of
    // 0 gives the template's value back.
    auto draw = [&](double v) { return Ctx().FRand(v * (1 - r), v * (1 + r)); };
    if (FlySpeed) _randomizedParams.FlySpeed = draw(*FlySpeed);
    _randomizedParams.WalkSpeed = draw(WalkSpeed);
    _randomizedParams.RunSpeed = draw(RunSpeed);
    _randomizedParams.RotateSpeed = draw(RotateSpeed);
}

// Brings the actor into the world, or brings it up to date after an edit. The old state decides
// how much is rebuilt: with the same model and scale the entity, pawn, effects and event lists
// stay, while shadow, movement constants, brain goals, animation and health bookkeeping are done
// again. A null old state forces the full build.
void CActor::Apply(const CActor* old) {
    if (!HasContext()) return;
    if (_AIBrain) _AIBrain->BindOwner(*this);
    GameContext& S = GameCtx(*this);
    ENTITY& ent = *S.E.entity;
    const ActorSubClass& sub = *s_SubClass;

    if (!old || old->Model != Model || old->Scale != Scale) {
        // The former entity goes first, because its handle is overwritten on the next line. The
        // engine's scale is a tenth of the actor's: Scale 1.5 becomes 0.15.
        ent.Release(_Entity);
        _Entity = ent.Create(ETypes::Model, Model, _Name + ":Script", Scale * 0.1);
        if (!ent.Exists(_Entity)) {
            // A model the engine cannot make leaves the actor without an entity.
            S.E.sys->Log("CActor '" + _Name + "': the model '" + Model + "' cannot be made");
            _Entity = NoEntity;
        }
        if (_Entity != NoEntity) {
            S.E.world->AddEntity(_Entity, !Visible.value_or(false));
            // Registers the way back from an entity handle to this actor, for code that gets only
            // the handle from the engine.
            S.EntityToObject.Set(_Entity, this);
            if (_AIBrain) ent.EnableNetworkSynchronization(_Entity, true);
        }
        // The pawn has to exist before the sphere is measured, as the radius is read from it. An
        // actor without one takes 0.8, which makes the check radius below 0.4.
        if (CreatePO && _Entity != NoEntity) {
            PO_Create();
            _SphereSize = ent.PO_GetMaxSphereRay(_Entity);
            ent.EnableDeathZoneTest(_Entity, true);
        } else {
            _SphereSize = 0.8;
        }
        _checkRadius = 0.5 * *_SphereSize;
        // Which way this copies depends on the step above: with a pawn, position and angle are
        // read back from the engine; without one they are sent to the entity.
        Synchronize();
        if (auto hook = ActorHooks()._Synchronize) hook(*this);
        if (_Entity != NoEntity) {
            for (const BindFXRow& row : sub.bindFX) {
                // When bindFXkeepScale is set, the effect follows the actor's size: a row scale of
                // 2, an actor Scale of 1.5 and a factor of 0.5 give 1.5. Otherwise the row's scale
                // is used as it stands.
                const double scale = sub.bindFXkeepScale ? row.scale * Scale * *sub.bindFXkeepScale : row.scale;
                BindFX(row.name, scale, Value(row.joint), row.offset);
            }
            _trails.clear();
            for (const TrailDefinition& t : sub.Trails) {
                const EntityHandle trail = ent.Create(ETypes::Trail, t.name, "trailName", 1);
                ent.AttachTrailToBones(trail, _Entity, t.joints);
                S.E.world->AddEntity(trail);
                _trails.push_back(trail);
            }
            BindLightOnce();
            AddWaterImpact();
            for (const auto& [tex, replacement] : sub.xchgTextures) S.E.mdl->SetTexture(_Entity, tex, replacement);
        }
        // Runs even if no entity could be made, and before the ForceAnim below, so that the first
        // animation finds its event list already built and sorted.
        BuildAnimEvents();
        if (auto hook = ActorHooks().OnCreateEntity) hook(*this);
        // Sits inside the rebuild branch, so applying the actor again with the same model and
        // scale does not take the tenth off a second time.
        if (S.Game.FearCard) Health *= 0.9;
    }

    if (_Entity != NoEntity) {
        ent.PO_Move(_Entity, {});
        S.E.mdl->CreateShadowMap(_Entity, shadow);
        // The member hides the global default of the same name, hence the grim:: prefix. The
        // default applies when the actor sets no influence of its own.
        ent.PO_SetMonsterMovementConst(
            _Entity, havokInfluenceInMonsterMovement.value_or(grim::havokInfluenceInMonsterMovement), _DontCheckFloors);
        ent.PO_SetMovedByExplosions(_Entity, false);
    }
    if (CAiBrain* brain = Brain()) {
        brain->OnApply();
        // Read from the entity after Synchronize has placed it, so the guard angle is the
        // direction in which the actor really stands.
        if (_Entity != NoEntity) brain->_GuardAng = ent.GetOrientation(_Entity);
        if (AiParams && _Entity != NoEntity) {
            // alwaysSee replaces both view distances with 150 and the view angle with the full 360
            // degrees; the pitch still comes from the template.
            if (AiParams->alwaysSee) {
                ent.PO_SetSightParams(_Entity, 150, 150, 360, AiParams->viewAnglePitch);
            } else {
                ent.PO_SetSightParams(_Entity, AiParams->viewDistance, AiParams->viewDistance360, AiParams->viewAngle,
                                      AiParams->viewAnglePitch);
            }
        }
        if (AiParams) {
            for (const std::string& goal : AiParams->aiGoals) {
                // Goals are added in the template's order. One that cannot be added is reported
                // and skipped, and the rest still join the brain.
                if (!brain->AddState(goal)) S.Game.Print(goal + " state not found");
            }
        }
    }
    ApplySpecular();
    ApplyFresnel();
    // The flag is negated: an absent or false AnimationLoop starts a looping animation, true one
    // that plays once. ForceAnim is needed because SetAnim returns early when the same animation
    // already seems to play, which would leave a newly made entity without it.
    ForceAnim(Animation, !AnimationLoop.value_or(false));
    if (_Entity != NoEntity) {
        // Fills the ground point before the first Tick, since damage measures its distances from
        // it.
        const Vec3 g = ent.PO_GetPawnFloorPos(_Entity);
        _groundx = g.x, _groundy = g.y, _groundz = g.z;
    }
    // Destination and last angle start equal to the facing Synchronize has settled, so no
    // difference from an earlier placement is left between them.
    _angleDest = _lastAngle = angle;
    // The unset _HealthMax marks a first Apply, so the easiest difficulty cuts health once. From
    // 100 this leaves 75 with a gib bonus of 25, the quarter being taken before the cut. If the
    // FearCard has already made it 90, the results are 67.5 and 22.5.
    if (S.Game.Difficulty == 0 && !_HealthMax) {
        if (enableGibWhenHPBelow) _enableGibWhenHPBonusHP = Health * 0.25;
        Health *= 0.75;
    }
    // Has to follow the reductions above: the maximum is the health the actor really starts with,
    // and setting it closes the difficulty branch for later calls.
    _HealthMax = Health;
    _HealthAfterDeath = 0;
    // The trailing slash matters, as damage appends the bare sound name to this string. The
    // model's name serves as the folder when the template gives no SoundDir.
    _SoundDirectory = "actor/" + (sub.SoundDir ? *sub.SoundDir : Model) + "/";
    if (auto hook = ActorHooks().OnApply) hook(*this);
}

void CActor::BindLightOnce() {
    const ActorSubClass& sub = *s_SubClass;
    if (!sub.BindLight) return;
    GameContext& S = GameCtx(*this);
    // The joint is looked up before anything is cloned, so a model without it leaves no stray
    // light object behind. The caller guarantees a valid entity.
    const int joint = S.E.mdl->GetJointIndex(_Entity, sub.BindLight->joint);
    if (joint < 0) return;  // a light on a joint the model lacks is left out
    auto light = S.Templates.CloneTemplate(sub.BindLight->templateKey);
    if (!light) {
        S.E.sys->Log("CActor '" + _Name + "': no light template " + sub.BindLight->templateKey);
        return;
    }
    // A rebuilt entity comes through here again. The light of the former one is handed over for
    // killing first, so the actor does not end up with two.
    if (CObject* old = _boundLight.get()) S.GObjects.ToKill(old);
    CObject* l = S.AddObject(std::move(light), 1, {}, {}, true);
    if (!l) return;
    // The reference is kept for Delete and for the next rebuild, which both have to kill the
    // light; attaching it to the joint ties only its entity to the actor's.
    _boundLight = Ref<CObject>(l);
    if (l->_Entity != NoEntity) S.E.entity->RegisterChild(_Entity, l->_Entity, true, joint);
}

void CActor::AddWaterImpact() {
    // The reference doubles as the guard against a second item: while it holds one, a rebuild adds
    // no other.
    if (!waterImpJoint || _objWaterImpactMain) return;
    GameContext& S = GameCtx(*this);
    const int joint = S.E.mdl->GetJointIndex(_Entity, *waterImpJoint);
    if (joint < 0) return;  // the joint the ripples hang from is missing
    auto stone = S.Templates.CloneTemplate("StoneX.CItem");
    if (!stone) return;
    CObject* item = S.AddObject(std::move(stone), 1, S.E.mdl->GetJointPos(_Entity, joint), {}, true);
    if (!item) return;
    item->ObjOwner = Ref<CObject>(this);
    if (item->_Entity != NoEntity) {
        // The child's matrix relative to the joint is computed before the link is registered,
        // while the item still stands at the joint's position given to AddObject.
        S.E.entity->ComputeChildMatrix(item->_Entity, _Entity, joint);
        S.E.entity->RegisterChild(_Entity, item->_Entity, true, joint);
    }
    // The item is known here just as a CObject, so its settings go in by field name. The actor's
    // amplitude feeds two of them, impAmplitude and _amp.
    item->SetField("speedUp", 0);
    item->SetField("speedDown", 0);
    item->SetField("_no", 3);
    item->SetField("impAmplitude", waterImpAmplitude);
    item->SetField("_amp", waterImpAmplitude);
    item->SetField("impPeriod", waterImpPeriod);
    item->SetField("impRange", waterImpRange);
    item->SetField("impSpeed", waterImpSpeed);
    // Set last, so that an early return above leaves the reference empty and a later call can try
    // again.
    _objWaterImpactMain = Ref<CObject>(item);
}

void CActor::PO_Create(std::optional<int> bodyType, std::optional<double> bodyScale,
                       std::optional<int> collisionGroup) {
    if (!HasContext() || _Entity == NoEntity) return;
    ENTITY& ent = *Ctx().E.entity;
    // An existing pawn is kept as it is: calling again with another type, scale or group changes
    // nothing.
    if (ent.PO_Exist(_Entity)) return;
    // Without a body type the template's physics gives it, and its scale when it has one; a
    // scale argument stands otherwise.
    int type = BodyTypes::Fatter;
    // Example: with a scale argument of 2 and a template BodyScale of 1.2, a call without a body
    // type uses 1.2, while a call that names one uses 2.
    double scale = bodyScale.value_or(1);
    if (bodyType) {
        type = *bodyType;
    } else if (s_Physics) {
        type = s_Physics->BodyType.value_or(BodyTypes::Fatter);
        if (s_Physics->BodyScale) scale = *s_Physics->BodyScale;
    }
    Synchronize();  // no pawn yet: the position goes to the entity
    ent.PO_Create(_Entity, type, scale, collisionGroup.value_or(ECollisionGroups::Normal));
    // Mass, friction and restitution come from the template even when the caller chose the body
    // type. Values the template leaves out are not sent, so the engine's own stay in force.
    if (s_Physics) {
        if (s_Physics->Mass) ent.PO_SetMass(_Entity, *s_Physics->Mass);
        if (s_Physics->Friction) ent.PO_SetFriction(_Entity, *s_Physics->Friction);
        if (s_Physics->Restitution) ent.PO_SetRestitution(_Entity, *s_Physics->Restitution);
    }
    ent.PO_SetMonsterType(_Entity);
    if (Pinned.value_or(false)) {
        ent.PO_SetPinned(_Entity, true);
        ent.PO_Activate(_Entity, true);
    }
}

// Copies the placement between actor and engine, in the direction the pawn decides. Once a pawn
// exists the engine owns position and angle, so writing Pos alone no longer moves the actor: the
// next call overwrites it. Without a pawn the actor's fields win, and a set Rot takes precedence
// over angle.
void CActor::Synchronize(double) {
    if (!HasContext() || _Entity == NoEntity) return;
    ENTITY& ent = *Ctx().E.entity;
    if (!ent.PO_Exist(_Entity)) {
        ent.SetPosition(_Entity, Pos);
        if (Rot) {
            ent.SetQuaternion(_Entity, *Rot);
        } else {
            ent.SetOrientation(_Entity, angle);
        }
    } else {
        Pos = ent.GetPosition(_Entity);
        angle = ent.GetOrientation(_Entity);
    }
}

// The per-frame half of the actor: animation clock first, then turning, then a single source of
// movement, and last the head. Pawn and movement work needs AiParams and a living actor, while the
// walk ramp and the clock do not.
void CActor::Tick(double delta) {
    UpdateWalkAnimRamp(delta);
    // A ragdoll or gibbed body is no longer posed by its animation, so its clock stands still and
    // no end of animation is reported.
    if (!_enabledRD && !_gibbed.value_or(false)) UpdateAnimClock();
    if (AiParams && !_died && HasContext()) {
        ENTITY& ent = *Ctx().E.entity;
        if (_Entity != NoEntity) {
            const ENTITY::PawnPlace at = ent.PO_GetPawnPlace(_Entity);
            _groundx = at.floor.x, _groundy = at.floor.y, _groundz = at.floor.z;
            // The pawn moves the actor: its position is where the actor stands, every frame.
            if (at.pawn) Pos = at.pos;
        }
        // A turn played by an animation and a plain turn exclude each other, so the angle is not
        // driven twice in one frame. With no turn at all the turning speed drops to 0, so the next
        // turn does not inherit the old one.
        if (_rotatingWithAnim.value_or(false)) {
            UpdateRotateWithAnim(delta);
        } else {
            _isRotating = IsRotating() ? std::optional<bool>(true) : std::nullopt;
            if (_isRotating) {
                UpdateRotate(delta);
            } else {
                _lastVel = 0;
            }
        }
        // One branch moves the pawn per frame, in order of priority: walking or flying, motion
        // taken from the animation, coasting to a halt, standing still.
        if (_isWalking.value_or(false) && !_enabledRD) {
            if (_flying.value_or(false)) {
                UpdateFlying(delta);
            } else {
                UpdateWalking(delta);
            }
        } else if (_moveWithAnimation) {
            MoveWithAnimation(delta);
        } else if (maxWalkAcc && _v_vel && std::hypot(_v_vel->x, _v_vel->y, _v_vel->z) > 0.005 && delta > 0) {
            // _v_vel is a distance per frame, hence the division by delta to get a speed, and the
            // delta > 0 test that protects it. At a delta of 0.02 a length of 0.1 shrinks to 0.08
            // and is sent as speed 4. Starting from 0.01, four frames bring it under the 0.005
            // limit, and the next one takes the standing branch.
            _v_vel = Vec3{_v_vel->x * 0.8, _v_vel->y * 0.8, _v_vel->z * 0.8};
            if (_Entity != NoEntity) ent.PO_Move(_Entity, {_v_vel->x / delta, _v_vel->y / delta, _v_vel->z / delta});
        } else if (_Entity != NoEntity) {
            ent.PO_Move(_Entity, {});
        }
        TrackHead(delta);
        if (auto hook = ActorHooks().OnTick) hook(*this, delta);
    }
    // UpdateAnimClock finds a wrapped loop by seeing the time fall below this value, so it must be
    // stored after the frame's work and not before.
    _LastAnimTime = _CurAnimTime;
    // A whole tick with nothing to do: the actor leaves the frame and step calls until woken.
    if (Idle()) WorkMaskChanged();
}

// Lists the reasons for Tick, PreUpdate or Update to have something to do. New per-frame or
// per-step work needs its condition here too, or a resting actor will not be called for it.
bool CActor::Idle() const {
    if (_isAnimating.value_or(false) || _died || TimeToDelete || _isWalking.value_or(false) ||
        _isRotating.value_or(false) || _rotatingWithAnim.value_or(false) || _moveWithAnimation)
        return false;
    // The ramp sinks to a tenth of its maximum and stays there. With a maximum of 2, an actor at
    // 0.5 still needs ticks and one at 0.2 can rest.
    if (_walkAnimSpeed && _walkAnimSpeedMax && *_walkAnimSpeed > 0.1 * *_walkAnimSpeedMax) return false;
    if (maxWalkAcc && _v_vel && std::hypot(_v_vel->x, _v_vel->y, _v_vel->z) > 0.005) return false;
    const CActorHooks& hooks = ActorHooks();
    if (hooks.OnTick || hooks.CustomUpdate) return false;
    // These concern the brain, which runs only for an actor with AiParams. Non-zero attack angles
    // count because Update still has to set them back to 0.
    if (AiParams && (AIenabled || enableAIin || _hitDelay || _angleAttackX != 0 || _angleAttackY != 0)) return false;
    return true;
}

unsigned CActor::WorkMask() const {
    // A resting actor or sleeping corpse loses just the three per-frame and per-step bits; the
    // other kinds of work stay on. The mask depends on Idle, which is why SetAnim calls
    // WorkMaskChanged once it has set _isAnimating.
    return Idle() || CorpseAsleep() ? ~static_cast<unsigned>(WorkTick | WorkPreUpdate | WorkUpdate) : ~0u;
}

void CActor::TrackHead(double delta) {
    const ActorSubClass& sub = *s_SubClass;
    if (!sub.rotateHead || !AIenabled || _disableRotateHead.value_or(false)) return;
    // The brain goes first, and does so even when the template names no head bone; the checks
    // after it concern only the posing of the joint.
    if (CAiBrain* brain = Brain()) brain->RotateHead(delta);
    if (!sub.rotateHeadBone || _Entity == NoEntity) return;
    MDL& mdl = *Ctx().E.mdl;
    const int joint = mdl.GetJointIndex(_Entity, *sub.rotateHeadBone);
    if (joint < 0) return;  // a head bone the model lacks is never handed to the engine
    // This plain mapping stands unless the template gives both side factors; one of them alone has
    // no effect.
    Vec3 rot{-_angleAttackX, _angleAttackY, 0};
    if (sub.rotateHeadRight && sub.rotateHeadLeft) {
        double triple[3] = {0, _angleAttackX, _angleAttackY};
        if (sub.rotateHeadCoordsAdd) {
            triple[0] += sub.rotateHeadCoordsAdd->x;
            triple[1] += sub.rotateHeadCoordsAdd->y;
            triple[2] += sub.rotateHeadCoordsAdd->z;
        }
        // The sign of _angleAttackX picks the side, and exactly 0 takes the left factors.
        const Vec3 factor = _angleAttackX > 0 ? *sub.rotateHeadRight : *sub.rotateHeadLeft;
        const Vec3 coords = sub.rotateHeadCoords.value_or(Vec3{1, 2, 3});
        // Each axis takes the triple's member that rotateHeadCoords numbers (1 to 3).
        auto member = [&](double n) {
            // With coords 3, 1, 2, angles of 0.2 and 0.5 and nothing added, the triple is 0, 0.2,
            // 0.5 and the axes take 0.5, 0 and 0.2 before their factors. Numbers out of range are
            // clamped and non-finite ones count as 1, which keeps the index inside the array.
            const int i = static_cast<int>(std::clamp(std::isfinite(n) ? std::round(n) : 1.0, 1.0, 3.0));
            return triple[i - 1];
        };
        rot = {member(coords.x) * factor.x, member(coords.y) * factor.y, member(coords.z) * factor.z};
    }
    mdl.ApplyJointRotation(_Entity, joint, rot);
}

// Gives the brain its early call under the same conditions that Update puts on OnUpdate, so a
// brain held there is held here too.
void CActor::PreUpdate() {
    // Any number of hit delay holds the brain, 0 too; only none is no delay.
    if (!AiParams || _died || !AIenabled || _hitDelay) return;
    if (CAiBrain* brain = Brain()) brain->PreUpdate();
}

// The per-step half of the actor: the delayed AI switch, the brain or its hit delay, the animation
// events, the death or custom step, and last the deletion timer. Events follow the brain, so an
// animation it has just started is the one whose events are walked.
void CActor::Update() {
    WakeCorpse();  // its wake step has come: the count it would have had
    if (AiParams) {
        if (enableAIin && SaneSteps(*enableAIin)) {
            // The switch happens below 0, not at 0: a value of 2 goes to 1, 0 and -1 and enables
            // the AI on the third step, while 0 enables it on the first. The brain can then run in
            // that same step.
            enableAIin = *enableAIin - 1;
            if (*enableAIin < 0) {
                AIenabled = true;
                enableAIin.reset();
                if (HasContext() && _Entity != NoEntity) Ctx().E.entity->PO_SetFlying(_Entity, false);
            }
        }
        bool brainRan = false;
        if (!_died) {
            if (CAiBrain* brain = Brain()) {
                if (!_hitDelay && AIenabled) {
                    brain->OnUpdate();
                    brainRan = true;
                    // The watchdogs run only after the brain has had its turn, so an animation or
                    // walk it started in this step is taken into account. During a hit delay their
                    // counters stand still.
                    RunWatchdogs();
                } else if (_hitDelay) {
                    // A delay counts down and ends at 0 or below: one of 0 or less holds this step.
                    if (*_hitDelay > 0) _hitDelay = *_hitDelay - 1;
                    // A delay of 2 holds two steps: it falls to 1, then to 0 and is cleared, and
                    // the brain runs on the third.
                    if (!(*_hitDelay > 0)) _hitDelay.reset();
                    // The delay belongs to the hit animation. Once that has ended or another one
                    // has replaced it, the brain is released early, whatever count remains.
                    if (!_isAnimating.value_or(false) || Animation != _lastHitAnim.value_or(std::string()))
                        _hitDelay.reset();
                }
            }
        }
        // Without a brain step nobody aims, so the head goes back to its neutral angles. This also
        // lets Idle become true for an actor whose AI is off.
        if (!brainRan) _angleAttackX = _angleAttackY = 0;
        if (!_died) WalkAnimEvents();
        // _died is tested again because an event in the line above may have killed the actor; its
        // first death step then follows at once.
        if (_died) {
            OnDeathUpdate();
        } else if (auto hook = ActorHooks().CustomUpdate) {
            hook(*this);
        }
    }
    // Stands outside the AiParams branch, so it also works for plain actors and for the dead. A
    // value of 2 counts to 1 and 0, and the third step hands the actor over for killing.
    if (TimeToDelete) {
        if (*TimeToDelete > 0) {
            TimeToDelete = *TimeToDelete - 1;
        } else if (HasContext()) {
            Ctx().GObjects.ToKill(this);
        }
    }
}

// Returns a stuck actor to idle in two cases: a walk animation that goes on after the walking has
// stopped, and no animation at all.
void CActor::RunWatchdogs() {
    const bool walking = _isWalking.value_or(false);
    if (!walking) {
        if (_notIsWalkingTimer) {
            // An absent timer means that nothing is being counted. A value of 3 runs out on the
            // third step without walking, and walking at any point before then clears it.
            _notIsWalkingTimer = *_notIsWalkingTimer - 1;
            if (*_notIsWalkingTimer <= 0) {
                _notIsWalkingTimer.reset();
                // The names are the same as in IsWalkAnim of the animation code, so a new walk
                // animation has to be added in both places. Other animations are left to play on.
                if (Animation == "walk" || Animation == "run" || (_forceWalkAnim && Animation == *_forceWalkAnim) ||
                    (_runAltAnim && Animation == *_runAltAnim))
                    SetIdle();
            }
        }
    } else {
        _notIsWalkingTimer.reset();
    }
    if (!_isAnimating.value_or(false)) {
        _noAnimTimer += 1;
        // Two steps without an animation are tolerated, as one may end before the next is started;
        // the third acts. With detection disabled the state is merely marked and the count starts
        // over.
        if (_noAnimTimer > 2) {
            if (disableNoAnimDetection.value_or(false)) {
                _state = "NOANIM";
                _noAnimTimer = 0;
            } else {
                SetIdle();
            }
        }
    } else {
        _noAnimTimer = 0;
    }
}

// Sets up again, after a load, what the saved fields alone do not give: the brain's owner and
// goals, and the look of the model. The owner is bound before the goals are restored.
void CActor::RestoreFromSave() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (CAiBrain* brain = Brain()) {
        brain->BindOwner(*this);
        brain->RestoreGoals(_Name);
    }
    if (_Entity == NoEntity) return;
    for (const auto& [tex, replacement] : s_SubClass->xchgTextures) S.E.mdl->SetTexture(_Entity, tex, replacement);
    // UpdateAnimClock compares the clock with this length to find the end of the animation, so it
    // is read again from the engine for the restored index.
    _CurAnimLength = S.E.mdl->GetAnimLength(_Entity, _CurAnimIndex);
    // Frozen wins over gibbed when both are set, so a body that is both gets the ice material.
    if (_frozen.value_or(false)) {
        S.E.mdl->SetMaterial(_Entity, "");
        S.E.mdl->SetMaterial(_Entity, "palskinned_freeze");
    } else if (_gibbed.value_or(false)) {
        S.E.mdl->SetMaterial(_Entity, "");
        S.E.mdl->SetMaterial(_Entity, "palskinned_bloody");
    }
    // A body that burned when the game was saved burns on: a new burning process drives it.
    if (_burning.value_or(false) && !_frozen.value_or(false) && !_died && CanBurning(*this)) {
        if (auto proc = S.Templates.CloneTemplate("PBurningObject.CProcess")) {
            // The owner is set before the process joins the object list, so it is never listed
            // without the actor it burns.
            proc->ObjOwner = Ref<CObject>(this);
            S.GObjects.Add(S.TempObjName(), std::move(proc));
        }
    }
}

// Gives back what the actor holds beyond its own entity. The custom hook runs first, while the
// children, effects and references are still in place for it to use.
void CActor::Delete() {
    if (auto hook = ActorHooks().CustomDelete) hook(*this);
    if (HasContext()) {
        StockContext& ctx = Ctx();
        ENTITY& ent = *ctx.E.entity;
        if (CObject* water = _objWaterImpactMain.get()) {
            // The item's entity is detached from the actor's before the item is killed, so the
            // link does not outlive it.
            if (water->_Entity != NoEntity) ent.UnregisterChild(_Entity, water->_Entity);
            ctx.GObjects.ToKill(water);
        }
        _objWaterImpactMain.reset();
        // The references are cleared after the objects are handed over for killing, so a second
        // Delete would find nothing to kill twice.
        if (CObject* proc = _proc.get()) ctx.GObjects.ToKill(proc);
        _proc.reset();
        if (CObject* light = _boundLight.get()) ctx.GObjects.ToKill(light);
        _boundLight.reset();
        ent.Release(_trail);
        _trail = NoEntity;
        for (EntityHandle t : _trails) ent.Release(t);
        _trails.clear();
        EndTrailSword();
        // The bound process's target entity is the actor's; the process itself is not killed.
        ReleaseProcBind(false);
        // The path system may be absent, so it is tested along with the handle. The handle is
        // reset outside the context check and ends as NoPath in either case.
        if (_Path != NoPath && ctx.E.path) ctx.E.path->Release(_Path);
    }
    _Path = NoPath;
    // The base class comes last, because the releases above still need _Entity as the parent of
    // what they detach.
    CObject::Delete();
}

void CActor::OnClone(const CActor* old) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (!old) {
        Pos = S.EditorHooks->OppositeToCamera;
    } else {
        // A copy is shifted by half a unit on x and z so that it does not stand exactly inside its
        // source; the height is kept.
        Pos = {old->Pos.x - 0.5, old->Pos.y, old->Pos.z - 0.5};
    }
    // The clone must not keep its source's handles: Apply releases _Entity before making a new
    // one, and Delete releases the path, which would take them from the original.
    _Entity = NoEntity;
    _Path = NoPath;
    // Turns the camera's angle from degrees into radians with the sign reversed: 90 degrees gives
    // -1.57. The destination and last angle follow, so the clone starts without a turn.
    angle = -S.E.cam->GetAng().x * 3.14 / 180;
    _angleDest = _lastAngle = angle;
}

}  // namespace grim
