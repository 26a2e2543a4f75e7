// Vamp: the vampire boss. A fallback goal (`attackVamp`) draws one of four actions by weighted
// roulette, from one table while it sees the player and another while it does not, and a goal
// for each action carries it out: an ambient animation, a walk to a point of its walk area, a
// stone throw, or an earthquake from the walk-area point nearest to it. It bleeds all the time,
// its steps blast and shake the camera, step damage never hurts it, and its body bursts when it
// is removed. Its death clears the boss bar and compass only: the level goes on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Levels/BossLevels.h"
#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

class Vamp;

// The draw: 0.1 always; each step that the boss is not turning it writes the roulette's result
// to the brain's `_submode`.
class AttackVampGoal : public Derived<AttackVampGoal, AiGoal> {
public:
    AttackVampGoal() { name = "attackVamp"; }
    static void DeclareHooks(HookList<AttackVampGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &AttackVampGoal::Evaluate).Add(&GoalHooks::OnUpdate, &AttackVampGoal::OnUpdate);
    }
    double Evaluate(CAiBrain&) { return 0.1; }
    void OnUpdate(CAiBrain& brain);
};

// An action goal: 0.5 while it runs or while `_submode` asks for `answers`, else 0.
class VampActionGoal : public Derived<VampActionGoal, AiGoal> {
public:
    static void DeclareHooks(HookList<VampActionGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &VampActionGoal::Evaluate).Add(&GoalHooks::OnRelease, &VampActionGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnRelease(CAiBrain&) { active = false; }
    std::string answers;
};

class AnimVampGoal : public Derived<AnimVampGoal, VampActionGoal> {
public:
    AnimVampGoal() { name = "animVamp", answers = "idle"; }
    static void DeclareFields(FieldList<AnimVampGoal>& f);
    static void DeclareHooks(HookList<AnimVampGoal>& h) {
        h.Add(&GoalHooks::OnInit, &AnimVampGoal::OnInit).Add(&GoalHooks::OnUpdate, &AnimVampGoal::OnUpdate);
    }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    int mode = 0;
    int timer = 0;
};

class WalkVampGoal : public Derived<WalkVampGoal, VampActionGoal> {
public:
    WalkVampGoal() { name = "walkVamp", answers = "walk"; }
    static void DeclareFields(FieldList<WalkVampGoal>& f);
    static void DeclareHooks(HookList<WalkVampGoal>& h) {
        h.Add(&GoalHooks::OnInit, &WalkVampGoal::OnInit).Add(&GoalHooks::OnUpdate, &WalkVampGoal::OnUpdate);
    }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    int mode = 0;
    int rnd = 0;  // counted from 1, as the points are
    int timerWalk = 0;
};

class ThrowVampGoal : public Derived<ThrowVampGoal, VampActionGoal> {
public:
    ThrowVampGoal() { name = "throwVamp", answers = "throw"; }
    static void DeclareFields(FieldList<ThrowVampGoal>& f);
    static void DeclareHooks(HookList<ThrowVampGoal>& h) {
        h.Add(&GoalHooks::OnInit, &ThrowVampGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &ThrowVampGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &ThrowVampGoal::OnRelease);
    }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
    int submode = 0;
};

class EarthqVampGoal : public Derived<EarthqVampGoal, VampActionGoal> {
public:
    EarthqVampGoal() { name = "earthqVamp", answers = "earthq"; }
    static void DeclareFields(FieldList<EarthqVampGoal>& f);
    static void DeclareHooks(HookList<EarthqVampGoal>& h) {
        h.Add(&GoalHooks::OnInit, &EarthqVampGoal::OnInit).Add(&GoalHooks::OnUpdate, &EarthqVampGoal::OnUpdate);
    }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    int i = -1;  // counted from 1; -1 none
    int substate = -1;
};

class Vamp : public Derived<Vamp, BossActor> {
public:
    Vamp();
    static void DeclareFields(FieldList<Vamp>& f);
    static void DeclareMethods(MethodList<Vamp>& m);
    static void DeclareHooks(HookList<Vamp>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Vamp::OnInitTemplate)
            .Add(&CActorHooks::OnCreateEntity, &Vamp::OnCreateEntity)
            .Add(&CActorHooks::CustomUpdate, &Vamp::CustomUpdate)
            .Add(&CActorHooks::CustomOnDamage, &Vamp::CustomOnDamage)
            .Add(&CActorHooks::CustomOnDeath, &Vamp::CustomOnDeath)
            .Add(&CActorHooks::CustomDelete, &Vamp::CustomDelete)
            .Add(&CActorHooks::OnThrow, &Vamp::OnThrow);
    }
    void OnInitTemplate();
    void OnCreateEntity();
    void CustomUpdate();
    DamageOverride CustomOnDamage(int body, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal);
    bool CustomOnDeath(CObject* attacker);
    void CustomDelete();
    void OnThrow(Vec3 velocity, double yaw, std::optional<double> pitch);

    // ---- animation events ----
    void Stomp(const std::string& joint);
    void Eq();

    // One blood drop thrown forward from the neck.
    void Bleed();
    // The walk area's points; empty without one.
    const std::vector<LevelPoint>& WalkPoints();
    // The level object that `stones` names, resolved at its first use; nothing when it names none
    // (the earthquake process is then handed `stones` as the data gave it).
    CObject* StonesObject();
    // Ends the process in `_proc`: handed to the registry's ToKill.
    void KillProc();

    bool _bloody = false;
    // The data's action tables, read when the boss is made.
    std::vector<SubmodeAction> actionsWhenEnemy, actionsWhenNoEnemy;
    double StompTimeOut = 0, StompRange = 0, CameraMov = 0, CameraRot = 0;
    double explosionWhenWalkStreng = 0, explosionWhenWalkRange = 0, explosionWhenWalkDamage = 0;
    Value stones;
    // Whether blood drops can be made: their template exists and dies by itself.
    bool bloodOk_ = false;

private:
    void Quake(double timeOut, double range, double move, double rot, std::optional<double> a8,
               std::optional<double> a9);
    Transient<std::vector<LevelPoint>> walkPoints_;
    Transient<bool> walkPointsRead_;
    Ref<CObject> stonesObj_;
    bool stonesResolved_ = false;
};

}  // namespace grim
