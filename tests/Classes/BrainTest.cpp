// The brain: the choice of the goal and the order of the goal calls, goal lists replaced inside
// a goal's call, the goal sources, the visibility refresh against scripted draws, head tracking,
// the infighting countdown, the falling test, and a world without a local player.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/BrainWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// NaN fails every ordered comparison, so a goal of this value can neither beat a best value nor
// become one that later goals must beat. The choice cases place it first and last to show both.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// `values` are in the order the goals are added, and `winner` is a position counted from 0, or
// nullopt when no goal may run.
struct ChoiceCase {
    const char* what;
    std::vector<double> values;
    std::optional<int> winner;
};

TEST(BrainGoals, TheFirstGoalWithTheHighestValueAboveMinusOneWins) {
    const ChoiceCase cases[] = {
        {"equal highest values: the earlier", {0.5, 0.5}, 0},
        {"the highest of three", {0.1, 0.3, 0.3}, 1},
        {"exactly -1 never wins", {-1}, std::nullopt},
        {"-0.5 alone above -1", {-1, -0.5}, 1},
        {"NaN never wins, first", {kNaN, 0.2}, 1},
        {"NaN never wins, last", {0.2, kNaN}, 0},
        {"only NaN", {kNaN}, std::nullopt},
        {"no goals", {}, std::nullopt},
    };
    for (const ChoiceCase& c : cases) {
        // Each row needs its own world, as goals added for one row would shift the positions in
        // the next.
        BrainWorld w;
        Brute& a = w.Make();
        // The template's own aiGoals list is empty, so the index in the row is also the goal's
        // position in the brain.
        for (std::size_t i = 0; i < c.values.size(); ++i) w.AddGoal(a, "g" + std::to_string(i), c.values[i]);
        EXPECT_EQ(a.Brain()->EvaluateGoals(), c.winner) << c.what;
    }
}

// Both goals write to one log, so the log shows the order across goals as well as the calls of
// each.
TEST(BrainGoals, ANewGoalIsInitialisedAfterTheOldOneIsReleasedAndBothRunInOneStep) {
    BrainWorld w;
    Brute& a = w.Make();
    TestGoal& first = w.AddGoal(a, "A", 0.5);
    TestGoal& second = w.AddGoal(a, "B", 0.2);
    // The first update chooses A (0.5 against 0.2), initialises it and runs it. The second finds
    // the same winner and only runs it.
    a.Brain()->OnUpdate();
    a.Brain()->OnUpdate();
    EXPECT_THAT(w.goalLog, ElementsAre("A.OnInit", "A.OnUpdate", "A.OnUpdate"));
    w.goalLog.clear();
    // TestGoal's hooks never touch `active`, so it is raised by hand here. Only the brain can have
    // lowered it by the check below.
    first.active = true;
    second.value = 0.9;
    a.Brain()->OnUpdate();
    EXPECT_THAT(w.goalLog, ElementsAre("A.OnRelease", "B.OnInit", "B.OnUpdate"));
    EXPECT_FALSE(first.active) << "the brain clears the flag of a released goal";
    EXPECT_EQ(a.Brain()->_currentGoal, 1);
    // Each of the three updates so far added one step of 1/30 s, which makes 0.1 s.
    EXPECT_NEAR(a.Brain()->_currentTime, 3.0 / 30, 1e-12);
    // Nothing above -1: the current goal is released and nothing runs.
    w.goalLog.clear();
    // The lower bound is strict, so a value of exactly -1 takes a goal out of the choice even when
    // it is the current one.
    first.value = second.value = -1;
    a.Brain()->OnUpdate();
    EXPECT_THAT(w.goalLog, ElementsAre("B.OnRelease"));
    EXPECT_FALSE(a.Brain()->_currentGoal);
}

