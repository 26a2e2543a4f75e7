// The actor's turning, driven through its per-frame tick: plain turns toward a heading with the
// tolerance, the speed-up limit and the short way round; and turns by animation with their
// thresholds, 90- and 45-degree steps, the remainder, missing animations and the queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "Classes/ActorWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAreArray;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A template that gets its brain (and so its drawn turning speed) as the loader makes it, and
// notes the turn animations it starts with the marker they were started under.
class Turner : public Derived<Turner, CActor> {
public:
    static void DeclareHooks(HookList<Turner>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Turner::OnInitTemplate).Add(&CActorHooks::OnSetAnim, &Turner::OnSetAnim);
    }
    void OnInitTemplate() { SetAIBrain(); }
    void OnSetAnim(const std::string& anim) {
        if (anim.rfind("rotate", 0) == 0)
            started.push_back(anim + (_HasMovingCurveRot.empty() ? "" : " " + _HasMovingCurveRot));
    }
    std::vector<std::string> started;
};

const std::string kAllFour =
    "rotate45L = \"rotate45L\", rotate45R = \"rotate45R\", rotate90L = \"rotate90L\", rotate90R = \"rotate90R\"";

struct TurnWorld : ActorWorld {
    TurnWorld() {
        // Every draw at the middle: the drawn turning speed is the template's, and animations
        // play at their own speed.
        s->Rng.Script(std::vector<double>(20000, 0.5));
    }
    Turner& Make(const std::string& rotates = kAllFour, const std::string& extra = "") {
        return Spawn<Turner>("t" + std::to_string(++made),
                             "o.Model = \"ghoul\"\no.AiParams = {aiGoals = {}}\n"
                             "o.s_SubClass = {" +
                                 rotates + "}\n" + extra);
    }
    // Frames until the actor is at rest or `limit` frames have run; the number run.
    int RunTurn(CActor& a, int limit = 300) {
        int n = 0;
        while ((a._isRotating.value_or(false) || a._rotatingWithAnim.value_or(false)) && n < limit) {
            Steps(1);
            ++n;
        }
        return n;
    }
    int made = 0;
};

// The full step of a frame at the drawn speed 10 (degrees per 1/30 s, with π as 3.1415).
constexpr double kFullStep = 10 * (1.0 / 30) * 30 * 3.1415 / 180;

// ---- plain turns ----

TEST(ActorTurn, RemainingTurnsUpToTheToleranceCountAsReached) {
    struct Case {
        double dest;
        bool turns;
    };
    for (const Case c :
         {Case{0.005, false}, Case{-0.005, false}, Case{0.0051, true}, Case{-0.0051, true}, Case{0, false}}) {
        TurnWorld w;
        Turner& a = w.Make();
        a._angleDest = c.dest;
        a._isRotating = true;
        EXPECT_EQ(a.IsRotating(), c.turns) << c.dest;
        EXPECT_DOUBLE_EQ(a._distToAngle, c.dest);
        w.Steps(1);
        EXPECT_EQ(a.angle, c.turns ? c.dest : 0.0) << c.dest;  // the one step snaps onto the heading
        EXPECT_EQ(a._isRotating.value_or(false), c.turns) << c.dest;
        EXPECT_EQ(w.eng.FindEntity(a._Entity)->yaw, a.angle);
        w.Steps(1);
        EXPECT_FALSE(a._isRotating) << c.dest;
        EXPECT_EQ(a._lastVel, 0);
    }
}

TEST(ActorTurn, FromRestTheStepGrowsByHalfADeltaPerFrameUntilTheDrawnSpeed) {
    TurnWorld w;
    Turner& a = w.Make();
    ASSERT_EQ(a._randomizedParams.RotateSpeed, 10.0);
    a.RotateTo(179);
    std::vector<double> steps;
    double before = a.angle;
    for (int frame = 0; frame < 100 && a._isRotating; ++frame) {
        w.Steps(1);
        steps.push_back(a.angle - before);
        before = a.angle;
    }
    ASSERT_GT(steps.size(), 12u);
    // The first ten frames grow by 0.5/30 each; then the full step; the last one snaps.
    for (std::size_t k = 0; k + 2 < steps.size(); ++k) {
        const double want = std::min((k + 1) * 0.5 / 30, kFullStep);
        EXPECT_NEAR(steps[k], want, 1e-12) << "frame " << k + 1;
    }
    EXPECT_EQ(a.angle, 179 * kDeg);
    EXPECT_LE(steps[steps.size() - 2], kFullStep + 1e-12);
    EXPECT_EQ(steps.back(), 0);  // the frame that found the heading reached
    EXPECT_EQ(a._lastVel, 0);
}

