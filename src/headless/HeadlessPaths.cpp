// PATH of the headless engine: A* over the waypoint graph. The straight-line estimate never
// exceeds a route's length (and never drops by more than a link's length along it), so each node
// settles at its shortest route the first time it comes to the top of the heap, the goal too, and
// no settled node is opened again: a search costs O(n log n) in the graph's size. A goal asked
// for twice in a row gets the route lengths of its whole group to it (one Dijkstra, kept until
// another goal gets them or the graph changes), and the searches to it open only the few nodes
// on routes as short as the shortest.
#include "headless/HeadlessPaths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "headless/Geometry.h"

namespace grim::headless {

namespace {

double Distance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return std::sqrt(Dot(d, d));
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

// The graph laid out for the search: the waypoints renumbered along a curve that keeps
// neighbours near each other in memory, each in a record of one cache line that holds all that a
// step of the search reads or writes of it, and the links in one array in node order. The
// graph's own numbers stay for ties and routes.
struct HeadlessPaths::Layout {
    // The search's marks: q once reached in query q (anything else is stale); with the place of
    // its open-set entry while it is open, kSettled once it settled.
    static constexpr std::uint32_t kSettled = ~std::uint32_t{0};
    struct alignas(64) Node {
        double x, y, z;
        double cost;      // of the best route found so far from the start
        double estimate;  // to the goal, worked out once a query when the node is reached
        std::uint32_t mark;
        std::uint32_t heapAt;
        std::int32_t from;                 // the node before it on that route (a layout number), -1 at the start
        std::uint32_t id;                  // the graph's number
        std::uint32_t firstLink, endLink;  // its links are links[firstLink .. endLink)
    };
    static_assert(sizeof(Node) == 64);
    struct Link {
        double length;
        std::uint32_t to;  // a layout number
    };
    // An entry of the open set: a node with its cost + estimate. Ties go by the graph's number,
    // so that equal routes come out the same every run. The three are one number of 128 bits
    // whose order is theirs: the rank's bits on top (a rank is never negative nor a NaN, and such
    // doubles order as their bits do), then the graph's number, then the layout number, which
    // only follows the graph's.
    __extension__ using Open = unsigned __int128;
    static Open Entry(double rank, std::uint32_t node, std::uint32_t id) {
        return (Open{std::bit_cast<std::uint64_t>(rank)} << 64) | ((std::uint64_t{id} << 32) | node);
    }
    static std::uint32_t NodeOf(Open e) { return static_cast<std::uint32_t>(e); }
    static constexpr Open kNoEntry = ~Open{0};  // after every entry: its rank bits are a NaN's

    void Build(const WaypointGraph& graph);
    struct OpenHeap;

    std::uint64_t generation = ~std::uint64_t{0};  // the graph generation that the layout shows
    std::vector<Node> nodes;
    std::vector<Link> links;
    std::vector<std::uint32_t> layoutOf;  // by the graph's number
    std::uint32_t query = 0;
    // The open set (see OpenHeap below), each open node once, its entry moved up in place when a
    // shorter route to it is found, so that it never outgrows the graph; kNoEntry past its end.
    std::vector<Open> heap;

