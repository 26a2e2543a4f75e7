// Benchmarks of the slot-4 weapon: one logic step with 100 rockets in flight (their moves and
// contacts) while the hero's minigun fires its burst at 200 monsters; and the weapon's own frame
// (its tick, the view model's placement, the bullets' frame effects and the HUD panel), each with
// its heap allocations in steady fire.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

// A started session on the bundled data with the single-player hero holding the slot-4 weapon,
// firing its minigun for ever (no ammunition is used up).
struct Game {
    Game() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        s.Game.CreatePlayerSP();
        s.Game.NoAmmoLoss = true;
        grim::CPlayer& p = *s.Player.get();
        p.EnabledWeapons[4] = "MiniGunRL";
        gun = dynamic_cast<grim::MiniGunRL*>(p.AddWeapon(4));
        p._CurWeaponIndex = 4;
        grim::SetAmmoCount(p, "MiniGun", 500);
        grim::SetAmmoCount(p, "Grenades", 100);
        engine.Sound().KeepRecords(false);
        p.ForwardVector = {0, 0, 1};
        engine.Entity().SetPosition(p._Entity, {0, 1, 0});
        // The HUD's pictures stand, as in a game, so the panel draws rather than logs them missing.
        engine.Hud().SetDefaultTextureSize(64, 64);
        s.Hud.LoadData();
        gun->LoadHUDData();
    }
    // Sets the minigun firing: the state of a burst whose button is no longer watched.
    void Burst() {
        gun->_ActionState = "AltFire";
        gun->_altfire = false;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    grim::MiniGunRL* gun = nullptr;
};

void BM_RocketsAndMinigunStep(benchmark::State& state) {
    Game g;
    grim::Session& s = g.s;
    s.GObjects.Reserve(400);
    // 200 monsters in a column ahead of the hero, each a body of its own.
    auto monster = std::make_unique<grim::CActor>();
    monster->Model = "crypt_ghoul";
    monster->Health = 1e12;
    monster->CreatePO = true;
    s.Templates.Add("BenchMonster.CActor", std::move(monster));
    for (int i = 0; i < 200; ++i) {
        auto o = s.Templates.CloneTemplate("BenchMonster.CActor");
        o->SetContext(&s);
        o->SetField("Pos", grim::ToValue(grim::Vec3{(i % 10) * 1.5 - 7, 0, 4.0 + i / 10 * 1.5}));
        s.GObjects.Add("Monster_" + std::to_string(i), std::move(o))->Apply();
    }
    // 100 rockets high above, slow enough to stay in flight, apart enough never to touch.
    for (int i = 0; i < 100; ++i) {
        auto o = s.Templates.CloneTemplate("Rocket.CItem");
        o->SetField("TimeToLive", 1e9);
        grim::CObject* r = s.AddObject(std::move(o), 1, {(i % 10) * 4.0, 80, (i / 10) * 4.0}, {}, true);
        g.engine.Entity().SetVelocity(r->_Entity, {0, 0, 0.001});
        g.engine.Entity().PO_EnableGravity(r->_Entity, false);
    }
    s.ActiveSounds.reserve(64);
    g.Burst();
    const long long frames = grim::bench::MeasureFrames(state, g.engine, s, 60);
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_RocketsAndMinigunStep)->Unit(benchmark::kMicrosecond);

// The weapon's frame as the player drives it, the panel included; `firing`: during a burst.
void WeaponFrame(benchmark::State& state, bool firing) {
    Game g;
    grim::MiniGunRL& w = *g.gun;
    if (firing) g.Burst();
    constexpr double kDelta = 1.0 / 30;
    auto frame = [&] {
        // The game's step forgets the logic sounds it no longer needs; here nothing else runs.
        g.s.ActiveSounds.clear();
        g.engine.Input().BeginFrame(kDelta);
        g.engine.Hud().BeginFrame();
        w.Tick(kDelta);
        w.Update();
        w.ClientTick(kDelta);
        w.ClientTick2(kDelta);
        w.DrawHUD(kDelta);
    };
    for (int i = 0; i < 100; ++i) frame();
    const long long before = grim::bench::HeapAllocations();
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] = static_cast<double>(grim::bench::HeapAllocations() - before) /
                                         static_cast<double>(state.iterations() ? state.iterations() : 1);
}
void BM_WeaponFrameIdle(benchmark::State& state) {
    WeaponFrame(state, false);
}
void BM_WeaponFrameFiring(benchmark::State& state) {
    WeaponFrame(state, true);
}
BENCHMARK(BM_WeaponFrameIdle)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_WeaponFrameFiring)->Unit(benchmark::kNanosecond);

}  // namespace
