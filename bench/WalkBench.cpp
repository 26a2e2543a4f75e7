// Benchmarks of walking monsters: 500 crypt ghouls of the shipped template, each with its brain,
// walking the cemetery's waypoint paths among its walls and graves with obstacle detection on; as
// soon as a ghoul's walk ends it is sent to the next waypoint of its round. A frame of 1/30 s (one
// logic step) and the logic step alone, with their heap allocations in steady play.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

constexpr int kGhouls = 500;
constexpr double kDelta = 1.0 / 30;

// The yard's waypoints (the map's), which the ghouls walk between.
struct Point {
    double x, z;
};
constexpr Point kRound[] = {{0, -25}, {6, -19}, {-6, -19}, {0, -10}, {10, -10}, {-9, -10}, {10, 0}, {-9, 0},
                            {0, 0},   {10, 10}, {-9, 10},  {0, 10},  {-6, 11},  {-6, 17},  {0, 19}};
constexpr int kRoundSize = static_cast<int>(std::size(kRound));

struct Patrol {
    Patrol() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        // The engine's records of the sounds are the tests'; here they would only grow.
        engine.Sound().KeepRecords(false);
        // The HUD's pictures have a size, as the host gives them; without one every frame would
        // print its "not found" lines.
        engine.Hud().SetDefaultTextureSize(64, 64);
        grim::RunLoader(s);
        s.Game.Init();
        if (s.Game.LoadLevel("C1L4_Cemetery") || !s.Templates.Find("CryptGhoul.CActor")) return;
        s.GObjects.Reserve(kGhouls + 64);
        ghouls.reserve(kGhouls);
        for (int i = 0; i < kGhouls; ++i) {
            auto obj = s.Templates.CloneTemplate("CryptGhoul.CActor");
            if (!obj) return;
            obj->SetContext(&s);
            if (auto hook = obj->Hooks().OnInitTemplate) hook(*obj);
            auto* a = static_cast<grim::CActor*>(s.GObjects.Add("Patrol_" + std::to_string(i), std::move(obj)));
            // Spread over the round's waypoints, each a little off its point.
            const Point& p = kRound[i % kRoundSize];
            a->Pos = {p.x + 0.3 * ((i / kRoundSize) % 5 - 2), 0, p.z + 0.3 * ((i / (5 * kRoundSize)) % 5 - 2)};
            a->Apply();
            ghouls.push_back(a);
            next.push_back((i + 1 + i / kRoundSize) % kRoundSize);
        }
        s.Game.Active = true;
        ready = true;
    }
    // Sends every ghoul whose walk has ended on to the next waypoint of its round.
    void Resend() {
        for (std::size_t i = 0; i < ghouls.size(); ++i) {
            grim::CActor& a = *ghouls[i];
            if (a._isWalking.value_or(false)) continue;
            int& n = next[i];
            const Point& p = kRound[n];
            n = (n + 1) % kRoundSize;
            if (a.WalkTo(p.x, 0, p.z)) ++walks;
        }
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    std::vector<grim::CActor*> ghouls;
    std::vector<int> next;
    long long walks = 0;
    bool ready = false;
};

// Warms up for ten seconds (every ghoul has started and ended walks and the containers have
// reached their sizes), then measures.
template <class Body>
void Measure(benchmark::State& state, Patrol& p, Body body) {
    if (!p.ready) {
        state.SkipWithError("the bundled cemetery or its ghoul did not load");
        return;
    }
    for (int i = 0; i < 300; ++i) {
        p.Resend();
        p.engine.RunFrame(p.s, kDelta);
    }
    const long long walksBefore = p.walks;
    const long long before = grim::bench::HeapAllocations();
    long long frames = 0;
    for (auto _ : state) {
        body();
        ++frames;
    }
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["allocs_per_frame"] = static_cast<double>(grim::bench::HeapAllocations() - before) / n;
    state.counters["walks_started_per_frame"] = static_cast<double>(p.walks - walksBefore) / n;
    int walking = 0;
    for (const grim::CActor* a : p.ghouls) walking += a->_isWalking.value_or(false) ? 1 : 0;
    state.counters["walking"] = walking;
    state.counters["entities"] = static_cast<double>(p.engine.LiveEntityCount());
    // Of those, the sounds and dust puffs that are light records of the store.
    state.counters["light_records"] = static_cast<double>(p.engine.Store().LightCount());
}

// The whole frame: the walks' requests, the frame callbacks with one logic step, the physics.
void BM_WalkFrame500(benchmark::State& state) {
    Patrol p;
    Measure(state, p, [&] {
        p.Resend();
        p.engine.RunFrame(p.s, kDelta);
    });
}
BENCHMARK(BM_WalkFrame500)->Unit(benchmark::kMicrosecond);

// One logic step of the registry (brains, watchdogs, animation events) for the same crowd, with
// the per-frame tick that moves the walks: the layer's share of the frame, without the engine.
void BM_WalkLogic500(benchmark::State& state) {
    Patrol p;
    Measure(state, p, [&] {
        p.Resend();
        p.s.GObjects.Tick(kDelta);
        p.s.GObjects.Update();
    });
}
BENCHMARK(BM_WalkLogic500)->Unit(benchmark::kMicrosecond);

}  // namespace
