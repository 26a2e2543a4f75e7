// The waypoint graph: checked as it is built, then kept as compact adjacency lists (every link
// stored once from each end, in waypoint order), so that a search walks plain arrays.
#include "headless/WaypointGraph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "headless/Geometry.h"

namespace grim::headless {

// An empty cellFirst_ is what sends Nearest to its plain scan, so the grid's arrays must be
// emptied together with the waypoints they index. The generation goes up on every call, so each
// Build changes it too.
void WaypointGraph::Clear() {
    ++generation_;
    names_.clear();
    pos_.clear();
    first_.clear();
    edges_.clear();
    cellFirst_.clear();
    cellNodes_.clear();
    gridW_ = gridH_ = 0;
}

// A bad line is reported and dropped, and the rest still builds. The order matters: links are
// checked against the kept names, waypoints without links can only be found once the links are
// known, and edges and grid use the final numbers.
void WaypointGraph::Build(const std::vector<NodeLine>& nodes, const std::vector<LinkLine>& links,
                          const Report& report) {
    Clear();
    // The waypoints that may stay, by name.
    std::vector<const NodeLine*> kept;
    // Maps a name to its place in `kept`, which is not yet its final number. Since emplace leaves
    // an existing entry alone, the first waypoint of a name wins.
    std::unordered_map<std::string, int> index;
    for (const NodeLine& n : nodes) {
        if (!IsFinite(n.pos)) {
            report(n.line, "waypoint " + n.name + " is not at a finite point; left out");
        } else if (!index.emplace(n.name, static_cast<int>(kept.size())).second) {
            report(n.line, "waypoint " + n.name + " given twice; left out");
        } else {
            kept.push_back(&n);
        }
    }

    std::vector<std::pair<int, int>> pairs;  // each link once, lower index first
    std::vector<int> pairLine;
    std::unordered_map<long long, int> seen;  // a pair's key -> the line that gave it
    for (const LinkLine& l : links) {
        const auto a = index.find(l.a), b = index.find(l.b);
        const std::string what = "link " + l.a + " " + l.b;
        if (a == index.end() || b == index.end()) {
            report(l.line, what + ": no waypoint " + (a == index.end() ? l.a : l.b) + "; left out");
            continue;
        }
        if (a->second == b->second) {
            report(l.line, what + " joins a waypoint to itself; left out");
            continue;
        }
        // Two finite points can lie so far apart that their squared distance overflows to
        // infinity, so the length itself is tested.
        if (const Vec3 d = kept[b->second]->pos - kept[a->second]->pos; !std::isfinite(std::sqrt(Dot(d, d)))) {
            report(l.line, what + " is of no finite length; left out");
            continue;
        }
        const auto p = std::minmax(a->second, b->second);
        // With 10 kept waypoints, a link between 7 and 3 becomes the pair (3, 7) and the key 3 *
        // 10 + 7 = 37, whichever end is named first, so a reversed repeat is caught as well.
        const long long key = static_cast<long long>(p.first) * static_cast<long long>(kept.size()) + p.second;
        if (auto [it, fresh] = seen.emplace(key, l.line); !fresh) {
            report(l.line, what + " given twice (first on line " + std::to_string(it->second) + "); left out");
            continue;
        }
        pairs.emplace_back(p.first, p.second);
    }

    // Waypoints without a link leave; the rest are numbered anew in their order.
    std::vector<int> degree(kept.size(), 0);
    for (const auto& [a, b] : pairs) ++degree[a], ++degree[b];
    std::vector<int> renumber(kept.size(), -1);
    std::vector<const NodeLine*> lineOf;  // by the new number
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (degree[i] == 0) {
            report(kept[i]->line, "waypoint " + kept[i]->name + " has no link; left out");
            continue;
        }
        // The final number is the count of names so far, which keeps names_, pos_ and lineOf in
        // step. Both ends of each pair have a degree of at least one, so no -1 is read when the
        // directed links are made.
        renumber[i] = static_cast<int>(names_.size());
        names_.push_back(kept[i]->name);
        lineOf.push_back(kept[i]);
        pos_.push_back(kept[i]->pos);
    }

