// Giant: the chained boss of the enclave's circular arena (centred on the world origin). While
// chained it sweeps with its hand, pounds the ground to raise zombies and bursts stakes from the
// ground under the player; below a share of its health it tears its chain and from then on also
// raises a tornado that spins, hurts and lifts a player in the open and spits meteors. Its death
// kills every other monster of the level, explodes its body into an item pack and ends the level.
// Its own damage rule replaces the actor base's: no card or cheat factors, knees take a third.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

class CPlayer;
class Giant;

// The Giant's tunables of AiParams, read and checked once when the template loads; a value that
// cannot work (a range or count of 0 or less, a NaN) is logged and leaves its attack out.
struct GiantTunables {
    std::optional<double> handRange, damageHandHit, strikeForceXZ, strikeForceY, damageFist;
    std::optional<std::array<int, 2>> spawnCount;
    std::optional<int> MaxActorsOnLevel;
    std::optional<std::string> spawn;
    std::optional<double> touchFeetRange, touchFeetDamage;
    std::optional<double> explosionWhenWalkStreng, explosionWhenWalkRange, explosionWhenWalkDamage;
    bool GuardStill = false;
    std::optional<double> stopAfterWalking;
    std::array<int, 2> stopAfterWalkingTime{0, 0};
    int delayBeetweenAttack = 0;
    std::vector<SubmodeAction> actionsAB;
};

// The goals of the fight. Each reaches its Giant through the brain; a brain of another actor
// makes every goal answer 0 and do nothing.
class GiantGoal : public Derived<GiantGoal, AiGoal> {
public:
    static void DeclareFields(FieldList<GiantGoal>& f) { f.Add("mode", &GiantGoal::mode); }
    std::optional<int> mode;
};

class IdleGiantGoal : public Derived<IdleGiantGoal, GiantGoal> {
public:
    IdleGiantGoal() { name = "idleGiant"; }
    static void DeclareFields(FieldList<IdleGiantGoal>& f);
    static void DeclareHooks(HookList<IdleGiantGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &IdleGiantGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &IdleGiantGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &IdleGiantGoal::OnUpdate);
    }
    double Evaluate(CAiBrain&) { return 0.01; }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);

    double lastAmbient = -2;
    bool GuardStill = false;
    std::optional<int> timeChangeStillToFalse;
    bool walked = false, _walkAfterRot = false;
};

class IdleAnimGoal : public Derived<IdleAnimGoal, GiantGoal> {
public:
    IdleAnimGoal() { name = "idleAnim"; }
    static void DeclareFields(FieldList<IdleAnimGoal>& f);
    static void DeclareHooks(HookList<IdleAnimGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &IdleAnimGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &IdleAnimGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &IdleAnimGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &IdleAnimGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain&) { active = false; }

    bool done = false;
    std::string animName;
};

class WalkAndStrikeGoal : public Derived<WalkAndStrikeGoal, GiantGoal> {
public:
    WalkAndStrikeGoal() { name = "walkAndStrike"; }
    static void DeclareFields(FieldList<WalkAndStrikeGoal>& f);
    static void DeclareHooks(HookList<WalkAndStrikeGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &WalkAndStrikeGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &WalkAndStrikeGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &WalkAndStrikeGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &WalkAndStrikeGoal::OnRelease);
    }
    // Also the hit reaction, which runs every step whatever goal runs.
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain&) { active = false; }

    double distanceToPlayerStd = 72;
    double _lastHitByEnemyTime = -100;
    double delayBetweenReactionsOnHit = 10;
    bool hit = false;
};

class GiantSpawnGoal : public Derived<GiantSpawnGoal, GiantGoal> {
public:
    GiantSpawnGoal() { name = "spawn"; }
    static void DeclareFields(FieldList<GiantSpawnGoal>& f);
    static void DeclareHooks(HookList<GiantSpawnGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &GiantSpawnGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &GiantSpawnGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &GiantSpawnGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &GiantSpawnGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    // Kills the zombies the attack raised.
    void OnRelease(CAiBrain& brain);

    double distanceToPlayerStd = 46;
};

class GiantStrikeGoal : public Derived<GiantStrikeGoal, GiantGoal> {
public:
    GiantStrikeGoal() { name = "strike"; }
    static void DeclareFields(FieldList<GiantStrikeGoal>& f);
    static void DeclareHooks(HookList<GiantStrikeGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &GiantStrikeGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &GiantStrikeGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &GiantStrikeGoal::OnUpdate);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);

    double lastTimeDamage = -100;
    Vec3 oldPos1, oldPos2;
};

class GiantSpikesGoal : public Derived<GiantSpikesGoal, GiantGoal> {
public:
    GiantSpikesGoal() { name = "spikes"; }
    static void DeclareHooks(HookList<GiantSpikesGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &GiantSpikesGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &GiantSpikesGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &GiantSpikesGoal::OnUpdate);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
};