TEST(ActorTurn, RequestsInDegreesAreReducedAndReachedTheShortWay) {
    struct Case {
        std::string what;
        double start;
        void (*request)(CActor&);
        double dest;
        int sign;  // of every step; 0: nothing to turn
    };
    const Case cases[] = {
        {"RotateTo(400) is 40 degrees", 0, [](CActor& a) { a.RotateTo(400); }, 40 * kDeg, +1},
        {"RotateTo(-30) stays negative", 0, [](CActor& a) { a.RotateTo(-30); }, -30 * kDeg, -1},
        {"RotateTo(-400) is -40 degrees", 0, [](CActor& a) { a.RotateTo(-400); }, -40 * kDeg, -1},
        {"170 to -170 goes on through 180", 170 * kDeg, [](CActor& a) { a.RotateTo(-170); }, -170 * kDeg, +1},
        {"-170 to 170 goes back through -180", -170 * kDeg, [](CActor& a) { a.RotateTo(170); }, 170 * kDeg, -1},
        {"Rotate adds to the heading", 30 * kDeg, [](CActor& a) { a.Rotate(90); }, 120 * kDeg, +1},
        {"Rotate(-720) from 10 is where it faces", 10 * kDeg, [](CActor& a) { a.Rotate(-720); },
         std::fmod(10 * kDeg - 720 * kDeg, 2 * kPi), 0},
        {"a point to the right", 0,
         [](CActor& a) {
             a.RotateToVector({-1, 5, 0});
         },
         -kPi / 2, -1},
        {"a point ahead and to the left", 0,
         [](CActor& a) {
             a.RotateToVector({1, -5, 1});
         },
         kPi / 4, +1},
    };
    for (const Case& c : cases) {
        TurnWorld w;
        Turner& a = w.Make();
        a.angle = c.start;
        c.request(a);
        EXPECT_NEAR(a._angleDest, c.dest, 1e-12) << c.what;
        EXPECT_TRUE(a._isRotating.value_or(false));
        int frames = 0;
        double before = a.angle;
        while (a._isRotating.value_or(false) && frames < 100) {
            w.Steps(1);
            ++frames;
            const double step = AngDist(before, a.angle);
            before = a.angle;
            if (c.sign > 0) {
                EXPECT_GE(step, 0) << c.what << " frame " << frames;
            }
            if (c.sign < 0) {
                EXPECT_LE(step, 0) << c.what << " frame " << frames;
            }
        }
        EXPECT_LT(frames, 100) << c.what;
        if (c.sign == 0) {
            EXPECT_EQ(a.angle, c.start) << c.what;
        } else {
            EXPECT_NEAR(a.angle, c.dest, 1e-12) << c.what;  // the last step snaps onto the request
            EXPECT_LT(std::abs(a.angle), 2 * kPi);
        }
    }
}

TEST(ActorTurn, RotateDuringAPlainTurnCountsFromTheCurrentHeadingNotThePendingOne) {
    TurnWorld w;
    Turner& a = w.Make();
    a.RotateTo(170);
    w.Steps(4);
    const double now = a.angle;
    ASSERT_GT(now, 0);
    ASSERT_LT(now, 170 * kDeg);
    a.Rotate(90);
    EXPECT_DOUBLE_EQ(a._angleDest, now + 90 * kDeg);
}

TEST(ActorTurn, WithoutADrawnTurningSpeedTheHeadingIsNeverReached) {
    TurnWorld w;
    CActor& a = w.Spawn("brainless", "o.Model = \"ghoul\"\no.AiParams = {aiGoals = {}}\n");
    ASSERT_FALSE(a._randomizedParams.RotateSpeed);
    a.RotateTo(90);
    w.Steps(60);
    EXPECT_EQ(a.angle, 0);
    EXPECT_TRUE(a._isRotating.value_or(false));
    EXPECT_EQ(a._lastVel, 0);
    // Without AI parameters the tick turns nothing, speed or not.
    Turner& still = w.Spawn<Turner>("still", "o.Model = \"ghoul\"\n");
    ASSERT_TRUE(still._randomizedParams.RotateSpeed);
    still.RotateTo(90);
    w.Steps(5);
    EXPECT_EQ(still.angle, 0);
}

