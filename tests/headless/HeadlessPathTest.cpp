// The headless engine's path finder: the map's waypoint graph, the shortest route between the
// waypoints nearest the two ends, what minDist and maxDist do, a path handed out point by point,
// and the graph lines that are left out with a message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "HeadlessTestSupport.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A wall stands between A and D, so every route from one to the other goes round by B and C;
// the way by G is longer than the link B-C, the way by F longer than A-B-C. Z and W are a group
// of their own.
const char* const kGraph =
    "waypoint A 0 0 0\n"
    "waypoint B 0 0 10\n"
    "waypoint C 10 0 10\n"
    "waypoint D 10 0 0\n"
    "waypoint E 20 0 0\n"
    "waypoint G 5 0 12\n"
    "waypoint F -5 0 20\n"
    "waypoint Z 100 0 100\n"
    "waypoint W 110 0 100\n"
    "link A B\nlink B C\nlink C D\nlink D E\nlink B G\nlink G C\nlink A F\nlink F C\nlink Z W\n";

// The names of the waypoints of a route, by their positions in the graph.
std::vector<std::string> Names(const headless::WaypointGraph& g, const std::vector<Vec3>& points) {
    std::vector<std::string> names;
    for (const Vec3& p : points) {
        std::string name = "?";
        for (std::size_t i = 0; i < g.Size(); ++i) {
            if (g.Position(static_cast<int>(i)) == p) name = g.Name(static_cast<int>(i));
        }
        names.push_back(name);
    }
    return names;
}

TEST(HeadlessPaths, TheShortestRouteRunsBetweenTheWaypointsNearestItsEnds) {
    const double nan = std::nan("");
    const std::optional<double> none;
    struct Case {
        const char* what;
        Vec3 from, to;
        std::optional<double> minDist, maxDist;
        std::vector<std::string> route;
    };
    const std::vector<Case> cases = {
        {"round the wall", {0, 0, -1}, {10, 0, -1}, none, none, {"A", "B", "C", "D"}},
        {"and back", {10, 0, -1}, {0, 0, -1}, none, none, {"D", "C", "B", "A"}},
        {"on to the end", {0, 0, -1}, {25, 0, 0}, none, none, {"A", "B", "C", "D", "E"}},
        {"both ends at one waypoint", {1, 0, 0}, {-1, 0, 0}, none, none, {"A"}},
        {"minDist leaves out the waypoint it stands at", {0, 0, 0}, {10, 0, -1}, 0.5, none, {"B", "C", "D"}},
        {"minDist leaves out every near one at the head", {0, 0, 0}, {10, 0, -1}, 10.5, none, {"C", "D"}},
        {"minDist past the whole route", {0, 0, 0}, {10, 0, -1}, 1000, none, {}},
        {"maxDist that holds both ends", {0, 0, -1}, {10, 0, -1}, none, 1.5, {"A", "B", "C", "D"}},
        {"a start beyond maxDist", {0, 0, -5}, {10, 0, -1}, none, 2, {}},
        {"a goal beyond maxDist", {0, 0, -1}, {10, 0, -5}, none, 2, {}},
        {"a negative maxDist", {0, 0, 0}, {10, 0, 0}, none, -1, {}},
        {"a goal in another group", {0, 0, -1}, {105, 0, 100}, none, none, {}},
        {"a goal that is not finite", {0, 0, -1}, {nan, 0, 0}, none, none, {}},
        {"a start that is not finite", {0, std::numeric_limits<double>::infinity(), 0}, {10, 0, -1}, none, none, {}},
        {"distances that are not numbers count as not given", {0, 0, 0}, {10, 0, -1}, nan, nan, {"A", "B", "C", "D"}},
    };
    MapEngine m(kGraph);
    headless::HeadlessPaths& paths = m.eng.Paths();
    const PathHandle p = paths.Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paths.GetShortest(p, c.from, c.to, c.minDist, c.maxDist);
        EXPECT_EQ(Names(m.eng.Waypoints(), *paths.Remaining(p)), c.route);
        EXPECT_EQ(paths.IsFinished(p), c.route.empty());
    }
    EXPECT_THAT(m.Log(), HasSubstr("test.map:8: waypoint Z has no route to waypoint A"));
}

