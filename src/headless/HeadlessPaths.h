// PATH of the headless engine: shortest routes over the level's waypoint graph
// (headless/WaypointGraph.h), found by A* with the straight-line distance as its estimate and a
// four-way heap of the open waypoints. A query allocates nothing but the path it fills (the first
// after the graph changed lays the graph out anew), and a path made after another was released
// takes its entry and storage. A path hands its waypoints out one by one; a test can set the
// route the next query gives.
//
// GetShortest (from, to, minDist, maxDist): the route runs from the waypoint nearest `from` to the
// waypoint nearest `to`, both ends included. With maxDist, a start or a goal farther than maxDist
// from its nearest waypoint gives no route. With minDist, the waypoints at the head of the route
// that lie nearer than minDist to `from` are left out (the actor does not walk back to a waypoint
// it is standing at); a route left with none gives no path. A start or goal that is not finite,
// a goal no link leads to, an empty graph and a released handle give no path. A distance that is
// not a number counts as not given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "headless/NodePool.h"
#include "headless/WaypointGraph.h"
#include "platform/PATH.h"

namespace grim::headless {

class HeadlessPaths final : public PATH {
public:
    explicit HeadlessPaths(const WaypointGraph& graph);
    ~HeadlessPaths() override;
    HeadlessPaths(const HeadlessPaths&) = delete;
    HeadlessPaths& operator=(const HeadlessPaths&) = delete;

    PathHandle Create() override;
    void GetShortest(PathHandle p, Vec3 from, Vec3 to, std::optional<double> minDist,
                     std::optional<double> maxDist) override;
    bool IsFinished(PathHandle p) const override;
    Vec3 GetNextPoint(PathHandle p) override;
    void Release(PathHandle p) override;

    // ---- for tests ----
    // The next GetShortest on a live path gives these waypoints instead of searching.
    void SetNextPath(std::vector<Vec3> points) { nextPath_ = std::move(points); }
    // The waypoints not yet taken off a path; nothing for an unknown handle.
    std::optional<std::vector<Vec3>> Remaining(PathHandle p) const;
    // Every live path's waypoints from the one being walked to (the last handed out) on, in the
    // order the paths were made.
    void ForEachWalk(const std::function<void(std::span<const Vec3>)>& f) const;
    // The handles other than NoPath given to Release, in order: the newest, between half of
    // kReleasedKept and kReleasedKept of them.
    const std::vector<PathHandle>& Released() const { return released_; }
    static constexpr std::size_t kReleasedKept = 4096;

private:
    struct Path {
        std::vector<Vec3> points;
        std::size_t next = 0;
    };
    // The nodes of the shortest route from `start` to `goal` into route_, start first; false
    // when no link leads there.
    bool Search(int start, int goal);

    const WaypointGraph& graph_;
    std::unordered_map<PathHandle, Path> paths_;
    NodePool<std::unordered_map<PathHandle, Path>> pathPool_{256};
    std::optional<std::vector<Vec3>> nextPath_;
    std::vector<PathHandle> released_;
    PathHandle lastPath_ = NoPath;

    // The graph laid out for the search (see the source), kept between queries and made again
    // when the graph changes.
    struct Layout;
    std::unique_ptr<Layout> layout_;
    std::vector<int> route_;
};

}  // namespace grim::headless
