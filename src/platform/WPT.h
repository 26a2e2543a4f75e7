// WPT: the level's waypoints as points, for code that measures against them rather than walking
// them (PATH walks them).
#pragma once

#include <optional>

#include "platform/Types.h"

namespace grim {

class WPT {
public:
    virtual ~WPT() = default;
    // The waypoint nearest a point; nothing when the level has none or the point is no number.
    virtual std::optional<int> GetClosest(Vec3 p) const = 0;
    // Where a waypoint stands; nothing for an index that names none.
    virtual std::optional<Vec3> GetPosition(int waypoint) const = 0;
};

}  // namespace grim