TEST(HeadlessPaths, APathHandsOutItsWaypointsOneByOneUntilItIsFinished) {
    MapEngine m(kGraph);
    headless::HeadlessPaths& paths = m.eng.Paths();
    const PathHandle p = paths.Create();
    const PathHandle other = paths.Create();
    EXPECT_NE(p, other);
    EXPECT_TRUE(paths.IsFinished(p));  // empty until a query fills it
    paths.GetShortest(p, {0, 0, -1}, {10, 0, 11}, std::nullopt, std::nullopt);
    std::vector<Vec3> got;
    while (!paths.IsFinished(p)) got.push_back(paths.GetNextPoint(p));
    EXPECT_THAT(got, ElementsAre(Vec3{0, 0, 0}, Vec3{0, 0, 10}, Vec3{10, 0, 10}));
    EXPECT_EQ(paths.GetNextPoint(p), (Vec3{}));  // the origin once none is left
    EXPECT_TRUE(paths.IsFinished(other));

    // A new query replaces what was left; the test hook gives the next query's route once.
    paths.GetShortest(p, {0, 0, -1}, {10, 0, -1}, std::nullopt, std::nullopt);
    paths.GetNextPoint(p);
    paths.SetNextPath({{1, 2, 3}, {4, 5, 6}});
    paths.GetShortest(p, {0, 0, -1}, {10, 0, -1}, std::nullopt, std::nullopt);
    EXPECT_THAT(*paths.Remaining(p), ElementsAre(Vec3{1, 2, 3}, Vec3{4, 5, 6}));
    paths.GetShortest(p, {0, 0, -1}, {0, 0, 11}, std::nullopt, std::nullopt);
    EXPECT_THAT(*paths.Remaining(p), ElementsAre(Vec3{0, 0, 0}, Vec3{0, 0, 10}));

    // A released or unknown handle holds nothing and takes no query.
    paths.Release(p);
    paths.Release(NoPath);
    EXPECT_TRUE(paths.IsFinished(p));
    paths.GetShortest(p, {0, 0, -1}, {10, 0, -1}, std::nullopt, std::nullopt);
    EXPECT_EQ(paths.Remaining(p), std::nullopt);
    EXPECT_EQ(paths.GetNextPoint(p), (Vec3{}));
    EXPECT_TRUE(paths.IsFinished(999));
    EXPECT_THAT(paths.Released(), ElementsAre(p));
    EXPECT_NE(paths.Create(), p);  // handles are never given twice
}

// The search keeps its own layout of the graph between queries: a map loaded again, with the
// same waypoints and other links, is searched over its own links from the first query on.
TEST(HeadlessPaths, AMapLoadedAgainIsSearchedOverItsNewLinks) {
    const char* const square = "waypoint A 0 0 0\nwaypoint B 0 0 10\nwaypoint C 10 0 10\nwaypoint D 10 0 0\n";
    MapEngine m(std::string(square) + "link A B\nlink B C\nlink C D\n");
    headless::HeadlessPaths& paths = m.eng.Paths();
    const PathHandle p = paths.Create();
    paths.GetShortest(p, {0, 0, 0}, {10, 0, 0}, std::nullopt, std::nullopt);
    EXPECT_THAT(Names(m.eng.Waypoints(), *paths.Remaining(p)), ElementsAre("A", "B", "C", "D"));

    Write(m.data.path() / "Maps/other.map", std::string(square) + "link A D\nlink D C\nlink C B\n");
    ASSERT_TRUE(m.eng.World().LoadMap("../Data/Maps/other.map"));
    paths.GetShortest(p, {0, 0, 0}, {10, 0, 0}, std::nullopt, std::nullopt);
    EXPECT_THAT(Names(m.eng.Waypoints(), *paths.Remaining(p)), ElementsAre("A", "D"));
    paths.GetShortest(p, {0, 0, 0}, {0, 0, 10}, std::nullopt, std::nullopt);
    EXPECT_THAT(Names(m.eng.Waypoints(), *paths.Remaining(p)), ElementsAre("A", "D", "C", "B"));
}

