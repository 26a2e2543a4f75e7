// Benchmarks of the swamp's and the ruins' boss fights at their busiest: a frame of one logic step
// with the Swamp in its AB phase (six burning bubbles, hit ripples on its body, walking ripples and
// tentacles in the water), and with Thor recharging his hammer while the lightning is drawn (three
// bolts a frame). Measured: the objects' step and frame work. Goals: under 100 us a step, 0
// allocations a steady step.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/Session.h"
#include "Templates/Monsters/Swamp/Swamp.h"
#include "Templates/Monsters/Thor/Thor.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

struct Fight {
    explicit Fight(const char* level) : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel(level);
        s.Game.OnPlay(true);
        s.Game.Active = true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(s, 1.0 / 30);
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    bool loaded = false;
};

template <class Keep>
void Measure(benchmark::State& state, Fight& f, Keep&& keep) {
    for (int i = 0; i < 90; ++i) {
        keep();
        f.Frames(1);
    }
    const long long before = grim::bench::HeapAllocations();
    long long steps = 0;
    // The game's step and the objects' frame work (the ring walk and flames in Tick, the lightning
    // in Render); the HUD's drawing and the engine's own frame are the other benchmarks'.
    for (auto _ : state) {
        keep();
        f.engine.Strips().BeginFrame();  // the engine's frame start: last frame's strips go
        f.s.GObjects.Tick(1.0 / 30);
        f.s.GObjects.Update();
        f.s.GObjects.Render(1.0 / 30);
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(steps ? steps : 1);
}

void BM_SwampABStep(benchmark::State& state) {
    Fight f("C2L6_Swamp");
    auto* boss = dynamic_cast<grim::Swamp*>(f.s.GObjects.Find("Swamp"));
    if (!f.loaded || !boss || !boss->Brain()) {
        state.SkipWithError("the swamp or its boss did not load");
        return;
    }
    f.Frames(30);
    boss->_ABdo = true;
    f.Frames(5);
    for (int i = 0; i < 3; ++i)
        boss->OnDamage({.damage = 1,
                        .attacker = f.s.Player.get(),
                        .attackType = grim::AttackTypes::Shotgun,
                        .at = boss->Pos,
                        .body = 0});
    boss->AIenabled = true;
    for (double off : {-0.3, 0.0, 0.3}) boss->CreateTentacle(off);
    if (boss->BurningCount() != 6) {
        state.SkipWithError("the AB phase lit no six bubbles");
        return;
    }
    // The AB animation and the tentacles hold: each step plays on the same scene.
    Measure(state, f, [&] { boss->_ABdone1 = false; });
}
BENCHMARK(BM_SwampABStep)->Unit(benchmark::kMicrosecond);

void BM_ThorRechargeStep(benchmark::State& state) {
    Fight f("C3L5_Ruins");
    auto* thor = dynamic_cast<grim::Thor*>(f.s.GObjects.Find("Thor"));
    if (!f.loaded || !thor || !thor->Hammer()) {
        state.SkipWithError("the ruins or Thor's hammer did not load");
        return;
    }
    f.Frames(30);
    // He stands for his recharge: his brain is held so that no walk starts.
    thor->AIenabled = false;
    thor->Hammer()->Health = 100;
    thor->recharge();
    // Every step draws the bolt's first frame again: three strips of the lightning.
    Measure(state, f, [&] {
        thor->_drawLighting = 2.0;
        thor->_fin = true;
    });
}
BENCHMARK(BM_ThorRechargeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
