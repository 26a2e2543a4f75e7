// The level's camera-quake process: its six-, eight- and nine-value forms with the process's own
// amounts for what a call leaves out, bounds on what callers pass, the shake's course in logic
// steps and the camera it moves while it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Main/LevelWorld.h"
#include "stock/EarthQuake.h"

namespace grim::test {
namespace {

// Each test builds its own level world with one quake process in it, starts shakes through Add and
// reads the outcome from the process's list of quakes, its _noEquake flag, the engine log and the
// camera. The two tables look only at what Add stores, before a step has run. The last two tests
// call Tick by hand, so time passes only when they ask for it. Flag and list have to agree:
// _noEquake is expected true with an empty list and false once a quake is held.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct QuakeWorld {
    LevelWorld w;
    // The world takes ownership through the unique_ptr and q only refers to the object, so w has
    // to be declared first: members are initialised in declaration order.
    EarthQuake& q = *static_cast<EarthQuake*>(w.s->AddObject(std::make_unique<EarthQuake>(), 1, {}, {}, true));
    int Logged() const {
        int n = 0;
        // Each comparison adds 0 or 1, and lines without the process's name do not count.
        for (const std::string& line : w.eng.LogLines()) n += line.find("TStomp") != std::string::npos;
        return n;
    }
};

TEST(EarthQuake, EachFormTakesTheProcesssOwnAmountsForWhatItLeavesOut) {
    struct Case {
        const char* what;
        void (*add)(EarthQuake&);
        double timeOut, move, rot, factor, rate;
    };
    const Case cases[] = {
        {"six values (an item's explosion)",
         [](EarthQuake& q) {
             // The point counts as three of the six values, with time-out, range and the false
             // after it.
             q.Add({1, 2, 3}, 6, 4, false);
         },
         6, EarthQuake::kCamMove, EarthQuake::kCamRot, 1, EarthQuake::kRate},
        {"eight, false last (a weapon)",
         [](EarthQuake& q) {
             q.Add({1, 2, 3}, 15, 4, 0.3, 0.2, std::nullopt);
         },
         15, 0.3, 0.2, 1, EarthQuake::kRate},
        {"eight, a factor last (a boss)",
         [](EarthQuake& q) {
             q.Add({1, 2, 3}, 20, 4, 0.25, 0.25, 2.0);
         },
         20, 0.25, 0.25, 2, EarthQuake::kRate},
        {"nine values",
         [](EarthQuake& q) {
             q.Add({1, 2, 3}, 100, 4, 0.3, 0.3, 2.5, 20);
         },
         100, 0.3, 0.3, 2.5, 20},
    };
    for (const Case& c : cases) {
        QuakeWorld qw;
        EXPECT_TRUE(qw.q._noEquake) << c.what;
        c.add(qw.q);
        // An assertion that ends the test, since element 0 is read next.
        ASSERT_EQ(qw.q.Quakes().size(), 1u) << c.what;
        const EarthQuake::Quake& got = qw.q.Quakes()[0];
        EXPECT_EQ(got.timeOut, c.timeOut) << c.what;
        EXPECT_EQ(got.range, 4) << c.what;
        EXPECT_EQ(got.camMove, c.move) << c.what;
        EXPECT_EQ(got.camRot, c.rot) << c.what;
        EXPECT_EQ(got.factor, c.factor) << c.what;
        EXPECT_EQ(got.rate, c.rate) << c.what;
        EXPECT_FALSE(qw.q._noEquake) << c.what;
        EXPECT_EQ(qw.Logged(), 0) << c.what;
    }
}

TEST(EarthQuake, BadValuesAreRefusedOrClampedWithALogLine) {
    struct Case {
        const char* what;
        double timeOut, range, move;
        bool started;
        double wantTimeOut, wantRange, wantMove;
    };
    // A bad time-out or a range that is no number starts nothing, and the three wanted values of
    // such a row are not read. Other bad values are replaced: a move of -3 becomes 0, but a move
    // that is no number becomes kCamMove.
    const Case cases[] = {
        {"a time-out that is no number", kNaN, 4, 0.1, false, 0, 0, 0},
        {"a negative time-out", -6, 4, 0.1, false, 0, 0, 0},
        {"a time-out of 0", 0, 4, 0.1, false, 0, 0, 0},
        {"a range that is no number", 6, kNaN, 0.1, false, 0, 0, 0},
        {"a huge time-out", 1e300, 4, 0.1, true, EarthQuake::kMaxTimeOut, 4, 0.1},
        {"a negative range", 6, -4, 0.1, true, 6, 0, 0.1},
        {"a huge range", 6, 1e9, 0.1, true, 6, EarthQuake::kMaxRange, 0.1},
        {"a camera move that is no number", 6, 4, kNaN, true, 6, 4, EarthQuake::kCamMove},
        {"a negative camera move", 6, 4, -3, true, 6, 4, 0},
    };
    for (const Case& c : cases) {
        QuakeWorld qw;
        // The other arguments are valid, so the one log line belongs to the value under test.
        qw.q.Add({0, 0, 0}, c.timeOut, c.range, c.move, 0.1, std::nullopt);
        EXPECT_EQ(qw.Logged(), 1) << c.what;
        ASSERT_EQ(qw.q.Quakes().size(), c.started ? 1u : 0u) << c.what;
        if (!c.started) {
            EXPECT_TRUE(qw.q._noEquake) << c.what;
            continue;
        }
        EXPECT_EQ(qw.q.Quakes()[0].timeOut, c.wantTimeOut) << c.what;
        EXPECT_EQ(qw.q.Quakes()[0].range, c.wantRange) << c.what;
        EXPECT_EQ(qw.q.Quakes()[0].camMove, c.wantMove) << c.what;
    }
}

TEST(EarthQuake, AShakeLastsItsTimeOutInLogicStepsAndMovesTheCameraMeanwhile) {
    QuakeWorld qw;
    qw.w.eng.Camera().SetPos({0, 0, 0});
    qw.q.Add({0, 0, 0}, 6, 4, false);
    qw.q.Tick(1.0 / 30);
    const double up = qw.w.eng.Camera().Displacement().y;
    EXPECT_NE(up, 0);
    EXPECT_LE(std::abs(up), EarthQuake::kCamMove);
    EXPECT_GT(qw.q.StrengthAt({0, 0, 0}), 0);
    EXPECT_EQ(qw.q.StrengthAt({0, 0, 10}), 0) << "beyond its range";
    // One step above and four here make five; the sixth, below, must end the shake.
    for (int i = 0; i < 4; ++i) qw.q.Tick(1.0 / 30);
    EXPECT_FALSE(qw.q._noEquake) << "five steps of six";
    qw.q.Tick(1.0 / 30);
    EXPECT_TRUE(qw.q._noEquake);
    EXPECT_TRUE(qw.q.Quakes().empty());
}

TEST(EarthQuake, TheCameraFarFromTheShakeStaysStill) {
    QuakeWorld qw;
    // The distance is 100 against a range of 4, while the move of 0.3 is not 0, so only distance
    // can keep the camera still.
    qw.w.eng.Camera().SetPos({100, 0, 0});
    qw.q.Add({0, 0, 0}, 30, 4, 0.3, 0.3, 1.0);
    qw.q.Tick(1.0 / 30);
    EXPECT_EQ(qw.w.eng.Camera().Displacement().y, 0);
}

}  // namespace
}  // namespace grim::test
