// The headless WPT: see HeadlessWaypoints.h.
#include "headless/HeadlessWaypoints.h"

#include <cmath>

namespace grim::headless {

std::optional<int> HeadlessWaypoints::GetClosest(Vec3 p) const {
    // A NaN makes every distance comparison false, so such points get no answer instead of
    // reaching the search.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
    return graph_.Nearest(p, std::nullopt);
}

std::optional<Vec3> HeadlessWaypoints::GetPosition(int waypoint) const {
    // Valid numbers run from 0 to Size() - 1, so an empty graph refuses every one.
    if (waypoint < 0 || static_cast<std::size_t>(waypoint) >= graph_.Size()) return std::nullopt;
    return graph_.Position(waypoint);
}

}  // namespace grim::headless
