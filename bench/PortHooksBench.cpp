// Benchmarks of the port layer's per-frame work: one HUD frame of the first level on a 20:9
// screen with and without the widescreen fitting (the fitting may cost at most a tenth more),
// one fitted quad against the engine's own, and the player status word of one tick and the frame
// hook that sends it (under 200 ns, with no allocation when it is unchanged).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"
#include "port/PortFitting.h"
#include "port/PortHooks.h"
#include "port/PortMenu.h"
#include "port/PortSteps.h"

namespace {

// The first level running in a single game on a 2400 by 1080 screen, the player holding the
// seven stock weapons.
struct WideGame {
    WideGame() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        engine.Sound().KeepRecords(false);
        engine.Hud().SetDefaultTextureSize(64, 64);
        engine.SetScreenSize(2400, 1080);
        grim::RunLoader(s);
        s.Game.Init();
        s.Game.GMode = grim::GModes::SingleGame;
        if (s.Game.LoadLevel("C1L4_Cemetery")) return;
        s.Game.OnPlay(true);
        if (!s.Player) return;
        s.Player->EnabledWeapons = {{1, "GrimVane"},     {2, "Shotgun"},       {3, "StakeGunGL"},
                                    {4, "MiniGunRL"},    {5, "DriverElectro"}, {6, "RifleFlameThrower"},
                                    {7, "BoltGunHeater"}};
        s.Player->_LastWeaponIndex = 2;
        ready = true;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    std::shared_ptr<grim::PortHudFit> fit;
    bool ready = false;
};

// state.range(0): 1 with the fitting installed.
void BM_PortHudFrame(benchmark::State& state) {
    WideGame g;
    if (!g.ready) {
        state.SkipWithError("the bundled first level did not load");
        return;
    }
    if (state.range(0)) grim::FitHud(g.s, g.fit);
    auto frame = [&g] {
        g.engine.Hud().BeginFrame();
        g.s.Hud.Render(1.0 / 30);
    };
    for (int i = 0; i < 30; ++i) frame();
    for (auto _ : state) frame();
    state.counters["calls_per_frame"] = static_cast<double>(g.engine.Hud().DrawCalls().size());
}
BENCHMARK(BM_PortHudFrame)->Arg(0)->Arg(1);

// state.range(0): 1 through the fitting.
void BM_PortQuad(benchmark::State& state) {
    WideGame g;
    grim::HUD* lib = g.s.E.hud;
    if (state.range(0)) {
        grim::FitHud(g.s, g.fit);
        lib = &g.fit->HUD;
    }
    double x = 0;
    for (auto _ : state) {
        if ((++x, x > 2000)) {
            x = 0;
            g.engine.Hud().BeginFrame();
        }
        lib->DrawQuadRGBA(grim::NoMaterial, x, 10, 90, 40, 255, 255, 255, 200);
    }
}
BENCHMARK(BM_PortQuad)->Arg(0)->Arg(1);

void BM_PortStatusWord(benchmark::State& state) {
    WideGame g;
    if (!g.ready) {
        state.SkipWithError("the bundled first level did not load");
        return;
    }
    const long long before = grim::bench::HeapAllocations();
    for (auto _ : state) benchmark::DoNotOptimize(grim::PlayerStatusWord(g.s));
    state.counters["allocs"] = static_cast<double>(grim::bench::HeapAllocations() - before);
}
BENCHMARK(BM_PortStatusWord);

// The frame hook's own cost: the wrapped tick over a tick that does nothing, the word unchanged.
void BM_PortTickHook(benchmark::State& state) {
    WideGame g;
    if (!g.ready) {
        state.SkipWithError("the bundled first level did not load");
        return;
    }
    g.s.Game.TickSlot.Replace([](double) {});
    g.s.PortMenu = std::make_unique<grim::CPortMenu>(g.s);
    grim::InstallGameHooks(g.s, *g.s.PortMenu);
    g.s.Game.Tick(1.0 / 30);
    const long long before = grim::bench::HeapAllocations();
    for (auto _ : state) g.s.Game.Tick(1.0 / 30);
    state.counters["allocs"] = static_cast<double>(grim::bench::HeapAllocations() - before);
    state.counters["sent"] = static_cast<double>(g.engine.PortHost().Commands().size());
}
BENCHMARK(BM_PortTickHook);

}  // namespace
