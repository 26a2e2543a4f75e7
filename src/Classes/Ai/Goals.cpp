// The catalogue of goal classes, with the project's own goals that monsters use ("idle",
// "hunt", "patrol"), and `Patrol`, the random step forward that goals take.
#include <cmath>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/CActor.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// Stands still when nothing better is to be done.
class IdleGoal : public Derived<IdleGoal, AiGoal> {
public:
    static void DeclareHooks(HookList<IdleGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &IdleGoal::Evaluate).Add(&GoalHooks::OnInit, &IdleGoal::OnInit);
    }
    double Evaluate(CAiBrain&) { return 0.1; }
    // A walk that the level or the host ordered goes on: idling is only what is left to do.
    void OnInit(CAiBrain& b) {
        CActor* a = b.Objactor();
        if (a && !a->_isWalking.value_or(false)) a->SetIdle();
    }
};

// Walks about the guard post in random steps while the brain has a step length.
class PatrolGoal : public Derived<PatrolGoal, AiGoal> {
public:
    static void DeclareHooks(HookList<PatrolGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &PatrolGoal::Evaluate)
            .Add(&GoalHooks::OnUpdate, &PatrolGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &PatrolGoal::OnRelease);
    }
    double Evaluate(CAiBrain& b) { return b._walkStepLocal.value_or(0) > 0 ? 0.2 : -1; }
    void OnUpdate(CAiBrain& b) {
        CActor* a = b.Objactor();
        if (a && !a->_isWalking.value_or(false)) Patrol(*a, b);
    }
    void OnRelease(CAiBrain& b) {
        if (CActor* a = b.Objactor()) a->Stop();
    }
};

// Goes for the enemy while it is seen, and for where it was last seen for a few seconds after;
// close enough, it stops and faces it.
class HuntGoal : public Derived<HuntGoal, AiGoal> {
public:
    static constexpr double kMemory = 3;  // seconds of brain time
    static void DeclareHooks(HookList<HuntGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &HuntGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &HuntGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &HuntGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &HuntGoal::OnRelease);
    }
    double Evaluate(CAiBrain& b) {
        if (b._seeEnemy.value_or(false)) return 0.5;
        return b._currentTime - b._enemyLastSeenTime < kMemory ? 0.4 : -1;
    }
    void OnInit(CAiBrain& b) { active = true; }
    void OnUpdate(CAiBrain& b) {
        CActor* a = b.Objactor();
        if (!a) return;
        const Vec3 p = b._enemyLastSeenPoint;
        const double reach = a->AiParams && a->AiParams->attackRange ? *a->AiParams->attackRange : 1.5;
        const double dist = Dist2D(a->_groundx, a->_groundz, p.x, p.z);
        if (dist <= reach) {
            if (a->_isWalking.value_or(false)) a->Stop();
            a->RotateToVector(p);
            return;
        }
        // A new walk only when the target moved away from the walk's end.
        const bool walking = a->_isWalking.value_or(false);
        if (!walking || Dist2D(a->_destx, a->_destz, p.x, p.z) > 1) a->WalkTo(p.x, p.y, p.z, true);
    }
    void OnRelease(CAiBrain& b) {
        if (CActor* a = b.Objactor()) a->Stop();
    }
};

}  // namespace

GoalCatalogue& AiGoalClasses() {
    static GoalCatalogue catalogue = [] {
        GoalCatalogue c;
        c.Add<IdleGoal>("idle");
        c.Add<PatrolGoal>("patrol");
        c.Add<HuntGoal>("hunt");
        return c;
    }();
    return catalogue;
}

void Patrol(CActor& actor, CAiBrain& brain, bool run, bool useOnlyWP, std::optional<double> maxDist,
            std::optional<std::string> anim) {
    if (!actor.HasContext()) return;
    GameContext& S = GameCtx(actor);
    const double step = brain._walkStepLocal.value_or(0);
    if (!std::isfinite(step)) return;
    const double len = S.FRand(step, step * 2);
    double ang = S.FRand(-12, 12);
    if (actor._Entity != NoEntity && S.E.entity->PO_Exist(actor._Entity)) {
        if (actor.Trace(len + actor._SphereSize.value_or(0), ang).hit) {
            ang = std::floor(S.FRand(45, 61));
            if (actor.Trace(len, ang).hit) ang = -ang;
        }
    }
    actor.WalkForward(len, run, ang, maxDist, std::move(anim), useOnlyWP);
}

}  // namespace grim
