// Zombie_Soldier's hooks, its missed-blow event and its two headless updates: see Zombie_Soldier.h.
#include "Templates/Monsters/Zombie_Soldier/Zombie_Soldier.h"

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// Runs a soldier after its head is gone, and handles what its missed blows leave behind.
// CustomUpdate dispatches on _customUpdate to one of two state machines that share _headLess: 1 is
// the idle after the beheading, 2 the spin or berserk walk, 3 the end. Both leave phase 2 through
// KillSelf, which goes through the ordinary damage path. Outside those phases the code reacts to
// animation events, with the tunables read once in OnInitTemplate. The name table below is indexed
// by the HeadlessUpdate value, so the two must keep the same order.
constexpr const char* kUpdateNames[] = {"", "CustomUpdateHeadless", "CustomUpdateZombie2"};
constexpr const char* kSword = "miecz";
constexpr Vec3 kSwordFrom{0.3, 0, 0}, kSwordTo{2.2, 0, 0};
constexpr const char* kMissDust = "monsterweap_hitground";

Value UpdateName(const Zombie_Soldier& z) {
    // None is written as nil rather than as a name, which matches what SetUpdateName reads back as
    // None.
    if (z._customUpdate == Zombie_Soldier::HeadlessUpdate::None) return Value();
    return Value(kUpdateNames[static_cast<int>(z._customUpdate)]);
}
bool SetUpdateName(Zombie_Soldier& z, const Value& v) {
    if (v.IsNil()) {
        z._customUpdate = Zombie_Soldier::HeadlessUpdate::None;
        return true;
    }
    if (!v.IsString()) return false;
    // Starts at 1 because entry 0 stands for None, which only nil may select. A refused value
    // leaves the field unchanged.
    for (int i = 1; i < 3; ++i) {
        if (v.AsString() == kUpdateNames[i]) {
            z._customUpdate = static_cast<Zombie_Soldier::HeadlessUpdate>(i);
            return true;
        }
    }
    return false;  // a name of no update is refused, never run
}

// Whether the current animation has ended or has run longer than `t` seconds.
bool AnimOver(const CActor& a, double t) {
    return !a._isAnimating.value_or(false) || a._CurAnimTime > t;
}

}  // namespace

void Zombie_Soldier::DeclareFields(FieldList<Zombie_Soldier>& f) {
    f.Custom("_customUpdate", UpdateName, SetUpdateName)
        .Add("_headLess", &Zombie_Soldier::_headLess)
        .Add("_startTime", &Zombie_Soldier::_startTime);
}

void Zombie_Soldier::DeclareMethods(MethodList<Zombie_Soldier>& m) {
    m.Add("IfMissedPlaySound", [](Zombie_Soldier& z, std::span<const Value>) { z.IfMissedPlaySound(); })
        .Add("CustomUpdateHeadless", [](Zombie_Soldier& z, std::span<const Value>) { z.CustomUpdateHeadless(); })
        .Add("CustomUpdateZombie2", [](Zombie_Soldier& z, std::span<const Value>) { z.CustomUpdateZombie2(); });
}

void Zombie_Soldier::OnPrecache() {
    if (HasContext()) GameCtx(*this).GetPrecache().PrecacheParticleFX(kMissDust);
}

void Zombie_Soldier::OnInitTemplate() {
    SetAIBrain();
    hitGroundJoint = SubClassText(*this, "hitGroundJoint");
    // Times and step counts that are no finite number read as 0: the phase ends at once.
    afterBeheadIdleTime = AiNumber(*this, "afterBeheadIdleTime").value_or(0);
    spinAnimTime = AiNumber(*this, "spinAnimTime").value_or(0);
    timeWhenSpinCasusesDamage = AiNumber(*this, "timeWhenSpinCasusesDamage").value_or(0);
    berserkTime = AiNumber(*this, "berserkTime").value_or(0);
}

bool Zombie_Soldier::CustomOnDeath(CObject*) {
    // Particle effects attached to the body are its children, and are removed at death so that
    // they don't go on playing on the corpse.
    if (HasContext() && _Entity != NoEntity) Ctx().E.entity->KillAllChildren(_Entity, ETypes::ParticleFX);
    return false;
}

void Zombie_Soldier::CustomUpdate() {
    switch (_customUpdate) {
        case HeadlessUpdate::Headless:
            CustomUpdateHeadless();
            break;
        case HeadlessUpdate::Zombie2:
            CustomUpdateZombie2();
            break;
        case HeadlessUpdate::None:
            break;
    }
}