    std::vector<std::pair<int, int>> directed;
    directed.reserve(pairs.size() * 2);
    for (const auto& [a, b] : pairs) {
        directed.emplace_back(renumber[a], renumber[b]);
        directed.emplace_back(renumber[b], renumber[a]);
    }
    // Sorting by start and then by end puts each waypoint's links side by side. Links 0-1 and 0-2
    // give (0,1), (0,2), (1,0), (2,0), and first_ becomes 0, 2, 3, 4: waypoint 0 owns edges 0 and
    // 1.
    std::sort(directed.begin(), directed.end());
    first_.assign(names_.size() + 1, 0);
    edges_.reserve(directed.size());
    for (const auto& [from, to] : directed) {
        // Counted one place further on, so that the running sum below turns the counts into start
        // offsets.
        ++first_[static_cast<std::size_t>(from) + 1];
        const Vec3 d = pos_[static_cast<std::size_t>(to)] - pos_[static_cast<std::size_t>(from)];
        edges_.push_back({to, std::sqrt(Dot(d, d))});
    }
    for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
    BuildGrid();

    // Separate groups: each after the first is reported by its first waypoint.
    std::vector<int> group(names_.size(), -1);
    std::vector<int> work;
    int groups = 0;
    // Floods outwards from each waypoint that has no group yet. A waypoint is marked when it is
    // pushed, not when it is popped, so it enters the work list only once even in a loop of links.
    for (std::size_t start = 0; start < names_.size(); ++start) {
        if (group[start] >= 0) continue;
        group[start] = groups;
        work.assign(1, static_cast<int>(start));
        while (!work.empty()) {
            const int n = work.back();
            work.pop_back();
            for (const Edge& e : Edges(n)) {
                if (group[static_cast<std::size_t>(e.to)] < 0) {
                    group[static_cast<std::size_t>(e.to)] = groups;
                    work.push_back(e.to);
                }
            }
        }
        // The first flood starts at waypoint 0 and raises the count from 0 without a report, so
        // names_[0] stands for the first group in every later message.
        if (groups++ > 0) {
            report(lineOf[start]->line, "waypoint " + names_[start] + " has no route to waypoint " + names_[0] +
                                            ": the waypoints fall into separate groups");
        }
    }
}

// Returning early leaves cellFirst_ empty, and Nearest then falls back to the scan.
void WaypointGraph::BuildGrid() {
    const std::size_t n = pos_.size();
    if (n == 0) return;
    double x0 = pos_[0].x, x1 = x0, z0 = pos_[0].z, z1 = z0;
    for (const Vec3& p : pos_) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    const double w = x1 - x0, h = z1 - z0;
    if (!std::isfinite(w) || !std::isfinite(h)) return;  // Nearest looks at every waypoint then
    // About one waypoint a cell, and never more cells than four a waypoint (a thin strip of
    // waypoints gets wider cells).
    const double count = static_cast<double>(n);
    double cell = w > 0 && h > 0 ? std::sqrt(w * h / count) : std::max(w, h) / count;
    // Reached when all waypoints share one x and z, or when w * h overflows or underflows; the
    // doubling below then widens the cell as far as needed.
    if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
    const double maxCells = 4 * count + 16;
    while ((std::floor(w / cell) + 1) * (std::floor(h / cell) + 1) > maxCells) cell *= 2;
    gridX0_ = x0, gridZ0_ = z0, cell_ = cell;
    gridW_ = static_cast<std::int64_t>(std::floor(w / cell)) + 1;
    gridH_ = static_cast<std::int64_t>(std::floor(h / cell)) + 1;
    const auto cellOf = [&](Vec3 p) {
        const auto i = std::min(static_cast<std::int64_t>((p.x - x0) / cell), gridW_ - 1);
        const auto j = std::min(static_cast<std::int64_t>((p.z - z0) / cell), gridH_ - 1);
        return static_cast<std::size_t>(j * gridW_ + i);
    };
    cellFirst_.assign(static_cast<std::size_t>(gridW_ * gridH_) + 1, 0);
    for (const Vec3& p : pos_) ++cellFirst_[cellOf(p) + 1];
    for (std::size_t c = 1; c < cellFirst_.size(); ++c) cellFirst_[c] += cellFirst_[c - 1];
    cellNodes_.resize(n);
    // A copy of the offsets serves as the write positions, so cellFirst_ itself stays intact.
    std::vector<std::uint32_t> fill(cellFirst_.begin(), cellFirst_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) cellNodes_[fill[cellOf(pos_[i])]++] = static_cast<std::uint32_t>(i);
}

