// CAiBrain: the goal catalogue and the brain's goal list.
#include "Classes/Ai/CAiBrain.h"

#include <cctype>

#include "Classes/CActor/CActor.h"
#include "stock/StockContext.h"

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

GoalCatalogue& AiGoalClasses() {
    static GoalCatalogue catalogue;
    return catalogue;
}

void CAiBrain::OnInit(CActor& actor) {
    owner_ = &actor;
    _forceUpdateVisibility = true;
}

std::optional<int> CAiBrain::AddState(const std::string& name) {
    CActor* actor = owner_;
    auto goal = AiGoalClasses().Make(name);
    if (!goal) return std::nullopt;
    if (actor && actor->NeverMove) return 3;
    _goals.emplace_back(std::move(goal));
    return 1;
}

void CAiBrain::RestoreGoals(const std::string& owner) {
    for (Owned<AiGoal>& g : _goals) {
        if (!g || !g->inert) continue;
        auto fresh = AiGoalClasses().Make(g->name);
        if (!fresh) {
            if (HasContext()) Ctx().E.sys->MsgBox(owner + " rfs%ERROR: no goal " + g->name);
            continue;
        }
        fresh->active = g->active;
        g.reset(std::move(fresh));
    }
}

}  // namespace grim