// The counterpart of the test above: the brain clears the flag only as part of a release through
// the hook, so a goal class without OnRelease has to reset `active` itself.
TEST(BrainGoals, AGoalWithoutOnReleaseKeepsItsActiveFlag) {
    BrainWorld w;
    Brute& a = w.Make();
    // The assertion stops the test before `_goals[0]` is read from an empty list.
    ASSERT_EQ(a.Brain()->AddState("test_goal_norelease"), 1);
    auto* keeper = static_cast<TestGoalNoRelease*>(a.Brain()->_goals[0].get());
    keeper->value = 0.5;
    TestGoal& other = w.AddGoal(a, "B", 0.1);
    a.Brain()->OnUpdate();
    EXPECT_TRUE(keeper->active);
    // B now beats the keeper's 0.5, so the keeper loses its place while its flag stays up.
    other.value = 0.9;
    a.Brain()->OnUpdate();
    EXPECT_TRUE(keeper->active);
    EXPECT_EQ(a.Brain()->_currentGoal, 1);
}

// The brain remembers the current goal as a position, not as an object. B was running, but after
// the replacement position 1 holds Y, so Y gets the OnRelease and B gets none.
TEST(BrainGoals, AListReplacedDuringAGoalsCallReleasesTheGoalAtTheCurrentPositionOfTheNewList) {
    BrainWorld w;
    Brute& a = w.Make();
    // A's low value leaves B current at position 1, while A is still evaluated first in each walk
    // and so can swap the list before B's turn.
    TestGoal& rebuilder = w.AddGoal(a, "A", 0.1);
    w.AddGoal(a, "B", 0.5);
    a.Brain()->OnUpdate();
    ASSERT_EQ(a.Brain()->_currentGoal, 1);
    w.goalLog.clear();
    // The goal at position 0 replaces the list with X, Y, Z while it is evaluated.
    rebuilder.onEvaluate = [&](CAiBrain& b) {
        b._goals.clear();
        // X has the highest value on purpose: had the walk started again from position 0, X would
        // win with 0.9. Going on from position 1 compares only Y at 0.2 and Z at 0.3.
        for (auto [tag, value] : {std::pair{"X", 0.9}, std::pair{"Y", 0.2}, std::pair{"Z", 0.3}}) {
            auto g = AiGoal::New<TestGoal>();
            auto* t = static_cast<TestGoal*>(g.get());
            t->tag = tag, t->value = value, t->log = &w.goalLog;
            b._goals.emplace_back(std::move(g));
        }
    };
    a.Brain()->OnUpdate();
    // The walk goes on at position 1 of the new list: X, before it, is not evaluated in this
    // step; Y is the goal at the current position, Z wins.
    EXPECT_THAT(w.goalLog, ElementsAre("Y.OnRelease", "Z.OnInit", "Z.OnUpdate"));
    EXPECT_EQ(a.Brain()->_goals.size(), 3u);
    EXPECT_EQ(a.Brain()->_currentGoal, 2);
}

// Answers 1 and 2 append a goal, 2 standing for one taken from the actor's own `_CustomAiStates`.
// Answer 3 appends nothing: a NeverMove actor gets it for hunt, flee and runToPlayer, yet still
// accepts idle. An empty answer also appends nothing and puts up an error box.
TEST(BrainGoals, GoalSourcesAnswerWhereTheGoalCameFrom) {
    BrainWorld w;
    Brute& mover = w.Make();
    auto own = AiGoal::New<TestGoal>();
    own->name = "guardCrypt";
    mover._CustomAiStates.emplace_back(std::move(own));
    Brute& still = w.Make("still", "o.NeverMove = true\n");
    struct Case {
        Brute* actor;
        const char* name;
        std::optional<int> answer;
    };
    const Case cases[] = {
        {&mover, "hunt", 1},        {&mover, "guardCrypt", 2},
        {&still, "hunt", 3},        {&still, "flee", 3},
        {&still, "runToPlayer", 3}, {&still, "nosuchgoal", std::nullopt},
        {&still, "idle", 1},        {&mover, "../../Templates/x", std::nullopt},
    };
    // The rows share two actors, so their order counts: it fixes guardCrypt at position 1 of the
    // mover and the order of the error boxes below.
    for (const Case& c : cases) EXPECT_EQ(c.actor->Brain()->AddState(c.name), c.answer) << c.name;
    EXPECT_EQ(mover.Brain()->_goals.size(), 2u);
    EXPECT_EQ(mover.Brain()->_goals[1]->name, "guardCrypt");
    EXPECT_EQ(still.Brain()->_goals.size(), 1u);
    EXPECT_THAT(w.Boxes(), ElementsAre("still %ERROR: no goal nosuchgoal", "brute %ERROR: no goal ../../Templates/x"));
}