// ---- turns by animation ----

TEST(ActorTurnWithAnim, TheThresholdIsThirtyDegreesWithRotate45RAndSeventyWithout) {
    struct Case {
        std::string rotates;
        double deg;
        bool starts;
    };
    const std::string only90 = "rotate90L = \"rotate90L\", rotate90R = \"rotate90R\"";
    const Case cases[] = {
        {kAllFour, 29, false}, {kAllFour, 30, true}, {kAllFour, 31, true}, {kAllFour, -29, false},
        {kAllFour, -31, true}, {only90, 69, false},  {only90, 70, true},   {only90, 71, true},
        {only90, -69, false},  {only90, -71, true},  {"", 69, false},      {"", 71, true},
    };
    for (const Case& c : cases) {
        TurnWorld w;
        Turner& a = w.Make(c.rotates);
        a._isWalking = true;
        a.RotateTo(10);
        a._NEXTangleDestAnim = 5.0;
        EXPECT_EQ(a.RotateToWithAnim(c.deg), c.starts) << c.rotates << " " << c.deg;
        // Stopped either way: no walk, no pending plain turn, no queue.
        EXPECT_FALSE(a._isWalking.value_or(false));
        EXPECT_EQ(a._angleDest, a.angle);
        EXPECT_FALSE(a._NEXTangleDestAnim);
        EXPECT_EQ(a._rotatingWithAnim.value_or(false), c.starts);
        EXPECT_EQ(a._isRotating.value_or(false), c.starts);
        if (c.starts) {
            EXPECT_NEAR(*a._angleDestAnim, c.deg * kDeg, 1e-12);
        }
        // The relative form measures from the heading the actor has (away from the exact
        // threshold, where the sum's rounding decides).
        if (c.deg == 30 || c.deg == 70) continue;
        TurnWorld v;
        Turner& b = v.Make(c.rotates);
        b.angle = 1;
        EXPECT_EQ(b.RotateWithAnim(c.deg), c.starts) << c.rotates << " " << c.deg;
    }
}

TEST(ActorTurnWithAnim, StepsOfNinetyOrFortyFiveDegreesUntilLessThanThirtyAreLeft) {
    struct Case {
        std::string what, rotates;
        double deg;
        std::vector<std::string> steps;
        double remainder;  // degrees left uncounted at the end
    };
    const std::string only45 = "rotate45L = \"rotate45L\", rotate45R = \"rotate45R\"";
    const std::string only90 = "rotate90L = \"rotate90L\", rotate90R = \"rotate90R\"";
    const std::string right90 = "rotate90R = \"rotate90R\"";
    const Case cases[] = {
        {"180: two 90-degree steps", kAllFour, 180, {"rotate90L", "rotate90L"}, 0},
        {"100: one 90 step", kAllFour, 100, {"rotate90L"}, 10},
        {"-100: one 90 step right", kAllFour, -100, {"rotate90R"}, -10},
        {"150: 90 then 45", kAllFour, 150, {"rotate90L", "rotate45L"}, 15},
        {"60 with rotate45R: one 45 step", kAllFour, 60, {"rotate45L"}, 15},
        {"-60: one 45 step right", kAllFour, -60, {"rotate45R"}, -15},
        {"180 by 45s", only45, 180, {"rotate45L", "rotate45L", "rotate45L", "rotate45L"}, 0},
        {"100 by 90s", only90, 100, {"rotate90L"}, 10},
        {"75 left without rotate90L ends at once", right90, 75, {}, 75},
        {"-75 right with rotate90R", right90, -75, {"rotate90R"}, 15},
    };
    for (const Case& c : cases) {
        TurnWorld w;
        Turner& a = w.Make(c.rotates);
        ASSERT_TRUE(a.RotateToWithAnim(c.deg)) << c.what;
        const int frames = w.RunTurn(a);
        EXPECT_LT(frames, 300) << c.what;
        std::vector<std::string> want;
        for (const std::string& s : c.steps) want.push_back(s + " ROOOT");
        EXPECT_THAT(a.started, ElementsAreArray(want)) << c.what;
        EXPECT_TRUE(a._HasMovingCurveRot.empty());
        EXPECT_NEAR(*a._angleDestAnim, c.remainder * kDeg, 1e-9) << c.what;
        EXPECT_FALSE(a._rotatingWithAnim.value_or(false));
        EXPECT_FALSE(a._isRotating.value_or(false));
        EXPECT_FALSE(a._animRotName);
        EXPECT_EQ(a._angleDest, a.angle);
        // The heading is the last one set while the steps played: short of the sum of the steps
        // by at most the frame each step ended in.
        double turned = 0;
        for (const std::string& s : c.steps)
            turned += (s.find("90") != std::string::npos ? 90 : 45) * (s.back() == 'R' ? -1 : 1);
        EXPECT_LE(std::abs(a.angle / kDeg), std::abs(turned) + 1e-9) << c.what;
        EXPECT_GE(std::abs(a.angle / kDeg), std::abs(turned) - 4.0 * static_cast<double>(c.steps.size())) << c.what;
        if (turned != 0) {
            EXPECT_GT(a.angle * turned, 0) << c.what;
        }
    }
}

