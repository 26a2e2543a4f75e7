// Walking: refused and accepted requests, the choice of speed and animation, the per-frame move
// at the actor's speed with its acceleration limit, the obstacle test over brain steps, the
// stops, the idle fallback and the joint query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "Classes/WalkWorld.h"

namespace grim::test {
namespace {

// A NaN compares false with everything, so a plain distance check such as "too near" or "too far"
// cannot catch it. That is why each argument of a request gets a case of its own below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

TEST(WalkRequest, RefusedRequestsLeaveTheActorInPrewalkWithoutAWalkAndNeverMoveIt) {
    struct Case {
        const char* name;
        std::string data;
        std::function<bool(CActor&)> request;
    };
    const Case cases[] = {
        {"a goal 0.03 away", "", [](CActor& a) { return a.WalkTo(0, 0, 0.03); }},
        {"a goal not a number", "", [](CActor& a) { return a.WalkTo(kNaN, 0, 5); }},
        {"a goal at infinity", "", [](CActor& a) { return a.WalkTo(0, 0, kInf); }},
        {"a height not a number", "", [](CActor& a) { return a.WalkTo(0, kNaN, 5); }},
        {"a limit not a number", "", [](CActor& a) { return a.WalkTo(0, 0, 5, false, kNaN); }},
        {"a distance not a number", "", [](CActor& a) { return a.WalkForward(kNaN); }},
        {"an infinite distance", "", [](CActor& a) { return a.WalkForward(-kInf); }},
        {"a turn not a number", "", [](CActor& a) { return a.WalkForward(3, false, kNaN); }},
        {"a flyer's goal not a number", "o.flyingMode = true\n", [](CActor& a) { return a.WalkTo(kNaN, 0, 5); }},
        {"no path for an actor that walks only along paths", "o.onlyWPmove = true\n",
         [](CActor& a) { return a.WalkTo(0, 0, 5); }},
    };
    // Each case gets a fresh world, so that state left by one request cannot make the next one
    // look refused.
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make(c.data);
        EXPECT_FALSE(c.request(a)) << c.name;
        EXPECT_EQ(a._state, "PREWALK") << c.name;
        EXPECT_FALSE(a._isWalking) << c.name;
        // The return value alone would not show a request that was refused but had already set up
        // part of a move; ten frames give such a leftover time to shift Pos or change the
        // animation.
        w.Steps(10);
        EXPECT_EQ(a.Pos, (Vec3{})) << c.name;
        EXPECT_EQ(a.Animation, "idle") << c.name;
    }
}

TEST(WalkRequest, AnActorThatNeverMovesReportsSuccessAndStaysPut) {
    for (bool flyer : {false, true}) {
        WalkWorld w;
        Walker& a = w.Make(std::string("o.NeverMove = true\n") + (flyer ? "o.flyingMode = true\n" : ""));
        // True here does not mean that a walk has begun. Code that needs to know whether the actor
        // is under way must read _isWalking, which stays false.
        EXPECT_TRUE(a.WalkTo(0, 0, 5));
        EXPECT_TRUE(a.WalkForward(5));
        EXPECT_TRUE(a.FlyTo(0, 3, 4));
        EXPECT_FALSE(a._isWalking);
        w.Steps(30);
        EXPECT_EQ(a.Pos, (Vec3{}));
        EXPECT_EQ(a.Animation, "idle");
    }
}

TEST(WalkRequest, AStraightWalkStartsWithTheLegToTheGoalAndItsAnimation) {
    WalkWorld w;
    Walker& a = w.Make("o.WalkSpeed = 1.5\n");
    // The goal is 3 to the side, 2 up and 4 ahead. The leg is measured flat, sqrt(9 + 16) = 5;
    // with the height it would be about 5.39. Angles are radians from +z toward +x, hence atan2(x,
    // z), about 0.64.
    ASSERT_TRUE(a.WalkTo(3, 2, 4));
    EXPECT_EQ(a._state, "WALKING");
    EXPECT_EQ(a._isWalking, true);
    EXPECT_EQ(a._forceMove, true);
    EXPECT_DOUBLE_EQ(a._distToEnd, 5);  // horizontal
    EXPECT_EQ(a._distStart, 0);
    EXPECT_DOUBLE_EQ(a._destAngle, std::atan2(3, 4));
    EXPECT_DOUBLE_EQ(a._angleDest, std::atan2(3, 4));
    EXPECT_DOUBLE_EQ(a._Speed, 1.5);
    EXPECT_EQ(a.Animation, "walk");
    EXPECT_FALSE(a._notIsWalkingTimer);
    // The walk animation's speed starts at a tenth of its full pace.
    EXPECT_DOUBLE_EQ(*a._walkAnimSpeedMax, 1.0);
    EXPECT_DOUBLE_EQ(*a._walkAnimSpeed, 0.1);
}

TEST(WalkRequest, RunningFollowsNeverRunThenNeverWalk) {
    struct Case {
        bool neverRun, neverWalk, run;
        const char* anim;
        double speed;
    };
    // The order of the two rules shows in the last case: NeverRun first turns the request into a
    // walk, then NeverWalk turns it into a run. The other order would end in a walk.
    const Case cases[] = {
        {false, false, false, "walk", 1.5}, {false, false, true, "run", 3}, {true, false, true, "walk", 1.5},
        {false, true, false, "run", 3},     {true, true, false, "run", 3},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a =
            w.Make("o.WalkSpeed = 1.5\no.RunSpeed = 3\no.NeverRun = " + std::string(c.neverRun ? "true" : "false") +
                   "\no.NeverWalk = " + (c.neverWalk ? "true" : "false") + "\n");
        ASSERT_TRUE(a.WalkTo(0, 0, 5, c.run));
        EXPECT_EQ(a.Animation, c.anim) << c.neverRun << c.neverWalk << c.run;
        EXPECT_DOUBLE_EQ(a._Speed, c.speed) << c.neverRun << c.neverWalk << c.run;
    }
}

TEST(WalkRequest, AnAnimationNameOrTheForcedWalkAnimationReplacesTheWalk) {
    WalkWorld w;
    Walker& a = w.Make("o.WalkSpeed = 1.5\n");
    // Another animation walks at 1.
    ASSERT_TRUE(a.WalkTo(0, 0, 5, false, {}, "walk2"));
    EXPECT_EQ(a.Animation, "walk2");
    EXPECT_DOUBLE_EQ(a._Speed, 1);
    // The forced animation keeps the walk's speed.
    a.SetIdle();
    // SetIdle comes first so that the second request starts from a standing actor. The speed tells
    // the two ways apart: a name passed in the call walks at 1, while the forced name changes the
    // picture only and WalkSpeed's 1.5 stays.
    a._forceWalkAnim = "walk3";
    ASSERT_TRUE(a.WalkTo(0, 0, 5));
    EXPECT_EQ(a.Animation, "walk3");
    EXPECT_DOUBLE_EQ(a._Speed, 1.5);
}

TEST(WalkRequest, OnceAnAlternativeWalkIsDrawnEveryLaterWalkUsesIt) {
    WalkWorld w;
    Walker& a = w.Make("", false, ", walk = {\"walk2\", \"walk3\"}");
    // The one-in-five chance (1 to 100 below 20), the pick of the list, the animation's speed draw.
    w.s->Rng.Script({0.18, 0.6, 0.5});
    // The scripted 0.18 becomes 19 on the scale of 1 to 100, just below 20, so the alternative is
    // taken; 0.6 over a list of two picks the second entry, walk3. The choice is kept in
    // _runAltAnim.
    ASSERT_TRUE(a.WalkTo(0, 0, 5));
    EXPECT_EQ(a.Animation, "walk3");
    EXPECT_EQ(a._runAltAnim, "walk3");
    for (int walk = 0; walk < 3; ++walk) {
        a.SetIdle();
        // Used as a chance, 0.99 would come out far above 20 and leave the plain walk. That walk3
        // plays all the same shows it comes from the kept _runAltAnim.
        w.s->Rng.Script({0.99});  // no new draw
        ASSERT_TRUE(a.WalkTo(0, 0, 5));
        EXPECT_EQ(a.Animation, "walk3");
    }
    // A draw of 20 is no chance.
    a.SetIdle();
    // If a pick were made here, 0.1 would choose walk2, the first entry. Both numbers therefore
    // lead away from walk3, and only the kept name can give it.
    w.s->Rng.Script({0.19, 0.1});
    ASSERT_TRUE(a.WalkTo(0, 0, 5));
    EXPECT_EQ(a.Animation, "walk3");
    // A run has no list of its own here: it keeps its animation.
    a.SetIdle();
    // _runAltAnim still holds walk3 at this point, so this also checks that a name drawn for walks
    // does not carry over to a run.
    ASSERT_TRUE(a.WalkTo(0, 0, 5, true));
    EXPECT_EQ(a.Animation, "run");
}

TEST(WalkRequest, WalkingBackwardFacesAwayAndPlaysTheWalkBackward) {
    WalkWorld w;
    // A backward walk toward +z needs the heading 0 + pi. Starting at pi leaves no turn to make,
    // so the actor can already move in the first frame checked below.
    Walker& a = w.Make("o.angle = 3.141592653589793\n");
    ASSERT_TRUE(a.WalkTo(0, 0, 10, false, {}, {}, false, false, true));
    EXPECT_DOUBLE_EQ(a._angleDest, kPi);
    EXPECT_DOUBLE_EQ(*a._walkAnimSpeedMax, -1.0);
    EXPECT_LT(w.eng.engine().mdl->GetAnimTimeScale(a._Entity, a._CurAnimIndex), 0);
    // It still moves toward the goal.
    w.Steps(1);
    EXPECT_GT(a.Pos.z, 0);
}

TEST(WalkForward, GoesAlongTheRequestedHeadingNotTheCurrentOne) {
    struct Case {
        std::optional<double> ang;
        bool backward;
        Vec3 dest;
    };
    // The base heading is the pending 90 degrees, which points along +x, and `ang` is added to it.
    // So 90 gives 180 and the goal lies at -z; -450 gives -360, a whole turn, and the goal lies at
    // +z. The backward case takes the opposite of the heading. None of these goals would come out
    // if the current angle of 0 were the base.
    const Case cases[] = {
        {{}, false, {5, 0, 0}},
        {90, false, {0, 0, -5}},
        {{}, true, {-5, 0, 0}},
        {-450, false, {0, 0, 5}},  // whole turns drop out
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make();
        a.RotateTo(90);  // pending: the actor still faces +z
        ASSERT_EQ(a.angle, 0);
        ASSERT_TRUE(a.WalkForward(5, false, c.ang, {}, {}, false, false, c.backward));
        // Sine and cosine leave tiny remainders at right angles, so the zero coordinates are
        // compared with a tolerance.
        EXPECT_NEAR(a._destx, c.dest.x, 1e-9);
        EXPECT_NEAR(a._desty, c.dest.y, 1e-9);
        EXPECT_NEAR(a._destz, c.dest.z, 1e-9);
    }
}

TEST(WalkRequest, AFlyingModeActorFliesWhereItIsToldToWalk) {
    WalkWorld w;
    Walker& a = w.Make("o.flyingMode = true\no.FlySpeed = 2\n");
    // The limit of 1.0, the name walk2, the angle and the backward flag are all given on purpose:
    // the checks below show that none of them reaches the flight, whose speed is FlySpeed and
    // whose animation comes from flyWalk.
    ASSERT_TRUE(a.WalkTo(0, 3, 4, false, 1.0, "walk2", false, true, true));
    EXPECT_EQ(a._flying, true);
    EXPECT_EQ(a._state, "WALKING");
    EXPECT_DOUBLE_EQ(a._Speed, 2);
    EXPECT_EQ(a.Animation, "fly");  // the walk's other arguments are not passed on
    EXPECT_FALSE(a._walkMaxDist);
    // A request to run picks flyRun's animation instead. It is made while the first flight is
    // still on, so a new request need not wait for a stop.
    ASSERT_TRUE(a.WalkForward(5, true));
    EXPECT_EQ(a.Animation, "flyFast");
}

TEST(WalkFloor, AFloorMustLieLessThanOneAndAHalfSpheresAboveOrBelow) {
    struct Case {
        const char* name;
        std::string map;
        bool floor;
    };
    // A sphere of 0.5: the trace runs from 1.5 above the point to 1.5 below it.
    const Case cases[] = {
        {"at the point", "floor 0\n", true},
        {"a little less than the band below", "floor -0.7\n", true},
        {"exactly at the band's lower end", "floor -0.75\n", false},
        {"a little less than the band above", "floor 0.7\n", true},
        {"exactly at the band's upper end", "floor 0.75\n", false},
        {"a box top below", "box -1 -1 -1 2 0.6 2\n", true},
        {"none", "", false},
        {"only above the trace", "floor 2\n", false},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        w.LoadMap(c.map);
        Walker& a = w.Make("o.CreatePO = true\no.s_Physics = {BodyType = 1}\n");
        // The heights in the table hold only for this radius: the band is 1.5 * 0.5 = 0.75 either
        // way, with both ends excluded, although the trace itself reaches 1.5. A box line gives a
        // corner and then sizes, so the box case has its top at -1 + 0.6 = -0.4, inside the band.
        ASSERT_EQ(a._SphereSize, 0.5);
        EXPECT_EQ(a.CheckYLevel(0, 0, 0), c.floor) << c.name;
        // Asked in every map, those with a good floor included, so the refusal comes from the
        // coordinate and not from a missing floor.
        EXPECT_FALSE(a.CheckYLevel(kNaN, 0, 0)) << c.name;
    }
    // Without a physics body there is always a floor.
    WalkWorld w;
    Walker& a = w.Make();
    EXPECT_TRUE(a.CheckYLevel(0, 0, 0));
}

TEST(WalkFloor, AStraightWalkThatAsksForFloorNeedsOneAtTheGoalOrJustBeyondIt) {
    struct Case {
        const char* name;
        std::string map;
        bool walks;
    };
    // The goal lies 5 ahead; the pawn's sphere of 0.5 looks 0.25 beyond it.
    const Case cases[] = {
        {"floor at the goal", "box -1 -1 4.9 2 1 0.2\n", true},
        {"floor just beyond it", "box -1 -1 5.1 2 1 0.2\n", true},
        {"floor beyond the look", "box -1 -1 5.3 2 1 0.2\n", false},
        {"no floor", "", false},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        w.LoadMap(c.map);
        Walker& a = w.Make("o.CreatePO = true\no.s_Physics = {BodyType = 1}\n");
        // A clock value of 7 cannot be confused with -100, the value _lastCantMoveTime still has
        // when no walk was refused, so the check below tells a noted refusal from an untouched
        // field.
        a.Brain()->_currentTime = 7;
        EXPECT_EQ(a.WalkTo(0, 0, 5, false, {}, {}, true), c.walks) << c.name;
        EXPECT_EQ(a._forceMove, c.walks) << c.name;
        EXPECT_EQ(a._lastCantMoveTime, c.walks ? -100 : 7) << c.name;
        // Without the request for floor the walk goes anyway.
        EXPECT_TRUE(a.WalkTo(0, 0, 5)) << c.name;
    }
}

TEST(WalkPath, TheLastWaypointIsSkippedWhenTheGoalIsHardlyFartherThanIt) {
    struct Case {
        double factor;  // the goal's distance over the waypoint's
        bool straight;
    };
    // The bound of 1.3 belongs to the side that keeps the waypoint. With the waypoint 5 away, a
    // goal at 6.45 (1.29) is walked to directly, while one at 6.5 (1.3) is reached by way of the
    // waypoint.
    const Case cases[] = {{1.2, true}, {1.29, true}, {1.3, false}, {2, false}};
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make();
        // The only waypoint lies 5 ahead, the goal off to the right.
        w.NextPath({{0, 0, 5}});
        // Scaling a 3-4-5 triangle puts the goal exactly 5 * factor away and off the waypoint's
        // direction, so the angle alone shows which of the two the actor heads for.
        const Vec3 goal{3 * c.factor, 0, 4 * c.factor};
        ASSERT_TRUE(a.WalkTo(goal.x, goal.y, goal.z)) << c.factor;
        if (c.straight) {
            EXPECT_EQ(a._forceMove, true) << c.factor;
            EXPECT_NEAR(a._distToEnd, 5 * c.factor, 1e-9) << c.factor;
            EXPECT_NEAR(a._angleDest, std::atan2(3, 4), 1e-12) << c.factor;
        } else {
            EXPECT_FALSE(a._forceMove) << c.factor;
            EXPECT_EQ(a._Point, (Vec3{0, 0, 5})) << c.factor;
            EXPECT_NEAR(a._distToEnd, 5, 1e-12) << c.factor;
            EXPECT_NEAR(a._angleDest, 0, 1e-12) << c.factor;
        }
    }
}

