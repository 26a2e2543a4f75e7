// Alastor: the winged boss of the tower level. He flies about the tower (ram passes and flame
// passes), falls onto it when his first health bar runs out and breaks its top floor, then fights
// on foot; each exhausted bar sends him to the tower's axis to break through to the floor below,
// and on the last floor the monk statues heal him until every one is destroyed. The tower's axis
// is the vertical line x = z = 0; distances from it are measured on the ground plane.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Levels/BossLevels.h"
#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

class Alastor;
class MonkStatue;

// ---- the tower's floors ----
// The lifetime of a collapsing group's pieces, and which tunable pair gives it.
struct TowerLifetime {
    enum Kind { Walls, Coronas, Floors } kind;
    int group;
};
// What one floor's collapse sets loose, shows and blasts (floors 1 to 3; the last does not break).
struct TowerFloor {
    int collapsing;
    std::optional<int> alsoEnabled;
    std::span<const int> drawn;            // drawn, with their static mesh on
    std::span<const int> floorsCollision;  // given `floorsCollisionGroup`
    int nextFloor;                         // given `nextFloorCollisionGroup`
    bool blastAtBoss;                      // the blast at his x and z, else on the axis
    double blastHeight;
    std::array<TowerLifetime, 3> lifetimes;
};
// The floor's row; nothing for the last floor or a number out of range.
const TowerFloor* TowerFloorOf(int floor);

// The idle goal: in flight, once a second of brain time, draws the next pass from `actions`.
class IdleAlastorGoal : public Derived<IdleAlastorGoal, AiGoal> {
public:
    IdleAlastorGoal() { name = "idleAlastor"; }
    static void DeclareFields(FieldList<IdleAlastorGoal>& f);
    static void DeclareHooks(HookList<IdleAlastorGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &IdleAlastorGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &IdleAlastorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &IdleAlastorGoal::OnUpdate);
    }
    double Evaluate(CAiBrain&) { return 0.01; }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);

    double lastAmbient = 1.0;
    std::optional<std::string> _submode;
};

// The ram pass: placed far out, he turns to the player, climbs, dives over the player's head
// speeding up, flies on blasting the floor under him, sinks back and pauses.
class AttackFlyAlastorGoal : public Derived<AttackFlyAlastorGoal, AttackGoal> {
public:
    AttackFlyAlastorGoal() {
        name = "attackFlyAlastor";
        priority = 0.3;
        submode = "attack";
    }
    static void DeclareFields(FieldList<AttackFlyAlastorGoal>& f);
    static void DeclareHooks(HookList<AttackFlyAlastorGoal>& h) {
        h.Add(&GoalHooks::OnInit, &AttackFlyAlastorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &AttackFlyAlastorGoal::OnUpdate);
    }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);

    static constexpr double kStartHeight = 150, kUpperHeight = 194, kPassHeight = 188;
    static constexpr double kRun1 = 100, kRun2 = 220, kFarOut = 200;
    Vec3 target;
    double baseScale = 1, baseSpeed = 1, scale = 1;
    std::optional<double> pause;
    bool soundPlayed = false;
};

// The flame pass: placed beyond the tower's edge on the player's side, he flies in, hovers over
// the edge breathing fire at the player, then flies back out.
class AttackFlameAlastorGoal : public Derived<AttackFlameAlastorGoal, AttackGoal> {
public:
    AttackFlameAlastorGoal() {
        name = "attackFlameAlastor";
        priority = 0.3;
        submode = "attackFlame";
    }
    static void DeclareFields(FieldList<AttackFlameAlastorGoal>& f);
    static void DeclareHooks(HookList<AttackFlameAlastorGoal>& h) {
        h.Add(&GoalHooks::OnInit, &AttackFlameAlastorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &AttackFlameAlastorGoal::OnUpdate);
    }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);

    static constexpr double posFar = 130, posClose = 185, distFly = 120, distFly2 = 150, kHover = 65;
    Vec3 dest{0, 0, 1};  // horizontal unit direction from the axis toward the player
    std::optional<int> countdown;
};

// The phase change: the fall from the flight, a floor break, or the statues' charge.
class ABAlastorGoal : public Derived<ABAlastorGoal, AiGoal> {
public:
    ABAlastorGoal() { name = "ABAlastor"; }
    static void DeclareFields(FieldList<ABAlastorGoal>& f);
    static void DeclareHooks(HookList<ABAlastorGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &ABAlastorGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &ABAlastorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &ABAlastorGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &ABAlastorGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);