TEST(ActorTurnWithAnim, TheHeadingFollowsTheStepsProgressFromItsBase) {
    TurnWorld w;
    Turner& a = w.Make();
    a.angle = 0.3;
    ASSERT_TRUE(a.RotateWithAnim(-100));
    w.Steps(1);  // the step starts
    ASSERT_EQ(a.Animation, "rotate90R");
    EXPECT_EQ(a._angleDest, 0.3);
    EXPECT_NEAR(*a._angleDestAnim, -10 * kDeg, 1e-9);
    int checked = 0;
    while (a._rotatingWithAnim.value_or(false) && checked < 100) {
        w.Steps(1);
        if (!a._isAnimating.value_or(false) || a.Animation != "rotate90R") continue;
        ASSERT_GT(a._CurAnimLength, 0);
        EXPECT_NEAR(a.angle, 0.3 - kPi / 2 * a._CurAnimTime / a._CurAnimLength, 1e-12);
        EXPECT_EQ(w.eng.FindEntity(a._Entity)->yaw, a.angle);
        ++checked;
    }
    EXPECT_GE(checked, 20);
    EXPECT_FALSE(a._rotatingWithAnim.value_or(false));
}

TEST(ActorTurnWithAnim, ARequestDuringATurnIsQueuedAndASecondReplacesIt) {
    TurnWorld w;
    Turner& a = w.Make();
    ASSERT_TRUE(a.RotateToWithAnim(90));
    w.Steps(3);
    ASSERT_EQ(a.Animation, "rotate90L");
    EXPECT_TRUE(a.RotateToWithAnim(-120));
    EXPECT_EQ(a._NEXTangleDestAnim, -120.0);
    // The relative form queues the heading it means from here.
    EXPECT_TRUE(a.RotateWithAnim(-30));
    EXPECT_NEAR(*a._NEXTangleDestAnim, a.angle / kDeg - 30, 1e-9);
    EXPECT_TRUE(a.RotateToWithAnim(-60));
    EXPECT_EQ(a._NEXTangleDestAnim, -60.0);
    // Plain requests wait for the turn by animation.
    const double dest = a._angleDest;
    a.RotateTo(45);
    a.Rotate(45);
    a.RotateToVector({5, 0, 0});
    EXPECT_EQ(a._angleDest, dest);
    w.RunTurn(a);
    // The queue is taken up when the 90-degree step ends: from about 90 to -60 is about -150.
    EXPECT_THAT(a.started, ElementsAreArray({"rotate90L ROOOT", "rotate90R ROOOT", "rotate45R ROOOT"}));
    EXPECT_FALSE(a._NEXTangleDestAnim);
    EXPECT_LT(std::abs(*a._angleDestAnim), 30 * kDeg);
}

TEST(ActorTurnWithAnim, TowardAPointFromTheGround) {
    TurnWorld w;
    Turner& a = w.Make(kAllFour, "o.Pos = {2, 0, 2}\n");
    w.Steps(1);
    EXPECT_TRUE(a.RotateToVectorWithAnim({1, 7, 2}));  // straight to the right
    EXPECT_NEAR(*a._angleDestAnim, -kPi / 2, 1e-12);
    TurnWorld v;
    Turner& b = v.Make(kAllFour, "o.Pos = {2, 0, 2}\n");
    v.Steps(1);
    EXPECT_FALSE(b.RotateToVectorWithAnim({2.1, 0, 9}));  // nearly ahead
}