TEST(WalkPath, AFirstWaypointUnderFootIsPassedOverNotThePreviousWalksPoint) {
    WalkWorld w;
    Walker& a = w.Make();
    // This first walk exists to leave (3, 0, 3) in _Point, so that a second walk that wrongly
    // reused it would show.
    w.NextPath({{3, 0, 3}, {6, 0, 6}});
    ASSERT_TRUE(a.WalkTo(6, 0, 20));
    ASSERT_EQ(a._Point, (Vec3{3, 0, 3}));
    a.Stop();
    // The second walk's first waypoint lies where the actor stands.
    w.NextPath({{0.005, 0, 0}, {0, 0, 5}});
    ASSERT_TRUE(a.WalkTo(0, 0, 20));
    EXPECT_EQ(a._isWalking, true);
    w.Steps(1);
    EXPECT_EQ(a._Point, (Vec3{0, 0, 5}));
    // Heading for the old point (3, 0, 3) would move the actor as far along x as along z. An x of
    // 0 with a growing z shows that the leg runs to the second waypoint.
    EXPECT_NEAR(a.Pos.x, 0, 1e-12);
    EXPECT_GT(a.Pos.z, 0);
}

TEST(WalkPath, AnActorThatWalksOnlyAlongPathsStopsAtTheLastWaypoint) {
    for (bool only : {false, true}) {
        WalkWorld w;
        Walker& a = w.Make(only ? "o.onlyWPmove = true\n" : "");
        w.NextPath({{0, 0, 2}});
        ASSERT_TRUE(a.WalkTo(0, 0, 5));
        ASSERT_EQ(a._Point, (Vec3{0, 0, 2}));
        // The value is arbitrary but recognisable: _lastCantMoveTime takes it over when the walk
        // breaks off at the waypoint.
        a.Brain()->_currentTime = 4;
        // Placing the actor right on the waypoint finishes the leg without walking it, so one
        // frame is enough to see what follows. Without onlyWPmove that is a straight leg for the
        // remaining 5 - 2 = 3.
        w.MoveEntity(a, {0, 0, 2});
        w.Steps(1);
        if (only) {
            EXPECT_FALSE(a._isWalking);
            EXPECT_EQ(a._notIsWalkingTimer, 2);  // 3, counted down by the frame's step
            EXPECT_EQ(a._lastCantMoveTime, 4);
        } else {
            EXPECT_EQ(a._isWalking, true);
            EXPECT_EQ(a._forceMove, true);
            EXPECT_NEAR(a._distToEnd, 3, 1e-12);
        }
    }
}

