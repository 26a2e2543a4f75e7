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
    // An entry of the search's open set: a node with its cost + estimate. Ties go by the graph's
    // number, so that equal routes come out the same every run.
    struct Open {
        double rank;
        std::uint32_t node;  // a layout number
        std::uint32_t id;    // the graph's number
        bool operator<(const Open& o) const { return rank < o.rank || (rank == o.rank && id < o.id); }
    };

    explicit HeadlessPaths(const WaypointGraph& graph) : graph_(graph) {}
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

    // The graph laid out for the search, kept between queries and made again when the graph
    // changes: the waypoints renumbered along a curve that keeps neighbours near each other in
    // memory, each field of theirs in an array of its own, so that a step of the search reads
    // only the few small fields it needs. The graph's own numbers stay for ties and routes.
    void Layout();

    std::uint64_t laidOut_ = ~std::uint64_t{0};  // the graph generation that the layout shows
    // By layout number:
    std::vector<double> x_, y_, z_;
    std::vector<std::uint32_t> id_;         // the graph's number
    std::vector<std::uint32_t> firstEdge_;  // its links are edges [firstEdge_[k], firstEdge_[k + 1])
    // The search's marks: q once reached in query q (anything else is stale); with the place of
    // its heap entry while it is open, kSettled once it settled.
    static constexpr std::uint32_t kSettled = ~std::uint32_t{0};
    std::vector<std::uint32_t> mark_, heapAt_;
    std::vector<double> cost_;        // of the best route found so far from the start
    std::vector<std::int32_t> from_;  // the node before it on that route (a layout number), -1 at the start
    // The links, in node order: where each leads (a layout number) and its length.
    std::vector<std::uint32_t> edgeTo_;
    std::vector<double> edgeLength_;
    std::vector<std::uint32_t> layoutOf_;  // by the graph's number
    std::uint32_t query_ = 0;
    // The open set (see OpenHeap in the source), each open node once, its entry moved up in
    // place when a shorter route to it is found, so that it never outgrows the graph.
    std::vector<Open> heap_;
    std::vector<int> route_;
};

}  // namespace grim::headless
