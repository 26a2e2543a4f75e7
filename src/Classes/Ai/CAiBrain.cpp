// CAiBrain: the goal catalogue, the brain's making, its goal list and the choice of the goal.
#include "Classes/Ai/CAiBrain.h"

#include <cctype>

#include "Classes/Ai/GoalFiles.h"
#include "Classes/CActor/CActor.h"
#include "Main/GameContext.h"

namespace grim {

bool IsGoalName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

void GoalCatalogue::Add(const std::string& name, Factory make) {
    for (auto& [n, f] : classes_) {
        if (n == name) {
            f = std::move(make);
            return;
        }
    }
    classes_.emplace_back(name, std::move(make));
}

bool GoalCatalogue::Has(std::string_view name) const {
    if (!IsGoalName(name)) return false;
    for (const auto& [n, f] : classes_) {
        if (n == name) return true;
    }
    return false;
}

std::unique_ptr<AiGoal> GoalCatalogue::Make(std::string_view name) const {
    if (!IsGoalName(name)) return nullptr;
    for (const auto& [n, f] : classes_) {
        if (n != name) continue;
        auto g = f();
        if (g) g->name = n;
        return g;
    }
    return nullptr;
}

void CAiBrain::DeclareFields(FieldList<CAiBrain>& f) {
    f.Add("_currentGoal", &CAiBrain::_currentGoal)
        .Add("_currentTime", &CAiBrain::_currentTime)
        .Add("_seeEnemy", &CAiBrain::_seeEnemy)
        .Add("_distToNearestEnemy", &CAiBrain::_distToNearestEnemy)
        .Add("_enemyLastSeenTime", &CAiBrain::_enemyLastSeenTime)
        .Add("_enemyLastSeenPoint", &CAiBrain::_enemyLastSeenPoint)
        .Add("_enemyLastSeenVelocity", &CAiBrain::_enemyLastSeenVelocity)
        .Add("_enemyLastSeenVelocitySpeed", &CAiBrain::_enemyLastSeenVelocitySpeed)
        .Add("_enemyLastSeenOrientation", &CAiBrain::_enemyLastSeenOrientation)
        .Add("_velocityx", &CAiBrain::_velocityx)
        .Add("_velocityy", &CAiBrain::_velocityy)
        .Add("_velocityz", &CAiBrain::_velocityz)
        .Add("_velocity", &CAiBrain::_velocity)
        .Add("_GuardPos", &CAiBrain::_GuardPos)
        .Add("_GuardAng", &CAiBrain::_GuardAng)
        .Add("_walkAreaNo", &CAiBrain::_walkAreaNo)
        .Add("_walkStepLocal", &CAiBrain::_walkStepLocal)
        .Add("_lastMissedTime", &CAiBrain::_lastMissedTime)
        .Add("_lastHitTime", &CAiBrain::_lastHitTime)
        .Add("_lastHitFriendTime", &CAiBrain::_lastHitFriendTime)
        .Add("_lastHitByEnemyType", &CAiBrain::_lastHitByEnemyType)
        .Add("_lastHitByEnemyTime", &CAiBrain::_lastHitByEnemyTime)
        .Add("_lastHitAmount", &CAiBrain::_lastHitAmount)
        .Add("_lastDamageTime", &CAiBrain::_lastDamageTime)
        .Add("_rotate180AfterEndWalking", &CAiBrain::_rotate180AfterEndWalking)
        .Add("FarAttack_Prio", &CAiBrain::FarAttack_Prio)
        .Add("timeToIdle", &CAiBrain::timeToIdle)
        .Add("_animNameFalling", &CAiBrain::_animNameFalling)
        .Add("_diffInangleAttackX", &CAiBrain::_diffInangleAttackX)
        .Add("_diffInangleAttackY", &CAiBrain::_diffInangleAttackY)
        .Add("_confuseEnemyTimer", &CAiBrain::_confuseEnemyTimer)
        .Add("_forceUpdateVisibility", &CAiBrain::_forceUpdateVisibility)
        .Add("_hunted", &CAiBrain::_hunted)
        .Add("_onFloor", &CAiBrain::_onFloor)
        .Add("_floorNormalX", &CAiBrain::_floorNormalX)
        .Add("_floorNormalY", &CAiBrain::_floorNormalY)
        .Add("_floorNormalZ", &CAiBrain::_floorNormalZ)
        .Add("_submode", &CAiBrain::_submode)
        .Add("_point", &CAiBrain::_point);
}

CActor* CAiBrain::Objactor() const {
    if (CActor* a = owner_.get()) return a;
    return unregisteredOwner_.value;
}

void CAiBrain::BindOwner(CActor& actor) {
    owner_ = Ref<CActor>(&actor);
    unregisteredOwner_.value = actor.Registered() ? nullptr : &actor;
}

void CAiBrain::OnInit(CActor& actor) {
    BindOwner(actor);
    _forceUpdateVisibility = true;
}

void CAiBrain::OnApply() {
    CActor* actor = Objactor();
    if (!actor) return;
    _GuardPos = actor->Pos;
    if (actor->AiParams && actor->AiParams->walkArea && !actor->AiParams->walkArea->empty() && actor->HasContext()) {
        _walkArea = Ref<CObject>(actor->Ctx().GObjects.Find(*actor->AiParams->walkArea));
    }
    _walkStepLocal = actor->AiParams ? actor->AiParams->walkStep : std::nullopt;
}

namespace {

// A goal whose goal file has run in this session: a copy of the prototype the file registered
// under the name in `AiStates`.
std::unique_ptr<AiGoal> RegisteredGoal(const CAiBrain& brain, const std::string& name) {
    if (!brain.HasContext() || !GameCtx(brain).AiStates.contains(name)) return nullptr;
    return GoalFromPrototype(GameCtx(brain), name);
}

// The actor's own goal record of the name, when it has one that runs (an inert record has no
// operations to give).
const GoalPtr* CustomGoal(const CActor* actor, const std::string& name) {
    if (!actor || !IsGoalName(name)) return nullptr;
    for (const GoalPtr& own : actor->_CustomAiStates) {
        if (own && own->name == name && !own->inert) return &own;
    }
    return nullptr;
}

// Reads the goal file of the name, which registers its prototype in `AiStates`, and gives a copy
// of it; nothing when the file defines no goal.
std::unique_ptr<AiGoal> GoalFromFile(CAiBrain& brain, const std::string& name) {
    if (!brain.HasContext()) return AiGoalClasses().Make(name);
    if (!LoadGoalFile(GameCtx(brain), name)) return nullptr;
    return GoalFromPrototype(GameCtx(brain), name);
}

// A saved goal's data go to the goal that takes its place.
void CarryData(const AiGoal& from, AiGoal& to) {
    to.active = from.active;
    for (const auto& [field, value] : from.Bag()) to.SetField(field, value);
}

}  // namespace

std::optional<int> CAiBrain::AddState(const std::string& name) {
    CActor* actor = Objactor();
    if (actor && actor->NeverMove && (name == "hunt" || name == "flee" || name == "runToPlayer")) {
        if (actor->HasContext()) GameCtx(*actor).Game.Print(actor->_Name + " state ignored (nevermove): " + name);
        return 3;
    }
    // A registered prototype, then the actor's own record itself, then the goal file.
    if (auto goal = RegisteredGoal(*this, name)) {
        _goals.emplace_back(std::move(goal));
        return 1;
    }
    if (const GoalPtr* own = CustomGoal(actor, name)) {
        _goals.push_back(GoalPtr::Share(*own));
        return 2;
    }
    if (auto goal = GoalFromFile(*this, name)) {
        _goals.emplace_back(std::move(goal));
        return 1;
    }
    if (actor && actor->HasContext()) actor->Ctx().E.sys->MsgBox(actor->_Name + " %ERROR: no goal " + name);
    return std::nullopt;
}

AiGoal* CAiBrain::GoalAt(std::optional<int> pos) const {
    if (!pos || *pos < 0 || static_cast<std::size_t>(*pos) >= _goals.size()) return nullptr;
    AiGoal* g = _goals[static_cast<std::size_t>(*pos)].get();
    return g && !g->inert ? g : nullptr;
}

template <class F>
auto CAiBrain::CallGoal(std::size_t pos, F&& call) {
    // The goal is held here while it runs, so that a goal (or its template) that replaces the
    // list during the call does not destroy the goal under its own feet; when the list still
    // has its place, the goal goes back there.
    GoalPtr held = std::move(_goals[pos]);
    struct PutBack {
        CAiBrain& b;
        std::size_t pos;
        GoalPtr& held;
        ~PutBack() {
            if (pos < b._goals.size() && !b._goals[pos]) b._goals[pos] = std::move(held);
        }
    } putBack{*this, pos, held};
    return call(*held);
}

std::optional<int> CAiBrain::EvaluateGoals() {
    double best = -1;
    int winner = -1;
    // A goal may replace the list while it runs: the walk reads the list anew at each position.
    for (std::size_t i = 0; i < _goals.size(); ++i) {
        if (!GoalAt(static_cast<int>(i))) continue;
        const double v = CallGoal(i, [&](AiGoal& g) { return g.Ops().Evaluate ? g.Ops().Evaluate(g, *this) : -1; });
        // A value that is no number (NaN) is never greater, so it never wins.
        if (v > best) {
            best = v;
            winner = static_cast<int>(i);
        }
    }
    if (winner < 0) return std::nullopt;
    return winner;
}

void CAiBrain::OnUpdate() {
    auto hostage = [&]() -> CActor* {
        CObject* h = Objhostage.get();
        if (!h || !h->IsActor()) return nullptr;
        auto* a = static_cast<CActor*>(h);
        return a->AIenabled ? nullptr : a;
    };
    if (CActor* h = hostage(); h && HasContext()) Ctx().E.entity->RemoveRagdollFromIntersectionSolver(h->_Entity);
    _currentTime += 1.0 / 30;
    const std::optional<int> winner = EvaluateGoals();
    // Each call below finds the goal at the current position anew: the one before may have
    // replaced the list.
    using Op = Hook<void(AiGoal&, CAiBrain&)> GoalHooks::*;
    auto run = [&](Op op) {
        AiGoal* g = GoalAt(_currentGoal);
        if (!g || !(g->Ops().*op)) return false;
        CallGoal(static_cast<std::size_t>(*_currentGoal), [&](AiGoal& held) {
            // The goal's own set: the call before may have put a goal of another class here.
            if (const auto& hook = held.Ops().*op) hook(held, *this);
        });
        return true;
    };
    if (winner != _currentGoal) {
        if (run(&GoalHooks::OnRelease)) {
            if (AiGoal* still = GoalAt(_currentGoal)) still->active = false;
        }
        _currentGoal = winner;
        if (GameObserver* o = HasContext() ? GameCtx(*this).Observer : nullptr) o->GoalChanged(*this);
        run(&GoalHooks::OnInit);
    }
    run(&GoalHooks::OnUpdate);
    if (CActor* h = hostage(); h && HasContext() && Ctx().E.body)
        Ctx().E.body->AddRagdollToIntersectionSolver(h->_Entity);
}

std::optional<Vec3> CAiBrain::LastHitByEnemyPos() const {
    if (CObject* who = _lastHitByEnemy.get(); who && who->IsActor()) return static_cast<CActor*>(who)->Pos;
    return _lastHitByEnemyPosAtHit;
}

void CAiBrain::RestoreGoals(const std::string& owner) {
    for (GoalPtr& g : _goals) {
        if (!g || !g->inert) continue;
        // The same sources as AddState, in its order; the saved goal's data stay with it.
        if (auto fresh = RegisteredGoal(*this, g->name)) {
            CarryData(*g, *fresh);
            g.reset(std::move(fresh));
        } else if (const GoalPtr* own = CustomGoal(Objactor(), g->name)) {
            CarryData(*g, **own);
            g = GoalPtr::Share(*own);
        } else if (auto file = GoalFromFile(*this, g->name)) {
            CarryData(*g, *file);
            g.reset(std::move(file));
        } else if (HasContext()) {
            Ctx().E.sys->MsgBox(owner + " rfs%ERROR: no goal " + g->name);
        }
    }
}

}  // namespace grim
