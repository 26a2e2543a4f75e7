// AlastorKing: the boss of the land of shadows. It fights on foot in an open arena and can be hurt
// only by stone golems, or by anyone while it plays its "stuned" animation; a golem's blow makes
// it stun itself at the next chance, killing the golems that are awake. It hunts awake golems
// with a ring of fire and a shockwave, and fights the player with a ground strike, a wall of fire,
// a flame breath and homing fireballs, laughing between them. Its walk sets off blasts ahead of it.
// Its one goal of its own, `groundAttackAlastorB`, chooses all of that (KingGoal.cpp).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

class AlastorKing;

// The modes of the goal: the animation that a mode plays bears its name.
enum class KingMode { None, Hit, Wall, Zieje, Fireballs, Sphere, Stuned, Laugh };
const std::string& KingModeName(KingMode m);

// The goal that runs the whole fight: always 0.1. Its readiness tests pass once their mark plus
// their interval lies behind the brain's clock; a passing test of the wall, breath or fireballs
// stops the boss and re-arms its mark at now plus 1 to 1.2 intervals.
class GroundAttackAlastorB : public Derived<GroundAttackAlastorB, AiGoal> {
public:
    GroundAttackAlastorB() { name = "groundAttackAlastorB"; }
    static void DeclareFields(FieldList<GroundAttackAlastorB>& f);
    static void DeclareHooks(HookList<GroundAttackAlastorB>& h) {
        h.Add(&GoalHooks::Evaluate, &GroundAttackAlastorB::Evaluate)
            .Add(&GoalHooks::OnInit, &GroundAttackAlastorB::OnInit)
            .Add(&GoalHooks::OnUpdate, &GroundAttackAlastorB::OnUpdate)
            .Add(&GoalHooks::OnRelease, &GroundAttackAlastorB::OnRelease);
    }
    double Evaluate(CAiBrain&) { return 0.1; }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);

    bool CanHit(CAiBrain& brain);
    bool CanWall(CAiBrain& brain);
    bool CanZieje(CAiBrain& brain);
    bool CanShock(CAiBrain& brain) const;
    bool CanFireball(CAiBrain& brain);

    double ziejeDist = 35, hitDist = 30, minAttackDistance = 25, veryFar = 100;
    double lastTimeHit = 0, lastTimeWall = 0, lastTimeZieje = 0, lastTimeFireball = 0, lastTimeShock = 0;
    double lastTimeLaugh = 0;
    double TimeBetweenHit = 0, TimeBetweenWall = 0, TimeBetweenZieje = 0, TimeBetweenFireball = 0;
    double TimeBetweenShock = 0;
    KingMode _mode = KingMode::None;
    Ref<CObject> _golemHunt;

private:
    // The steps of OnUpdate; each answers whether the step ended there.
    bool ModeStep(AlastorKing& k, CAiBrain& brain);
    bool HuntStep(AlastorKing& k);
    bool ChooseAttack(AlastorKing& k, CAiBrain& brain, double D, double A, bool S);
    void Move(AlastorKing& k, CAiBrain& brain, double D, double A, bool S, double wpDist);
    void SetMode(AlastorKing& k, KingMode m);
    // A passing test stops the boss and re-arms `mark` at now plus T to 1.2 T.
    bool Ready(AlastorKing& k, CAiBrain& brain, double& mark, double T);
};

class AlastorKing : public Derived<AlastorKing, BossActor> {
public:
    AlastorKing();
    static void DeclareFields(FieldList<AlastorKing>& f);
    static void DeclareMethods(MethodList<AlastorKing>& m);
    static void DeclareHooks(HookList<AlastorKing>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &AlastorKing::OnInitTemplate)
            .Add(&CActorHooks::OnPrecache, &AlastorKing::OnPrecache)
            .Add(&CActorHooks::OnCreateEntity, &AlastorKing::OnCreateEntity)
            .Add(&CActorHooks::OnApply, &AlastorKing::OnApply)
            .Add(&CActorHooks::OnTick, &AlastorKing::OnTick)
            .Add(&CActorHooks::CustomUpdate, &AlastorKing::CustomUpdate)
            .Add(&CActorHooks::CustomOnDamage, &AlastorKing::CustomOnDamage)
            .Add(&CActorHooks::CustomOnDeath, &AlastorKing::CustomOnDeath);
    }
    void OnInitTemplate();
    void OnPrecache();
    void OnCreateEntity();
    void OnApply();
    void OnTick(double delta);
    void CustomUpdate();
    // The damage gate: the out-of-level guard, then only golems, or anyone while "stuned".
    DamageOverride CustomOnDamage(int body, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal);
    bool CustomOnDeath(CObject* attacker);

    // ---- animation events ----
    void Stomp(const std::string& joint, std::optional<double> factor);
    void StrikeGround();
    void BurnWings();
    void BurnWing();
    void Firewall();
    void FireballCreate();
    void FireballsThrow();
    void StartFlame();
    void EndFlame();
    void SphereOfFireFX();
    void Shockwave();

    // The flame's test against the player: at most one hit in 10 s of brain time.
    void CheckDamageFromFlame();
    // The head point and the jaw point of the breath.
    std::pair<Vec3, Vec3> FlamePos() const;
    // The stun: the mode "stuned" and the death of every awake golem.
    void Stun();
    // The arena's centre: the first point of `arenaCentre`, else (logged once) the boss's start.
    Vec3 ArenaCentre();
    Vec3 Ground() const { return {_groundx, _groundy, _groundz}; }
    double Now() const;

    // ---- the boss's fields ----
    bool _canRotate = false;
    std::optional<bool> _gotDamage;
    EntityHandle _flameFX = NoEntity;
    std::vector<EntityHandle> _wingsPFX;
    bool _wingsBurning = false;
    std::vector<Ref<CObject>> _fireballs;
    bool _volley = false;
    std::vector<EntityHandle> _fPFX, _immPFX;
    double _lastDamageFromFire = 0;
    double _delayExplTime = 2;
    EntityHandle _sp = NoEntity;
    std::optional<Vec3> _startPoint;

    // ---- the data's tunables, read when the boss is made ----
    std::optional<std::string> HitDecal, FXwhenHit, ThrowableItem;
    double StompTimeOut = 0, StompRange = 0, CameraMov = 0, CameraRot = 0;
    double flameDamage = 0, velocityUpOnDeath = 0;
    double distWhenSphereAttack = 0, walkDamage = 0, strikeDamage = 0, throwVelocity = 0;
    std::vector<std::string> wingJoints;
    struct ShockWaveRecord {
        std::optional<std::string> FXwhenHit, HitDecal;
        double FXwhenHitScale = 1, eqTimeOut = 0, eqRange = 0, eqCameraMove = 0;
        double range = 0, playerHitStr = 0, explosionStren = 0;
    } ShockWave;

    // Reads the data's tunables into the members above; a value that is no number is logged.
    void ReadTunables();

private:
    void Quake(Vec3 at, double timeOut, double range, double move, double rot);
    void Blast(Vec3 at, double strength, double range, bool own, int type, double damage);
    Transient<std::vector<Ref<CObject>>> golems_;
    bool arenaWarned_ = false;
};

}  // namespace grim