TEST(WalkPath, IntermediateWaypointsAreDisplacedSidewaysWhileTheEnemyIsInSight) {
    struct Case {
        const char* name;
        std::string map;
        double displacement;
        bool seeEnemy;
        Vec3 goal;
        double x;  // of the waypoint walked to
    };
    // Waypoints 5 and 10 ahead; the side to the left of the way to the goal is -x. The sphere
    // is 0.8 (no pawn), the attack range 2.
    const std::string floor = "floor 0\n";
    // The limit case allows (6 - 2) / 2 = 2 of the 5 asked for. The near wall has its face at x
    // -0.7, closer than two spheres (1.6), so nothing is left; the farther one has its face at
    // -2.7 and leaves 2.7 - 1.6 = 1.1. The narrow floor ends at x -0.5, short of the displaced
    // point at -1. In the last case the box covers x -1.5 to -0.5 from z 8 to 9, and the line from
    // (-1, 5) back to the goal crosses it near x -0.8.
    const Case cases[] = {
        {"to the left", floor, 1, true, {0, 0, 20}, -1},
        {"to the right", floor, -1, true, {0, 0, 20}, 1},
        {"the enemy not in sight", floor, 1, false, {0, 0, 20}, 0},
        {"0.15 is no displacement", floor, 0.15, true, {0, 0, 20}, 0},
        {"limited to half the way past the attack range", floor, 5, true, {0, 0, 6}, -2},
        {"a goal within the attack range", floor, 1, true, {0, 0, 1.5}, 0},
        {"a goal straight above", floor, 1, true, {0, 10, 0}, 0},
        {"a wall near the side", floor + "box -1 0 0 0.3 3 10\n", 1, true, {0, 0, 20}, 0},
        {"a wall farther: stops short of it", floor + "box -3 0 0 0.3 3 10\n", 3, true, {0, 0, 20}, -(2.7 - 1.6)},
        {"no floor beyond the point", "box -0.5 -1 0 1 1 20\n", 1, true, {0, 0, 20}, 0},
        {"no way back to the goal", floor + "box -1.5 0 8 1 3 1\n", 1, true, {0, 0, 20}, 0},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        w.LoadMap(c.map);
        Walker& a = w.Make("o._displacement = " + std::to_string(c.displacement) + "\n");
        a.Brain()->_seeEnemy = c.seeEnemy;
        // The second waypoint is what makes the first an intermediate one. The checks below read
        // the first, which may shift along x only and keeps its y and z.
        w.NextPath({{0, 0, 5}, {0, 0, 10}});
        ASSERT_TRUE(a.WalkTo(c.goal.x, c.goal.y, c.goal.z)) << c.name;
        EXPECT_NEAR(a._Point.x, c.x, 1e-9) << c.name;
        EXPECT_EQ(a._Point.y, 0) << c.name;
        EXPECT_EQ(a._Point.z, 5) << c.name;
    }
}