TEST(HeadlessPaths, BadGraphLinesAreLeftOutWithTheirFileAndLine) {
    MapEngine m(
        "waypoint A 0 0 0\n"        // 1
        "waypoint B 10 0 0\n"       // 2
        "waypoint A 5 5 5\n"        // 3
        "waypoint N nan 0 0\n"      // 4
        "waypoint Q 1 2\n"          // 5
        "link A B\n"                // 6
        "link B A\n"                // 7
        "link A A\n"                // 8
        "link A X\n"                // 9
        "link N B\n"                // 10
        "waypoint L 50 0 0\n"       // 11
        "link A\n"                  // 12
        "waypoint C 0 0 10\n"       // 13
        "waypoint D 0 0 20\n"       // 14
        "link C D\n"                // 15
        "waypoint R 1e999 0 0\n");  // 16
    ASSERT_TRUE(m.loaded);
    const std::string log = m.Log();
    for (const char* line : {
             "test.map:3: waypoint A given twice; left out",
             "test.map:4: waypoint N is not at a finite point; left out",
             "test.map:5: not a line \"waypoint name x y z\"",
             "test.map:7: link B A given twice (first on line 6); left out",
             "test.map:8: link A A joins a waypoint to itself; left out",
             "test.map:9: link A X: no waypoint X; left out",
             "test.map:10: link N B: no waypoint N; left out",
             "test.map:11: waypoint L has no link; left out",
             "test.map:12: not a line \"link name name\"",
             "test.map:13: waypoint C has no route to waypoint A: the waypoints fall into separate groups",
             "test.map:16: waypoint R is not at a finite point; left out",
         })
        EXPECT_THAT(log, HasSubstr(line));
    EXPECT_EQ(m.eng.LogLines().size(), 11u);
    const headless::WaypointGraph& g = m.eng.Waypoints();
    ASSERT_EQ(g.Size(), 4u);
    EXPECT_EQ(g.Name(0), "A");
    EXPECT_EQ(g.Position(0), (Vec3{0, 0, 0}));  // the first of the two A's
    EXPECT_EQ(g.EdgeCount(), 4u);               // A-B and C-D, from each end
    const PathHandle p = m.eng.Paths().Create();
    m.eng.Paths().GetShortest(p, {4, 4, 4}, {10, 0, 1}, std::nullopt, std::nullopt);
    EXPECT_THAT(Names(g, *m.eng.Paths().Remaining(p)), ElementsAre("A", "B"));

    // The next map's graph replaces this one; a map without waypoints gives no paths.
    Write(m.data.path() / "Maps/bare.map", "floor 0\n");
    ASSERT_TRUE(m.eng.World().LoadMap("../Data/Maps/bare.map"));
    EXPECT_EQ(g.Size(), 0u);
    m.eng.Paths().GetShortest(p, {4, 4, 4}, {10, 0, 1}, std::nullopt, std::nullopt);
    EXPECT_TRUE(m.eng.Paths().IsFinished(p));
}

