// Flying: refused and accepted requests, the flight's speed and animation, the flight steered by
// the heading with its smoothed pitch and the descent sped up, the obstacle test in flight, and
// the events that launch and end a physics flight.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "Classes/WalkWorld.h"

namespace grim::test {
namespace {

// The flight tests ask an actor in a WalkWorld for a flight with FlyTo or FlyForward. An accepted
// request sets goal, speed, animation and walking state at once, so those are read before any
// frame; movement and the end of a flight show only after Steps. A frame lasts 1/30 second, from
// which the expected step lengths come. The last test makes no request and calls the SetVel and
// StopFlying methods directly.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FlyRequest, RefusedFlightsStartNothing) {
    struct Case {
        const char* name;
        std::function<bool(CActor&)> request;
    };
    const Case cases[] = {
        {"a goal 0.03 away", [](CActor& a) { return a.FlyTo(0, 0.03, 0); }},
        {"a goal not a number", [](CActor& a) { return a.FlyTo(0, kNaN, 5); }},
        {"a goal at infinity", [](CActor& a) { return a.FlyTo(kInf, 0, 5); }},
        {"a limit not a number", [](CActor& a) { return a.FlyTo(0, 0, 5, false, {}, false, kNaN); }},
        {"a distance not a number", [](CActor& a) { return a.FlyForward(kNaN); }},
        {"a height at infinity", [](CActor& a) { return a.FlyForward(3, {}, kInf); }},
        {"a turn not a number", [](CActor& a) { return a.FlyForward(3, kNaN); }},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make();
        EXPECT_FALSE(c.request(a)) << c.name;
        EXPECT_FALSE(a._isWalking) << c.name;
        EXPECT_FALSE(a._flying) << c.name;
        w.Steps(10);
        EXPECT_EQ(a.Pos, (Vec3{})) << c.name;
    }
}

TEST(FlyRequest, TheFlightSpeedAndAnimation) {
    struct Case {
        const char* name;
        std::string data;
        bool brain, run;
        std::optional<std::string> anim;
        double speed;
        const char* playing;
    };
    const Case cases[] = {
        {"the fly speed", "o.FlySpeed = 2\no.WalkSpeed = 1.5\no.RunSpeed = 3\n", true, false, {}, 2, "fly"},
        {"the walk speed without one", "o.WalkSpeed = 1.5\no.RunSpeed = 3\n", true, false, {}, 1.5, "fly"},
        {"the run speed when running", "o.FlySpeed = 2\no.RunSpeed = 3\n", true, true, {}, 3, "flyFast"},
        {"walking forced", "o.FlySpeed = 2\no.RunSpeed = 3\no.NeverRun = true\n", true, true, {}, 2, "fly"},
        {"a named animation", "o.FlySpeed = 2\n", true, false, "walk2", 2, "walk2"},
        // No brain, so no speeds drawn: such an actor flies at 1.
        {"no drawn speed", "o.FlySpeed = 2\no.s_SubClass = {flyWalk = \"fly\"}\n", false, false, {}, 1, "fly"},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        CActor& a = c.brain ? w.Make(c.data) : w.Spawn("plain", "o.Model = \"strider\"\no.AiParams = {}\n" + c.data);
        ASSERT_TRUE(a.FlyTo(0, 3, 4, c.run, c.anim)) << c.name;
        EXPECT_DOUBLE_EQ(a._Speed, c.speed) << c.name;
        EXPECT_EQ(a.Animation, c.playing) << c.name;
        EXPECT_EQ(a._state, "WALKING") << c.name;
        EXPECT_EQ(a._isWalking, true) << c.name;
        EXPECT_EQ(a._flying, true) << c.name;
        EXPECT_DOUBLE_EQ(a._distToEnd, 5) << c.name;  // straight-line
        EXPECT_NEAR(a._angleDest, 0, 1e-12) << c.name;
    }
}

// The angle is added to the heading the actor has: turned to 90 it looks along +x, so 5 ahead is
// (5, 0, 0), and a further 90 makes 180, which with 2 up is (0, 2, -5). A negative distance goes
// the other way along the heading, while the height keeps its sign.
TEST(FlyRequest, FlyingForwardGoesAlongTheRequestedHeadingAndBackwardForANegativeDistance) {
    struct Case {
        double dist;
        std::optional<double> ang, up;
        Vec3 dest;
    };
    const Case cases[] = {
        {5, {}, {}, {5, 0, 0}},
        {5, 90, 2, {0, 2, -5}},
        {-5, {}, 1, {-5, 1, 0}},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make("o.Pos = {0, 1, 0}\n");
        a.RotateTo(90);
        ASSERT_TRUE(a.FlyForward(c.dist, c.ang, c.up, {}, true));
        EXPECT_NEAR(a._destx, c.dest.x, 1e-9);
        EXPECT_NEAR(a._desty, c.dest.y + 1, 1e-9);
        EXPECT_NEAR(a._destz, c.dest.z, 1e-9);
        EXPECT_NEAR(a._angleDest, std::numbers::pi / 2, 1e-12);  // the initial turn is off
    }
}

TEST(FlyMove, AStraightFlightOfFiveAtSpeedTwoEndsAtTheGoal) {
    WalkWorld w;
    w.LoadMap("floor 0\n");
    Walker& a = w.Make("o.CreatePO = true\no.Pos = {0, 0.8, 0}\no.FlySpeed = 2\n");
    w.eng.engine().entity->PO_SetFlying(a._Entity, true);  // as a flying template's pawn is
    ASSERT_TRUE(a.FlyTo(0, 3, 4));
    int ended = 0;
    // 120 frames at 2/30 make a way of 8, more than the 5 needed; a flight that never ends leaves
    // ended at 0 and fails the check below instead of looping on.
    for (int frame = 1; frame <= 120 && !ended; ++frame) {
        w.Steps(1);
        if (!a._isWalking) ended = frame;
        if (!ended) {
            // The factors 3/5 and 4/5 are the direction from (0, 0, 0) to (0, 3, 4): the way is
            // measured from the ground point, not from the Pos at height 0.8.
            const Vec3 v = w.eng.engine().entity->GetVelocity(a._Entity);
            EXPECT_NEAR(v.y, 2 * 0.6, 1e-9) << frame;
            EXPECT_NEAR(v.z, 2 * 0.8, 1e-9) << frame;
        }
    }
    // Five at 2/30 a frame: the flight has covered 4.98 in frame 76.
    EXPECT_EQ(ended, 76);
    EXPECT_FALSE(a._flying);
    EXPECT_NEAR(a._groundx, 0, 1e-9);
    EXPECT_NEAR(a._groundy, 3, 1e-6);
    EXPECT_NEAR(a._groundz, 4, 1e-6);
}

TEST(FlyMove, APitchSteeredFlightChangesItsPitchByAtMostSmoothFlyASecond) {
    for (double smooth : {1.0, 3.0}) {
        WalkWorld w;
        Walker& a = w.Make("o._flyWithAngle = true\no.FlySpeed = 1\no.smoothFly = " + std::to_string(smooth) + "\n");
        ASSERT_TRUE(a.FlyTo(0, 0, 10));
        // One level frame gives _lastPitch the value 0 that the climb starts from; the second
        // request must not reset it.
        w.Steps(1);
        ASSERT_TRUE(a._lastPitch);
        EXPECT_NEAR(*a._lastPitch, 0, 1e-12);
        // Steeply up: the pitch climbs by smoothFly / 30 in each frame.
        ASSERT_TRUE(a.FlyTo(0, 10, 1));
        // Five frames at the larger rate reach 3 * 5 / 30 = 0.5, well below the pitch of about
        // 1.47 to the goal, so the limit governs each frame. The step stays 1/30 long, and only
        // its split between up and ahead follows the pitch.
        for (int frame = 1; frame <= 5; ++frame) {
            const Vec3 before = a.Pos;
            w.Steps(1);
            const double p = smooth * frame / 30;
            EXPECT_NEAR(*a._lastPitch, p, 1e-9) << smooth << " " << frame;
            const Vec3 step = Sub(a.Pos, before);
            EXPECT_NEAR(step.y, std::sin(p) / 30, 1e-9);
            EXPECT_NEAR(step.z, std::cos(p) / 30, 1e-9);
        }
    }
}

TEST(FlyMove, ADescentSteeredByTheHeadingIsSpedUpByTheGravityDivisor) {
    struct Case {
        const char* name;
        std::string divisor;
        double height;  // of the goal 10 ahead
        double factor;
    };
    // This is -pi/4, about -0.785. With a divisor of 2 the factor is 1 + 0.785 / 2, about 1.39, so
    // the first step is about 0.07 long instead of 1.5 / 30 = 0.05.
    const double p = std::atan2(-10.0, 10.0);
    const Case cases[] = {
        {"descending", "2", -10, 1 - p / 2},
        {"climbing", "2", 10, 1},
        {"descending without a divisor", "", -10, 1},
        {"a divisor of 0 is none", "0", -10, 1},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make("o._flyWithAngle = true\no.FlySpeed = 1.5\n" +
                           (c.divisor.empty() ? "" : "o.flyEmulateGravityEffect = " + c.divisor + "\n"));
        ASSERT_TRUE(a.FlyTo(0, c.height, 10));
        w.Steps(1);
        EXPECT_NEAR(Length(a.Pos), 1.5 / 30 * c.factor, 1e-12) << c.name;
        EXPECT_TRUE(IsFinite(a.Pos)) << c.name;
    }
}

// In the first case the distance to the goal grows from 0.5 to 0.58, both under 1, which ends the
// flight; in the second it grows from 1.5 to 1.68 and 1.80, and the flight goes on. 9.96 leaves
// 0.04, less than 0.05, and 31 from the start is past 3 times the way of 10.
TEST(FlyMove, APitchSteeredFlightEndsNearTheGoalOrFarPastIt) {
    struct Case {
        const char* name;
        std::vector<Vec3> places;  // of the flyer in its frames; the goal is 10 ahead
        int endFrame;
    };
    const Case cases[] = {
        {"turning away within a unit of the goal", {{0, 0, 9.5}, {0.5, 0, 10.3}}, 2},
        {"turning away farther than a unit", {{0, 0, 8.5}, {0.5, 0, 8.4}, {0.6, 0, 8.3}}, 0},
        {"within 0.05 of the goal", {{0, 0, 9}, {0, 0, 9.96}}, 2},
        {"three times the way flown", {{0, 0, -31}}, 1},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make("o._flyWithAngle = true\n");
        ASSERT_TRUE(a.FlyTo(0, 0, 10));
        int ended = 0;
        for (std::size_t i = 0; i < c.places.size() && !ended; ++i) {
            w.MoveEntity(a, c.places[i]);
            w.Steps(1);
            if (!a._isWalking) ended = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(ended, c.endFrame) << c.name;
        if (ended) {
            EXPECT_FALSE(a._flying) << c.name;
            EXPECT_EQ(a._state, "WALKING") << c.name;  // ended, not stopped
        }
    }
}

// As the expected frames show it, a detection is a step shrunk to the factor times the one before,
// or less. Held up: 0.01 after 0.03 and 0.005 after 0.01 are two in a row, so frame 4 stops. In
// the second case 0.01 after 0.01 breaks the row, and it takes frames 6 and 7 to make a new one. A
// stopFrame of 0 means never stopped.
TEST(FlyObstacle, AFlightWithACollisionFactorStopsOnTheSecondDetectionInConsecutiveSteps) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<double> moves;
        int stopFrame;
    };
    const std::vector<double> held{0.03, 0.03, 0.01, 0.005, 0.0025, 0.001};
    const Case cases[] = {
        {"held up", "o.checkColInFlight = 0.5\n", held, 4},
        {"a step without detection between",
         "o.checkColInFlight = 0.5\n",
         {0.03, 0.03, 0.01, 0.01, 0.01, 0.005, 0.0025},
         7},
        {"no collision factor", "", held, 0},
    };
    for (const Case& c : cases) {
        WalkWorld w;
        Walker& a = w.Make(c.data);
        ASSERT_TRUE(a.FlyTo(0, 0, 10));
        EXPECT_EQ(w.FramesUntilStopped(a, c.moves), c.stopFrame) << c.name;
        if (c.stopFrame) {
            // A flight that ends at its goal stays in WALKING; one stopped by an obstacle goes to
            // IDLE.
            EXPECT_EQ(a._state, "IDLE") << c.name;
            EXPECT_FALSE(a._flying) << c.name;
        }
    }
}

