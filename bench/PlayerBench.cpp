// Benchmarks of the player: the local player's whole frame in single play (ClientTick to
// ClientRender, with its weapon, walking and firing), and the server's tick of 16 players of a
// multiplayer game, each with its weapon; with their heap allocations in steady play.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

constexpr double kDelta = 1.0 / 30;

struct Game {
    explicit Game(int mode) : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        engine.Sound().KeepRecords(false);
        grim::RunLoader(s);
        s.Game.Init();
        s.Game.GMode = mode;
        ready = !s.Game.LoadLevel("C1L4_Cemetery") && s.Templates.Find("GrimVane.CWeapon");
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    bool ready = false;
};

// Counts the loop's heap allocations per iteration into the counter allocs_per_frame.
template <class Body>
void Measure(benchmark::State& state, Body body) {
    for (int i = 0; i < 60; ++i) body();
    const long long before = grim::bench::HeapAllocations();
    long long n = 0;
    for (auto _ : state) {
        body();
        ++n;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(n ? n : 1);
}

// The hero of the first level, walking forward with fire held, its weapon in hand: every
// operation of the player that a frame runs, in the frame's order, with one logic step.
void BM_LocalPlayerFrame(benchmark::State& state) {
    Game g(grim::GModes::SingleGame);
    if (!g.ready) {
        state.SkipWithError("the bundled first level did not load");
        return;
    }
    g.s.Game.OnPlay(true);
    grim::CPlayer* p = g.s.Player.get();
    if (!p) {
        state.SkipWithError("the level made no player");
        return;
    }
    p->Update();  // takes the slot-1 weapon in hand
    if (!p->GetCurWeapon()) {
        state.SkipWithError("the player has no weapon");
        return;
    }
    g.engine.PressAction(grim::Actions::Forward | grim::Actions::Fire);
    Measure(state, [&] {
        g.engine.Input().BeginFrame(kDelta);
        p->ClientTick(kDelta);
        p->ServerTick(kDelta);
        p->Tick(kDelta);
        p->Update();
        p->Synchronize(kDelta);
        p->ClientTick2(kDelta);
        p->Render(kDelta);
        p->PostRender(kDelta);
        p->ClientRender(kDelta);
    });
}
BENCHMARK(BM_LocalPlayerFrame);

// A multiplayer server's tick of 16 players, each walking forward and firing with the slot-1
// weapon in hand.
void BM_ServerTick16Players(benchmark::State& state) {
    constexpr int kPlayers = 16;
    Game g(grim::GModes::MultiplayerServer);
    if (!g.ready) {
        state.SkipWithError("the bundled first level did not load");
        return;
    }
    std::vector<grim::CPlayer*> players;
    for (int i = 0; i < kPlayers; ++i) {
        const grim::EntityHandle pawn = g.s.E.sys->CreatePlayer("mp-model-knight", true);
        grim::CPlayer* p = g.s.Game.AddPlayer(pawn, "P", "mp-model-knight");
        p->ClientID = static_cast<std::uint8_t>(i);
        g.s.E.entity->SetPosition(pawn, {static_cast<double>(i) * 2, 0, 0});
        g.s.E.world->AddEntity(pawn);
        p->EnabledWeapons = {{1, "GrimVane"}};
        if (!p->AddWeapon(1)) {
            state.SkipWithError("the slot-1 weapon could not be made");
            return;
        }
        p->CurAction = grim::Actions::Forward | grim::Actions::Fire;
        p->ForwardVector = {0, 0, 1};
        p->RightVector = {1, 0, 0};
        players.push_back(p);
    }
    g.s.Game.Active = true;
    Measure(state, [&] {
        for (grim::CPlayer* p : players) p->ServerTick(kDelta);
    });
    state.counters["ns_per_player"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPlayers,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ServerTick16Players);

}  // namespace
