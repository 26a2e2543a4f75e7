// Benchmarks of the boss arenas' per-frame work. A storm `Tick` of C3L5_Ruins in a dark spell
// (most frames), and while a flash is lit with the sky's frame moving on every third frame (goal:
// under 200 ns). The tower's distance
// test of C4L4_Alastor with the player walking about outside the 44-unit ring, as in nearly every
// frame of play (goal: under 100 ns a frame); a crossing switches four mesh groups, which the
// headless world records as texts, so it is left out of the measure. The engine's call record
// is off, as in play it is a test and host aid.
#include <benchmark/benchmark.h>

#include <string>

#include "Classes/CPlayer/CPlayer.h"
#include "Levels/BossLevels.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"
#include "stock/CLevel.h"

namespace {

struct Level {
    explicit Level(const char* name) : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel(name);
        s.Game.OnPlay(true);
        engine.CallLog().SetEnabled(false);
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    bool loaded = false;
};

void BM_StormTick(benchmark::State& state) {
    Level l("C3L5_Ruins");
    if (!l.loaded || !l.s.Lev) {
        state.SkipWithError("C3L5_Ruins did not load");
        return;
    }
    grim::CLevel& lev = *l.s.Lev;
    lev.RemoveTimer("Flash");  // the storm's own steps do not run here: the state stays
    lev.flash = state.range(0) != 0;
    for (auto _ : state) {
        grim::StormTick(lev, 1.0 / 60);
        benchmark::DoNotOptimize(lev._skyTex);
    }
}
BENCHMARK(BM_StormTick)->ArgName("lit")->Arg(0)->Arg(1);

void BM_AlastorDistanceTest(benchmark::State& state) {
    Level l("C4L4_Alastor");
    if (!l.loaded || !l.s.Lev || !l.s.Player) {
        state.SkipWithError("C4L4_Alastor did not load");
        return;
    }
    grim::CLevel& lev = *l.s.Lev;
    grim::CPlayer& p = *l.s.Player.get();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        p._groundx = 45 + (frame & 31);
        p._groundz = 3;
        grim::AlastorTowerDistanceTest(lev);
        benchmark::DoNotOptimize(lev);
    }
}
BENCHMARK(BM_AlastorDistanceTest);

}  // namespace
