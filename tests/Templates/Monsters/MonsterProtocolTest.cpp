// The monster template protocol: the submode draws, the brain's choice as the templates rely on
// it, goals found by name (global goals, own goals, goal files), spawned monsters' brains, the
// boss HUD, the ending through demon mode and the out-of-level guard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "Classes/ActorWorld.h"
#include "Classes/Ai/GoalFiles.h"
#include "Main/Definitions.h"
#include "Main/Game/CardProcesses.h"
#include "Main/Game/Game.h"
#include "Templates/Monsters/MonsterProtocol.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "Templates/Monsters/Zombie_Soldier/Zombie_Soldier.h"
#include "stock/AssignmentReader.h"
#include "stock/EndLevel.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// ---- the submode draws ----

std::vector<SubmodeAction> Pairs(std::initializer_list<std::pair<const char*, double>> l) {
    // Keeps the order of the literals, which matters because both draws walk the pairs from the
    // front and answer with an index.
    std::vector<SubmodeAction> out;
    for (auto [n, w] : l) out.push_back({n, w});
    return out;
}

// Each pair gets a draw of its own, in order, and the first draw below weight times factor wins.
// The weights are not shares of a whole: with 0.2 and 0.5, draws of 0.3 and 0.4 pass over a and
// take b, while two draws of 0.9 take nothing.
TEST(SubmodeDraw, FirstBelowTakesThePairWhoseOwnDrawIsBelowItsWeight) {
    struct Case {
        const char* name;
        std::vector<SubmodeAction> actions;
        std::vector<double> draws;
        double factor;
        std::optional<std::size_t> chosen;
        // Pins how many random numbers are taken, since a hit must end the walk without drawing
        // for the pairs after it.
        std::size_t drawsUsed;
    };
    const Case cases[] = {
        {"0.3 misses 0.2, 0.4 hits 0.5", Pairs({{"a", 0.2}, {"b", 0.5}}), {0.3, 0.4}, 1, 1, 2},
        {"the first that hits ends the walk", Pairs({{"a", 0.2}, {"b", 0.5}}), {0.1, 0.0}, 1, 0, 1},
        {"each pair once: nothing", Pairs({{"a", 0.2}, {"b", 0.5}}), {0.9, 0.9}, 1, std::nullopt, 2},
        {"a draw equal to the weight is not below it", Pairs({{"a", 0.5}}), {0.5}, 1, std::nullopt, 1},
        {"the hit flag's 1.2 makes 0.9 certain", Pairs({{"a", 0.9}}), {0.9999}, 1.2, 0, 1},
        {"an empty list draws nothing", {}, {}, 1, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t used = 0;
        // at() throws if the walk asks for more draws than the case supplies. In the factor row
        // the limit is 0.9 * 1.2 = 1.08, above the draw of 0.9999, so the pair is taken.
        const auto got = DrawFirstBelow(
            c.actions, [&] { return c.draws.at(used++); }, c.factor);
        EXPECT_EQ(got, c.chosen);
        EXPECT_EQ(used, c.drawsUsed);
    }
}

// One draw serves the whole list, and the weights are shares of their sum. With 1 and 3 the
// running sums are 1 and 4: a draw of 1.0 is reached at a, 1.01 only at b. A pair of weight 0 is
// passed over even when the draw is 0, although its running sum equals the draw.
TEST(SubmodeDraw, RouletteTakesTheFirstPairWhoseRunningSumReachesTheDraw) {
    struct Case {
        const char* name;
        std::vector<SubmodeAction> actions;
        double draw;
        std::optional<std::size_t> chosen;
        // The sum handed to the draw callback, which is the upper end of its range; empty when the
        // callback must not be called at all.
        std::optional<double> sumAsked;
    };
    const Case cases[] = {
        {"a draw of 1.0 reaches a's 1", Pairs({{"a", 1}, {"b", 3}}), 1.0, 0, 4},
        {"1.01 goes on to b", Pairs({{"a", 1}, {"b", 3}}), 1.01, 1, 4},
        {"0 lands on the first weighted pair", Pairs({{"z", 0}, {"a", 1}}), 0, 1, 1},
        {"the whole sum is the last pair", Pairs({{"a", 1}, {"b", 3}}), 4, 1, 4},
        {"every weight 0: no draw", Pairs({{"a", 0}, {"b", 0}}), 0, std::nullopt, std::nullopt},
        {"empty: no draw", {}, 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty unless the callback runs, so comparing it with sumAsked also proves that no
        // draw was made for lists without weight.
        std::optional<double> asked;
        const auto got = DrawRoulette(c.actions, [&](double sum) {
            asked = sum;
            return c.draw;
        });
        EXPECT_EQ(got, c.chosen);
        EXPECT_EQ(asked, c.sumAsked);
    }
}

// Of the seven entries five are left out, each with its own message: a negative weight, NaN,
// infinity, a missing name and a bare text. A weight of 0 is valid and stays in the list.
TEST(SubmodeDraw, BadActionsAreLeftOutWithAReasonAndAllZeroIsTold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Value list = Value::List({Value::List({"walk", 0.5}), Value::List({"neg", -1}), Value::List({"nan", nan}),
                              Value::List({"inf", std::numeric_limits<double>::infinity()}),
                              Value::List({Value(), 0.3}), Value("stray"), Value::List({"zero", 0})});
    std::vector<std::string> told;
    const auto got = ReadActions(list, [&](const std::string& m) { told.push_back(m); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "walk");
    EXPECT_EQ(got[1].name, "zero");
    EXPECT_EQ(told.size(), 5u);

    // Cleared before each part, so that the counts below belong to one part only.
    told.clear();
    const auto zeros = ReadActions(Value::List({Value::List({"a", 0}), Value::List({"b", 0})}),
                                   [&](const std::string& m) { told.push_back(m); });
    // Both pairs are kept although neither can be chosen; the single message is about the list as
    // a whole, and the roulette then answers with nothing.
    EXPECT_EQ(zeros.size(), 2u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], ::testing::HasSubstr("every weight"));
    EXPECT_FALSE(DrawRoulette(zeros, [](double) { return 0.0; }));

    told.clear();
    EXPECT_TRUE(ReadActions(Value(), [&](const std::string& m) { told.push_back(m); }).empty());
    EXPECT_TRUE(ReadActions(Value("idle"), [&](const std::string& m) { told.push_back(m); }).empty());
    EXPECT_EQ(told.size(), 1u);  // absent is silent, a text is no list
}

// ---- the brain's choice ----

// A goal that answers the value its test gives it and notes the calls it gets.
class Scripted : public Derived<Scripted, AiGoal> {
public:
    static void DeclareHooks(HookList<Scripted>& h) {
        h.Add(&GoalHooks::Evaluate, &Scripted::Evaluate)
            .Add(&GoalHooks::OnInit, &Scripted::OnInit)
            .Add(&GoalHooks::OnUpdate, &Scripted::OnUpdate)
            .Add(&GoalHooks::OnRelease, &Scripted::OnRelease);
    }
    double Evaluate(CAiBrain&) {
        // Counted apart and not written to the notes, so the notes hold only the start, update and
        // release calls.
        ++evaluated;
        return value;
    }
    void OnInit(CAiBrain&) { notes->push_back(name + ".OnInit"); }
    void OnUpdate(CAiBrain&) { notes->push_back(name + ".OnUpdate"); }
    void OnRelease(CAiBrain&) {
        notes->push_back(name + ".OnRelease");
        active = true;  // left set: the brain clears it
    }
    double value = 0;
    int evaluated = 0;
    // Borrowed from the test, which must set it before the first update and keep it alive as long
    // as the brain. Goals that share one list show the order of calls between them.
    std::vector<std::string>* notes = nullptr;
};

// A goal wins only with a value strictly above the best so far, and that best starts at -1. With
// 0.1, 0.3, 0.3 index 1 takes the lead and the equal value at index 2 cannot replace it. NaN
// compares false with everything, so it cannot take the lead, nor block the 0 that follows it.
TEST(BrainChoice, TiesGoToTheEarlierGoalMinusOneNeverWinsAndEveryGoalIsAskedEveryStep) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::optional<int> winner;
    };
    const Case cases[] = {
        {"a tie at 0.3 goes to the earlier", {0.1, 0.3, 0.3}, 1},
        {"-1 never wins", {-1}, std::nullopt},
        {"below -1 neither", {-5, -1}, std::nullopt},
        {"just above -1 wins", {-1, -0.99}, 1},
        {"NaN never wins", {std::numeric_limits<double>::quiet_NaN(), 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAiBrain brain;
        std::vector<std::string> notes;
        std::vector<Scripted*> goals;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            auto g = std::make_unique<Scripted>();
            g->name = "g" + std::to_string(i);
            g->value = c.values[i];
            g->notes = &notes;
            // The brain takes over the goal in the next lines, so a plain pointer is kept to read
            // its counter later.
            goals.push_back(g.get());
            brain._goals.emplace_back(std::move(g));
        }
        // Two updates give each goal a count of 2, losers included: a running goal does not spare
        // the others from being asked again.
        brain.OnUpdate();
        brain.OnUpdate();
        EXPECT_EQ(brain._currentGoal, c.winner);
        for (Scripted* g : goals) {
            EXPECT_EQ(g->evaluated, 2) << g->name;
        }
        if (!c.winner) {
            // Without a winner no goal is started, updated or released.
            EXPECT_TRUE(notes.empty());
        }
    }
}

// In the first update a wins with 0.5 against b's 0. Once b answers 0.6, the second update does
// the whole change in one step: a is released, then b is started and updated.
TEST(BrainChoice, TheLoserIsReleasedAndItsActiveFlagClearedBeforeTheWinnerStarts) {
    CAiBrain brain;
    std::vector<std::string> notes;
    Scripted* g[2];
    for (int i = 0; i < 2; ++i) {
        auto goal = std::make_unique<Scripted>();
        goal->name = i ? "b" : "a";
        goal->notes = &notes;
        g[i] = goal.get();
        brain._goals.emplace_back(std::move(goal));
    }
    g[0]->value = 0.5;
    brain.OnUpdate();
    g[1]->value = 0.6;
    brain.OnUpdate();
    EXPECT_THAT(notes, ElementsAre("a.OnInit", "a.OnUpdate", "a.OnRelease", "b.OnInit", "b.OnUpdate"));
    // Scripted sets the flag inside OnRelease, so a false here shows that the brain clears it
    // after that call and not before.
    EXPECT_FALSE(g[0]->active);
    EXPECT_EQ(brain._currentGoal, 1);
}

// ---- goals by name ----

// A goal with a private counter, for the own-goal and goal-file cases.
class Counting : public Derived<Counting, AiGoal> {
public:
    // Declaring the field lets a goal prototype or a goal file set the starting count by name.
    static void DeclareFields(FieldList<Counting>& f) { f.Add("count", &Counting::count); }
    static void DeclareHooks(HookList<Counting>& h) { h.Add(&GoalHooks::Evaluate, &Counting::Evaluate); }
    // Each evaluation leaves a trace in count, which tells the tests which record the brain really
    // runs. From a start of 0 or more the answer is 0.2, enough to win.
    double Evaluate(CAiBrain&) { return ++count > 0 ? 0.2 : 0; }
    double count = 0;
};

// A monster whose template carries its own goal "probe" with a count of 7.
class OwnGoals : public Derived<OwnGoals, CActor> {
public:
    // The goal is built with the object and named before any brain exists, so a search for "probe"
    // can find it when the brain is made.
    OwnGoals() {
        auto g = std::make_unique<Counting>();
        g->name = "probe";
        g->count = 7;
        _CustomAiStates.emplace_back(std::move(g));
    }
    static void DeclareHooks(HookList<OwnGoals>& h) { h.Add(&CActorHooks::OnInitTemplate, &OwnGoals::OnInitTemplate); }
    // Makes the brain, which fills its goal list from the names in AiParams.aiGoals. Anything
    // those names refer to must be in place before the actor is spawned.
    void OnInitTemplate() { SetAIBrain(); }
};

struct GoalWorld : ActorWorld {
    GoalWorld() {
        // Ties the text "counting" to the class, so prototypes and goal files can ask for it in
        // their Goal field.
        AiGoalClasses().Add<Counting>("counting");
        s->AiBrainClass.reset(std::make_unique<CAiBrain>());
    }
};

// The ghoul's data with one line added: the brain is to have the single goal "probe".
const std::string kProbeGoals = GhoulData("o.AiParams = {aiGoals = {\"probe\"}}\n");

// The brain runs the very object that the actor holds, not a copy. Two updates therefore raise a's
// own count from 7 to 9, while b, with its own record, stays at 7.
TEST(GoalsByName, AnOwnGoalIsTheActorsOwnRecordAndEachActorHasItsOwn) {
    GoalWorld w;
    auto& a = w.Spawn<OwnGoals>("a", kProbeGoals);
    auto& b = w.Spawn<OwnGoals>("b", kProbeGoals);
    ASSERT_EQ(a.Brain()->_goals.size(), 1u);
    EXPECT_EQ(a.Brain()->_goals[0].get(), a._CustomAiStates[0].get());
    EXPECT_NE(a._CustomAiStates[0].get(), b._CustomAiStates[0].get());
    a.Brain()->OnUpdate();
    a.Brain()->OnUpdate();
    EXPECT_EQ(static_cast<Counting&>(*a._CustomAiStates[0]).count, 9);
    EXPECT_EQ(static_cast<Counting&>(*b._CustomAiStates[0]).count, 7);
}

// The global states are searched before the actor's own, and a hit there is copied into the brain.
// The count of 100 shows which one was taken; after one update the copy stands at 101, while the
// own record is still 7 and the prototype still 100.
TEST(GoalsByName, AGlobalGoalOfTheSameNameHidesTheOwnOneAndIsCopied) {
    GoalWorld w;
    // A prototype is a plain table: Goal names the class, and the other entries are starting
    // values for fields declared under the same names.
    Value proto = Value::NewTable();
    proto.AsTable()->Set("Goal", Value("counting"));
    proto.AsTable()->Set("count", 100);
    // Has to be stored before the spawn, because the names are resolved while the actor's brain is
    // being made.
    w.s->AiStates["probe"] = proto;
    auto& a = w.Spawn<OwnGoals>("a", kProbeGoals);
    ASSERT_EQ(a.Brain()->_goals.size(), 1u);
    Counting* added = dynamic_cast<Counting*>(a.Brain()->_goals[0].get());
    ASSERT_TRUE(added);
    EXPECT_NE(added, a._CustomAiStates[0].get());
    EXPECT_EQ(added->count, 100);
    a.Brain()->OnUpdate();
    EXPECT_EQ(added->count, 101);
    // The own record, and the global prototype, are as they were.
    EXPECT_EQ(static_cast<Counting&>(*a._CustomAiStates[0]).count, 7);
    EXPECT_EQ(w.s->AiStates["probe"].AsTable()->Get("count").AsNumber(), 100);
}

TEST(GoalFiles, AFileNamesItsClassAndStartingFieldsAndEveryActorGetsACopy) {
    GoalWorld w;
    // Written before the spawn, since the file is looked for when the brain resolves the name
    // "guard".
    w.Write("Classes/Ai/guard.state", "-- a counting goal that starts at 40\no.Goal = \"counting\"\no.count = 40\n");
    // The name is listed twice on purpose: even one actor must get two separate goals from the
    // same file, each starting at 40.
    auto& a = w.Spawn<OwnGoals>("a", GhoulData("o.AiParams = {aiGoals = {\"guard\", \"guard\"}}\n"));
    ASSERT_EQ(a.Brain()->_goals.size(), 2u);
    auto* first = dynamic_cast<Counting*>(a.Brain()->_goals[0].get());
    auto* second = dynamic_cast<Counting*>(a.Brain()->_goals[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->name, "guard");
    EXPECT_EQ(first->count, 40);
    // The loaded file stays among the global states under its name, as a prototype for further
    // copies.
    EXPECT_TRUE(w.s->AiStates.contains("guard"));
}

// The first four names are refused for what they are: a path, a folder, a control byte and 65
// characters. The last two have a proper name, and it is the Goal field in their file that fails.
// Either way nothing may be left in AiStates.
TEST(GoalFiles, BadNamesAndFilesAreRefusedWithALineAndNoGoal) {
    struct Case {
        const char* name;
        std::string goal;
        std::string file;  // written as Classes/Ai/<goal>.state when not empty
        const char* logged;
    };
    const Case cases[] = {
        {"a path", "../Levels/x", "", "refused"},
        {"a folder", "sub/goal", "", "refused"},
        {"a control byte", std::string("ab\x01", 3), "", "refused: a goal name"},
        {"too long", std::string(65, 'g'), "", "refused"},
        {"an unknown class", "stray", "o.Goal = \"nosuchclass\"\n", "no goal class 'nosuchclass'"},
        {"a class that is no text", "numbered", "o.Goal = 3\n", "no goal class named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that a log line or a state left by one case cannot satisfy
        // the next.
        GoalWorld w;
        if (!c.file.empty()) w.Write("Classes/Ai/" + c.goal + ".state", c.file);
        EXPECT_FALSE(LoadGoalFile(*w.s, c.goal));
        EXPECT_FALSE(w.s->AiStates.contains(c.goal));
        bool told = false;
        for (const std::string& l : w.eng.LogLines()) told = told || l.find(c.logged) != std::string::npos;
        EXPECT_TRUE(told);
        for (const std::string& l : w.eng.LogLines()) {
            // The refused name may be told in the log, but its raw control byte must not get
            // there.
            EXPECT_EQ(l.find('\x01'), std::string::npos) << l;
        }
    }
}

// An unknown name is skipped, not kept as an empty entry, so "probe" moves up to index 0 although
// it is second in the list.
TEST(GoalFiles, AGoalFoundNowhereIsToldAndTheActorRunsWithoutIt) {
    GoalWorld w;
    auto& a = w.Spawn<OwnGoals>("a", GhoulData("o.AiParams = {aiGoals = {\"nowhere\", \"probe\"}}\n"));
    ASSERT_EQ(a.Brain()->_goals.size(), 1u);
    EXPECT_EQ(a.Brain()->_goals[0]->name, "probe");
    EXPECT_THAT(w.Boxes(), ElementsAre("a %ERROR: no goal nowhere"));
}

// ---- spawned monsters ----

TEST(SpawnPaths, AMonsterAddedAtRunTimeHasItsBrainBeforeItsApplyAndItsGoals) {
    QuarryWorld q;
    ASSERT_TRUE(q.loaded);
    // Adds the soldier to the running level, a different path from the soldiers that the level
    // loader places. Both must end with the same two goals.
    CObject* added = q.s.AddObject("Zombie_Soldier.CActor", 1, {3, 0, 3}, {}, true);
    auto* z = dynamic_cast<Zombie_Soldier*>(added);
    ASSERT_TRUE(z);
    ASSERT_TRUE(z->Brain());
    ASSERT_EQ(z->Brain()->_goals.size(), 2u);
    EXPECT_EQ(z->Brain()->_goals[1]->name, "hunt");
    // The level's own soldier had its brain from the loader, once.
    auto* placed = q.Find<Zombie_Soldier>("Zombie_Quarry");
    ASSERT_TRUE(placed && placed->Brain());
    EXPECT_EQ(placed->Brain()->_goals.size(), 2u);
}

// ---- the boss HUD, the ending and the guard ----

// A boss of the test: its compass slot, bar and ending as a row gives them; with `guard` its
// damage hook is the out-of-level guard.
class TestBoss : public Derived<TestBoss, BossActor> {
public:
    static void DeclareHooks(HookList<TestBoss>& h) {
        h.Add(&CActorHooks::OnCreateEntity, &TestBoss::OnCreateEntity)
            .Add(&CActorHooks::CustomOnDamage, &TestBoss::CustomOnDamage)
            .Add(&CActorHooks::CustomOnDeath, &TestBoss::CustomOnDeath);
    }
    void OnCreateEntity() {
        // Without a context there is no game to write the compass and the bar to.
        if (!HasContext()) return;
        // The writes happen when the entity is created, so the slot and Health must have their
        // values before Apply.
        WriteBossCompass(GameCtx(*this).Game, slot);
        SetBossBar(GameCtx(*this).Game, Health, Health);
    }
    DamageOverride CustomOnDamage(int, Vec3, CObject*, double, int type, Vec3) {
        // The order of the test matters. OutOfLevelGuard does more than answer: it ends the level
        // itself, so a boss without the flag must not call it.
        if (guard && OutOfLevelGuard(type)) return {.skip = true, .damage = std::nullopt};
        return {};
    }
    // A boss with the guard starts its countdown elsewhere (Alastor: in its damage hook).
    bool CustomOnDeath(CObject*) {
        if (!guard) StartEndingCountdown();
        return false;
    }
    CompassSlot slot = CompassSlot::Giant;
    bool guard = false;
};

// The level's results recorded so far: the end process records them once.
int StatsUpdates(const QuarryWorld& q) {
    int n = 0;
    for (const std::string& l : q.eng.EditorOutput()) n += l.find("UpdateLevelStats: ") != std::string::npos;
    return n;
}

// Builds a boss without a template and adds it to the level. The level's object list owns it, so
// the reference is good only while the boss remains there. Each field that creation reads is set
// before Apply.
TestBoss& MakeBoss(QuarryWorld& q, const std::string& name, const char* row, CompassSlot slot,
                   double deathTimer = 400) {
    auto b = std::make_unique<TestBoss>();
    // Comes first among the settings, as OnCreateEntity leaves the HUD alone when the boss has no
    // context.
    b->SetContext(&q.s);
    b->ending = EndingOf(row);
    b->slot = slot;
    b->Model = "zombie_soldier";
    b->CreatePO = true;
    b->DeathTimer = deathTimer;
    b->Health = 500;
    // A goal table that is present but empty: the boss gets no goals and stands still through the
    // test, apart from what its hooks do.
    b->SetField("AiParams", [] {
        Value ai = Value::NewTable();
        ai.AsTable()->Set("aiGoals", Value::NewTable());
        return ai;
    }());
    b->Pos = {0, 0, 20};
    auto* boss = static_cast<TestBoss*>(q.s.GObjects.Add(name, std::move(b)));
    boss->Apply();
    return *boss;
}

TEST(BossHud, EveryCompassWriteReplacesTheSevenSlotsWhole) {
    QuarryWorld q;
    // Each boss writes its compass as it is created. After the second, the Giant's icon must be
    // gone, not merely joined by the Swamp's.
    MakeBoss(q, "Giant", "Giant", CompassSlot::Giant);
    MakeBoss(q, "Swamp", "Swamp", CompassSlot::Swamp);
    EXPECT_THAT(q.s.Game._BossCompassIcon, ElementsAre("", "Swamp", "", "", "", "", ""));
    EXPECT_EQ(q.s.Game.MegaBossHealth, 500);
    ClearBossCompass(q.s.Game);
    EXPECT_THAT(q.s.Game._BossCompassIcon, ElementsAre("", "", "", "", "", "", ""));
    SetBossBar(q.s.Game, std::numeric_limits<double>::quiet_NaN(), 1);
    EXPECT_EQ(q.s.Game.MegaBossHealth, 500);  // a value that is no number leaves the bar
}

// The row decides how many steps pass between death and demon mode: 10 for Thor, 4 for Alastor, 1
// for AlastorKing. The body's timer of 1000 steps is long enough to outlast the countdown and the
// demon time that follow.
TEST(BossEnding, TheCountdownStartsDemonModeInItsStepAndTheEndProcessComesOnce) {
    struct Case {
        const char* row;
        int demonStep;  // the death step in which demon mode starts
    };
    for (const Case& c : {Case{"Thor", 10}, Case{"Alastor", 4}, Case{"AlastorKing", 1}}) {
        SCOPED_TRACE(c.row);
        QuarryWorld q;
        TestBoss& boss = MakeBoss(q, "Boss", c.row, CompassSlot::Thor, 1000);
        DamageCall kill;
        kill.damage = 10000;
        boss.OnDamage(kill);
        ASSERT_TRUE(boss._died);
        int demonAt = 0;
        // Goes one step past the expected one, so a start that is one step late is reported with
        // its step number.
        for (int step = 1; step <= c.demonStep + 1 && !demonAt; ++step) {
            q.Steps(1);
            if (boss._demonfx) demonAt = step;
        }
        EXPECT_EQ(demonAt, c.demonStep);
        EXPECT_TRUE(q.s.Game.IsDemon);
        const auto* fx = dynamic_cast<const DemonFX*>(boss._demonfx.get());
        ASSERT_TRUE(fx);
        EXPECT_EQ(fx->EffectTime, 10);
        int endAt = 0;
        // Bullet time slows the world while the demon process runs: frames, not steps, count here.
        for (int step = 1; step <= 3000 && !endAt; ++step) {
            // Read before the step, because the demon process may be gone after it. From then on
            // fx must not be touched, which is why the loop ends as soon as _demonfx is empty.
            const double tick = fx->TickCount;
            q.Steps(1);
            if (!boss._demonfx) {
                endAt = step;
                EXPECT_NEAR(tick, 9, 0.2);  // the first step after TickCount passed 9
            }
        }
        EXPECT_GT(endAt, 0);
        // Lets the end process run on: it must have recorded the results by then, and not a second
        // time.
        q.Steps(60);
        EXPECT_TRUE(q.s.Game.EndOfLevelActive);
        EXPECT_EQ(StatsUpdates(q), 1);
    }
}

TEST(BossEnding, WithoutDemonModeTheLevelNeverEnds) {
    QuarryWorld q;
    TestBoss& boss = MakeBoss(q, "Boss", "Thor", CompassSlot::Thor, 1000);
    // Set before the kill, since the countdown begins with the boss's death and demon mode is
    // asked for in its course.
    q.s.Game.GMode = GModes::MultiplayerServer;  // demon mode is for single play only
    DamageCall kill;
    kill.damage = 10000;
    boss.OnDamage(kill);
    // Far beyond Thor's countdown and demon time, which come to 310 steps, so an ending that was
    // merely late would show.
    q.Steps(600);
    EXPECT_EQ(StatsUpdates(q), 0);
    EXPECT_FALSE(boss._demonfx);
    EXPECT_FALSE(q.s.Game.EndOfLevelActive);
}

// The 310 steps in the message are Thor's countdown of 10 plus the 10 seconds of the demon effect
// at 30 steps a second. A body that goes after 100 steps would be gone before that.
TEST(BossEnding, ABossWhoseBodyGoesBeforeItsEndingIsLoggedWhenMade) {
    QuarryWorld q;
    TestBoss& soon = MakeBoss(q, "Soon", "Thor", CompassSlot::Thor, 100);
    soon.CheckDeathTimer();
    EXPECT_TRUE(q.LogHas("boss 'Soon': DeathTimer 100 steps is shorter than its countdown and demon time (310 steps)"));
    TestBoss& giant = MakeBoss(q, "Giant", "Giant", CompassSlot::Giant, 1);
    giant.CheckDeathTimer();  // the Giant's body is never removed by its timer
    EXPECT_FALSE(q.LogHas("boss 'Giant'"));
}

// A fall out of the level skips the countdown: the guard kills the boss, takes its bar off the
// HUD, bars demon mode and creates the end process within the same call, without a step of the
// world. The kill is not added to the body count.
TEST(OutOfLevelGuard, TheBossEndsTheLevelAtOnceWithoutDemonModeOrABodyCount) {
    QuarryWorld q;
    TestBoss& boss = MakeBoss(q, "Alastor", "Alastor", CompassSlot::Alastor, 450);
    boss.guard = true;
    // Taken before the fall, as the check is that the total does not move, whatever the level has
    // counted so far.
    const auto bodies = q.s.Game.BodyCountTotal;
    boss.InDeathZone({0, -50, 20}, "pit");
    EXPECT_TRUE(boss._died);
    EXPECT_EQ(boss.Health, 0);
    EXPECT_FALSE(q.s.Game.MegaBossHealth);
    EXPECT_FALSE(q.s.Game.MegaBossHealthMax);
    // The full 450 is left, because the body's timer has been set but no step has run yet.
    EXPECT_EQ(boss.DeathTimerLeft(), 450);
    EXPECT_TRUE(boss._disableDemonic.value_or(false));
    EXPECT_FALSE(q.s.Game.IsDemon);
    EXPECT_FALSE(boss._timerToDemon);
    EXPECT_EQ(q.s.Game.BodyCountTotal, bodies);
    int endProcesses = 0;
    // Looks for the end process by its type among the level's objects; exactly one may exist, or
    // the level would be ended twice.
    q.s.GObjects.Elements([&](CObject& o) { endProcesses += dynamic_cast<EndLevel*>(&o) != nullptr; });
    EXPECT_EQ(endProcesses, 1);
    bool told = false;
    for (const std::string& l : q.eng.EditorOutput())
        told = told || l.find("ERROR: ALASTOR POZA LEVELEM") != std::string::npos;
    EXPECT_TRUE(told);
}

// The same fall with the guard left off: the boss is simply taken out of the level, and no end
// process is started or result recorded, even after 60 steps.
TEST(OutOfLevelGuard, ABossWithoutItIsRemovedWithoutAnEnding) {
    QuarryWorld q;
    TestBoss& boss = MakeBoss(q, "Thor", "Thor", CompassSlot::Thor, 450);
    boss.InDeathZone({0, -50, 20}, "pit");
    q.Steps(60);
    EXPECT_EQ(StatsUpdates(q), 0);
    EXPECT_FALSE(q.s.Game.EndOfLevelActive);
}

// ---- data ----

TEST(TemplateData, AnEventMethodThatExistsNowhereIsLoggedWithTheTemplateAndAnimationAndSkipped) {
    GoalWorld w;
    w.Write("LScripts/Templates/Stray.CActor",
            "o.Model = \"ghoul\"\n"
            "o.AiParams = {aiGoals = {}}\n"
            "o.s_SubClass = {Animations = {attack = {1.0, false, {{0.1, \"NoSuchMethod\"}, {0.2, \"damage\"}}}}}\n");
    // Looking the template up also makes sure that it is loaded, and the unknown method is
    // reported at that point, before any actor is made from it.
    ASSERT_TRUE(w.s->Templates.Find("Stray.CActor"));
    int told = 0;
    for (const std::string& l : w.eng.LogLines()) {
        if (l.find("Stray.CActor") != std::string::npos &&
            l.find("animation attack: the event method NoSuchMethod exists nowhere") != std::string::npos)
            ++told;
    }
    // One line for the one bad event; the "damage" event beside it is known and is not reported.
    EXPECT_EQ(told, 1);
    // In play the event is passed over and the next one runs.
    auto made = w.s->Templates.CloneTemplate("Stray.CActor");
    auto* a = static_cast<CActor*>(w.s->GObjects.Add("stray", std::move(made)));
    a->Apply();
    a->ForceAnim("attack", false);
    // Ten steps, a third of a second at 30 steps a second, carry the animation past both events,
    // at 0.1 and 0.2.
    EXPECT_NO_FATAL_FAILURE(w.Steps(10));
}

}  // namespace
}  // namespace grim::test