// Frames of an actor without pawn, whose move goes to Pos.
std::vector<double> StepsAlongZ(WalkWorld& w, CActor& a, int frames) {
    std::vector<double> steps;
    for (int i = 0; i < frames; ++i) {
        // Steps are taken as differences rather than positions, so a test can read the change of
        // pace from frame to frame.
        const double z = a.Pos.z;
        w.Steps(1);
        steps.push_back(a.Pos.z - z);
    }
    return steps;
}

TEST(WalkMove, TheAccelerationLimitGrowsTheStepFromRestAndItsLastStepOutlivesTheWalk) {
    WalkWorld w;
    Walker& a = w.Make("o.maxWalkAcc = 0.3\n");
    ASSERT_TRUE(a.WalkTo(0, 0, 10));
    const std::vector<double> steps = StepsAlongZ(w, a, 5);
    const double full = 1.0 / 30;
    // The limit adds 0.3 / 30 = 0.01 to the step in each frame. A fourth 0.01 would give 0.04,
    // more than the full step of 1/30 at speed 1, so the step stays at about 0.0333 from there on.
    const double expected[] = {0.01, 0.02, 0.03, full, full};
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], expected[i], 1e-12) << i;
    ASSERT_TRUE(a._v_vel);
    EXPECT_NEAR(a._v_vel->z, full, 1e-12);
    // A new walk starts at the pace the last one ended with.
    a.FullStop();
    w.Steps(3);
    ASSERT_TRUE(a.WalkTo(0, 0, 10));
    // The three idle frames do not wear the remembered step down. Had it been cleared, the first
    // step of this walk would be 0.01 again.
    EXPECT_NEAR(a._lastD, full, 1e-12);
    EXPECT_NEAR(StepsAlongZ(w, a, 1)[0], full, 1e-12);
}

