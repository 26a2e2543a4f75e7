// The headless engine's map files ("../Data/Maps/<map>", described in data/Levels/FORMAT.md): the
// map's named world entities, the level's fixed geometry and its waypoint graph, one a line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "headless/LevelGeometry.h"
#include "headless/WaypointGraph.h"
#include "platform/Types.h"

namespace grim::headless {

struct MapData {
    struct Entity {
        int line;
        std::string name;
        Vec3 pos;
    };
    std::vector<Entity> entities;
    std::vector<Box> boxes;
    std::vector<double> floors;
    std::vector<Box> ladders;
    // Checked when the graph is built (WaypointGraph::Build).
    std::vector<WaypointGraph::NodeLine> waypoints;
    std::vector<WaypointGraph::LinkLine> links;
    std::vector<MapVolume> volumes;
};

// How far from the origin, in metres along each axis, anything of a map may lie.
inline constexpr double kWorldBound = 1e6;
// Lines of each kind of volume (`region`, `deathzone`, `glass`) that a map may hold.
inline constexpr long kMaxVolumesOfAKind = 64;

// The lines of a map text. A line of none of the forms, or with a value that may not be (a number
// that is not finite, a box size not above 0), goes to `bad` with its number and why, and is
// left out; reading goes on. So is anything beyond kWorldBound, and a volume past its kind's count.
MapData ReadMap(const std::string& text, const std::function<void(int line, const std::string& why)>& bad);

}  // namespace grim::headless
