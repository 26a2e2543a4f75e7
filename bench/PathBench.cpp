// Benchmarks of the headless path finder: the shortest route across a waypoint grid, with and
// without a wall that forces the route round one end, to a new goal or to the last one, and how
// its cost grows with the graph.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "headless/HeadlessPaths.h"
#include "headless/WaypointGraph.h"

namespace {

using grim::headless::WaypointGraph;

// About `nodes` waypoints on a square grid 2 units apart, each moved a little by a fixed draw and
// linked to its neighbours on either axis. With `wall`, the links across the middle row are left
// out but at the last column, so that a route from one corner to the other goes round its end.
WaypointGraph MakeGrid(int nodes, bool wall) {
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(nodes))));
    std::uint32_t seed = 12345;
    auto jitter = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5;
    };
    std::vector<WaypointGraph::NodeLine> points;
    std::vector<WaypointGraph::LinkLine> links;
    auto name = [](int i, int j) { return std::to_string(i) + "_" + std::to_string(j); };
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            points.push_back({0, name(i, j), {i * 2.0 + jitter(), 0, j * 2.0 + jitter()}});
            if (i + 1 < side) links.push_back({0, name(i, j), name(i + 1, j)});
            const bool cut = wall && j == side / 2 && i + 1 < side;
            if (j + 1 < side && !cut) links.push_back({0, name(i, j), name(i, j + 1)});
        }
    }
    WaypointGraph g;
    g.Build(points, links, [](int, const std::string&) {});
    return g;
}

// Unless `sameGoal`, a query to the start's own waypoint comes between two of the route across, so
// that the goal is never the last one asked for and the search gets no help from an earlier one:
// the cost of a query to a goal asked for once. With it, the same route is asked for again and
// again, as a crowd walking to one player asks.
void RunQueries(benchmark::State& state, bool wall, bool sameGoal = false) {
    const WaypointGraph g = MakeGrid(static_cast<int>(state.range(0)), wall);
    grim::headless::HeadlessPaths paths(g);
    const grim::PathHandle p = paths.Create();
    const double far = std::sqrt(static_cast<double>(g.Size())) * 2;
    paths.GetShortest(p, {0, 0, 0}, {0, 0, far}, std::nullopt, std::nullopt);  // sizes the search's arrays
    const long long before = grim::bench::HeapAllocations();
    long long queries = 0;
    for (auto _ : state) {
        if (!sameGoal) paths.GetShortest(p, {0, 0, 0}, {0, 0, 0}, std::nullopt, std::nullopt);
        paths.GetShortest(p, {0, 0, 0}, {0, 0, far}, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(paths.IsFinished(p));
        ++queries;
    }
    // Counted before any counter is named: naming one allocates.
    const long long allocs = grim::bench::HeapAllocations() - before;
    state.counters["nodes"] = static_cast<double>(g.Size());
    state.counters["waypoints_on_route"] = static_cast<double>(paths.Remaining(p)->size());
    state.counters["allocs_per_query"] = static_cast<double>(allocs) / static_cast<double>(queries ? queries : 1);
    state.SetComplexityN(static_cast<std::int64_t>(g.Size()));
}

// Corner to corner across an open grid.
void BM_ShortestPathOpen(benchmark::State& state) {
    RunQueries(state, false);
}
BENCHMARK(BM_ShortestPathOpen)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortestPathOpen)
    ->RangeMultiplier(10)
    ->Range(200, 20000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

// Corner to corner with a wall across the middle: the estimate leads the search astray, so it
// settles most of the graph.
void BM_ShortestPathWalled(benchmark::State& state) {
    RunQueries(state, true);
}
BENCHMARK(BM_ShortestPathWalled)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortestPathWalled)
    ->RangeMultiplier(10)
    ->Range(200, 20000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

// The walled route to the goal of the last query, which the search keeps route lengths for.
void BM_ShortestPathWalledSameGoal(benchmark::State& state) {
    RunQueries(state, true, true);
}
BENCHMARK(BM_ShortestPathWalledSameGoal)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortestPathWalledSameGoal)->RangeMultiplier(10)->Range(200, 20000)->Unit(benchmark::kMicrosecond);

}  // namespace
