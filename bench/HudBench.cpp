// Benchmarks of the HUD: the drawing pass of a full single-game frame (frames, counters,
// crosshair, a weapon's ammunition panel, compass and markers, with a centre message up), with
// its heap allocations in steady play; and the compass's once-a-second choice of targets over
// 1,000 live monsters and 100 checkpoints.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

constexpr double kDelta = 1.0 / 30;

// A weapon that draws its panel as the weapon templates do: two icons and two counts.
class PanelWeapon : public grim::Derived<PanelWeapon, grim::CWeapon> {
public:
    void DrawHUD(double) override {
        grim::GameContext& ctx = grim::GameCtx(*this);
        grim::CHud& hud = ctx.GetHud();
        int sw = 0, sh = 0, lw = 0, lh = 0;
        ctx.E.r3d->ScreenSize(sw, sh);
        ctx.E.hud->MaterialSize(hud._matHUDLeft, lw, lh);
        auto x = [&](double a) { return (1024 - a) * sw / 1024; };
        auto y = [&](double b) { return (768 + b - lh) * sh / 768; };
        hud.Quad(hud._matPentagram, x(52), y(17), 1, false);
        hud.Quad(hud._matMoney, x(52), y(49), 1, false);
        hud.DrawDigitsText(x(118), y(16), "042", 0.9, 10);
        hud.DrawDigitsText(x(118), y(50), "199", 0.9, 10);
    }
};

struct HudGame {
    HudGame() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        engine.Sound().KeepRecords(false);
        engine.Hud().SetDefaultTextureSize(64, 64);
        for (const char* frame : {"HUD/hud_top", "HUD/hud_left", "HUD/hud_right"})
            engine.Hud().SetTextureSize(frame, 256, 128);
        grim::RunLoader(s);
        s.Game.Init();
        s.Game.GMode = grim::GModes::SingleGame;
        ready = !s.Game.LoadLevel("C1L4_Cemetery");
        if (ready) s.Game.OnPlay(true);
        player = s.Player.get();
        ready = ready && player;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    grim::CPlayer* player = nullptr;
    bool ready = false;
};

void BM_HudSingleGameFrame(benchmark::State& state) {
    HudGame g;
    if (!g.ready) {
        state.SkipWithError("the bundled first level did not load");
        return;
    }
    auto w = std::make_unique<PanelWeapon>();
    w->SetContext(&g.s);
    g.player->Weapons[1] = grim::Owned<grim::CWeapon>(std::move(w));
    g.player->_CurWeaponIndex = 1;
    g.player->Health = 87;
    g.s.Game.BodyCountTotal = 123;
    g.s.Hud._showFPS = true;
    g.s.Hud._overlayMessage = "A message in the middle of the screen";
    double now = 1;
    g.engine.Input().SetTimeSource([&now] { return now; });
    auto frame = [&] {
        now += 0.001;  // the message stays up and the compass keeps its targets
        g.engine.Hud().BeginFrame();
        g.s.Hud.Render(kDelta);
    };
    for (int i = 0; i < 60; ++i) frame();
    const long long before = grim::bench::HeapAllocations();
    long long n = 0;
    for (auto _ : state) {
        frame();
        ++n;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(n ? n : 1);
    state.counters["calls_per_frame"] = static_cast<double>(g.engine.Hud().DrawCalls().size());
}
BENCHMARK(BM_HudSingleGameFrame);

void BM_HudCompassUpdate(benchmark::State& state) {
    HudGame g;
    if (!g.ready) {
        state.SkipWithError("the bundled first level did not load");
        return;
    }
    for (int i = 0; i < 1000; ++i) {
        auto* a = static_cast<grim::CActor*>(
            g.s.GObjects.Add("bench_monster_" + std::to_string(i), std::make_unique<grim::CActor>()));
        a->_groundx = 5 + i % 37, a->_groundz = 3 + i / 37;
    }
    for (int i = 0; i < 100; ++i) {
        auto cp = std::make_unique<grim::CItem>();
        cp->BaseObj = "CheckPoint.CItem";
        cp->Frozen = true;  // inactive checkpoints stay while monsters live
        cp->Pos = {static_cast<double>(i), 0, 20};
        g.s.GObjects.Add("bench_checkpoint_" + std::to_string(i), std::move(cp));
    }
    for (auto _ : state) {
        g.s.Hud.UpdateCompass();
        benchmark::DoNotOptimize(g.s.Hud.r_closestEnemy.get());
    }
}
BENCHMARK(BM_HudCompassUpdate);

}  // namespace
