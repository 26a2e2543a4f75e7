// Distance tests that answer exactly as comparing Dist2D (stock/StockContext.h) would, without its
// hypot in all but the cases next to the limit: for per-frame tests of many walkers.
#pragma once

#include <cmath>
#include <limits>

namespace grim {

// Whether Dist2D(x1, z1, x2, z2) < limit. The sum of squares is within a few parts in 1e16 of
// the square of the true distance, and hypot within one unit in the last place of it: away from
// the limit by more than 1e-9 of its square the sum decides; next to it, and for a limit that is
// not above 0 or whose square is not a normal number, or a sum that is not finite, hypot does.
inline bool Dist2DBelow(double x1, double z1, double x2, double z2, double limit) {
    const double dx = x2 - x1, dz = z2 - z1;
    const double sum = dx * dx + dz * dz, square = limit * limit;
    if (limit > 0 && square >= std::numeric_limits<double>::min() && square <= std::numeric_limits<double>::max()) {
        if (sum < square * (1 - 1e-9)) return true;
        if (sum > square * (1 + 1e-9) && sum <= std::numeric_limits<double>::max()) return false;
    }
    return std::hypot(dx, dz) < limit;
}

}  // namespace grim