TEST(FlyEvents, SetVelLaunchesThePawnAndStopFlyingLandsIt) {
    WalkWorld w;
    Walker& a = w.Make("o.CreatePO = true\no._vdest = {1, 2, 3}\n");
    const Method* setVel = a.Info().FindMethod("SetVel");
    const Method* stop = a.Info().FindMethod("StopFlying");
    ASSERT_TRUE(setVel && stop);
    // Returns a copy of the pawn's state, so it is asked again after each event; a kept result
    // would still show the old flying flag.
    auto pawn = [&] { return *w.eng.FindEntity(a._Entity)->po; };
    (*setVel)(a, {});
    EXPECT_TRUE(pawn().flying);
    EXPECT_EQ(w.eng.engine().entity->GetVelocity(a._Entity), (Vec3{1, 2, 3}));
    (*stop)(a, {});
    EXPECT_FALSE(pawn().flying);

    // With the AI off neither acts; without a velocity SetVel does nothing.
    a.AIenabled = false;
    (*setVel)(a, {});
    EXPECT_FALSE(pawn().flying);
    // The AI has to be on for the launch and off for the landing, so that a pawn still flying
    // shows that StopFlying did not act.
    a.AIenabled = true;
    (*setVel)(a, {});
    a.AIenabled = false;
    (*stop)(a, {});
    EXPECT_TRUE(pawn().flying);
    a.AIenabled = true;
    (*stop)(a, {});
    // The pawn has landed before the velocity is taken away, so a flying flag below could only
    // come from SetVel.
    a._vdest.reset();
    (*setVel)(a, {});
    EXPECT_FALSE(pawn().flying);
}

}  // namespace
}  // namespace grim::test