TEST(HeadlessPaths, RoutesOnARandomGraphAreAsShortAsEveryPairsShortestDistance) {
    // 40 waypoints at whole-number points, each linked to three others drawn at random; the
    // lengths of all shortest routes come from Floyd-Warshall.
    constexpr int kNodes = 40;
    std::mt19937 rng(7);
    std::vector<Vec3> at;
    std::string map;
    for (int i = 0; i < kNodes; ++i) {
        Vec3 v;
        do {  // no two at one point, so that the waypoint nearest a point is that point's
            v = {static_cast<double>(rng() % 100), static_cast<double>(rng() % 5), static_cast<double>(rng() % 100)};
        } while (std::find(at.begin(), at.end(), v) != at.end());
        at.push_back(v);
        map += "waypoint N" + std::to_string(i) + " " + std::to_string(at[i].x) + " " + std::to_string(at[i].y) + " " +
               std::to_string(at[i].z) + "\n";
    }
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> d(kNodes, std::vector<double>(kNodes, inf));
    std::set<std::pair<int, int>> links;
    auto length = [&](int a, int b) { return std::hypot(at[a].x - at[b].x, at[a].y - at[b].y, at[a].z - at[b].z); };
    for (int i = 0; i < kNodes; ++i) {
        d[i][i] = 0;
        for (int k = 0; k < 3; ++k) {
            const int j = static_cast<int>(rng() % (kNodes / 2)) + (i < kNodes / 2 ? 0 : kNodes / 2);  // two halves
            if (j == i || !links.insert(std::minmax(i, j)).second) continue;
            map += "link N" + std::to_string(i) + " N" + std::to_string(j) + "\n";
            d[i][j] = d[j][i] = length(i, j);
        }
    }
    for (int k = 0; k < kNodes; ++k)
        for (int i = 0; i < kNodes; ++i)
            for (int j = 0; j < kNodes; ++j) d[i][j] = std::min(d[i][j], d[i][k] + d[k][j]);

    MapEngine m(map);
    const headless::WaypointGraph& g = m.eng.Waypoints();
    ASSERT_EQ(g.Size(), static_cast<std::size_t>(kNodes));  // the draws leave no waypoint alone
    headless::HeadlessPaths& paths = m.eng.Paths();
    const PathHandle p = paths.Create();
    int reachable = 0;
    for (int a = 0; a < kNodes; ++a) {
        for (int b = 0; b < kNodes; ++b) {
            paths.GetShortest(p, at[a], at[b], std::nullopt, std::nullopt);
            const std::vector<Vec3> route = *paths.Remaining(p);
            if (d[a][b] == inf) {
                EXPECT_THAT(route, IsEmpty()) << a << " " << b;
                continue;
            }
            ++reachable;
            ASSERT_FALSE(route.empty()) << a << " " << b;
            EXPECT_EQ(route.front(), at[a]);
            EXPECT_EQ(route.back(), at[b]);
            double sum = 0;
            for (std::size_t i = 1; i < route.size(); ++i) {
                sum +=
                    std::hypot(route[i].x - route[i - 1].x, route[i].y - route[i - 1].y, route[i].z - route[i - 1].z);
            }
            EXPECT_NEAR(sum, d[a][b], 1e-9) << a << " " << b;
        }
    }
    EXPECT_GT(reachable, kNodes * kNodes / 3);  // both halves are whole groups, the pairs across them are not
}

// The route a plain A* gives: the straight-line estimate, an ordered set of (cost + estimate,
// waypoint) as the open set, links tried in the graph's order, a shorter route only when it is
// strictly shorter, a settled waypoint never opened again, a stop when the goal settles. The
// engine's search must give the same waypoints, down to the choice between routes of one length.
std::vector<int> PlainSearch(const headless::WaypointGraph& g, int start, int goal) {
    const auto distance = [](Vec3 a, Vec3 b) {
        const Vec3 d{a.x - b.x, a.y - b.y, a.z - b.z};
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    };
    const Vec3 target = g.Position(goal);
    std::vector<double> cost(g.Size(), std::numeric_limits<double>::infinity());
    std::vector<int> from(g.Size(), -1);
    std::vector<bool> settled(g.Size(), false);
    std::set<std::pair<double, int>> open;
    cost[static_cast<std::size_t>(start)] = 0;
    open.insert({distance(g.Position(start), target), start});
    while (!open.empty()) {
        const int at = open.begin()->second;
        open.erase(open.begin());
        settled[static_cast<std::size_t>(at)] = true;
        if (at == goal) break;
        for (const headless::WaypointGraph::Edge& e : g.Edges(at)) {
            const auto v = static_cast<std::size_t>(e.to);
            const double c = cost[static_cast<std::size_t>(at)] + e.length;
            if (settled[v] || !(c < cost[v])) continue;
            if (cost[v] < std::numeric_limits<double>::infinity())
                open.erase({cost[v] + distance(g.Position(e.to), target), e.to});
            cost[v] = c;
            from[v] = at;
            open.insert({c + distance(g.Position(e.to), target), e.to});
        }
    }
    std::vector<int> route;
    if (!settled[static_cast<std::size_t>(goal)]) return route;
    for (int at = goal; at >= 0; at = from[static_cast<std::size_t>(at)]) route.push_back(at);
    std::reverse(route.begin(), route.end());
    return route;
}

// Graphs where equal or all but equal routes abound: whole-number grids (every staircase between
// two corners is as long as every other), grids with diagonals (sums of square roots that differ
// in the last bit), far from the origin; and the graphs of play: jittered grids cut by walls
// with gaps, random spreads in separate groups, waypoints on one point.
struct TestGraph {
    std::string what;
    std::vector<Vec3> points;
    std::vector<std::pair<int, int>> links;
};

