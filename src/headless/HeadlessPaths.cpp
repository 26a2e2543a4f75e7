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
    return (a.rank < b.rank) | ((a.rank == b.rank) & (a.id < b.id));
}

// The bits of a number of 16 bits spread to the even places of 32.
std::uint32_t Spread(std::uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

// The waypoints a path makes room for at once (a route never holds more than the graph).
constexpr std::size_t kRouteRoom = 64;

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
    // A path's storage passes from walk to walk: on a small graph it is made room for any route
    // at once, so that walks in steady play do not grow it a little at a time.
    path.points.reserve(std::max(route_.size() - head, std::min(graph_.Size(), kRouteRoom)));
    for (std::size_t i = head; i < route_.size(); ++i) path.points.push_back(graph_.Position(route_[i]));
}

void HeadlessPaths::Layout() {
    laidOut_ = graph_.Generation();
    const std::size_t n = graph_.Size();
    // The waypoints in the order of a Z-curve over x and z: nodes near each other in the level
    // lie near each other in memory, so that a search front moving over the level reads lines
    // that its last steps have brought in.
    double x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p = graph_.Position(static_cast<int>(i));
        x0 = i ? std::min(x0, p.x) : p.x, x1 = i ? std::max(x1, p.x) : p.x;
        z0 = i ? std::min(z0, p.z) : p.z, z1 = i ? std::max(z1, p.z) : p.z;
    }
    const auto quantum = [](double lo, double hi) {
        const double w = hi - lo;
        return std::isfinite(w) && w > 0 ? 65535 / w : 0.0;
    };
    const double qx = quantum(x0, x1), qz = quantum(z0, z1);
    const auto cell = [](double v, double q) { return static_cast<std::uint32_t>(std::clamp(v * q, 0.0, 65535.0)); };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order(n);  // curve key, graph number
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p = graph_.Position(static_cast<int>(i));
        order[i] = {Spread(cell(p.x - x0, qx)) | (Spread(cell(p.z - z0, qz)) << 1), static_cast<std::uint32_t>(i)};
    }
    std::sort(order.begin(), order.end());
    layoutOf_.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) layoutOf_[order[k].second] = static_cast<std::uint32_t>(k);
    x_.resize(n), y_.resize(n), z_.resize(n), id_.resize(n);
    firstEdge_.assign(n + 1, 0);
    mark_.assign(n, 0);
    cost_.assign(n, 0);
    from_.assign(n, -1);
    edgeTo_.clear();
    edgeLength_.clear();
    edgeTo_.reserve(graph_.EdgeCount());
    edgeLength_.reserve(graph_.EdgeCount());
    for (std::size_t k = 0; k < n; ++k) {
        const int id = static_cast<int>(order[k].second);
        const Vec3 p = graph_.Position(id);
        x_[k] = p.x, y_[k] = p.y, z_[k] = p.z;
        id_[k] = order[k].second;
        firstEdge_[k] = static_cast<std::uint32_t>(edgeTo_.size());
        // The links in the graph's order, so that equal routes are found in the same order.
        for (const WaypointGraph::Edge& e : graph_.Edges(id)) {
            edgeTo_.push_back(layoutOf_[static_cast<std::size_t>(e.to)]);
            edgeLength_.push_back(e.length);
        }
    }
    firstEdge_[n] = static_cast<std::uint32_t>(edgeTo_.size());
    heap_.clear();
    heap_.reserve(graph_.EdgeCount() + 1);
    route_.clear();
    route_.reserve(n);
    query_ = 0;
}

void HeadlessPaths::HeapPush(Open entry) {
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

HeadlessPaths::Open HeadlessPaths::HeapPop() {
    const Open top = heap_.front();
    const Open entry = heap_.back();
    heap_.pop_back();
    const std::size_t n = heap_.size();
    if (n == 0) return top;
    std::size_t at = 0;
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
        at = best;
    }
    heap_[at] = entry;
    return top;
}

bool HeadlessPaths::Search(int start, int goal) {
    if (laidOut_ != graph_.Generation()) Layout();
    if (++query_ >= (std::uint32_t{1} << 31)) {  // the marks would wrap: every old one must read as stale
        std::fill(mark_.begin(), mark_.end(), 0);
        query_ = 1;
    }
    const std::uint32_t open = 2 * query_, settled = open + 1;
    const std::uint32_t s = layoutOf_[static_cast<std::size_t>(start)], g = layoutOf_[static_cast<std::size_t>(goal)];
    const Vec3 target{x_[g], y_[g], z_[g]};
    const auto estimate = [&](std::uint32_t k) { return Distance({x_[k], y_[k], z_[k]}, target); };
    heap_.clear();
    route_.clear();
    cost_[s] = 0;
    from_[s] = -1;
    mark_[s] = open;
    HeapPush({estimate(s), s, id_[s]});
    while (!heap_.empty()) {
        const std::uint32_t at = HeapPop().node;
        // An entry left behind by a shorter route found later: its node settled already.
        if (mark_[at] == settled) continue;
        mark_[at] = settled;
        if (at == g) break;
        const double here = cost_[at];
        for (std::uint32_t k = firstEdge_[at]; k < firstEdge_[at + 1]; ++k) {
            const std::uint32_t v = edgeTo_[k];
            const std::uint32_t mark = mark_[v];
            if (mark == settled) continue;
            const double cost = here + edgeLength_[k];
            if (mark != open) {
                mark_[v] = open;
            } else if (!(cost < cost_[v])) {
                continue;
            }
            cost_[v] = cost;
            from_[v] = static_cast<std::int32_t>(at);
            HeapPush({cost + estimate(v), v, id_[v]});
        }
    }
    if (mark_[g] != settled) return false;
    for (std::int32_t at = static_cast<std::int32_t>(g); at >= 0; at = from_[static_cast<std::size_t>(at)])
        route_.push_back(static_cast<int>(id_[static_cast<std::size_t>(at)]));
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