TEST(WalkMove, AClimbFactorOfTheLevelLiftsEveryStep) {
    WalkWorld w;
    w.s->Lev = std::make_shared<CLevel>();
    w.s->Lev->SetField("AI_walkUp", 0.5);
    Walker& a = w.Make();
    ASSERT_TRUE(a.WalkTo(0, 0, 10));
    w.Steps(2);
    // Two frames of 0.5 / 30 each make a rise of about 0.033. The goal lies at height 0, so the
    // climb comes from the level's factor and not from the leg.
    EXPECT_NEAR(a.Pos.y, 2 * 0.5 / 30, 1e-12);
}

// An actor without a brain (so its animations play at their exact speed) and without pawn.
CActor& Plain(WalkWorld& w, const std::string& extra = "") {
    return w.Spawn("plain",
                   "o.Model = \"strider\"\no.AiParams = {}\n"
                   "o.s_SubClass = {Animations = {idle = {1.0, false}, walk = {1.0, true}, "
                   "sidestep = {1.0, true, {}, 0, true}}}\n" +
                       extra);
}

TEST(WalkMove, ARootMotionStepIsCutToEndOnTheLegOnlyWhenItPassesItByMoreThan0_2) {
    struct Case {
        const char* name;
        double leg;
        bool noDamping;
        double move;
    };
    // Half a second of the walk's root motion of 1.5 a second.
    const Case cases[] = {
        {"within the leg", 1.0, false, 0.75},
        {"past the end by 0.15", 0.6, false, 0.75},
        {"past the end by 0.25", 0.5, false, 0.5},
        {"past the end by 0.25, damping off", 0.5, true, 0.75},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        CActor& a = Plain(w, c.noDamping ? "o.doNotDampMovementIfLastStepPassesDestination = true\n" : "");
        ASSERT_TRUE(a.WalkTo(0, 0, c.leg)) << c.name;
        // Guards the numbers: without a moving curve the step would follow from the actor's speed,
        // and the table would no longer test root motion.
        ASSERT_TRUE(a._HasMovingCurve);
        // Called directly with half a second, because a normal frame of 1/30 moves only 0.05 and
        // could never pass the end by more than 0.2.
        a.UpdateWalking(0.5);
        EXPECT_NEAR(a.Pos.z, c.move, 1e-12) << c.name;
        EXPECT_NEAR(a.Pos.x, 0, 1e-12) << c.name;
        // The planned distance has to hold the step after the cut. The obstacle test compares it
        // with what was really covered, and the uncut 0.75 would make a normal arrival look like a
        // hindrance.
        EXPECT_NEAR(a._shouldMove, c.move, 1e-12) << c.name;
    }
}

