// Benchmarks of the network game and of demo recording: a server step with 16 connected clients,
// each sending its input every frame (the clients' encoding, the delivery and the server's tick
// of every player included), and the demo recorder's work per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace {

constexpr int kClients = 16;
constexpr double kDelta = 1.0 / 30;

// range(0): calls per frame that the server sends to every client as well (a damage report of a
// player, reliable for the player hit), each encoded, sent and read by the clients.
void BM_ServerStep16Clients(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    grim::headless::HeadlessNetHub hub;
    grim::headless::HeadlessEngine server;
    grim::Session s(server.engine());
    s.Game.GMode = grim::GModes::MultiplayerServer;
    s.Game.Active = true;
    server.Net().HostOn(hub);
    std::vector<std::unique_ptr<grim::headless::HeadlessEngine>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<grim::headless::HeadlessEngine>());
        clients.back()->Net().JoinOn(hub);
        const grim::EntityHandle pawn = s.E.sys->CreatePlayer("player_box", false);
        grim::CPlayer* p = s.Game.AddPlayer(pawn, "Player", "player_box");
        p->ClientID = clients.back()->Net().GetClientID();
        s.E.world->AddEntity(pawn);
    }
    s.Net.RegisterMethod("Bench.OnDamage", grim::Delivery::ServerAndAllClients, grim::Reliability::ReliableForSingle,
                         "ebbbbb", [](grim::StockContext&, std::uint8_t, std::span<const grim::Value>) {});
    const grim::EntityHandle hit = s.Game.Players.front().get()->_Entity;
    // Every client walks and turns a little each frame.
    long long frame = 0;
    auto step = [&] {
        for (int i = 0; i < kClients; ++i)
            clients[i]->Net().SendInput(grim::Actions::Forward | grim::Actions::Fire,
                                        0.01 * static_cast<double>(frame + i), 0.1);
        server.RunFrame(s, kDelta);
        for (int k = 0; k < calls; ++k) {
            const grim::Value args[] = {1, static_cast<double>(hit), 90, 10, 2, 15, 250};
            s.Net.Call("Bench.OnDamage", args);
        }
        for (const auto& c : clients) c->Net().Deliver();
        ++frame;
    };
    // Warm-up: every container reaches its size, the record of sent calls (Network::kMaxRecorded,
    // 256 steps at four calls a step) included, so that the measured steps are steady ones.
    for (int i = 0; i < 600; ++i) step();
    const long long allocsBefore = grim::bench::HeapAllocations();
    std::uint64_t bytesBefore = server.Net().BytesSent();
    for (const auto& c : clients) bytesBefore += c->Net().BytesSent();
    long long measured = 0;
    for (auto _ : state) {
        step();
        ++measured;
    }
    // Counted before the counters below are made: their names are allocations of their own.
    const long long allocs = grim::bench::HeapAllocations() - allocsBefore;
    std::uint64_t bytes = server.Net().BytesSent();
    for (const auto& c : clients) bytes += c->Net().BytesSent();
    const double seconds = static_cast<double>(measured) * kDelta;
    state.counters["bytes_per_client_per_s"] =
        static_cast<double>(bytes - bytesBefore) / kClients / (seconds > 0 ? seconds : 1);
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(measured ? measured : 1);
}
BENCHMARK(BM_ServerStep16Clients)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_DemoRecordFrame(benchmark::State& state) {
    grim::headless::HeadlessEngine engine;
    grim::Session s(engine.engine());
    s.Game.CreatePlayerSP();
    grim::headless::HeadlessDemo& demo = engine.Demo();
    demo.StartRecording("Bench");
    for (auto _ : state) {
        s.Game.RecordPlayers();
        demo.EndFrame(kDelta);
    }
    benchmark::DoNotOptimize(demo.Recorded().frames.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DemoRecordFrame);

}  // namespace