void Zombie_Soldier::IfMissedPlaySound() {
    CAiBrain* brain = Brain();
    // Only a miss later than the last hit counts; equal times play nothing.
    if (!brain || !HasContext() || !(brain->_lastHitTime < brain->_lastMissedTime)) return;
    BindRandomSound(Value("missed"));
    // Checked after the sound, so a soldier without a joint name is still heard but raises no
    // dust.
    if (!hitGroundJoint || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const int joint = S.E.mdl->GetJointIndex(_Entity, *hitGroundJoint);
    if (joint < 0) return;  // a joint the model lacks raises no dust
    const Vec3 p = S.E.mdl->GetJointPos(_Entity, joint);
    // The ray starts 0.2 above the joint and ends 0.8 below it: for a joint at height 1.0 it runs
    // from 1.2 to 0.2. Starting above finds the floor even when the weapon has sunk a little into
    // it.
    const auto hit = S.E.world->LineTraceFixedGeom(Add(p, {0, 0.2, 0}), Sub(p, {0, 0.8, 0}));
    if (hit.hit) AddPFX(kMissDust, 0.2, hit.point, std::nullopt, hit.normal);
}

void Zombie_Soldier::KillSelf() {
    DamageCall self;
    // Taken from the current health, so the blow exceeds it whatever is left: 50 health gives 52
    // damage.
    self.damage = Health + 2;
    self.attacker = this;
    OnDamage(self);
}

Vec3 Zombie_Soldier::PlayerFloor() const {
    const CPlayer* p = HasContext() ? GameCtx(*this).Player.get() : nullptr;
    // Without a player the soldier's own ground position is returned, so callers get a zero
    // direction or a walk to where it already stands.
    if (!p) return {_groundx, _groundy, _groundz};
    return {p->_groundx, p->_groundy, p->_groundz};
}

void Zombie_Soldier::SweepSword() {
    // Needs a context, which CustomUpdateHeadless has tested before it calls.
    GameContext& S = GameCtx(*this);
    if (_Entity == NoEntity) return;
    const int joint = S.E.mdl->GetJointIndex(_Entity, kSword);
    if (joint < 0) return;
    const Vec3 from = S.E.mdl->TransformPointByJoint(_Entity, joint, kSwordFrom);
    const Vec3 to = S.E.mdl->TransformPointByJoint(_Entity, joint, kSwordTo);
    // Stops at the first thing on the line, so one sweep hurts at most one object. If that is the
    // soldier itself the blow is dropped, and nothing behind it is struck.
    const auto hit = S.E.world->LineTrace(from, to);
    if (!hit.hit || hit.entity == NoEntity) return;
    CObject* struck = S.EntityToObject.Find(hit.entity);
    if (!struck || struck == this || !struck->TakesDamage()) return;
    DamageCall blow;
    // Without a weapon damage in the AI parameters the blow still lands, but with 0 damage.
    blow.damage = AiParams && AiParams->weaponDamage ? *AiParams->weaponDamage : 0;
    blow.attacker = this;
    blow.at = hit.point;
    struck->OnDamage(blow);
}

void Zombie_Soldier::CustomUpdateHeadless() {
    if (!_headLess || !HasContext() || _died) return;
    GameContext& S = GameCtx(*this);
    // Set again on each step, so the AI can't come back on between two updates and fight the spin.
    AIenabled = false;
    if (*_headLess == 1) {
        if (AnimOver(*this, afterBeheadIdleTime)) {
            SetAnim("dead", false);
            _headLess = 2;
            // The movement process is optional; without one the soldier spins on the spot.
            if (CObject* proc = _proc.get()) proc->CallMethod("Start");
        }
        return;
    }
    if (*_headLess != 2) return;
    if (AnimOver(*this, spinAnimTime)) {
        // Moved to 3 before the fatal blow, so no later update can strike again if the soldier
        // isn't marked dead yet.
        _headLess = 3;
        KillSelf();
        return;
    }
    // With a damage time of 1 and a spin time of 5, the sword hurts while the animation clock is
    // above 1 and up to 5. The early part of the spin is harmless.
    if (Animation != "dead" || !(_CurAnimTime > timeWhenSpinCasusesDamage)) return;
    if (CObject* proc = _proc.get(); proc && Chances(S.Rng, 14)) {
        const Vec3 p = PlayerFloor();
        // The height is 0 so that the spin drifts over the ground and doesn't climb or dive
        // towards the player. The vector is not normalised.
        const Value dir[] = {p.x - _groundx, 0.0, p.z - _groundz};
        proc->CallMethod("SetDir", dir);
    }
    SweepSword();
}

void Zombie_Soldier::CustomUpdateZombie2() {
    if (!_headLess || !HasContext() || _died) return;
    GameContext& S = GameCtx(*this);
    const double now = S.Game.currentTime;
    if (*_headLess == 1) {
        if (AnimOver(*this, afterBeheadIdleTime)) {
            const Vec3 p = PlayerFloor();
            WalkTo(p.x, p.y, p.z, false, std::nullopt, std::string("dead"));
            // The berserk clock starts with the first walk, not at the beheading, so the idle
            // phase doesn't shorten it.
            _startTime = now;
            _headLess = 2;
        }
        return;
    }
    if (*_headLess != 2) return;
    // Started at 100 with a berserkTime of 8, the walk ends on the first step later than 108. An
    // unset start reads as now.
    if (_startTime.value_or(now) + berserkTime < now) {
        _headLess = 3;
        KillSelf();
        return;
    }
    if (Chances(S.Rng, 14)) {
        // The walk aims at where the player stood when it was ordered, so this occasional new
        // order is what makes the soldier follow.
        const Vec3 p = PlayerFloor();
        WalkTo(p.x, p.y, p.z, false, std::nullopt, std::string("dead"));
    }
    // An arrival or a blocked walk leaves it standing; a short walk straight ahead keeps it moving
    // until the next aim at the player.
    if (!_isWalking.value_or(false)) WalkForward(S.FRand(3, 5), false, std::nullopt, std::nullopt, std::string("dead"));
}

}  // namespace grim
