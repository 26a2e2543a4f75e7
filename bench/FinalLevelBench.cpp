// Benchmarks of the last level, C5L4_Hell (bundled data): a frame of the registry's ticks with the
// level's six spawn points among 200 actors, and the level's own share of it (goal: under 10 us,
// no allocation in a steady frame), and the start of a Lucifer phase over a registry of 5,000
// objects (goal: under 1 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Levels/FinalLevel.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

struct Hell {
    Hell() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        engine.CallLog().SetEnabled(false);
        engine.Sound().KeepRecords(false);
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C5L4_Hell");
        s.Game.OnPlay(true);
    }
    // Actors of the spawner's first template, asleep, around the start.
    void AddActors(int n) {
        for (int i = 0; i < n; ++i) {
            grim::CObject* o =
                s.AddObject("Monster01.CActor", 1, {(i % 20) * 3.0 - 30, 0, (i / 20) * 3.0 + 30}, {}, true);
            if (auto* a = o && o->IsActor() ? static_cast<grim::CActor*>(o) : nullptr) {
                a->AIenabled = false;
                a->WorkMaskChanged();
            }
        }
    }
    // Whether the level stands; otherwise the benchmark is skipped with the reason.
    bool Ready(benchmark::State& state) {
        if (loaded && s.Lev) return true;
        state.SkipWithError("C5L4_Hell did not load");
        return false;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    bool loaded = false;
};

// 200 actors, the start delay over and the six places filled, their monsters not made yet; then
// the measured frames of `frame`, with their allocations.
template <class Frame>
void RunHellFrames(benchmark::State& state, Frame&& frame) {
    Hell h;
    if (!h.Ready(state)) return;
    grim::CLevel& lev = *h.s.Lev;
    h.AddActors(200);
    lev._timer.reset();
    for (int i = 0; i < 6; ++i) grim::hell::SpawnRandomMonster(lev);
    for (const auto& r : lev._monsters) r->SetField("_wait", 1e9);
    for (int i = 0; i < 30; ++i) frame(h.s, lev);
    const long long before = grim::bench::HeapAllocations();
    long long frames = 0;
    for (auto _ : state) {
        frame(h.s, lev);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(frames ? frames : 1);
    if (lev._monsters.size() != 6 || lev._mode != 0) state.SkipWithError("the spawner did not hold its six places");
}

constexpr double kDelta = 1.0 / 30;

// The registry's whole frame tick and the level's.
void BM_HellFrame(benchmark::State& state) {
    RunHellFrames(state, [](grim::Session& s, grim::CLevel& lev) {
        s.GObjects.Tick(kDelta);
        lev.Tick(kDelta);
    });
}
BENCHMARK(BM_HellFrame)->Unit(benchmark::kMicrosecond);

// The level's own share of that frame: its Tick and its six spawn points' Tick.
void BM_HellScriptFrame(benchmark::State& state) {
    RunHellFrames(state, [](grim::Session&, grim::CLevel& lev) {
        for (const auto& r : lev._monsters) r->Tick(kDelta);
        lev.Tick(kDelta);
    });
}
BENCHMARK(BM_HellScriptFrame)->Unit(benchmark::kMicrosecond);

void BM_ToLuciferOver5000Objects(benchmark::State& state) {
    Hell h;
    if (!h.Ready(state)) return;
    grim::CLevel& lev = *h.s.Lev;
    // A level full of things to switch: items, lights, billboards, environment objects and boxes.
    const char* classes[] = {"CItem", "CLight", "CBillboard", "CEnvironment", "CBox"};
    for (int i = static_cast<int>(h.s.GObjects.LiveCount()); i < 5000; ++i) {
        auto o = h.s.Classes.Make(classes[i % 5]);
        o->SetField("Intensity", 1.0);
        h.s.GObjects.Add("thing_" + std::to_string(i), std::move(o));
    }
    for (auto _ : state) {
        grim::hell::ToLucifer(lev);
        state.PauseTiming();
        grim::hell::Escape(lev);
        lev.ReleaseTimers();
        h.s.GObjects.DeleteKilled();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(h.s.GObjects.LiveCount());
}
BENCHMARK(BM_ToLuciferOver5000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
