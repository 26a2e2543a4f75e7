// The kit's draws: each takes exactly one number of the generator (saves and replays pin the
// sequence), stays within its bounds at both ends of the draw, and the finiteness checks tell
// the parts they check from the ones they leave.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "stock/Kit.h"

namespace grim::test {
namespace {

constexpr double kLast = 1 - std::numeric_limits<double>::epsilon() / 2;  // the largest draw

TEST(KitDraws, AWholeNumberCoversItsBoundsAndTakesOneDraw) {
    struct Case {
        const char* what;
        int lo, hi;
        double u;
        int want;
    };
    const Case cases[] = {
        {"the lowest draw gives lo", 1, 3, 0, 1},
        {"a middle draw", 1, 3, 0.5, 2},
        {"the largest draw gives hi", 1, 3, kLast, 3},
        {"a degree of a full turn", 0, 360, kLast, 360},
        {"negative bounds", -5, 5, 0, -5},
        {"one value", 7, 7, 0.9, 7},
        {"hi below lo gives hi", 5, 2, 0.5, 2},
        {"the widest bounds do not overflow", INT_MIN, INT_MAX, kLast, INT_MAX},
        {"the widest bounds at their low end", INT_MIN, INT_MAX, 0, INT_MIN},
    };
    for (const Case& c : cases) {
        Random r;
        r.Script({c.u, 0.25});
        EXPECT_EQ(DrawWhole(r, c.lo, c.hi), c.want) << c.what;
        EXPECT_EQ(r.Uniform01(), 0.25) << c.what << ": one draw taken";
    }
}

TEST(KitDraws, ACoinFlipIsHeadsBelowOneHalfAndTakesOneDraw) {
    for (const auto& [u, heads] : {std::pair{0.0, true}, {0.4999, true}, {0.5, false}, {kLast, false}}) {
        Random r;
        r.Script({u, 0.25});
        EXPECT_EQ(CoinFlip(r), heads) << u;
        EXPECT_EQ(r.Uniform01(), 0.25) << u;
    }
}

TEST(KitFinite, TheGroundPlaneCheckLeavesTheHeightAndTheFullCheckDoesNot) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        Vec3 v;
        bool xz, all;
    };
    const Case cases[] = {
        {{1, 2, 3}, true, true},     {{1, nan, 3}, true, false},  {{1, inf, 3}, true, false},
        {{inf, 2, 3}, false, false}, {{1, 2, nan}, false, false}, {{-inf, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FiniteXZ(c.v), c.xz) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_EQ(Finite(c.v), c.all) << c.v.x << " " << c.v.y << " " << c.v.z;
    }
}

}  // namespace
}  // namespace grim::test
