// PATH of the headless engine: A* over the waypoint graph. The straight-line estimate never
// exceeds a route's length (and never drops by more than a link's length along it), so each node
// settles at its shortest route the first time it comes to the top of the heap, the goal too, and
// no settled node is opened again: a search costs O(n log n) in the graph's size.
#include "headless/HeadlessPaths.h"

#include <algorithm>
#include <cmath>

#include "headless/Geometry.h"

namespace grim::headless {

namespace {

double Distance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return std::sqrt(Dot(d, d));
}

// A distance that is not a number counts as not given.
std::optional<double> Given(std::optional<double> d) {
    return d && std::isnan(*d) ? std::nullopt : d;
}

}  // namespace

PathHandle HeadlessPaths::Create() {
    paths_[++lastPath_];
    return lastPath_;
}

void HeadlessPaths::GetShortest(PathHandle p, Vec3 from, Vec3 to, std::optional<double> minDist,
                                std::optional<double> maxDist) {
    auto it = paths_.find(p);
    if (it == paths_.end()) return;
    Path& path = it->second;
    path.points.clear();
    path.next = 0;
    if (nextPath_) {
        path.points = std::move(*nextPath_);
        nextPath_.reset();
        return;
    }
    if (!IsFinite(from) || !IsFinite(to)) return;
    minDist = Given(minDist);
    maxDist = Given(maxDist);
    const auto start = graph_.Nearest(from, maxDist), goal = graph_.Nearest(to, maxDist);
    if (!start || !goal || !Search(*start, *goal)) return;
    std::size_t head = 0;
    while (minDist && head < route_.size() && Distance(graph_.Position(route_[head]), from) < *minDist) ++head;
    for (std::size_t i = head; i < route_.size(); ++i) path.points.push_back(graph_.Position(route_[i]));
}

void HeadlessPaths::Push(Open entry) {
    std::size_t at = heap_.size();
    heap_.push_back(entry);
    while (at > 0) {
        const std::size_t parent = (at - 1) / 4;
        if (!(entry < heap_[parent])) break;
        heap_[at] = heap_[parent];
        at = parent;
    }
    heap_[at] = entry;
}

HeadlessPaths::Open HeadlessPaths::PopMin() {
    const Open top = heap_.front();
    const Open last = heap_.back();
    heap_.pop_back();
    const std::size_t n = heap_.size();
    if (n == 0) return top;
    // The hole left at the root goes down the smaller children to the bottom, and the last entry
    // comes up from there: fewer comparisons than sifting the last entry down from the root.
    std::size_t at = 0;
    for (;;) {
        const std::size_t first = 4 * at + 1;
        if (first >= n) break;
        std::size_t best = first;
        const std::size_t end = std::min(first + 4, n);
        for (std::size_t c = first + 1; c < end; ++c) {
            if (heap_[c] < heap_[best]) best = c;
        }
        heap_[at] = heap_[best];
        at = best;
    }
    while (at > 0) {
        const std::size_t parent = (at - 1) / 4;
        if (!(last < heap_[parent])) break;
        heap_[at] = heap_[parent];
        at = parent;
    }
    heap_[at] = last;
    return top;
}

bool HeadlessPaths::Search(int start, int goal) {
    const std::size_t n = graph_.Size();
    if (state_.size() != n) {
        state_.assign(n, NodeState{});
        route_.reserve(n);
    }
    if (heap_.capacity() < graph_.EdgeCount() + 1) heap_.reserve(graph_.EdgeCount() + 1);
    if (++query_ >= (1u << 31)) {  // the marks would wrap: every old one must read as stale
        for (NodeState& s : state_) s.mark = 0;
        query_ = 1;
    }
    const std::uint32_t open = 2 * query_, settled = open + 1;
    const Vec3 target = graph_.Position(goal);
    heap_.clear();
    route_.clear();
    state_[static_cast<std::size_t>(start)] = {0, -1, open};
    Push({Distance(graph_.Position(start), target), start});
    while (!heap_.empty()) {
        const int node = PopMin().node;
        NodeState& u = state_[static_cast<std::size_t>(node)];
        if (u.mark == settled) continue;  // an entry left behind by a shorter route
        u.mark = settled;
        if (node == goal) break;
        const double here = u.cost;
        for (const WaypointGraph::Edge& e : graph_.Edges(node)) {
            NodeState& v = state_[static_cast<std::size_t>(e.to)];
            const double cost = here + e.length;
            if (v.mark < open) {
                v = {cost, node, open};
            } else if (v.mark == open && cost < v.cost) {
                v.cost = cost;
                v.from = node;
            } else {
                continue;
            }
            Push({cost + Distance(graph_.Position(e.to), target), e.to});
        }
    }
    if (state_[static_cast<std::size_t>(goal)].mark != settled) return false;
    for (int node = goal; node >= 0; node = state_[static_cast<std::size_t>(node)].from) route_.push_back(node);
    std::reverse(route_.begin(), route_.end());
    return true;
}

bool HeadlessPaths::IsFinished(PathHandle p) const {
    auto it = paths_.find(p);
    return it == paths_.end() || it->second.next >= it->second.points.size();
}

Vec3 HeadlessPaths::GetNextPoint(PathHandle p) {
    auto it = paths_.find(p);
    if (it == paths_.end() || it->second.next >= it->second.points.size()) return {};
    return it->second.points[it->second.next++];
}

void HeadlessPaths::Release(PathHandle p) {
    if (p == NoPath) return;
    released_.push_back(p);
    paths_.erase(p);
}

std::optional<std::vector<Vec3>> HeadlessPaths::Remaining(PathHandle p) const {
    auto it = paths_.find(p);
    if (it == paths_.end()) return std::nullopt;
    const Path& path = it->second;
    return std::vector<Vec3>(path.points.begin() + static_cast<std::ptrdiff_t>(path.next), path.points.end());
}

}  // namespace grim::headless