    // A goal asked for again, as when a crowd walks to one player, gets the route length from
    // every node of its group to it. With it a search opens only the nodes that lie on a route
    // to the goal as short as the shortest (but for rounding): the others can neither lie on the
    // route nor decide a tie between two, so that the route comes out the same.
    static constexpr std::uint32_t kNoGoal = ~std::uint32_t{0};
    void MakeField(std::uint32_t goal);
    std::uint32_t lastGoal = kNoGoal, fieldGoal = kNoGoal;
    std::vector<double> field;                                // by layout number
    std::vector<std::pair<double, std::uint32_t>> fieldOpen;  // Dijkstra's heap, made room for once
};

HeadlessPaths::HeadlessPaths(const WaypointGraph& graph) : graph_(graph), layout_(std::make_unique<Layout>()) {}

HeadlessPaths::~HeadlessPaths() = default;

void HeadlessPaths::Layout::Build(const WaypointGraph& graph) {
    generation = graph.Generation();
    const std::size_t n = graph.Size();
    // The waypoints in the order of a Z-curve over x and z: nodes near each other in the level
    // lie near each other in memory, so that a search front moving over the level reads lines
    // that its last steps have brought in.
    double x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p = graph.Position(static_cast<int>(i));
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
        const Vec3 p = graph.Position(static_cast<int>(i));
        order[i] = {Spread(cell(p.x - x0, qx)) | (Spread(cell(p.z - z0, qz)) << 1), static_cast<std::uint32_t>(i)};
    }
    std::sort(order.begin(), order.end());
    layoutOf.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) layoutOf[order[k].second] = static_cast<std::uint32_t>(k);
    nodes.assign(n, {});
    links.clear();
    links.reserve(graph.EdgeCount());
    for (std::size_t k = 0; k < n; ++k) {
        const int id = static_cast<int>(order[k].second);
        const Vec3 p = graph.Position(id);
        Node& node = nodes[k];
        node.x = p.x, node.y = p.y, node.z = p.z;
        node.heapAt = kSettled;
        node.from = -1;
        node.id = order[k].second;
        node.firstLink = static_cast<std::uint32_t>(links.size());
        // The links in the graph's order, so that equal routes are found in the same order.
        for (const WaypointGraph::Edge& e : graph.Edges(id))
            links.push_back({e.length, layoutOf[static_cast<std::size_t>(e.to)]});
        node.endLink = static_cast<std::uint32_t>(links.size());
    }
    heap.assign(n + 4, kNoEntry);  // the open set never holds more than n; the last one's children read past it
    query = 0;
    lastGoal = fieldGoal = kNoGoal;
    field.assign(n, 0);
    fieldOpen.clear();
    fieldOpen.reserve(links.size() + 1);  // an entry a link at most, and the goal's
}

void HeadlessPaths::Layout::MakeField(std::uint32_t goal) {
    fieldGoal = goal;
    std::fill(field.begin(), field.end(), std::numeric_limits<double>::infinity());
    // Dijkstra from the goal; links run both ways, so each length read from its other end is the same.
    const auto later = [](const auto& a, const auto& b) { return a.first > b.first; };
    fieldOpen.clear();
    field[goal] = 0;
    fieldOpen.push_back({0, goal});
    while (!fieldOpen.empty()) {
        std::pop_heap(fieldOpen.begin(), fieldOpen.end(), later);
        const auto [d, at] = fieldOpen.back();
        fieldOpen.pop_back();
        if (d > field[at]) continue;  // an entry left behind by a shorter route
        for (std::uint32_t k = nodes[at].firstLink; k < nodes[at].endLink; ++k) {
            const double c = d + links[k].length;
            if (c < field[links[k].to]) {
                field[links[k].to] = c;
                fieldOpen.push_back({c, links[k].to});
                std::push_heap(fieldOpen.begin(), fieldOpen.end(), later);
            }
        }
    }
}

// The open set as a four-way heap over storage made room for one entry per node, each node's
// place in it kept in its record. The places past the last entry hold kNoEntry, so that the
// children of an entry are compared four at a time without counting how many there are. Held in
// plain pointers for the search's loop, so that its stores cannot make the compiler read the
// vectors' bounds again.
struct HeadlessPaths::Layout::OpenHeap {
    Open* entries;
    std::size_t size;
    Node* nodes;