TEST(WalkMove, RootMotionFollowsTheLegOrTheHeadingAndIsScaled) {
    struct Case {
        const char* name;
        std::string data;
        bool backward, withAngle;
        Vec3 move;
    };
    // The actor faces +x; the goal lies ahead along +z.
    const Case cases[] = {
        {"along the leg", "", false, false, {0, 0, 0.15}},
        {"scaled", "o._overrideMovingCurve = 2\n", false, false, {0, 0, 0.3}},
        {"backward: the animation runs backward and the motion is turned round", "", true, false, {0, 0, 0.15}},
        {"along the heading in a walk with angle", "", false, true, {0.15, 0, 0}},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        CActor& a = Plain(w, "o.angle = 1.5707963267948966\n" + c.data);
        ASSERT_TRUE(a.WalkTo(0, 0, 10, false, {}, {}, false, c.withAngle, c.backward)) << c.name;
        a._distToAngle = 0;  // as if the turn had ended
        // A walk with angle ends when its turn is done, so the turn stays marked as running while
        // the remaining angle is already 0.
        a._isRotating = true;
        a.UpdateWalking(0.1);
        EXPECT_NEAR(a.Pos.x, c.move.x, 1e-12) << c.name;
        EXPECT_NEAR(a.Pos.y, c.move.y, 1e-12) << c.name;
        EXPECT_NEAR(a.Pos.z, c.move.z, 1e-12) << c.name;
    }
}

TEST(WalkMove, AnAnimationThatMovesTheActorOutsideWalksMovesItFlatAlongItsHeading) {
    struct Case {
        const char* name;
        std::string data;
        Vec3 perFrame;
    };
    // Sidestep: 1 a second to the model's side and 1 up; the actor started it facing +z and
    // then turned to face +x.
    const Case cases[] = {
        {"along the heading now", "", {0, 0, -1.0 / 30}},
        {"along the heading it started with", "o._moveWithAnimationDoNotUpdateAngle = true\n", {1.0 / 30, 0, 0}},
        {"scaled", "o._overrideMovingCurve = 3\n", {0, 0, -3.0 / 30}},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        CActor& a = Plain(w, c.data);
        ASSERT_TRUE(a.SetAnim("sidestep", true));
        ASSERT_TRUE(a._moveWithAnimation);
        // Setting the wanted angle along with the current one leaves no turn pending, so the
        // heading stays the same over the three frames and their sum is exact.
        a.angle = a._angleDest = 1.5707963267948966;
        w.Steps(3);
        EXPECT_NEAR(a.Pos.x, 3 * c.perFrame.x, 1e-12) << c.name;
        EXPECT_NEAR(a.Pos.y, 0, 1e-12) << c.name;
        EXPECT_NEAR(a.Pos.z, 3 * c.perFrame.z, 1e-12) << c.name;
    }
}

// A walker with a pawn (sphere 0.8) standing on a floor at y 0.
Walker& OnFloor(WalkWorld& w, const std::string& extra = "", const std::string& map = "floor 0\n") {
    // The map is loaded before the actor is made, so the floor is there when the pawn appears. A
    // height of 0.8 equals the sphere's radius and puts its lowest point on the floor at y 0; a
    // map with another floor height needs another Pos in `extra`.
    w.LoadMap(map);
    return w.Make("o.CreatePO = true\no.Pos = {0, 0.8, 0}\n" + extra);
}

TEST(WalkMove, AStraightWalkOfTenAtSpeedOneEndsInFrame300AtTheGoal) {
    WalkWorld w;
    Walker& a = OnFloor(w);
    ASSERT_EQ(a._groundy, 0);
    ASSERT_TRUE(a.WalkTo(0, 0, 10));
    int ended = 0;
    // The bound of 330 makes a walk that never ends fail the check below instead of hanging the
    // test. At 1/30 a frame, 10 units take 300 frames.
    for (int frame = 1; frame <= 330 && !ended; ++frame) {
        w.Steps(1);
        if (!a._isWalking) ended = frame;
    }
    EXPECT_EQ(ended, 300);
    EXPECT_GE(a._groundz, 9.95);
    EXPECT_LE(a._groundz, 10.05);
    // The end of the walk and the rest of the pawn are two things: these frames let any remaining
    // motion show before the place and the velocity are read.
    w.Steps(10);  // the pawn stands
    const Vec3 p = w.eng.engine().entity->PO_GetPawnFloorPos(a._Entity);
    EXPECT_GE(p.z, 9.95);
    EXPECT_LE(p.z, 10.05);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_EQ(w.PawnVelocity(a), (Vec3{}));
}

TEST(WalkMove, AWalkFarOffTheHeadingTurnsOnTheSpotFirst) {
    WalkWorld w;
    Walker& a = OnFloor(w);
    ASSERT_TRUE(a.WalkTo(10, 0, 0));  // 90 degrees to the right
    int still = 0;
    bool walked = false;
    for (int frame = 1; frame <= 60 && !walked; ++frame) {
        w.Steps(1);
        const Vec3 v = w.PawnVelocity(a);
        // The bound is about 1.047 radians, close to 60 degrees, and the turn starts at about
        // 1.571. While more than that is left the pawn must be given no velocity at all; after
        // that it walks and turns together.
        if (std::abs(a._distToAngle) > 60 * 3.14 / 180) {
            EXPECT_EQ(v, (Vec3{})) << frame;
            ++still;
        } else {
            // It walks toward the goal while it finishes the turn.
            EXPECT_GT(v.x, 0) << frame;
            EXPECT_NEAR(v.z, 0, 1e-9) << frame;
            EXPECT_GT(std::abs(a._distToAngle), 0.005) << frame;
            walked = true;
        }
    }
    EXPECT_TRUE(walked);
    // Several still frames show that the actor really turned on the spot and did not snap to its
    // new heading.
    EXPECT_GT(still, 3);
}

