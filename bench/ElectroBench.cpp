// Benchmarks of the slot-5 and slot-6 weapons: a frame of the electric beam held on a monster
// (its logic step, the lock loops, the four lightning strips, the tip's effect and light), a free
// beam's frame, and one flame tick's fan of traces among 200 monsters; each with its heap
// allocations in steady fire.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "Templates/Weapons/RifleFlameThrower/RifleFlameThrower.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

// A started session on the bundled data with the single-player hero holding slot 5 and slot 6,
// 200 monsters in a column ahead of it; no ammunition is used up.
struct Game {
    Game() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        s.Game.CreatePlayerSP();
        s.Game.NoAmmoLoss = true;
        s.Game.Active = true;
        grim::CPlayer& p = *s.Player.get();
        p.EnabledWeapons[5] = "DriverElectro";
        p.EnabledWeapons[6] = "RifleFlameThrower";
        electro = dynamic_cast<grim::DriverElectro*>(p.AddWeapon(5));
        rifle = dynamic_cast<grim::RifleFlameThrower*>(p.AddWeapon(6));
        grim::SetAmmoCount(p, "Electro", 500);
        grim::SetAmmoCount(p, "FlameThrower", 500);
        engine.Sound().KeepRecords(false);
        engine.CallLog().SetEnabled(false);
        p.ForwardVector = {0, 0, 1};
        engine.Entity().SetPosition(p._Entity, {0, 1, 0});
        s.GObjects.Reserve(400);
        auto monster = std::make_unique<grim::CActor>();
        monster->Model = "crypt_ghoul";
        monster->Health = 1e12;
        monster->CreatePO = true;
        s.Templates.Add("BenchMonster.CActor", std::move(monster));
        for (int i = 0; i < 200; ++i) {
            auto o = s.Templates.CloneTemplate("BenchMonster.CActor");
            o->SetContext(&s);
            // The first stands in the view; the rest beside and behind it.
            const grim::Vec3 at = i == 0 ? grim::Vec3{0, 0, 3} : grim::Vec3{(i % 10) * 1.5 + 2, 0, 4.0 + i / 10 * 1.5};
            o->SetField("Pos", grim::ToValue(at));
            grim::CObject* m = s.GObjects.Add("Monster_" + std::to_string(i), std::move(o));
            m->Apply();
            if (i == 0) first = m;
        }
        // The first monster's body at the height of the hero's eye, where its traces run.
        const double eye = engine.Entity().GetPosition(p._Entity).y + engine.Entity().PO_GetMaxSphereRay(p._Entity);
        engine.Entity().SetPosition(first->_Entity, {0, eye, 3});
        s.ActiveSounds.reserve(64);
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    grim::DriverElectro* electro = nullptr;
    grim::RifleFlameThrower* rifle = nullptr;
    grim::CObject* first = nullptr;
};

// The beam's frame: a logic step of the weapon and its picture; `locked`: held on the monster.
void BeamFrame(benchmark::State& state, bool locked) {
    Game g;
    grim::CPlayer& p = *g.s.Player.get();
    p._CurWeaponIndex = 5;
    grim::DriverElectro& w = *g.electro;
    w._ActionState = "AltFire";
    if (!locked) p.ForwardVector = {0, 1, 0};
    constexpr double kDelta = 1.0 / 30;
    auto frame = [&] {
        g.s.ActiveSounds.clear();
        g.engine.Strips().BeginFrame();
        g.engine.Impact().ClearRecords();
        w.Update();
        w.Render(kDelta);
        // The engine's step releases the burnt-out effects, as in every frame.
        g.engine.Particles().Step(kDelta);
    };
    for (int i = 0; i < 100; ++i) frame();
    const long long before = grim::bench::HeapAllocations();
    for (auto _ : state) frame();
    // Counted before any counter is named: naming one allocates.
    const long long allocs = grim::bench::HeapAllocations() - before;
    state.counters["held"] = w._lockedEntity != grim::NoEntity;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["strips"] = static_cast<double>(g.engine.Strips().Rendered().size());
}
void BM_BeamFrameLocked(benchmark::State& state) {
    BeamFrame(state, true);
}
void BM_BeamFrameFree(benchmark::State& state) {
    BeamFrame(state, false);
}
BENCHMARK(BM_BeamFrameLocked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BeamFrameFree)->Unit(benchmark::kMicrosecond);

// One flame tick's fan of traces among the 200 monsters: the first trace strikes the monster in
// the view, which is hurt and set burning.
void BM_FlameTick(benchmark::State& state) {
    Game g;
    grim::CPlayer& p = *g.s.Player.get();
    p._CurWeaponIndex = 6;
    grim::RifleFlameThrower& w = *g.rifle;
    for (int i = 0; i < 100; ++i) w.FlameThrowerTest();
    const long long before = grim::bench::HeapAllocations();
    for (auto _ : state) w.FlameThrowerTest();
    state.counters["allocs_per_tick"] = static_cast<double>(grim::bench::HeapAllocations() - before) /
                                        static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["burning_hits_per_tick"] =
        static_cast<double>(w.Burned) / static_cast<double>(state.iterations() + 100);
}
BENCHMARK(BM_FlameTick)->Unit(benchmark::kMicrosecond);

}  // namespace
