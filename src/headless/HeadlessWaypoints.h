// WPT of the headless engine: the loaded map's waypoint graph read as points.
#pragma once

#include "headless/WaypointGraph.h"
#include "platform/WPT.h"

namespace grim::headless {

class HeadlessWaypoints final : public WPT {
public:
    explicit HeadlessWaypoints(const WaypointGraph& graph) : graph_(graph) {}
    std::optional<int> GetClosest(Vec3 p) const override;
    std::optional<Vec3> GetPosition(int waypoint) const override;

private:
    const WaypointGraph& graph_;
};

}  // namespace grim::headless