    int mode = 0;
    std::optional<int> countdown;
    bool soundPlayed = false, landed = false;

private:
    void Fall(Alastor& a);
    void Break(Alastor& a);
    void Land(Alastor& a);
};

// The ground fight: claw, flame and fireball attacks, taunts, approach, retreat and turning.
class GroundAttackAlastorGoal : public Derived<GroundAttackAlastorGoal, AiGoal> {
public:
    GroundAttackAlastorGoal() { name = "groundAttackAlastor"; }
    static void DeclareFields(FieldList<GroundAttackAlastorGoal>& f);
    static void DeclareHooks(HookList<GroundAttackAlastorGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &GroundAttackAlastorGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &GroundAttackAlastorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &GroundAttackAlastorGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &GroundAttackAlastorGoal::OnRelease);
    }
    double Evaluate(CAiBrain&) { return active ? 0.3 : 0.1; }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);

    static constexpr double minAttackDistance = 25.0, atak3minDistance = 35.0;
    double atak1minDistance = 50;
    std::optional<std::string> attackMode;  // the running action; nothing while none runs
    int mode = 0;
    std::vector<LevelPoint> breathPoints, breathPointsWrong;
    std::optional<Vec3> destPoint;

private:
    void Decide(Alastor& a, CAiBrain& brain);
    void Close(Alastor& a, double d, double angleToPlayer);
    void Far(Alastor& a, CAiBrain& brain, double d, double angleToPlayer);
    void WalkAway(Alastor& a);
    void Act(Alastor& a, const char* anim);
};

// The breath from a breath point at a player beyond the columns of the last floor.
class BreathAlastorGoal : public Derived<BreathAlastorGoal, AttackGoal> {
public:
    BreathAlastorGoal() {
        name = "breathAlastor";
        priority = 0.3;
        submode = "breath";
    }
    static void DeclareFields(FieldList<BreathAlastorGoal>& f);
    static void DeclareHooks(HookList<BreathAlastorGoal>& h) {
        h.Add(&GoalHooks::OnUpdate, &BreathAlastorGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &BreathAlastorGoal::OnRelease);
    }
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);

    double angleDest = 0;
};

// The flame's reach by the case that holds: sphere radius (also the spacing), reach, a raised
// start and the flame effect's size.
struct FlameReach {
    double sphere, reach, raise, size;
};