    void Place(std::size_t i, const Open& e) {
        entries[i] = e;
        nodes[NodeOf(e)].heapAt = static_cast<std::uint32_t>(i);
    }
    void Up(std::size_t i, const Open& e) {
        while (i > 0) {
            const std::size_t parent = (i - 1) / 4;
            if (!(e < entries[parent])) break;
            Place(i, entries[parent]);
            i = parent;
        }
        Place(i, e);
    }
    // Takes the top off; the last entry sinks from the top to its place.
    void PopTop() {
        const Open e = entries[--size];
        entries[size] = kNoEntry;
        if (size == 0) return;
        std::size_t i = 0;
        for (;;) {
            const std::size_t first = 4 * i + 1;
            if (first >= size) break;
            // The smallest child by a tournament whose picks are data, not branches: the ranks
            // come in no order that a branch predictor could learn.
            const auto pick = [this](std::size_t a, std::size_t b) { return entries[b] < entries[a] ? b : a; };
            const std::size_t best = pick(pick(first, first + 1), pick(first + 2, first + 3));
            if (!(entries[best] < e)) break;
            Place(i, entries[best]);
            i = best;
        }
        Place(i, e);
    }
};

bool HeadlessPaths::Search(int start, int goal) {
    if (layout_->generation != graph_.Generation()) {
        layout_->Build(graph_);
        route_.reserve(graph_.Size());
    }
    Layout& l = *layout_;
    if (++l.query == 0) {  // the marks wrapped: every old one must read as stale
        for (Layout::Node& n : l.nodes) n.mark = 0;
        l.query = 1;
    }
    const std::uint32_t q = l.query;
    const std::uint32_t s = l.layoutOf[static_cast<std::size_t>(start)], g = l.layoutOf[static_cast<std::size_t>(goal)];
    route_.clear();
    if (g != l.fieldGoal && g == l.lastGoal) l.MakeField(g);
    l.lastGoal = g;
    // With the goal's field, the limit past which a node cannot lie on a shortest route; the
    // margin is far above what rounding makes of route lengths and far below any real difference.
    // A start the field does not reach (another group, or lengths that overflow) gets the plain
    // search, which tells the one from the other.
    const double* field = g == l.fieldGoal && std::isfinite(l.field[s]) ? l.field.data() : nullptr;
    const double limit = field ? field[s] + 1e-9 * field[s] : std::numeric_limits<double>::infinity();
    Layout::Node* node = l.nodes.data();
    const Layout::Link* link = l.links.data();
    Layout::OpenHeap heap{l.heap.data(), 0, node};
    const Vec3 target{node[g].x, node[g].y, node[g].z};
    const auto estimate = [&target](const Layout::Node& n) { return Distance({n.x, n.y, n.z}, target); };
    node[s].cost = 0;
    node[s].from = -1;
    node[s].mark = q;
    node[s].estimate = estimate(node[s]);
    heap.Place(heap.size++, Layout::Entry(node[s].estimate, s, node[s].id));
    while (heap.size > 0) {
        const std::uint32_t at = Layout::NodeOf(heap.entries[0]);
        heap.PopTop();
        node[at].heapAt = Layout::kSettled;
        if (at == g) break;
        const double here = node[at].cost;
        for (std::uint32_t k = node[at].firstLink, end = node[at].endLink; k < end; ++k) {
            const std::uint32_t v = link[k].to;
            Layout::Node& n = node[v];
            const double c = here + link[k].length;
            if (n.mark != q) {
                if (field && c + field[v] > limit) continue;
                n.mark = q;
                n.cost = c;
                n.from = static_cast<std::int32_t>(at);
                n.estimate = estimate(n);
                __builtin_prefetch(&link[n.firstLink]);  // read when it settles
                heap.Up(heap.size++, Layout::Entry(c + n.estimate, v, n.id));
            } else if (n.heapAt != Layout::kSettled && c < n.cost) {
                n.cost = c;
                n.from = static_cast<std::int32_t>(at);
                heap.Up(n.heapAt, Layout::Entry(c + n.estimate, v, n.id));
            }
        }
    }
    std::fill(heap.entries, heap.entries + heap.size, Layout::kNoEntry);  // for the next query
    if (node[g].mark != q || node[g].heapAt != Layout::kSettled) return false;
    for (std::int32_t at = static_cast<std::int32_t>(g); at >= 0; at = node[static_cast<std::size_t>(at)].from)
        route_.push_back(static_cast<int>(node[static_cast<std::size_t>(at)].id));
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
