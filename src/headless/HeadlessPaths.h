// PATH of the headless engine: no path finder yet; the releases the layer asks for are recorded.
#pragma once

#include <vector>

#include "platform/PATH.h"

namespace grim::headless {

class HeadlessPaths final : public PATH {
public:
    // Paths over the level's waypoints come with the waypoint graph; until then every path is
    // empty.
    PathHandle Create() override { return ++lastPath_; }
    void GetShortest(PathHandle, Vec3, Vec3, std::optional<double>, std::optional<double>) override {}
    bool IsFinished(PathHandle) const override { return true; }
    Vec3 GetNextPoint(PathHandle) override { return {}; }
    void Release(PathHandle p) override;

    // Every handle other than NoPath given to Release, in order.
    const std::vector<PathHandle>& Released() const { return released_; }

private:
    std::vector<PathHandle> released_;
    PathHandle lastPath_ = NoPath;
};

}  // namespace grim::headless