// Thirty steps make one second. The next thirty, with the AI off, must add nothing, and three more
// add 0.1 s to the old value, so the time spent off is not caught up later.
TEST(BrainClock, TheBrainTimeStandsStillWhileTheAiIsOff) {
    BrainWorld w;
    Brute& a = w.Make();
    a.AIenabled = true;
    a.enableAIin.reset();
    w.Steps(30);
    const double on = a.Brain()->_currentTime;
    EXPECT_NEAR(on, 1, 1e-9);
    a.AIenabled = false;
    w.Steps(30);
    // An exact comparison is right here because nothing may be added, whereas the other checks
    // allow for the rounding of summed steps.
    EXPECT_EQ(a.Brain()->_currentTime, on);
    a.AIenabled = true;
    w.Steps(3);
    EXPECT_NEAR(a.Brain()->_currentTime, on + 0.1, 1e-9);
}

TEST(BrainGoals, AGoalListNamingUnknownGoalsKeepsTheOthers) {
    BrainWorld w;
    Brute& a = w.Spawn<Brute>("brute",
                              "o.Model = \"ghoul\"\n"
                              "o.AiParams = {aiGoals = {\"idle\", \"ghost\", \"hunt\"}}\n");
    // The unknown name leaves no gap: hunt, third in the template's list, moves up to position 1.
    ASSERT_EQ(a.Brain()->_goals.size(), 2u);
    EXPECT_EQ(a.Brain()->_goals[0]->name, "idle");
    EXPECT_EQ(a.Brain()->_goals[1]->name, "hunt");
    EXPECT_THAT(w.Boxes(), ElementsAre("brute %ERROR: no goal ghost"));
}

struct RefreshCase {
    double updateSpeed;
    double draw;  // Uniform01: the whole number drawn is floor(draw x 100) + 1
    bool refreshed;
};

TEST(BrainSensors, TheVisibilityRefreshFollowsUpdateSpeedAgainstTheDraw) {
    const RefreshCase cases[] = {
        {1, 0.995, false},    // 100 is not below 100
        {1, 0.985, true},     // 99
        {1, 0.0, true},       // 1
        {0.5, 0.485, true},   // 49
        {0.5, 0.495, false},  // 50
        {0, 0.0, false},      // only when forced
    };
    for (const RefreshCase& c : cases) {
        BrainWorld w;
        Brute& a = w.Make("brute", "o.AiParams = {aiGoals = {}, alwaysSee = true, updateSpeed = " +
                                       FormatNumber(c.updateSpeed) + "}\n");
        CAiBrain& b = *a.Brain();
        w.Sense(a);  // the first pass after OnInit is forced
        EXPECT_EQ(b._enemyLastSeenTime, 0) << c.updateSpeed << " " << c.draw;
        // The forced pass recorded time 0, so a last-seen time of 7 can only come from the second
        // pass.
        b._currentTime = 7;
        // The draw is scripted after the forced pass, so that pass cannot use it up.
        w.s->Rng.Script({c.draw});
        w.Sense(a);
        EXPECT_EQ(b._enemyLastSeenTime == 7, c.refreshed) << c.updateSpeed << " " << c.draw;
    }
}

