// PATH: the engine's path finder over the level's waypoints.
#pragma once

#include <optional>

#include "platform/Types.h"

namespace grim {

class PATH {
public:
    virtual ~PATH() = default;
    // A new path of an actor; it holds no waypoints until GetShortest fills it.
    virtual PathHandle Create() = 0;
    // Fills the path with the shortest waypoint route from the waypoint nearest `from` to the
    // one nearest `to`, the template's optional distances given as they are; an empty path when
    // there is no route.
    virtual void GetShortest(PathHandle p, Vec3 from, Vec3 to, std::optional<double> minDist,
                             std::optional<double> maxDist) = 0;
    // True when no waypoint is left (also for an unknown handle).
    virtual bool IsFinished(PathHandle p) const = 0;
    // Takes the next waypoint off the path; the origin when none is left.
    virtual Vec3 GetNextPoint(PathHandle p) = 0;
    // Releases a path; an absent or released handle is ignored.
    virtual void Release(PathHandle p) = 0;
};

}  // namespace grim
