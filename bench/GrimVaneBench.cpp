// Benchmarks of the slot-1 weapon: one step of 16 heads in flight, each sweeping its trace among
// 200 monsters (the heads' own work: the flight tests and the swept trace), and the weapon's own
// frame while a head is out and the ray holds it (its tick, step, ray picture and panel), each
// with its heap allocations in steady play.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

constexpr double kDelta = 1.0 / 30;

// A started session on the bundled data with the single-player hero holding the slot-1 weapon.
struct Game {
    Game() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        s.Game.CreatePlayerSP();
        grim::CPlayer& p = *s.Player.get();
        p.EnabledWeapons[1] = "GrimVane";
        gun = dynamic_cast<grim::GrimVane*>(p.AddWeapon(1));
        p._CurWeaponIndex = 1;
        engine.Sound().KeepRecords(false);
        p.ForwardVector = {0, 0, 1};
        engine.Entity().SetPosition(p._Entity, {0, 0, 0});
        engine.Hud().SetDefaultTextureSize(64, 64);
        s.Hud.LoadData();
        gun->LoadHUDData();
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    grim::GrimVane* gun = nullptr;
};

void BM_GrimHeadsStep(benchmark::State& state) {
    Game g;
    grim::Session& s = g.s;
    s.GObjects.Reserve(400);
    // 200 monsters in a grid ahead of the hero, each a body of its own; the heads fly in the
    // lanes between their columns.
    auto monster = std::make_unique<grim::CActor>();
    monster->Model = "crypt_ghoul";
    monster->Health = 1e12;
    monster->CreatePO = true;
    s.Templates.Add("BenchMonster.CActor", std::move(monster));
    for (int i = 0; i < 200; ++i) {
        auto o = s.Templates.CloneTemplate("BenchMonster.CActor");
        o->SetContext(&s);
        o->SetField("Pos", grim::ToValue(grim::Vec3{(i % 10) * 4.0 - 18, 0, 4.0 + i / 10 * 4.0}));
        s.GObjects.Add("Monster_" + std::to_string(i), std::move(o))->Apply();
    }
    struct Flight {
        grim::GrimHead* head;
        grim::Vec3 start, velocity;
    };
    std::vector<Flight> heads;
    for (int i = 0; i < 16; ++i) {
        const grim::Vec3 start{(i % 8) * 4.0 - 16, 1.0 + (i / 8) * 0.5, 2};
        auto o = s.Templates.CloneTemplate(std::string(grim::GrimHead::kKey));
        auto* made = dynamic_cast<grim::GrimHead*>(o.get());
        made->ObjOwner = grim::Ref<grim::CObject>(s.Player.get());
        made->_lastTraceStartPoint = start;
        auto* h = dynamic_cast<grim::GrimHead*>(s.AddObject(std::move(o), 1, start, {}, true));
        h->Range = 1000;
        const grim::Vec3 v{0, 0, 20};
        g.engine.Entity().SetVelocity(h->_Entity, v);
        heads.push_back({h, start, v});
    }
    // One step: each head moves as the physics moves it, then ticks; every 100 steps the heads
    // start their lanes again.
    int step = 0;
    auto run = [&] {
        const bool restart = ++step % 100 == 0;
        for (Flight& f : heads) {
            grim::Vec3 p = g.engine.GetPosition(f.head->_Entity);
            if (restart) {
                p = f.start;
                f.head->_lastTraceStartPoint = p;
            } else {
                p = {p.x, p.y, p.z + f.velocity.z * kDelta};
            }
            g.engine.Entity().SetPosition(f.head->_Entity, p);
            f.head->HeadTick(kDelta);
        }
    };
    for (int i = 0; i < 200; ++i) run();
    const long long before = grim::bench::HeapAllocations();
    for (auto _ : state) run();
    int flying = 0;
    for (const Flight& f : heads) flying += !f.head->Killed() && !f.head->_back;
    // Counted before any counter is named: naming one allocates.
    const long long allocs = grim::bench::HeapAllocations() - before;
    state.counters["heads_flying"] = flying;
    state.counters["allocs_per_step"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_GrimHeadsStep)->Unit(benchmark::kMicrosecond);

// The weapon's frame with a head out ahead (standing where 20 frames took it) and the ray holding it.
void BM_GrimVaneRayFrame(benchmark::State& state) {
    Game g;
    grim::GrimVane& w = *g.gun;
    w.AltFire(true, false);
    for (int i = 0; i < 20; ++i) g.engine.RunFrame(g.s, kDelta);
    auto frame = [&] {
        g.s.ActiveSounds.clear();
        g.engine.Input().BeginFrame(kDelta);
        g.engine.Hud().BeginFrame();
        g.engine.Billboards().BeginFrame();
        w.Tick(kDelta);
        w.Update();
        w.ClientTick2(kDelta);
        w.Render(kDelta);
        w.DrawHUD(kDelta);
    };
    for (int i = 0; i < 100; ++i) frame();
    const long long before = grim::bench::HeapAllocations();
    for (auto _ : state) frame();
    const long long allocs = grim::bench::HeapAllocations() - before;
    state.counters["ray_active"] = w.RayActive() ? 1 : 0;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_GrimVaneRayFrame)->Unit(benchmark::kNanosecond);

}  // namespace