class Alastor : public Derived<Alastor, BossActor> {
public:
    Alastor();
    static void DeclareFields(FieldList<Alastor>& f);
    static void DeclareMethods(MethodList<Alastor>& m);
    static void DeclareHooks(HookList<Alastor>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Alastor::OnInitTemplate)
            .Add(&CActorHooks::OnPrecache, &Alastor::OnPrecache)
            .Add(&CActorHooks::OnCreateEntity, &Alastor::OnCreateEntity)
            .Add(&CActorHooks::OnApply, &Alastor::OnApply)
            .Add(&CActorHooks::CustomUpdate, &Alastor::CustomUpdate)
            .Add(&CActorHooks::OnTick, &Alastor::OnTick)
            .Add(&CActorHooks::CustomOnDamage, &Alastor::CustomOnDamage)
            .Add(&CActorHooks::CustomDelete, &Alastor::CustomDelete);
    }
    void OnInitTemplate();
    void OnPrecache();
    void OnCreateEntity();
    void OnApply();
    void CustomUpdate();
    void OnTick(double delta);
    DamageOverride CustomOnDamage(int body, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal);
    void CustomDelete();

    // ---- the tower ----
    // The current floor collapses; `_floorNo` rises and is copied to the level.
    void ExplodePhase();
    // The floor he has dropped to becomes solid and breakable.
    void ExplodePhase2();
    // A breakable group's activation: the short form for a collapsing group, the full form
    // (with the pieces' lifetimes) for the floor under him.
    void ActivateGroup(int group, bool full);
    // ---- the statues ----
    void CreateMonks();
    int LivingMonks() const;
    // The statues heal him: `_HealthMax` / 80 for each living one, capped at `_HealthMax`.
    void Charge();
    void StartCharge();
    void StopChargeSound();
    void EndCharge();
    // ---- the flame ----
    FlameReach Reach() const;
    // The flame's start and unit direction from the neck joint through the head joint; nothing
    // while the joints give no direction.
    std::optional<std::pair<Vec3, Vec3>> FlameLine() const;
    void CheckDamageFromFlame();
    void StartFlame();
    void EndFlame();
    // ---- events and blasts ----
    void Throw();
    void StrikeGround();
    void Stomp(const std::string& joint, std::optional<double> modif);
    void FootFX(const std::string& joint, std::optional<double> size = {}) override;
    // A blast of `damage` `ahead` along his facing from his floor point, `up` above it.
    void BlastAhead(double ahead, double up, double damage);
    void QuakeAtPlayer();
    // His last bar ran out with no statue left: the body falls and the level's ending begins.
    void DieOnLastFloor();
    // The music changes to the second stream as he lands from the flight.
    void SwitchMusic();
    Vec3 Ground() const { return {_groundx, _groundy, _groundz}; }
    Vec3 PlayerGround() const;
    double HorizontalFromAxis() const;
    // Places him directly (entity and `Pos`).
    void Place(Vec3 p);
    // Whether the level's tower has the mesh group (its `MeshGroups`; every group without one).
    bool HasGroup(int group) const {
        return group >= 0 && group < 256 && towerGroups_.test(static_cast<std::size_t>(group));
    }
    // Reads the level's `MeshGroups` and logs the groups that the fight needs but the tower lacks.
    void ReadTowerGroups();

    // ---- fight state ----
    int _phase = 0;
    int _floorNo = 1;
    std::optional<int> _ABdo;
    std::vector<Ref<CObject>> _monks;
    double _pissedOffRatio = 0;
    bool _selfrotate = false;
    double _delayExplTime = 3;
    EntityHandle _flameFX = NoEntity;
    EntityHandle _flySound = NoEntity;
    SoundHandle _soundSampleCharge = NoSound;
    std::vector<EntityHandle> _fxcharge;
    std::vector<EntityHandle> _fallingFX;
    std::optional<bool> _canRotate;
    bool _gravityOn = true;  // off while he flies

    // ---- tunables, read once at OnInitTemplate ----
    double HealthOnGround = 0;
    double RotateSpeedGround = 8, fallingRotateSpeed = 3;
    double FloorsTimeToDelete = 0, FloorsTimeToDeleteRandomize = 0, WallsTimeToDelete = 0,
           WallsTimeToDeleteRandomize = 0, CoronasTimeToDelete = 0, CoronasTimeToDeleteRandomize = 0;
    std::optional<double> floorsCollisionGroup, nextFloorCollisionGroup;
    std::optional<double> havokInfluenceInMonsterMovementOnGround;
    double StompTimeOut = 0, StompRange = 0;
    std::optional<double> CameraMov, CameraRot;
    double delayBetweenFlyAttacks = 30;
    double flameDamage = 0;
    std::optional<std::string> fallingFX, fallingAnim, flamerFX, HitDecal, FXwhenHit;
    bool enableCollisionsToMeshes = false, _ragdollWhenFalling = false;
    struct Stones {
        double collisionMinimumFrequency = 0, collisionMinimumStrength = 0, miminalMassReportingCollision = 0,
               maximalMassReportingCollision = 0, amountReportingCollisions = 0, timeToLive = 0,
               timeToLiveRandomize = 0;
    } stones;
    struct Blast {
        double strength = 0, range = 0, damage = 0;
    } floorBlast;
    double flyDamage = 0, walkDamage = 0, strikeDamage = 0, breathAttackDistMin = 50;
    double towerRadius = 40, towerRange = 60;
    std::optional<double> towerRadiusBottom, towerRangeBottom;
    std::vector<std::string> aiGoalsGround;
    std::vector<std::pair<Quat, Vec3>> particles;  // per statue: the effect's rotation and position
    struct ResurectFX {
        std::string joint, name;
        double size = 1, deltaY = 0;
    };
    std::optional<ResurectFX> resurectFX;
    struct ChargeFX {
        std::string name;
        double scale = 1;
        std::vector<std::string> joints;
    };
    std::optional<ChargeFX> chargeFX;

    void Log(const std::string& line) const;

private:
    void ReadTunables();
    std::bitset<256> towerGroups_ = std::bitset<256>().set();
};

// The distance of two points on the ground plane.
double HorizontalDistance(Vec3 a, Vec3 b);

}  // namespace grim
