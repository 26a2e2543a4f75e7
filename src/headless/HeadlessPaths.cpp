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

// Whether an entry of the open set comes before another, computed without a branch.
bool Before(const auto& a, const auto& b) {
    return (a.rank < b.rank) | ((a.rank == b.rank) & (a.node < b.node));
}

// A distance that is not a number counts as not given.
std::optional<double> Given(std::optional<double> d) {
    return d && std::isnan(*d) ? std::nullopt : d;
}

}  // namespace

PathHandle HeadlessPaths::Create() {
    // A released path's entry and the storage of its route serve the next path.
    pathPool_.Insert(paths_, ++lastPath_, [](Path& path) {
        path.points.clear();
        path.next = 0;
    });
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

void HeadlessPaths::HeapUp(std::size_t at, Open entry) {
    while (at > 0) {
        const std::size_t parent = (at - 1) / 4;
        if (!(entry < heap_[parent])) break;
        heap_[at] = heap_[parent];
        state_[static_cast<std::size_t>(heap_[at].node)].heapAt = static_cast<std::uint32_t>(at);
        at = parent;
    }
    heap_[at] = entry;
    state_[static_cast<std::size_t>(entry.node)].heapAt = static_cast<std::uint32_t>(at);
}

void HeadlessPaths::HeapDown(std::size_t at, Open entry) {
    const std::size_t n = heap_.size();
    for (;;) {
        const std::size_t first = 4 * at + 1;
        if (first >= n) break;
        // The smallest child by a tournament whose picks are data, not branches: the ranks come
        // in no order that a branch predictor could learn.
        const auto pick = [this](std::size_t a, std::size_t b) { return Before(heap_[b], heap_[a]) ? b : a; };
        std::size_t best = first;
        if (first + 4 <= n) {
            best = pick(pick(first, first + 1), pick(first + 2, first + 3));
        } else {
            for (std::size_t c = first + 1; c < n; ++c) best = pick(best, c);
        }
        if (!(heap_[best] < entry)) break;
        heap_[at] = heap_[best];
        state_[static_cast<std::size_t>(heap_[at].node)].heapAt = static_cast<std::uint32_t>(at);
        at = best;
    }
    heap_[at] = entry;
    state_[static_cast<std::size_t>(entry.node)].heapAt = static_cast<std::uint32_t>(at);
}

bool HeadlessPaths::Search(int start, int goal) {
    const std::size_t n = graph_.Size();
    if (state_.size() != n) {
        state_.assign(n, NodeState{});
        route_.reserve(n);
    }
    if (heap_.capacity() < n) heap_.reserve(n);
    if (++query_ == 0) {  // the stamps wrapped: every old one must read as stale
        for (NodeState& s : state_) s.stamp = 0;
        query_ = 1;
    }
    const std::uint32_t q = query_;
    const Vec3 target = graph_.Position(goal);
    heap_.clear();
    route_.clear();
    const double startEstimate = Distance(graph_.Position(start), target);
    state_[static_cast<std::size_t>(start)] = {0, startEstimate, -1, false, q, 0};
    heap_.push_back({startEstimate, start});
    while (!heap_.empty()) {
        const int node = heap_.front().node;
        const Open last = heap_.back();
        heap_.pop_back();
        if (!heap_.empty()) HeapDown(0, last);
        NodeState& u = state_[static_cast<std::size_t>(node)];
        u.settled = true;
        if (node == goal) break;
        const double here = u.cost;
        for (const WaypointGraph::Edge& e : graph_.Edges(node)) {
            NodeState& v = state_[static_cast<std::size_t>(e.to)];
            const double cost = here + e.length;
            if (v.stamp != q) {
                v = {cost, Distance(graph_.Position(e.to), target), node, false, q, 0};
                heap_.push_back({});
                HeapUp(heap_.size() - 1, {cost + v.estimate, e.to});
            } else if (!v.settled && cost < v.cost) {
                v.cost = cost;
                v.from = node;
                HeapUp(v.heapAt, {cost + v.estimate, e.to});
            }
        }
    }
    const NodeState& g = state_[static_cast<std::size_t>(goal)];
    if (g.stamp != q || !g.settled) return false;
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
    // The record keeps the newest releases only, so that a long game's walks do not grow it.
    if (released_.capacity() < kReleasedKept) released_.reserve(kReleasedKept);  // grown once, not during play
    if (released_.size() >= kReleasedKept) released_.erase(released_.begin(), released_.begin() + kReleasedKept / 2);
    released_.push_back(p);
    pathPool_.Erase(paths_, p);
}

void HeadlessPaths::ForEachWalk(const std::function<void(std::span<const Vec3>)>& f) const {
    std::vector<PathHandle> handles;
    handles.reserve(paths_.size());
    for (const auto& entry : paths_) handles.push_back(entry.first);
    std::sort(handles.begin(), handles.end());
    for (PathHandle h : handles) {
        const Path& path = paths_.at(h);
        const std::size_t from = path.next > 0 ? path.next - 1 : 0;
        if (from < path.points.size()) f(std::span<const Vec3>(path.points).subspan(from));
    }
}

std::optional<std::vector<Vec3>> HeadlessPaths::Remaining(PathHandle p) const {
    auto it = paths_.find(p);
    if (it == paths_.end()) return std::nullopt;
    const Path& path = it->second;
    return std::vector<Vec3>(path.points.begin() + static_cast<std::ptrdiff_t>(path.next), path.points.end());
}

}  // namespace grim::headless