// The strict comparison keeps the lowest number among equally near waypoints, the same choice that
// Nearest makes.
std::optional<int> WaypointGraph::NearestByScan(Vec3 p, std::optional<double> maxDist) const {
    std::optional<int> best;
    double bestD2 = 0;
    for (std::size_t i = 0; i < pos_.size(); ++i) {
        const Vec3 d = pos_[i] - p;
        const double d2 = Dot(d, d);
        if (!best || d2 < bestD2) best = static_cast<int>(i), bestD2 = d2;
    }
    // Written as a negated <= so that a NaN distance counts as out of range.
    if (best && maxDist && !(std::sqrt(bestD2) <= *maxDist)) return std::nullopt;
    return best;
}

// Searches square rings of cells outwards from the point's own cell. Distances include y, while
// the rings bound only x and z, which can never exceed the full distance.
std::optional<int> WaypointGraph::Nearest(Vec3 p, std::optional<double> maxDist) const {
    if (pos_.empty()) return std::nullopt;
    if (!IsFinite(p) || cellFirst_.empty()) return NearestByScan(p, maxDist);
    // The point held to the grid's rectangle lies no farther from any waypoint than the point
    // itself, so the rings' bounds measured from it hold for the point too.
    const double fx = std::clamp((p.x - gridX0_) / cell_, 0.0, static_cast<double>(gridW_ - 1));
    const double fz = std::clamp((p.z - gridZ0_) / cell_, 0.0, static_cast<double>(gridH_ - 1));
    const auto ci = static_cast<std::int64_t>(fx), cj = static_cast<std::int64_t>(fz);
    std::optional<int> best;
    double bestD2 = 0;
    const auto visit = [&](std::int64_t i, std::int64_t j) {
        const auto c = static_cast<std::size_t>(j * gridW_ + i);
        for (std::uint32_t k = cellFirst_[c]; k < cellFirst_[c + 1]; ++k) {
            const int node = static_cast<int>(cellNodes_[k]);
            const Vec3 d = pos_[static_cast<std::size_t>(node)] - p;
            const double d2 = Dot(d, d);
            // Cells are not visited in waypoint order, so ties must be settled by number
            // explicitly.
            if (!best || d2 < bestD2 || (d2 == bestD2 && node < *best)) best = node, bestD2 = d2;
        }
    };
    const std::int64_t rings = std::max(gridW_, gridH_);
    for (std::int64_t r = 0; r < rings; ++r) {
        // Every waypoint of ring r lies at least r - 1 cells away across x or z.
        const double reach = static_cast<double>(r - 1) * cell_;
        // For r = 0 the reach is negative and its square would mislead, hence r > 1. With cells of
        // 2 and a best distance of 3, ring 2 is still searched (4 against 9) and ring 3 ends the
        // search (16 against 9).
        if (best && r > 1 && reach * reach > bestD2) break;
        const std::int64_t i0 = ci - r, i1 = ci + r, j0 = cj - r, j1 = cj + r;
        for (std::int64_t j = std::max<std::int64_t>(j0, 0); j <= std::min(j1, gridH_ - 1); ++j) {
            // The ring's first and last rows are walked whole, the rows between only at their two
            // ends, so no cell is visited twice.
            if (j == j0 || j == j1) {
                for (std::int64_t i = std::max<std::int64_t>(i0, 0); i <= std::min(i1, gridW_ - 1); ++i) visit(i, j);
            } else {
                if (i0 >= 0) visit(i0, j);
                if (i1 < gridW_) visit(i1, j);
            }
        }
    }
    if (best && maxDist && !(std::sqrt(bestD2) <= *maxDist)) return std::nullopt;
    return best;
}

}  // namespace grim::headless