TEST(WalkMove, BrakingWithAnAccelerationLimitTakesNineFrames) {
    struct Case {
        std::string data;
        int braking;
    };
    // A limit of 10 allows 10 / 30 = 0.33 more a frame, ten times the full step, so it does not
    // slow the start and only switches the braking on. At speed 1 the eighth braking frame still
    // has 0.8^8 = 0.168, a step of 0.0056; the ninth has 0.134, a step of 0.0045, below 0.005, and
    // the pawn then stops. Without a limit it stops at once.
    const Case cases[] = {{"o.maxWalkAcc = 10\n", 9}, {"", 0}};
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = OnFloor(w, c.data);
        ASSERT_TRUE(a.WalkTo(0, 0, 2));
        while (a._isWalking) w.Steps(1);
        // The frame that ends the walk sends nothing new; then the pawn slows down by a fifth
        // a frame until its step is no longer than 0.005.
        int braking = 0;
        // The walk's full speed, which the first braking frame is measured against.
        double last = 1;
        for (int frame = 1; frame <= 20; ++frame) {
            w.Steps(1);
            const double v = w.PawnVelocity(a).z;
            if (v == 0) break;
            EXPECT_NEAR(v, last * 0.8, 1e-9) << frame;
            last = v;
            ++braking;
        }
        EXPECT_EQ(braking, c.braking) << c.data;
    }
}

TEST(WalkPath, AWalkFollowsItsWaypointsLegByLegAndEndsAtTheGoal) {
    WalkWorld w;
    Walker& a = OnFloor(w);
    w.NextPath({{0, 0, 3}, {3, 0, 3}});
    // The goal is about 8.54 from the start and the last waypoint about 4.24, a ratio of 2, so the
    // rule that skips a last waypoint close to the goal does not apply and both points are walked.
    ASSERT_TRUE(a.WalkTo(3, 0, 8));
    std::vector<Vec3> points{a._Point};
    // The way is 3 + 3 + 5 = 11 units, about 330 frames plus the two right-angle turns, so 600
    // frames leave ample room and still bound the loop.
    for (int frame = 0; frame < 600 && a._isWalking; ++frame) {
        w.Steps(1);
        // The final leg goes straight to the goal with _forceMove set and does not count as a
        // waypoint. Comparing with the last entry records each point once, however many frames its
        // leg takes.
        if (!a._forceMove && !(a._Point == points.back())) points.push_back(a._Point);
        ASSERT_TRUE(IsFinite(a.Pos));
    }
    EXPECT_EQ(points, (std::vector<Vec3>{{0, 0, 3}, {3, 0, 3}}));
    EXPECT_FALSE(a._isWalking);
    EXPECT_EQ(a._forceMove, true);
    // A leg ends within 0.05 of its end, measured up to a frame's step late.
    EXPECT_NEAR(a._groundx, 3, 0.05 + 1.0 / 30);
    EXPECT_NEAR(a._groundz, 8, 0.05 + 1.0 / 30);
}

TEST(WalkObstacle, AWalkStopsOnTheThirdDetectionInConsecutiveBrainSteps) {
    struct Case {
        const char* name;
        std::vector<double> moves;  // measured movement of each frame
        int stopFrame;              // 0: it walks on
    };
    const double planned = 1.0 / 30;
    // A detection needs a window that measures less than the one before. In the first case frames
    // 3, 4 and 5 each fall (0.012, 0.006, 0.003), and the third ends the walk. In the second,
    // frame 3 falls but frame 4 repeats 0.012 and clears the count, so only frames 6, 7 and 8 make
    // three in a row.
    const Case cases[] = {
        {"held up more in each step", {0.03, 0.03, 0.012, 0.006, 0.003, 0.0015}, 5},
        {"a step without detection starts the count again",
         {0.03, 0.03, 0.012, 0.012, 0.012, 0.006, 0.003, 0.0015, 0.001},
         8},
        {"moving as planned", std::vector<double>(12, planned), 0},
        // Each window must measure less than the one before: a walk held fast from its start
        // measures nothing in every window and is never taken for blocked.
        {"held fast from the start", std::vector<double>(12, 0.0), 0},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make();
        ASSERT_TRUE(a.WalkTo(0, 0, 10));
        EXPECT_EQ(w.FramesUntilStopped(a, c.moves), c.stopFrame) << c.name;
        if (c.stopFrame) {
            EXPECT_EQ(a._state, "IDLE") << c.name;
        }
    }
}

TEST(WalkObstacle, StepsInWhichTheBrainDoesNotRunCloseNoWindow) {
    WalkWorld w;
    Walker& a = w.Make();
    ASSERT_TRUE(a.WalkTo(0, 0, 10));
    w.Steps(2);
    // A hit holds the brain for three steps: its clock stands, and one window spans them.
    a._lastHitAnim = "walk";
    a._hitDelay = 3;
    w.Steps(1);
    ASSERT_TRUE(a._lastShouldMove);
    // Read after the frame that takes up the hit, which still closes a window. The three frames
    // after it are the held ones, and they must leave this value alone.
    const double window = *a._lastShouldMove;
    w.Steps(3);
    EXPECT_DOUBLE_EQ(*a._lastShouldMove, window);
    EXPECT_NEAR(a._shouldMove, 3.0 / 30, 1e-12);
    w.Steps(1);
    // The first frame with a running brain closes the long window: three held steps and its own
    // make 4/30, about 0.133. The planned distance then starts again from 0.
    EXPECT_NEAR(*a._lastShouldMove, 4.0 / 30, 1e-12);
    EXPECT_EQ(a._shouldMove, 0);
}

