// Panzer_Spider: the armoured spider of the pentagon. Its fight alternates an open phase, in which
// it roams, attacks and takes damage, with armour phases, in which it takes none, walks its walk
// area and charges fireballs in its jaw. A fireball that is hit while held stuns it; a `Tank` hit
// during the stun ends the armour phase, and once the health steps are used up that hit is lethal:
// the next shockwave deals the death blow. Its death starts demon mode and then the level's end.
// The goals `idleSpider` (open phase and the death start) and `spiderPhase2` (armour phase) are
// the spider's own records; the attack events come from its data's animations.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

class Panzer_Spider;

// The open phase's goal: the eight-way radar, the attack window and table, whiskers, roaming
// and the start of the death animation.
class IdleSpiderGoal : public Derived<IdleSpiderGoal, AiGoal> {
public:
    IdleSpiderGoal() { name = "idleSpider"; }
    static void DeclareFields(FieldList<IdleSpiderGoal>& f);
    static void DeclareHooks(HookList<IdleSpiderGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &IdleSpiderGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &IdleSpiderGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &IdleSpiderGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &IdleSpiderGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain&) {}
    // The radar heading (1 to 8) with the largest free distance, the lowest on a tie.
    int FreestHeading() const;

    std::optional<std::string> _mode;
    double lastTimeOnAttack = 0;
    int traceCounter = 1;
    std::array<double, 8> traceTable{100, 100, 100, 100, 100, 100, 100, 100};
    double _startDelay = 0.5;
    bool b1 = false, b2 = false;

    // The choice of an attack when facing the player at the distance D (the brain's) with the jaw
    // J from the last seen point; the animation, or nothing.
    std::optional<std::string> ChooseAttack(Panzer_Spider& a, CAiBrain& brain, double D, double J);

private:
    void Whiskers(Panzer_Spider& a, CAiBrain& brain, double D);
    void Roam(Panzer_Spider& a, CAiBrain& brain);
};

// The armour phase's goal: the shock countdown, walking the walk area, pauses and the charge.
class SpiderPhase2Goal : public Derived<SpiderPhase2Goal, AiGoal> {
public:
    SpiderPhase2Goal() { name = "spiderPhase2"; }
    static void DeclareFields(FieldList<SpiderPhase2Goal>& f);
    static void DeclareHooks(HookList<SpiderPhase2Goal>& h) {
        h.Add(&GoalHooks::Evaluate, &SpiderPhase2Goal::Evaluate)
            .Add(&GoalHooks::OnInit, &SpiderPhase2Goal::OnInit)
            .Add(&GoalHooks::OnUpdate, &SpiderPhase2Goal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &SpiderPhase2Goal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain&) {}

    double _lastTimeAtak = 0;
    std::optional<bool> _modePreCharge;
    std::optional<std::string> _anim;
    bool walked = false;
    std::optional<double> _x, _y, _z;
    std::optional<int> timeChangeStillToFalse;
    bool GuardStill = false;

private:
    void ChooseWalk(Panzer_Spider& a, CAiBrain& brain);
};

// The tunables the spider reads, once, when it is made; absent ones keep these values.
struct SpiderTunables {
    // ShockWave
    std::optional<std::string> FXwhenHit, HitDecal;
    double eqTimeOut = 30, eqRange = 40, eqCameraMove = 0.5;
    double range = 20, damage = 40, playerHitStr = 10, explosionStren = 500;
    // stomps, leg explosions, bite and flame
    double StompTimeOut = 10, StompRange = 30, CameraM = 0.2;
    double explosionWhenWalkStreng = 100, explosionWhenWalkRange = 4, explosionWhenWalkDamage = 4;
    double explosionWhenfStreng = 300;
    std::optional<std::string> walkDecal;
    double eatRange = 6, eatDamage = 30, fireDamage = 5;
    // the attack window and the armour phase's walks
    double farAttackRange = 40, closeAttackRange = 12;
    double minTimeBetweenAttacksWhenFar = 4, minTimeBetweenAttacksWhenClose = 2, minTimeBetweenAttacks2ndPhase = 6;
    double viewAngle = 120;
    std::optional<double> stopAfterWalking;
    int stopAfterWalkingMin = 10, stopAfterWalkingMax = 30;
    bool walkAreaRandom = false;
    // the armour and the throw
    std::optional<std::string> ThrowableItem2;
    std::optional<double> throwVelocityFireball, throwVelocityRockets;
    std::optional<double> homingF, homingR;
    std::optional<Vec3> throwItemBindToOffsetFireball;
    double shockTime = 90;
    // the flame
    std::string flamePfx;
    double flameSize = 1;
    Vec3 flamePos1, flamePos2{0, 0, 10};
};

class Panzer_Spider : public Derived<Panzer_Spider, BossActor> {
public:
    Panzer_Spider();
    static void DeclareFields(FieldList<Panzer_Spider>& f);
    static void DeclareMethods(MethodList<Panzer_Spider>& m);
    static void DeclareHooks(HookList<Panzer_Spider>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Panzer_Spider::OnInitTemplate)
            .Add(&CActorHooks::OnPrecache, &Panzer_Spider::OnPrecache)
            .Add(&CActorHooks::OnCreateEntity, &Panzer_Spider::OnCreateEntity)
            .Add(&CActorHooks::CustomOnDamage, &Panzer_Spider::CustomOnDamage)
            .Add(&CActorHooks::CustomOnDeathAfterRagdoll, &Panzer_Spider::CustomOnDeathAfterRagdoll)
            .Add(&CActorHooks::OnThrow, &Panzer_Spider::OnThrow)
            .Add(&CActorHooks::OnTick, &Panzer_Spider::OnTick);
    }

