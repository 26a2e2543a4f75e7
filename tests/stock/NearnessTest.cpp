// The walkers' nearness test answers as comparing Dist2D does, bit for bit: next to the limit
// (a neighbouring double either side of it), far off, and for numbers that are not finite or too
// small or large to square.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "stock/Nearness.h"
#include "stock/StockContext.h"

namespace grim::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Plain(double x1, double z1, double x2, double z2, double limit) {
    return Dist2D(x1, z1, x2, z2) < limit;
}

TEST(Dist2DBelow, AgreesWithTheDistanceOverATableOfCases) {
    struct Case {
        const char* what;
        double x1, z1, x2, z2, limit;
    };
    const double step = 0.01;
    const Case cases[] = {
        {"on the limit along x", 0, 0, step, 0, step},
        {"a double below it", 0, 0, std::nextafter(step, 0.0), 0, step},
        {"a double above it", 0, 0, std::nextafter(step, 1.0), 0, step},
        {"on the limit across (3-4-5)", 1, 2, 1.006, 2.008, step},
        {"far inside", 5, 5, 5.001, 5, step},
        {"far outside", 5, 5, 7, 5, step},
        {"the same point", 3, 3, 3, 3, step},
        {"a zero limit", 0, 0, 0, 0, 0},
        {"a negative limit", 0, 0, 0, 0, -1},
        {"a limit too small to square", 0, 0, 1e-170, 0, 1e-160},
        {"a point too near to square", 0, 0, 1e-170, 1e-171, step},
        {"a limit too large to square", 0, 0, 1e200, 0, 1e180},
        {"a point too far to square", 0, 0, 1e200, 1e200, step},
        {"an infinite point", 0, 0, kInf, 0, step},
        {"an infinite limit", 0, 0, 1, 1, kInf},
        {"infinite both", 0, 0, kInf, 0, kInf},
        {"a NaN point", 0, 0, kNaN, 0, step},
        {"a NaN limit", 0, 0, 0, 0, kNaN},
        {"infinity minus infinity", kInf, 0, kInf, 0, step},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Plain(c.x1, c.z1, c.x2, c.z2, c.limit), Dist2DBelow(c.x1, c.z1, c.x2, c.z2, c.limit)) << c.what;
    }
}

// Points on circles round the limit, off it by a few parts in 1e9 down to a unit in the last
// place, at many headings and scales: where the sum of squares alone could go wrong.
TEST(Dist2DBelow, AgreesWithTheDistanceNextToTheLimit) {
    std::uint64_t seed = 12345;
    const auto draw = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / static_cast<double>(std::uint64_t{1} << 53);
    };
    int disagreements = 0;
    for (const double limit : {0.01, 0.05, 1.0, 3.7, 1e-100, 1e100}) {
        for (const double off : {0.0, 1e-17, 1e-16, 3e-16, 1e-15, 1e-12, 1e-10, 1e-9, 2e-9, 1e-8}) {
            for (int i = 0; i < 2000; ++i) {
                const double a = draw() * 6.283185307179586, r = limit * (1 + (draw() < 0.5 ? -off : off));
                const double x1 = (draw() - 0.5) * 100 * limit, z1 = (draw() - 0.5) * 100 * limit;
                const double x2 = x1 + r * std::sin(a), z2 = z1 + r * std::cos(a);
                if (Plain(x1, z1, x2, z2, limit) != Dist2DBelow(x1, z1, x2, z2, limit)) ++disagreements;
            }
        }
    }
    EXPECT_EQ(0, disagreements);
}

}  // namespace
}  // namespace grim::test
