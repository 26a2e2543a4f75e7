// Where a brain's goals come from, when added and when a loaded game links them again: a
// prototype that a goal file registered in `AiStates`, then the actor's own record (taken
// itself, not copied), then the goal file, which registers its prototype.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/BrainWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The actor's own record of a goal, tagged so that a test tells it from a goal file's copy.
AiGoal& OwnGoal(CActor& a, const std::string& name) {
    auto g = AiGoal::New<TestGoal>();
    g->name = name;
    static_cast<TestGoal&>(*g).tag = "own";
    a._CustomAiStates.emplace_back(std::move(g));
    return *a._CustomAiStates.back();
}

TEST(GoalSources, AddStateSearchesTheRegisteredPrototypesThenTheActorsOwnThenTheGoalFile) {
    struct Case {
        const char* what;
        const char* name;
        bool registered;  // a goal file of the name has run before
        bool own;         // the actor has a record of the name
        std::optional<int> answer;
        bool itself;  // the goal added is the actor's record
        bool registeredAfter;
    };
    const Case cases[] = {
        {"own record before the goal file", "test_goal", false, true, 2, true, false},
        {"a registered prototype before the own record", "test_goal", true, true, 1, false, true},
        {"the goal file registers its prototype", "test_goal", false, false, 1, false, true},
        {"an own record without a goal file", "guardCrypt", false, true, 2, true, false},
        {"nowhere", "guardCrypt", false, false, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrainWorld w;
        Brute& a = w.Make();
        if (c.registered) w.s->AiStates[c.name] = Value(true);
        AiGoal* own = c.own ? &OwnGoal(a, c.name) : nullptr;
        EXPECT_EQ(a.Brain()->AddState(c.name), c.answer);
        EXPECT_EQ(w.s->AiStates.contains(c.name), c.registeredAfter);
        if (!c.answer) {
            EXPECT_THAT(a.Brain()->_goals, IsEmpty());
            EXPECT_THAT(w.Boxes(), ElementsAre(std::string("brute %ERROR: no goal ") + c.name));
            continue;
        }
        ASSERT_EQ(a.Brain()->_goals.size(), 1u);
        AiGoal* added = a.Brain()->_goals[0].get();
        EXPECT_EQ(added->name, c.name);
        EXPECT_EQ(added == own, c.itself);
        EXPECT_THAT(w.Boxes(), IsEmpty());
    }
}

TEST(GoalSources, TheActorsOwnGoalIsTheOneObjectInItsRecordsAndItsBrain) {
    BrainWorld w;
    Brute& a = w.Make();
    auto& own = static_cast<TestGoal&>(OwnGoal(a, "guardCrypt"));
    own.value = 0.5;
    own.log = &w.goalLog;
    ASSERT_EQ(a.Brain()->AddState("guardCrypt"), 2);
    ASSERT_EQ(a.Brain()->AddState("guardCrypt"), 2);
    EXPECT_EQ(a.Brain()->_goals[0].get(), &own);
    EXPECT_EQ(a.Brain()->_goals[1].get(), &own);
    a.Brain()->OnUpdate();
    EXPECT_THAT(w.goalLog, ElementsAre("own.OnInit", "own.OnUpdate"));
    // A copy of the actor (the editor's) has goals of its own.
    auto copy = a.Clone();
    auto& twin = static_cast<CActor&>(*copy);
    ASSERT_TRUE(twin._AIBrain);
    ASSERT_EQ(twin._AIBrain->_goals.size(), 2u);
    EXPECT_NE(twin._AIBrain->_goals[0].get(), &own);
    EXPECT_NE(twin._CustomAiStates[0].get(), &own);
}

TEST(GoalSources, ALoadedGameLinksItsGoalsFromTheSameSourcesInTheSameOrder) {
    struct Case {
        const char* what;
        bool registered, own, classExists;
        const char* from;  // "own", "file" (a goal file's copy) or "none" (stays inert)
    };
    const Case cases[] = {
        {"a registered prototype first", true, true, true, "file"},
        {"then the actor's own record itself", false, true, true, "own"},
        {"then the goal file", false, false, true, "file"},
        {"found nowhere", false, false, false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrainWorld w;
        Brute& a = w.Make("g");
        const std::string name = c.classExists ? "test_goal" : "vanished";
        if (c.registered) w.s->AiStates[name] = Value(true);
        AiGoal* own = c.own ? &OwnGoal(a, name) : nullptr;
        auto saved = std::make_unique<AiGoal>();
        saved->name = name;
        saved->inert = true;
        saved->active = true;
        saved->SetField("_point", 5);
        a.Brain()->_goals.emplace_back(std::move(saved));
        a.RestoreFromSave();
        AiGoal* g = a.Brain()->_goals[0].get();
        const std::string from = c.from;
        EXPECT_EQ(g->inert, from == "none");
        EXPECT_EQ(g == own, from == "own");
        EXPECT_EQ(dynamic_cast<TestGoal*>(g) != nullptr, from != "none");
        EXPECT_TRUE(g->active) << "the saved goal's data stay";
        EXPECT_EQ(g->GetField("_point"), Value(5));
        if (from == "none") {
            EXPECT_THAT(w.Boxes(), ElementsAre("g rfs%ERROR: no goal vanished"));
        } else {
            EXPECT_THAT(w.Boxes(), IsEmpty());
            EXPECT_EQ(w.s->AiStates.contains(name), from == "file");
        }
    }
}

}  // namespace
}  // namespace grim::test