std::vector<TestGraph> ManyGraphs() {
    std::mt19937 rng(2026);
    const auto draw = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const auto grid = [&](const std::string& what, int w, int h, double step, Vec3 origin, double jitter,
                          bool diagonals, int walls) {
        TestGraph t{what, {}, {}};
        const auto at = [w](int i, int j) { return j * w + i; };
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                t.points.push_back({origin.x + i * step + draw(-jitter, jitter), origin.y,
                                    origin.z + j * step + draw(-jitter, jitter)});
        // A wall is a row whose links up are cut but at a gap or two.
        std::set<int> wallRows;
        for (int k = 0; k < walls; ++k) wallRows.insert(1 + static_cast<int>(rng() % static_cast<unsigned>(h - 2)));
        std::map<int, std::set<int>> gaps;
        for (const int r : wallRows) gaps[r] = {static_cast<int>(rng() % static_cast<unsigned>(w)), w - 1};
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const bool cut = wallRows.count(j) && !gaps[j].count(i);
                if (i + 1 < w) t.links.push_back({at(i, j), at(i + 1, j)});
                if (j + 1 < h && !cut) t.links.push_back({at(i, j), at(i, j + 1)});
                if (diagonals && j + 1 < h && i + 1 < w && !cut) t.links.push_back({at(i, j), at(i + 1, j + 1)});
                if (diagonals && j + 1 < h && i > 0 && !cut) t.links.push_back({at(i, j), at(i - 1, j + 1)});
            }
        }
        return t;
    };
    std::vector<TestGraph> graphs = {
        grid("whole-number grid", 12, 9, 1, {0, 0, 0}, 0, false, 0),
        grid("whole-number grid with walls", 15, 15, 2, {0, 0, 0}, 0, false, 3),
        grid("grid with diagonals", 10, 10, 1, {0, 0, 0}, 0, true, 0),
        grid("grid with diagonals and walls", 14, 12, 3, {0, 0, 0}, 0, true, 2),
        grid("grid far from the origin", 10, 10, 0.1, {1e6, 3, -1e6}, 0, true, 2),
        grid("jittered walled grid", 30, 30, 2, {0, 0, 0}, 0.5, false, 4),
        grid("jittered walled grid with diagonals", 20, 25, 2, {-40, 1, 7}, 0.3, true, 3),
    };
    TestGraph spread{"random spread in groups", {}, {}};
    for (int i = 0; i < 300; ++i) spread.points.push_back({draw(0, 100), draw(0, 4), draw(0, 100)});
    for (int i = 0; i < 300; ++i) {
        for (int k = 0; k < 3; ++k) {
            const int j = static_cast<int>(rng() % 100) + (i / 100) * 100;  // three groups of a hundred
            if (j != i) spread.links.push_back({i, j});
        }
    }
    graphs.push_back(spread);
    TestGraph same{"waypoints on one point", {}, {}};
    for (int i = 0; i < 40; ++i) same.points.push_back({static_cast<double>(i % 8), 0, static_cast<double>(i / 16)});
    for (int i = 0; i + 1 < 40; ++i) same.links.push_back({i, i + 1});
    for (int i = 0; i + 9 < 40; i += 3) same.links.push_back({i, i + 9});
    graphs.push_back(same);
    return graphs;
}