TEST(ActorTurnWithAnim, AStepOfLengthZeroOrAClockOutsideTheStepTurnsTheWholeStepAndNoMore) {
    struct Case {
        double time, length, progress;
    };
    const Case cases[] = {{0, 0, 1},   {-1, 0, 1},   {kNaN, 0, 1},   {0, 0.8, 0},    {0.4, 0.8, 0.5},
                          {5, 0.8, 1}, {-1, 0.8, 0}, {kInf, 0.8, 1}, {kNaN, 0.8, 1}, {0.4, kInf, 0}};
    // One actor for all: each case sets the whole state of a running step.
    TurnWorld w;
    Turner& a = w.Make();
    for (const Case& c : cases) {
        a._rotatingWithAnim = true;
        a._isAnimating = true;
        a.Animation = "rotate90L";
        a._animRotName = "rotate90L";
        a._rotateWithAnimgStepAngle = kPi / 2;
        a._angleDest = 0.25;
        a._CurAnimTime = c.time;
        a._CurAnimLength = c.length;
        a.UpdateRotateWithAnim(1.0 / 30);
        EXPECT_NEAR(a.angle, 0.25 + kPi / 2 * c.progress, 1e-12) << c.time << " / " << c.length;
    }
}

// ---- hostile input ----

TEST(ActorTurn, NonFiniteRequestsAndFrameTimesNeverMakeTheHeadingNaN) {
    TurnWorld w;
    Turner& a = w.Make();
    a.angle = 0.5;
    a._angleDest = 0.5;
    for (double bad : {kNaN, kInf, -kInf}) {
        a.RotateTo(bad);
        a.Rotate(bad);
        a.RotateToVector({bad, 0, 0});
        a.RotateToVector({0, 0, bad});
        EXPECT_FALSE(a.RotateToWithAnim(bad));
        EXPECT_FALSE(a.RotateWithAnim(bad));
        EXPECT_EQ(a._angleDest, 0.5) << bad;
        EXPECT_FALSE(a._rotatingWithAnim.value_or(false));
    }
    EXPECT_FALSE(a.RotateToVectorWithAnim({kNaN, 0, 0}));
    // A frame time that does not go forward, or a speed that is no speed, turns nothing.
    a._angleDest = 2;
    for (double delta : {kNaN, kInf, -kInf, -1.0, 0.0}) {
        ASSERT_TRUE(a.IsRotating());
        a.UpdateRotate(delta);
        EXPECT_EQ(a.angle, 0.5) << delta;
        EXPECT_TRUE(std::isfinite(a._lastVel)) << delta;
    }
    for (double speed : {-10.0, kNaN, 0.0}) {
        a._randomizedParams.RotateSpeed = speed;
        ASSERT_TRUE(a.IsRotating());
        a.UpdateRotate(1.0 / 30);
        EXPECT_EQ(a.angle, 0.5) << speed;
    }
    // Stored speeds from outside: an infinite one turns at the speed-up limit, a negative or
    // infinite last step counts as rest.
    for (double last : {-kInf, -1.0, kNaN, kInf}) {
        a.angle = 0.5;
        a._randomizedParams.RotateSpeed = kInf;
        a._lastVel = last;
        ASSERT_TRUE(a.IsRotating());
        a.UpdateRotate(1.0 / 30);
        EXPECT_TRUE(std::isfinite(a.angle)) << last;
        EXPECT_GE(a.angle, 0.5) << last;
        EXPECT_TRUE(std::isfinite(a._lastVel)) << last;
    }
    a.angle = 0.5;
    a._lastVel = 0;
    a._randomizedParams.RotateSpeed = 1e308;
    a.RotateTo(100);
    w.Steps(20);
    EXPECT_NEAR(a.angle, 100 * kDeg, 1e-12);  // the speed-up limit still holds such a turn
    // Huge finite requests reduce to headings.
    a.RotateTo(1e300);
    EXPECT_TRUE(std::isfinite(a._angleDest));
    EXPECT_LT(std::abs(a._angleDest), 2 * kPi);
    a.RotateWithAnim(1e300);
    w.RunTurn(a);
    a.RotateWithAnim(-1e308);
    w.RunTurn(a);
    EXPECT_TRUE(std::isfinite(a.angle));
    EXPECT_TRUE(std::isfinite(a._angleDest));
}

}  // namespace
}  // namespace grim::test
