// The level's waypoint graph in the headless engine: named points joined by two-way links, as the
// loaded map gives them; PATH finds its routes over it. A link is as long as the straight line
// between its ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace grim::headless {

class WaypointGraph {
public:
    // The waypoints and links as a file gives them, with the line each stands on.
    struct NodeLine {
        int line;
        std::string name;
        Vec3 pos;
    };
    struct LinkLine {
        int line;
        std::string a, b;
    };
    struct Edge {
        int to;
        double length;
    };
    using Report = std::function<void(int line, const std::string& why)>;

    void Clear();
    // Replaces the graph. Left out, each with a report: a waypoint named twice or at a point that
    // is not finite, a link to a waypoint not given, one from a waypoint to itself, one given twice
    // (either way round), and a waypoint with no link left. Waypoints that fall into separate
    // groups stay, with one report, since no route leads from one group to another.
    void Build(const std::vector<NodeLine>& nodes, const std::vector<LinkLine>& links, const Report& report);

    std::size_t Size() const { return pos_.size(); }
    Vec3 Position(int node) const { return pos_[static_cast<std::size_t>(node)]; }
    const std::string& Name(int node) const { return names_[static_cast<std::size_t>(node)]; }
    std::span<const Edge> Edges(int node) const {
        const auto n = static_cast<std::size_t>(node);
        return {edges_.data() + first_[n], first_[n + 1] - first_[n]};
    }
    std::size_t EdgeCount() const { return edges_.size(); }
    // Changes whenever the graph is cleared or built again, so that what a reader derived from
    // it can tell that it is stale.
    std::uint64_t Generation() const { return generation_; }
    // The waypoint nearest `p` (the first listed of equally near ones), when it lies within
    // `maxDist`; nothing otherwise, and nothing in an empty graph.
    std::optional<int> Nearest(Vec3 p, std::optional<double> maxDist) const;
    // The same found by looking at every waypoint, as Nearest's grid must agree with.
    std::optional<int> NearestByScan(Vec3 p, std::optional<double> maxDist) const;

private:
    std::uint64_t generation_ = 0;
    std::vector<std::string> names_;
    std::vector<Vec3> pos_;
    // The links of waypoint n are edges_[first_[n]] .. edges_[first_[n + 1] - 1].
    std::vector<std::size_t> first_;
    std::vector<Edge> edges_;

    // The waypoints bucketed by a grid of square cells over x and z, so that Nearest looks at the
    // cells round a point, ring by ring, and stops at the first ring that cannot hold a nearer
    // one. Cell (i, j) is number j * gridW_ + i; its waypoints are cellNodes_[cellFirst_[c] ..
    // cellFirst_[c + 1]), in waypoint order.
    void BuildGrid();
    double gridX0_ = 0, gridZ0_ = 0, cell_ = 1;
    std::int64_t gridW_ = 0, gridH_ = 0;
    std::vector<std::uint32_t> cellFirst_, cellNodes_;
};

}  // namespace grim::headless
