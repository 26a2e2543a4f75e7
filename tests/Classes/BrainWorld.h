// Test fixture for the brain, damage and the dead body: a started session with the player, real
// brains, a monster template whose hooks note their calls ("Brute", on the fixture's ghoul model),
// and goal classes of the tests' own whose values the tests set and whose calls they read.
#pragma once

#include <string>
#include <vector>

#include "Classes/ActorWorld.h"
#include "Classes/CPlayer/CPlayer.h"

namespace grim::test {

// A goal whose value a test sets, noting its calls as "<tag>.<operation>" in `log`.
class TestGoal : public Derived<TestGoal, AiGoal> {
public:
    static void DeclareHooks(HookList<TestGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &TestGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &TestGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &TestGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &TestGoal::OnRelease);
    }
    double Evaluate(CAiBrain&);
    void OnInit(CAiBrain&) { Note("OnInit"); }
    void OnUpdate(CAiBrain&) { Note("OnUpdate"); }
    void OnRelease(CAiBrain&) { Note("OnRelease"); }
    void Note(const std::string& what) const;

    double value = -1;
    std::string tag;
    std::vector<std::string>* log = nullptr;
    // Runs once inside Evaluate, then is dropped (a template that rebuilds the goal list).
    std::function<void(CAiBrain&)> onEvaluate;
};

// The same without OnRelease.
class TestGoalNoRelease : public Derived<TestGoalNoRelease, AiGoal> {
public:
    static void DeclareHooks(HookList<TestGoalNoRelease>& h) {
        h.Add(&GoalHooks::Evaluate, &TestGoalNoRelease::Evaluate).Add(&GoalHooks::OnInit, &TestGoalNoRelease::OnInit);
    }
    double Evaluate(CAiBrain&) { return value; }
    void OnInit(CAiBrain&) { active = true; }
    double value = -1;
};

struct Brute : Derived<Brute, CActor> {
    static void DeclareHooks(HookList<Brute>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Brute::OnInitTemplate)
            .Add(&CActorHooks::CustomOnHit, &Brute::CustomOnHit)
            .Add(&CActorHooks::CustomOnGib, &Brute::CustomOnGib)
            .Add(&CActorHooks::CustomOnDeathAfterRagdoll, &Brute::CustomOnDeathAfterRagdoll);
    }
    void OnInitTemplate() { SetAIBrain(); }
    void CustomOnHit(double damage) { notes.push_back("CustomOnHit " + FormatNumber(damage)); }
    void CustomOnGib() { notes.push_back("CustomOnGib"); }
    void CustomOnDeathAfterRagdoll() { notes.push_back("CustomOnDeathAfterRagdoll"); }
    std::vector<std::string> notes;
};

// A template whose damage hook a test sets.
struct Warden : Derived<Warden, CActor> {
    static void DeclareHooks(HookList<Warden>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Warden::OnInitTemplate)
            .Add(&CActorHooks::CustomOnDamage, &Warden::CustomOnDamage)
            .Add(&CActorHooks::CustomOnDeath, &Warden::CustomOnDeath);
    }
    void OnInitTemplate() { SetAIBrain(); }
    DamageOverride CustomOnDamage(int, Vec3, CObject*, double damage, int, Vec3) {
        return hook ? hook(damage) : DamageOverride{};
    }
    bool CustomOnDeath(CObject*) { return refuseDeath; }
    std::function<DamageOverride(double)> hook;
    bool refuseDeath = false;
};

struct BrainWorld : ActorWorld {
    BrainWorld();
    CPlayer& P() { return *s->Player.get(); }
    // A brute on the ghoul model at the origin facing +z, with the given goals and extra lines.
    template <class T = Brute>
    T& Make(const std::string& name = "brute", const std::string& extra = "") {
        return Spawn<T>(name, BruteData(extra));
    }
    static std::string BruteData(const std::string& extra);
    // The brain's goals by position as test goals (nothing when the goal is of another class).
    TestGoal* Goal(CActor& a, std::size_t i);
    // Adds a test goal of the given value to the brain.
    TestGoal& AddGoal(CActor& a, const std::string& tag, double value);
    // Places the player's pawn and ground point.
    void PlacePlayer(Vec3 p);
    // One sensor pass (the actor's pre-update).
    void Sense(CActor& a) { a.Brain()->UpdateSensors(); }

    std::vector<std::string> goalLog;
};

}  // namespace grim::test
