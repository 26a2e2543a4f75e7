// Benchmarks of the headless engine's physics: 500 pawns walking among 100 boxes (an outer wall
// and a field of pillars) on a floor, one frame per iteration; and the trace of players' balls
// alone, 1,000 segments among 400 bodies in the same yard.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "headless/HeadlessEngine.h"

namespace {

using grim::headless::NoGame;

// A data folder holding one map: a floor, four walls round a 100 x 100 yard, and 96 pillars
// 1 x 3 x 1 on a grid; removed at the end.
class PillarYard {
public:
    PillarYard() {
        root_ =
            std::filesystem::temp_directory_path() /
            ("grimvane-bench-physics-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(root_ / "Maps");
        std::ofstream map(root_ / "Maps/yard.map");
        map << "floor 0\nbox -51 0 -51 102 4 1\nbox -51 0 50 102 4 1\nbox -51 0 -50 1 4 100\nbox 50 0 -50 1 4 100\n";
        int pillars = 0;
        for (int i = 0; i < 10 && pillars < 96; ++i) {
            for (int j = 0; j < 10 && pillars < 96; ++j, ++pillars) {
                map << "box " << (-45 + i * 10) << " 0 " << (-45 + j * 10) << " 1 3 1\n";
            }
        }
    }
    ~PillarYard() { std::filesystem::remove_all(root_); }
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

// The yard's map loaded into a headless engine of its own.
struct YardEngine {
    PillarYard data;
    grim::headless::HeadlessEngine engine{data.path()};
    // Whether the map loaded; when not, the benchmark is skipped with the reason.
    bool Loaded(benchmark::State& state) {
        if (engine.World().LoadMap("../Data/Maps/yard.map")) return true;
        state.SkipWithError("the yard's map did not load");
        return false;
    }
};

void BM_PhysicsStep500PawnsAmong100Boxes(benchmark::State& state) {
    PillarYard data;
    grim::headless::HeadlessEngine engine(data.path());
    if (!engine.World().LoadMap("../Data/Maps/yard.map") || engine.Geometry().Boxes().size() != 100) {
        state.SkipWithError("the yard's map did not load");
        return;
    }
    grim::headless::HeadlessEntity& ent = engine.Entity();
    std::uint32_t seed = 99;
    auto draw = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 500; ++i) {
        const grim::EntityHandle e = ent.Create(grim::ETypes::Model, "m", "m", 1);
        // Between the pillars' rows and columns, a little above the floor, walking 2 units a second.
        ent.SetPosition(e, {-40 + 10 * (i % 9) + draw() * 4, 1 + draw(), -40 + 10 * ((i / 9) % 9) + draw() * 4});
        ent.PO_Create(e, grim::BodyTypes::Fatter, 1, grim::ECollisionGroups::Normal);
        engine.World().AddEntity(e);
        const double a = draw() * 6.283185307179586;
        ent.PO_Move(e, {2 * std::sin(a), 0, 2 * std::cos(a)});
    }
    NoGame game;
    constexpr double kDelta = 1.0 / 30;
    for (int i = 0; i < 30; ++i) engine.RunFrame(game, kDelta);
    const long long before = grim::bench::HeapAllocations();
    long long frames = 0;
    for (auto _ : state) {
        engine.RunFrame(game, kDelta);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(frames ? frames : 1);
    state.counters["ns_per_pawn"] = benchmark::Counter(static_cast<double>(frames) * 500,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep500PawnsAmong100Boxes)->Unit(benchmark::kMicrosecond);

// A game that answers the collisions of every body, or of none, and counts the reports.
struct Listener final : grim::FrameCallbacks, grim::EventCallbacks {
    explicit Listener(bool on) : listens(on) {}
    void Game_Tick(double) override {}
    void Game_Tick2(double) override {}
    void Game_Tick3(double) override {}
    void Game_Render(double) override {}
    void Game_PostRender(double) override {}
    void Game_GC() override {}
    void Game_GetMsg(std::string_view kind, std::span<const grim::EventArg>) override { reports += kind.size() > 0; }
    bool Game_AnswersCollision(grim::EntityHandle) override { return listens; }
    bool listens;
    long long reports = 0;
};

// The contacts of a crowd of 500 bodies standing 2 units apart in the yard, 50 of them walking
// (argument 1) or none (0), whose collisions the game answers (argument 2: 1) or not (0). A crowd
// that nothing listens to costs no pairs; one that stands still is not tested again, so that only
// the walkers' neighbourhoods cost.
void BM_Contacts500Crowd(benchmark::State& state) {
    YardEngine yard;
    if (!yard.Loaded(state)) return;
    grim::headless::HeadlessEngine& engine = yard.engine;
    grim::headless::HeadlessEntity& ent = engine.Entity();
    std::vector<grim::EntityHandle> walkers;
    for (int i = 0; i < 500; ++i) {
        const grim::EntityHandle e = ent.Create(grim::ETypes::Model, "m", "m", 1);
        // 25 columns by 20 rows, four of every five places between two pillars' lines.
        const auto place = [](int k) { return -45 + 10 * (k / 4) + 2 + 2 * (k % 4); };
        ent.SetPosition(e, {static_cast<double>(place(i % 25)), 1, static_cast<double>(place(i / 25))});
        ent.PO_Create(e, grim::BodyTypes::Fatter, 1, grim::ECollisionGroups::Normal);
        engine.World().AddEntity(e);
        if (state.range(0) != 0 && i % 10 == 0) walkers.push_back(e);
    }
    Listener game(state.range(1) != 0);
    constexpr double kDelta = 1.0 / 30;
    long long frames = 0;
    // The walkers go a unit to and fro along x, meeting their neighbours.
    const auto frame = [&] {
        if (frames % 60 == 0) {
            const double v = frames % 120 == 0 ? 0.5 : -0.5;
            for (grim::EntityHandle e : walkers) ent.PO_Move(e, {v, 0, 0});
        }
        engine.RunFrame(game, kDelta);
        ++frames;
    };
    for (int i = 0; i < 30; ++i) frame();
    const long long before = grim::bench::HeapAllocations();
    const long long reportsBefore = game.reports;
    const long long framesBefore = frames;
    for (auto _ : state) frame();
    frames -= framesBefore;
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["allocs_per_frame"] = static_cast<double>(grim::bench::HeapAllocations() - before) / n;
    state.counters["reports_per_frame"] = static_cast<double>(game.reports - reportsBefore) / n;
}
BENCHMARK(BM_Contacts500Crowd)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// 400 bodies spread over the yard and 1,000 segments of 10 to 40 units from points among them,
// traced by the players' balls trace (the map's boxes, the bodies' spheres): the time per trace.
void BM_BallTraces1000Among400Bodies(benchmark::State& state) {
    YardEngine yard;
    if (!yard.Loaded(state)) return;
    grim::headless::HeadlessEngine& engine = yard.engine;
    grim::headless::HeadlessEntity& ent = engine.Entity();
    std::uint32_t seed = 7;
    auto draw = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 400; ++i) {
        const grim::EntityHandle e = ent.Create(grim::ETypes::Model, "m", "m", 1);
        ent.SetPosition(e, {-48 + 96 * draw(), 0.5 + 2 * draw(), -48 + 96 * draw()});
        ent.PO_Create(e, i % 2 ? grim::BodyTypes::Fatter : grim::BodyTypes::Simple, 1, grim::ECollisionGroups::Normal);
        engine.World().AddEntity(e);
    }
    struct Segment {
        grim::Vec3 from, to;
    };
    std::vector<Segment> segments;
    for (int i = 0; i < 1000; ++i) {
        const grim::Vec3 from{-45 + 90 * draw(), 1 + draw(), -45 + 90 * draw()};
        const double a = draw() * 6.283185307179586, len = 10 + 30 * draw();
        segments.push_back({from, {from.x + len * std::sin(a), from.y - 0.5 + draw(), from.z + len * std::cos(a)}});
    }
    long long hits = 0, traces = 0;
    for (auto _ : state) {
        for (const Segment& s : segments) hits += engine.Impact().LineTraceHitPlayerBalls(s.from, s.to).hit;
        traces += static_cast<long long>(segments.size());
    }
    benchmark::DoNotOptimize(hits);
    state.counters["ns_per_trace"] =
        benchmark::Counter(static_cast<double>(traces), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hits_per_trace"] = static_cast<double>(hits) / static_cast<double>(traces ? traces : 1);
}
BENCHMARK(BM_BallTraces1000Among400Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