    // ---- hooks ----
    void OnInitTemplate();
    void OnPrecache();
    void OnCreateEntity();
    DamageOverride CustomOnDamage(int body, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal);
    void CustomOnDeathAfterRagdoll();
    void OnThrow(Vec3 velocity, double yaw, std::optional<double> pitch);
    void OnTick(double delta);
    void StdRagdollOnCollision(const CollisionReport& report) override;

    // ---- the phases (Panzer_Spider.cpp) ----
    // The bound of the current armour step: (1 - k x fisrtPhaseHP) x the maximum health.
    double PhaseBound() const;
    void EnterArmour(double bound);
    // Ends the armour phase; the hit goes on (false) or is lethal and the death blow is due (true).
    bool EndArmour(double damage);
    // The throw settings of the armour (true) or the open phase.
    void SetThrowSettings(bool armour);
    // The charge's event: a fireball is made and held at the throw joint.
    void TakeToThrowCustom();
    // Called by the held fireball when it is hit: the stun. Nothing while nothing is held.
    void FireBallHit();

    // ---- attacks (SpiderAttacks.cpp) ----
    void Shockwave();
    void Stomp(const std::string& joint, double factor);
    void StartFlame();
    void CheckFlame();
    void EndFlame();
    void CheckDamageFromAtak4();
    // One leg-tip explosion, the legs in turn; called at every brain step.
    void WalkDamage();
    // Whether the space behind the spider is free.
    bool CheckAtak1();
    // The flame's start and end from the jaw, as StartFlame and OnTick place it.
    void FlameLine(Vec3& start, Vec3& end) const;
    // The usable points of the brain's walk area, read once for each area.
    const std::vector<Vec3>& WalkPoints(CAiBrain& brain);
    // A point in the frame of a joint slot (the entity's origin for a joint the model lacks).
    Vec3 JointAt(int which, Vec3 offset = {}) const;
    // A joint's index, -1 when the model lacks it (looked up once, when the entity is made).
    int Joint(int which) const { return joints_[which]; }
    enum JointSlot { kJaw, kRoot, kLeg1, kLeg2, kLeg3, kLeg4, kThrowArmour, kThrowOpen, kJointSlots };

    // ---- state ----
    int _phase = 0;
    int _phaseCounter = 1;
    std::vector<EntityHandle> _immPFX;
    EntityHandle _sndloop = NoEntity;
    std::optional<double> _delayShock;
    std::optional<bool> _doDeath, _deathDone;
    EntityHandle _chargeFX = NoEntity;
    int _walkDamage = 1;
    EntityHandle _flameFX = NoEntity;
    std::optional<Vec3> _flameStart, _flameEnd;
    // Top-level tunables of the data.
    std::optional<double> fisrtPhaseHP, StompTimeOut, StompRange, CameraM;
    DeepValue ShockWave;

    SpiderTunables tune;
    // The share of the maximum health between two armour steps, checked when the spider is made.
    double phaseShare = 0.25;
    // Whether the fireball's template is there; a spider without one takes no armour phase, since
    // nothing could end it.
    std::optional<bool> fireballKnown;

private:
    bool FireballTemplateKnown();
    std::vector<Vec3> walkPoints_;
    Ref<CObject> walkAreaOf_;
    bool walkAreaRead_ = false;
    void Log(const std::string& line) const;
    std::array<int, kJointSlots> joints_{-1, -1, -1, -1, -1, -1, -1, -1};
    // The objects marked by the flame check that runs, so that none is hurt twice by it.
    Transient<std::vector<CObject*>> flameMarked_;
};

}  // namespace grim