TEST(BrainSensors, TheEnemySeenInViewIsRecordedWithItsGroundPoint) {
    BrainWorld w;
    Brute& a =
        w.Make("brute", "o.AiParams = {aiGoals = {}, viewDistance = 30, viewDistance360 = 5, viewAngle = 120}\n");
    // About 12 units away and 5 degrees off the facing direction +z, so inside both the view
    // distance of 30 and the view angle of 120.
    w.PlacePlayer({1, 0, 12});
    w.Sense(a);
    CAiBrain& b = *a.Brain();
    EXPECT_TRUE(b._seeEnemy.value_or(false));
    EXPECT_EQ(b.r_closestEnemy.get(), static_cast<CActor*>(&w.P()));
    EXPECT_NEAR(b._enemyLastSeenPoint.z, 12, 1e-9);
    EXPECT_NEAR(b._distToNearestEnemy, Dist3D(1, 0, 12, a._groundx, a._groundy, a._groundz), 1e-6);
    // Behind the actor and beyond the all-round distance: not seen, and nothing recorded.
    w.PlacePlayer({0, 0, -12});
    // Without the force the pass might skip its refresh on the draw and keep the earlier sighting,
    // and the checks would then depend on chance.
    b._forceUpdateVisibility = true;
    b._currentTime = 4;
    w.Sense(a);
    EXPECT_FALSE(b._seeEnemy);
    EXPECT_FALSE(b.r_closestEnemy);
    EXPECT_NE(b._enemyLastSeenTime, 4);
}

TEST(BrainSensors, WithoutALocalPlayerTheSensorsAndHeadTrackingSkipThePlayer) {
    BrainWorld w;
    Brute& a = w.Make("brute",
                      "o.AiParams = {aiGoals = {}, alwaysSee = true, forceRotateHead = true}\n"
                      "o.s_SubClass = {rotateHead = 1, rotateHeadMaxSpeed = 0.3}\n");
    // P() dereferences the session's player, so it must not be called after this line.
    w.s->GObjects.ToKill(&w.P());
    ASSERT_FALSE(w.s->Player);
    w.Sense(a);
    a.Brain()->RotateHead(1.0 / 30);
    // -100 stands for no distance measured, so code that reads the field must not take it for a
    // real distance.
    EXPECT_EQ(a.Brain()->_distToNearestEnemy, -100);
    EXPECT_FALSE(a.Brain()->r_closestEnemy);
    EXPECT_EQ(a._angleAttackX, 0);
}

// A brute that damage has turned on a rival: infighting for 30 seconds.
struct Infighting {
    // Members are initialised in the order declared: the world has to come first, then the brute,
    // then the reference to its brain.
    BrainWorld w;
    Brute& a = w.Make();
    Brute& rival = w.Make("rival");
    CAiBrain& b = *a.Brain();
    Infighting() {
        b._confuseEnemy = Ref<CActor>(&rival);
        b._confuseEnemyTimer = 30;
    }
};

TEST(BrainSensors, TheInfightingTargetIsKeptForThirtySecondsOfSensorPasses) {
    Infighting f;
    auto [w, a, rival, b] = std::tie(f.w, f.a, f.rival, f.b);
    // Thirty seconds at 1/30 s a pass are 900 passes. Checking after 899 and 901 leaves a pass on
    // either side for the rounding of the repeated subtraction.
    for (int i = 0; i < 899; ++i) w.Sense(a);
    EXPECT_TRUE(b._confuseEnemy) << "still set after 899 passes";
    EXPECT_EQ(b._lockedEnemy.get(), &rival);
    w.Sense(a);
    w.Sense(a);
    EXPECT_FALSE(b._confuseEnemy) << "cleared after 901";
    EXPECT_FALSE(b._confuseEnemyTimer);
    EXPECT_EQ(b._lockedEnemy.get(), &rival) << "the locked enemy stays once the period ends";
}

TEST(BrainSensors, ADeadInfightingTargetIsDroppedAtOnce) {
    Infighting f;
    auto [w, a, rival, b] = std::tie(f.w, f.a, f.rival, f.b);
    // Any value other than -100 will do here; it lets the reset below be seen.
    b._enemyLastSeenTime = 3;
    b._forceUpdateVisibility.reset();
    // This draws 100, which is not below 100 even at an updateSpeed of 1. The last-seen time is
    // therefore changed by the dropped target and not by a refresh.
    w.s->Rng.Script({0.999});  // no visibility refresh
    rival.Health = 0;
    w.Sense(a);
    EXPECT_FALSE(b._confuseEnemy);
    EXPECT_EQ(b._enemyLastSeenTime, -100);
}

// The rows run on one brain, so `frames` counts on from the row before and `yaw` is the total
// angle reached.
struct HeadCase {
    int frames;
    double yaw;
};