TEST(WalkStop, AWalkOrFlightEndsPastItsLimitAndAWalkWithAngleWithItsTurn) {
    struct Case {
        const char* name;
        std::function<bool(CActor&)> request;
        std::string data;
        int endFrame;
        const char* anim;  // playing after the end
    };
    // The actor is moved by half a unit a frame.
    const Case cases[] = {
        {"a walk past its limit idles", [](CActor& a) { return a.WalkTo(0, 0, 10, false, 1.2); }, "", 3, "idle"},
        {"a flight past its limit stops", [](CActor& a) { return a.FlyTo(0, 0, 10, false, {}, false, 1.2); }, "", 3,
         "fly"},
        {"a walk with angle idles when the turn is done",
         [](CActor& a) { return a.WalkTo(0, 0, 10, false, {}, {}, false, true); }, "", 1, "idle"},
        {"unless the actor is a panzer", [](CActor& a) { return a.WalkTo(0, 0, 10, false, {}, {}, false, true); },
         "o._panzer = true\n", 0, "walk"},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make(c.data);
        ASSERT_TRUE(c.request(a)) << c.name;
        EXPECT_EQ(w.FramesUntilStopped(a, {0.5, 0.5, 0.5, 0.5}), c.endFrame) << c.name;
        EXPECT_EQ(a.Animation, c.anim) << c.name;
        if (c.endFrame) {
            EXPECT_EQ(a._state, "IDLE") << c.name;
        }
    }
}

TEST(WalkStop, StopsAndTheIdleFallback) {
    struct Case {
        const char* name;
        std::string subClass;
        bool result;
        const char* anim;
    };
    // Each table replaces the fixture's s_SubClass as a whole, so the idle entry is really gone in
    // the last three cases. Only the first ambient is tried, and it needs an entry in Animations;
    // without one SetIdle returns false and the walk animation plays on.
    const Case cases[] = {
        {"idle", "{Animations = {idle = {1.0, false}, walk = {1.0, false}}}", true, "idle"},
        {"the first ambient",
         "{Animations = {walk = {1.0, false}, walk2 = {1.0, false}}, Ambients = {\"walk2\", \"walk\"}}", true, "walk2"},
        {"an ambient without an entry", "{Animations = {walk = {1.0, false}}, Ambients = {\"walk2\"}}", false, "walk"},
        {"neither", "{Animations = {walk = {1.0, false}}}", false, "walk"},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make("o.s_SubClass = " + c.subClass + "\n");
        ASSERT_TRUE(a.WalkTo(0, 0, 5)) << c.name;
        ASSERT_EQ(a.Animation, "walk");
        EXPECT_EQ(a.SetIdle(), c.result) << c.name;
        EXPECT_EQ(a.Animation, c.anim) << c.name;
        EXPECT_FALSE(a._isWalking) << c.name;
        // These hold for a false result too: SetIdle ends the walk and starts the timer at 3 even
        // when it finds no animation to play, so false tells only about the animation.
        EXPECT_EQ(a._state, "IDLE") << c.name;
        EXPECT_EQ(a._notIsWalkingTimer, 3) << c.name;
        EXPECT_EQ(a._animLoop, true) << c.name;
    }
    WalkWorld w;
    Walker& a = w.Make("o.CreatePO = true\n");
    ASSERT_TRUE(a.WalkTo(0, 0, 5));
    a.RotateTo(90);
    // A turn under way and a stored next angle are both set up so that FullStop has something to
    // drop. It takes the current angle as the wanted one; otherwise the actor would go on turning
    // after the stop.
    a._NEXTangleDestAnim = 30;
    a.FullStop();
    EXPECT_FALSE(a._isWalking);
    EXPECT_EQ(a._angleDest, a.angle);
    EXPECT_EQ(a._isRotating, false);
    EXPECT_FALSE(a._NEXTangleDestAnim);
    EXPECT_EQ(w.PawnVelocity(a), (Vec3{}));
}

TEST(JointPos, AJointTheModelLacksOrNoNameGivesTheEntitysPlace) {
    WalkWorld w;
    // The place is off the origin so that the fallback to the entity's position cannot be mistaken
    // for a zero vector.
    Walker& a = w.Make("o.Pos = {1, 2, 3}\n");
    // The expected place is asked of the engine by joint index rather than worked out from the
    // model's offsets, so the test checks the lookup by name alone.
    const Vec3 head =
        w.eng.engine().mdl->GetJointPos(a._Entity, w.eng.engine().mdl->GetJointIndex(a._Entity, "k_head"));
    EXPECT_EQ(a.GetJointPos("k_head"), head);
    EXPECT_EQ(a.GetJointPos("k_tail"), (Vec3{1, 2, 3}));
    EXPECT_EQ(a.GetJointPos(""), (Vec3{1, 2, 3}));
}

}  // namespace
}  // namespace grim::test