TEST(HeadlessPaths, RoutesAreThoseOfAPlainSearchDownToTheChoiceBetweenEqualRoutes) {
    for (const TestGraph& t : ManyGraphs()) {
        SCOPED_TRACE(t.what);
        std::vector<headless::WaypointGraph::NodeLine> nodes;
        std::vector<headless::WaypointGraph::LinkLine> links;
        for (std::size_t i = 0; i < t.points.size(); ++i) nodes.push_back({0, "N" + std::to_string(i), t.points[i]});
        for (const auto& [a, b] : t.links) links.push_back({0, "N" + std::to_string(a), "N" + std::to_string(b)});
        headless::WaypointGraph g;
        g.Build(nodes, links, [](int, const std::string&) {});
        ASSERT_GT(g.Size(), 0u);
        headless::HeadlessPaths paths(g);
        const PathHandle p = paths.Create();
        std::mt19937 rng(5);
        const int n = static_cast<int>(g.Size());
        // Goals asked for again and again from other starts too, as a crowd walking to one
        // player asks, and goals asked for once.
        std::vector<std::pair<int, int>> queries = {{0, n - 1}, {0, n - 1}, {n - 1, 0}, {0, 0}, {0, 0}};
        for (int k = 0; k < 12; ++k) {
            const int goal = static_cast<int>(rng() % static_cast<unsigned>(n));
            for (int i = 0; i < 6; ++i) queries.push_back({static_cast<int>(rng() % static_cast<unsigned>(n)), goal});
            queries.push_back({static_cast<int>(rng() % static_cast<unsigned>(n)),
                               static_cast<int>(rng() % static_cast<unsigned>(n))});
        }
        int found = 0;
        for (const auto& [a, b] : queries) {
            const int start = *g.Nearest(g.Position(a), std::nullopt), goal = *g.Nearest(g.Position(b), std::nullopt);
            std::vector<Vec3> want;
            for (const int k : PlainSearch(g, start, goal)) want.push_back(g.Position(k));
            paths.GetShortest(p, g.Position(a), g.Position(b), std::nullopt, std::nullopt);
            ASSERT_EQ(*paths.Remaining(p), want) << "from " << a << " to " << b;
            found += !want.empty();
        }
        EXPECT_GT(found, 10);
    }
}

TEST(WaypointGraph, TheNearestWaypointByGridIsTheOneAScanOfEveryWaypointFinds) {
    // Layouts that stress the grid: a jittered square, one line along x (cells of no depth), a
    // cluster of equally near points (ties go to the first listed), and a sparse spread with a
    // far outlier.
    struct Layout {
        const char* what;
        std::vector<Vec3> points;
    };
    std::mt19937 rng(11);
    const auto draw = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<Layout> layouts(4);
    layouts[0].what = "jittered square";
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) layouts[0].points.push_back({i * 2 + draw(-0.5, 0.5), 0, j * 2 + draw(-0.5, 0.5)});
    layouts[1].what = "a line";
    for (int i = 0; i < 200; ++i) layouts[1].points.push_back({i * 1.5, draw(0, 3), 7});
    layouts[2].what = "ties";
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        layouts[2].points.push_back({10 + 5 * std::cos(a), 0, 10 + 5 * std::sin(a)});
        layouts[2].points.push_back({10 + 5 * std::cos(a), 0, 10 + 5 * std::sin(a)});  // same point, listed later
    }
    layouts[3].what = "sparse with an outlier";
    for (int i = 0; i < 60; ++i) layouts[3].points.push_back({draw(-50, 50), draw(-5, 5), draw(-50, 50)});
    layouts[3].points.push_back({1e5, 0, -1e5});

    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        std::vector<headless::WaypointGraph::NodeLine> nodes;
        std::vector<headless::WaypointGraph::LinkLine> links;
        for (std::size_t i = 0; i < l.points.size(); ++i) {
            nodes.push_back({static_cast<int>(i), "N" + std::to_string(i), l.points[i]});
            if (i > 0) links.push_back({0, "N" + std::to_string(i - 1), "N" + std::to_string(i)});
        }
        headless::WaypointGraph g;
        g.Build(nodes, links, [](int, const std::string&) {});
        ASSERT_EQ(g.Size(), l.points.size());
        std::vector<Vec3> queries = {{10, 0, 10}, {-1e4, 3, 2e4}, {1e9, -1e9, 1e9}, {0, 0, 0}, l.points.back()};
        for (int k = 0; k < 300; ++k) queries.push_back({draw(-80, 120), draw(-10, 10), draw(-80, 120)});
        for (const Vec3& q : queries) {
            for (const std::optional<double> maxDist : {std::optional<double>(), std::optional<double>(3.0)}) {
                EXPECT_EQ(g.Nearest(q, maxDist), g.NearestByScan(q, maxDist))
                    << q.x << " " << q.y << " " << q.z << (maxDist ? " within 3" : "");
            }
        }
    }
}

}  // namespace
}  // namespace grim::test