TEST(BrainHead, TheHeadFollowsTheSeenEnemyByAtMostTheStepOfAFrame) {
    BrainWorld w;
    Brute& a = w.Make("brute", "o.s_SubClass = {rotateHead = 1.2, rotateHeadMaxSpeed = 0.3}\n");
    CAiBrain& b = *a.Brain();
    // The enemy 0.7 rad to the side; 0.3 x 1/30 s x 20 = 0.2 rad a frame.
    const double want = 0.7;
    // Sine on x and cosine on z put the enemy at 0.7 rad from +z, and the distance of 10 does not
    // affect the angle.
    w.PlacePlayer({std::sin(want) * 10 + a._groundx, 0, std::cos(want) * 10 + a._groundz});
    b.r_closestEnemy = Ref<CActor>(static_cast<CActor*>(&w.P()));
    b._seeEnemy = true;
    // After three frames 0.1 rad is left, less than the step of 0.2, so the fourth lands on 0.7
    // instead of overshooting to 0.8. The last row shows that the head then holds still.
    const HeadCase cases[] = {{1, 0.2}, {1, 0.4}, {1, 0.6}, {1, 0.7}, {3, 0.7}};
    for (const HeadCase& c : cases) {
        for (int i = 0; i < c.frames; ++i) b.RotateHead(1.0 / 30);
        EXPECT_NEAR(a._angleAttackX, c.yaw, 1e-9);
    }
    // Unseen, the head returns to rest at the same speed and stops at 0.
    b._seeEnemy.reset();
    // The same rule on the way back: from 0.1 the head stops at 0 and does not swing to -0.1.
    for (double expected : {0.5, 0.3, 0.1, 0.0, 0.0}) {
        b.RotateHead(1.0 / 30);
        EXPECT_NEAR(a._angleAttackX, expected, 1e-9);
    }
    EXPECT_EQ(b._diffInangleAttackX, 0);
}

TEST(BrainHead, TheHeadsTurnIsLimitedByTheTemplate) {
    BrainWorld w;
    Brute& a = w.Make("brute", "o.s_SubClass = {rotateHead = 0.3, rotateHeadMaxSpeed = 3}\n");
    CAiBrain& b = *a.Brain();
    // The player stands a quarter turn to the side, about 1.57 rad. The speed allows 3 x 1/30 x 20
    // = 2 rad a frame, so only the template's rotateHead of 0.3 can hold the head back.
    w.PlacePlayer({a._groundx + 10, 0, a._groundz});
    b.r_closestEnemy = Ref<CActor>(static_cast<CActor*>(&w.P()));
    b._seeEnemy = true;
    for (int i = 0; i < 5; ++i) b.RotateHead(1.0 / 30);
    EXPECT_NEAR(a._angleAttackX, 0.3, 1e-9);
    EXPECT_NEAR(b._diffInangleAttackX, 0, 1e-9);
}

TEST(BrainFalling, ANewBrainStartsFallingOnTheSixthSinkingStep) {
    BrainWorld w;
    Brute& a = w.Make("brute",
                      "o.Pos = {0, 50, 0}\n"
                      "o.s_SubClass = {Animations = {death = {1.0, false, {}}}, Falling = {\"death\"}}\n");
    // The counter runs 5, 4, ... 0 over the sinking steps; on the sixth, at 0, the fall starts.
    std::vector<double> counter;
    // The bound of 12 ends the loop if no fall ever starts. The counter is stored before the
    // break, so the last entry belongs to the step that started the fall.
    for (int step = 1; step <= 12; ++step) {
        w.Steps(1);
        counter.push_back(a.Brain()->timeToIdle);
        if (a.Brain()->_animNameFalling) break;
    }
    ASSERT_GE(counter.size(), 6u);
    // Only the last six entries are compared, since steps before the sinking began may have stored
    // values too. The sixth step finds 0, starts the fall and leaves -1.
    EXPECT_THAT(std::vector<double>(counter.end() - 6, counter.end()), ElementsAre(4, 3, 2, 1, 0, -1));
    EXPECT_EQ(a.Animation, "death");
}

}  // namespace
}  // namespace grim::test