class ChainBreakGoal : public Derived<ChainBreakGoal, GiantGoal> {
public:
    ChainBreakGoal() { name = "abreak"; }
    static void DeclareHooks(HookList<ChainBreakGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &ChainBreakGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &ChainBreakGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &ChainBreakGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &ChainBreakGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    // Swaps in the goals of the tornado phase; the brain then starts the goal at the winner's
    // position of the new list.
    void OnRelease(CAiBrain& brain);
};

class SuckingGoal : public Derived<SuckingGoal, GiantGoal> {
public:
    SuckingGoal() { name = "sucking"; }
    static void DeclareFields(FieldList<SuckingGoal>& f);
    static void DeclareHooks(HookList<SuckingGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &SuckingGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &SuckingGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &SuckingGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &SuckingGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);

    int meteorCount = 0;
    std::optional<double> delay;
};

class Giant : public Derived<Giant, BossActor> {
public:
    Giant();
    static void DeclareFields(FieldList<Giant>& f);
    static void DeclareMethods(MethodList<Giant>& m);
    static void DeclareHooks(HookList<Giant>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Giant::OnInitTemplate)
            .Add(&CActorHooks::OnCreateEntity, &Giant::OnCreateEntity)
            .Add(&CActorHooks::OnPrecache, &Giant::OnPrecache)
            .Add(&CActorHooks::CustomUpdate, &Giant::CustomUpdate)
            .Add(&CActorHooks::OnTick, &Giant::OnTick)
            .Add(&CActorHooks::CustomDelete, &Giant::CustomDelete);
    }
    void OnInitTemplate();
    void OnCreateEntity();
    void OnPrecache();
    // The Giant's own damage rule (see the top of the file); the death begins in the call that
    // takes its health to 0.
    void OnDamage(const DamageCall& hit) override;
    // Each step: the boss bar, the foot contact while alive; after death the ending and the body's
    // explosion once "zamiera" has ended.
    void CustomUpdate();
    // Each frame: the tornado's shake, spin, suction hits and lift.
    void OnTick(double delta);
    void CustomDelete();
    void CustomOnDeathUpdate();

    // ---- animation events ----
    void Spawn();
    void CreateSpike();
    void Stomp(const std::string& joint, std::optional<double> modif);
    void Strike(const std::string& joint);
    void DestroyChain();
    // One suction step: whether the player stands in the open.
    void TornadoUpdate();
    // The goal list of the tornado phase: idleGiant, sucking, spikes (the records themselves).
    void EnterTornadoPhase(CAiBrain& brain);
    // The tornado's particle effects at their joints; a joint the model lacks gets none.
    void BindTornadoEffects();
    // One meteor from the mouth, nearly straight up.
    void SpitMeteor(int& meteorCount);

    // Degrees, 0 to 180, between the facing and the direction to the player.
    double GetAngleDistToPlayer() const;
    // The ground-plane distance to the player; huge without one.
    double DistToPlayer() const;
    // Where the player stands and its eye point; nothing without a player.
    const CPlayer* PlayerOf() const;
    bool Turning() const { return _isRotating.value_or(false) || _rotatingWithAnim.value_or(false); }
    bool Walking() const { return _isWalking.value_or(false); }
    bool Plays(const std::string& anim) const { return _isAnimating.value_or(false) && Animation == anim; }
    // A point of the arena at the ground height: x and z drawn within `half` of the centre.
    Vec3 RandomArenaPoint(double half, std::optional<double> height = {});
    // The camera's displacements and the tornado's meshes and effects back to rest.
    void ResetTornadoLook();
    void ShowTornado(bool on);
    // The player takes damage from the Giant.
    void HurtPlayer(double amount);
    void Quake(Vec3 at, double timeOut, double range, double camMove, double camRot);

    // Template fields of the data.
    std::optional<double> StompTimeOut, StompRange, CameraMov, CameraRot;
    double _spikePrecictPlayerVelocity = 0;
    std::optional<double> ABHp;
    std::optional<double> tornadosuckDistance, tornadoDamage, throwFreq, spitSpeed;
    std::vector<double> tornadosuckStrength;
    std::vector<std::string> throwObjs;
    std::optional<std::string> spitParticle, deathExplosionItem;
    std::optional<double> deathExplosionStren, deathExplosionRadius, deathExplosionItemScale;

    // State of the fight.
    double _lastDamageStep = -100;
    std::vector<Ref<CObject>> _spawns;
    SoundHandle _soundSampleTornado = NoSound;
    std::optional<int> _shakeCam;
    std::optional<bool> _disableUpdate;
    // The chain break has begun: the strike and spawn goals take no requests.
    std::optional<bool> _ABdone;
    // The chained phase's list is given at OnInitTemplate; the tornado phase's at the break.
    GiantTunables tun;
    std::vector<std::string> zasysa;

private:
    void StartDeath();
    void ExplodeBody();
    bool bodyCounted_ = false;
    bool dead_ = false;
};

}  // namespace grim
