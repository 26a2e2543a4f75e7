// The waypoint graph: checked as it is built, then kept as compact adjacency lists (every link
// stored once from each end, in waypoint order), so that a search walks plain arrays.
#include "headless/WaypointGraph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "headless/Geometry.h"

namespace grim::headless {

void WaypointGraph::Clear() {
    names_.clear();
    pos_.clear();
    first_.clear();
    edges_.clear();
}

void WaypointGraph::Build(const std::vector<NodeLine>& nodes, const std::vector<LinkLine>& links,
                          const Report& report) {
    Clear();
    // The waypoints that may stay, by name.
    std::vector<const NodeLine*> kept;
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
        if (const Vec3 d = kept[b->second]->pos - kept[a->second]->pos; !std::isfinite(std::sqrt(Dot(d, d)))) {
            report(l.line, what + " is of no finite length; left out");
            continue;
        }
        const auto p = std::minmax(a->second, b->second);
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
    std::sort(directed.begin(), directed.end());
    first_.assign(names_.size() + 1, 0);
    edges_.reserve(directed.size());
    for (const auto& [from, to] : directed) {
        ++first_[static_cast<std::size_t>(from) + 1];
        const Vec3 d = pos_[static_cast<std::size_t>(to)] - pos_[static_cast<std::size_t>(from)];
        edges_.push_back({to, std::sqrt(Dot(d, d))});
    }
    for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];

    // Separate groups: each after the first is reported by its first waypoint.
    std::vector<int> group(names_.size(), -1);
    std::vector<int> work;
    int groups = 0;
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
        if (groups++ > 0) {
            report(lineOf[start]->line, "waypoint " + names_[start] + " has no route to waypoint " + names_[0] +
                                            ": the waypoints fall into separate groups");
        }
    }
}

std::span<const WaypointGraph::Edge> WaypointGraph::Edges(int node) const {
    const auto n = static_cast<std::size_t>(node);
    return {edges_.data() + first_[n], first_[n + 1] - first_[n]};
}

std::optional<int> WaypointGraph::Nearest(Vec3 p, std::optional<double> maxDist) const {
    std::optional<int> best;
    double bestD2 = 0;
    for (std::size_t i = 0; i < pos_.size(); ++i) {
        const Vec3 d = pos_[i] - p;
        const double d2 = Dot(d, d);
        if (!best || d2 < bestD2) best = static_cast<int>(i), bestD2 = d2;
    }
    if (best && maxDist && !(std::sqrt(bestD2) <= *maxDist)) return std::nullopt;
    return best;
}

}  // namespace grim::headless
