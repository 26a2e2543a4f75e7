// Benchmarks of the campaign's screens between levels: filling the map from both level tables,
// setting the card board up with its 34 cards, and a frame of the in-game statistics panel (about
// 40 texts) with its heap allocations in steady frames. The engine's own records of the map and
// board calls are kept out of the figures where it can leave them.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "HUD/Levels.h"
#include "HUD/MagicCards.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

// A started game over the bundled data, so that every text of the tables is there.
struct BoardGame {
    BoardGame() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        engine.Sound().KeepRecords(false);
        engine.Menus().KeepCallLog(false);
        engine.Board().KeepCallLog(false);
        engine.Hud().SetDefaultTextureSize(64, 64);
        grim::RunLoader(s);
        s.Game.Init();
        s.Game.GMode = grim::GModes::SingleGame;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
};

void BM_LevelsFillMapBothTables(benchmark::State& state) {
    BoardGame g;
    for (auto _ : state) {
        for (bool addOn : {false, true}) {
            g.s.Game.AddOn = addOn;
            g.engine.Menus().MapReset();
            grim::Levels_FillMap(g.s);
        }
    }
    state.counters["rows"] = static_cast<double>(g.engine.Menus().MapLevels().size());
}
BENCHMARK(BM_LevelsFillMapBothTables)->Unit(benchmark::kMicrosecond);

void BM_MagicBoardSetup(benchmark::State& state) {
    BoardGame g;
    for (int i = 0; i < 34; i += 3) g.s.Game.CardsAvailable[static_cast<std::size_t>(i)] = true;
    for (auto _ : state) {
        g.s.Game.PlayerMoney = 501;  // golden row 4 is won: every set-up bumps the gold
        grim::MagicBoard_Setup(g.s);
    }
    state.counters["cards"] = static_cast<double>(g.engine.Board().Cards().size());
}
BENCHMARK(BM_MagicBoardSetup)->Unit(benchmark::kMicrosecond);

void BM_InGameStatsPanelFrame(benchmark::State& state) {
    BoardGame g;
    if (g.s.Game.LoadLevel("C1L4_Cemetery") || (g.s.Game.OnPlay(true), !g.s.Player)) {
        state.SkipWithError("the bundled first level did not load");
        return;
    }
    g.s.Game.LevelTime = 3725;
    g.s.Game.BodyCountTotal = 1234, g.s.Game.TotalActors = 1200;
    g.s.Game.PlayerMoneyFound = 150, g.s.Game.TotalMoney = 200;
    auto frame = [&] {
        g.engine.Hud().BeginFrame();
        g.s.Hud.RenderSPStats();
    };
    for (int i = 0; i < 10; ++i) frame();
    const long long before = grim::bench::HeapAllocations();
    long long n = 0;
    for (auto _ : state) {
        frame();
        ++n;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(n ? n : 1);
    int texts = 0;
    for (const auto& d : g.engine.Hud().DrawCalls()) texts += d.kind == grim::headless::DrawCall::Text;
    state.counters["texts"] = texts;
}
BENCHMARK(BM_InGameStatsPanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
