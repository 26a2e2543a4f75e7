// Benchmarks of the frame loop: one frame over many registered objects with trivial step work,
// and the heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

using grim::bench::MeasureFrames;

// An object whose step does a little arithmetic, so that the walk itself is what is measured.
class Counter : public grim::Derived<Counter, grim::CObject> {
public:
    void Tick(double delta) override { frameTime += delta; }
    void Update() override { ++steps; }
    double frameTime = 0;
    long long steps = 0;
};

void BM_FrameLoop(benchmark::State& state) {
    grim::headless::HeadlessEngine engine;
    grim::Session s(engine.engine());
    const auto n = static_cast<std::size_t>(state.range(0));
    s.GObjects.Reserve(n);
    for (std::size_t i = 0; i < n; ++i) s.GObjects.Add("obj" + std::to_string(i), std::make_unique<Counter>());
    s.Game.Active = true;
    const long long frames = MeasureFrames(state, engine, s, 10);
    state.counters["ns_per_object_step"] =
        benchmark::Counter(static_cast<double>(frames) * static_cast<double>(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(frames * static_cast<long long>(n));
}
BENCHMARK(BM_FrameLoop)->Arg(100)->Arg(1000)->Arg(10000);

// An object with nothing to do in any call of the registry.
class Idle : public grim::Derived<Idle, grim::CObject> {};

// 10,000 registered objects of which range(0) have work: the idle ones should cost next to
// nothing, so the frame's cost follows the active count.
void BM_FrameMostlyIdle(benchmark::State& state) {
    grim::headless::HeadlessEngine engine;
    grim::Session s(engine.engine());
    constexpr std::size_t kTotal = 10000;
    const auto active = static_cast<std::size_t>(state.range(0));
    s.GObjects.Reserve(kTotal);
    const std::size_t every = active ? kTotal / active : kTotal + 1;
    for (std::size_t i = 0; i < kTotal; ++i) {
        std::unique_ptr<grim::CObject> o;
        if (active && i % every == 0) {
            o = std::make_unique<Counter>();
        } else {
            o = std::make_unique<Idle>();
        }
        s.GObjects.Add("obj" + std::to_string(i), std::move(o));
    }
    s.Game.Active = true;
    MeasureFrames(state, engine, s, 10);
    state.counters["active"] = static_cast<double>(s.GObjects.WorkListSize(grim::WorkUpdate));
}
BENCHMARK(BM_FrameMostlyIdle)->Arg(0)->Arg(100);

// A frame of play on the bundled first level, after start-up, load and OnPlay.
void BM_FrameOnLevel(benchmark::State& state) {
    grim::headless::HeadlessEngine engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {});
    grim::Session s(engine.engine());
    // The HUD's pictures have a size, as the host gives them; without one every frame would
    // print its "not found" lines.
    engine.Hud().SetDefaultTextureSize(64, 64);
    // The engine's records of the sounds are the tests'; here they would only grow.
    engine.Sound().KeepRecords(false);
    grim::RunLoader(s);
    s.Game.Init();
    if (s.Game.LoadLevel("C1L4_Cemetery")) {
        state.SkipWithError("level not found");
        return;
    }
    s.Game.OnPlay(true);
    // Ten seconds of play first: the level's actors have then played the animations whose events
    // find their sound names once (per actor and event), and the lists have reached their size.
    MeasureFrames(state, engine, s, 300);
    state.counters["objects"] = static_cast<double>(s.GObjects.LiveCount());
}
BENCHMARK(BM_FrameOnLevel);

}  // namespace

BENCHMARK_MAIN();
