// Benchmark of AlastorKing's fight at its busiest: a logic step of the land of shadows with its six
// golems awake and marching on the boss, the nine parts of a wall of fire running and a volley of
// eight fireballs homing on the player (goal: under 100 us a step, no allocation). The fight is
// set up anew (untimed) every window of steps, before a golem can reach the boss, so that every
// timed step is one of that busy state.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "Templates/Items/KingItems.h"
#include "Templates/Monsters/AlastorKing/AlastorKing.h"
#include "Templates/Monsters/StoneGolem/StoneGolem.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

constexpr int kWindow = 120;

struct Fight {
    Fight() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C6L10_Shadowland");
        s.Game.OnPlay(true);
        king = dynamic_cast<grim::AlastorKing*>(s.GObjects.Find("AlastorKing"));
        if (!loaded || !king || !s.Player) return;
        // The player far off, so that the volley flies the whole window.
        engine.Entity().SetPosition(s.Player->_Entity, {150, 1.8, 150});
        const grim::Vec3 g = king->Pos;
        for (int i = 1; i <= 6; ++i) {
            auto* golem = dynamic_cast<grim::StoneGolem*>(s.GObjects.Find("Golem_00" + std::to_string(i)));
            if (!golem) return;
            const double a = i * 1.047;
            golem->Pos = {g.x + 30 * std::sin(a), 0, g.z + 30 * std::cos(a)};
            golem->Apply();
            golem->WakeUp();
            ++golems;
        }
        for (int i = 0; i < 30; ++i) engine.RunFrame(s, 1.0 / 30);
        // The boss attacks no more in the window: the step measured is that of what flies.
        if (auto* goal = dynamic_cast<grim::GroundAttackAlastorB*>(king->_CustomAiStates.at(0).get())) {
            for (double* t : {&goal->TimeBetweenHit, &goal->TimeBetweenWall, &goal->TimeBetweenZieje,
                              &goal->TimeBetweenFireball, &goal->TimeBetweenShock})
                *t = 1e6;
            goal->lastTimeShock = king->Brain()->_currentTime;
        }
        king->Firewall();
        for (int i = 0; i < 8; ++i) king->FireballCreate();
        king->FireballsThrow();
        s.GObjects.Elements([&](grim::CObject& o) {
            if (auto* part = dynamic_cast<grim::WallPart*>(&o)) {
                part->TimeToLive = 10000;
                ++parts;
            }
            if (dynamic_cast<grim::KingFireball*>(&o)) ++fireballs;
        });
        s.Game.Active = true;
        // Containers reach their size.
        for (int i = 0; i < 5; ++i) s.GObjects.Update();
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    grim::AlastorKing* king = nullptr;
    int golems = 0, parts = 0, fireballs = 0;
    bool loaded = false;
};

void BM_AlastorKingFightStep(benchmark::State& state) {
    auto fight = std::make_unique<Fight>();
    if (!fight->king || fight->golems != 6 || fight->parts != 9 || fight->fireballs != 8) {
        state.SkipWithError("the land of shadows, its boss, golems, wall or volley did not stand");
        return;
    }
    long long allocs = 0, steps = 0;
    int inWindow = 0;
    for (auto _ : state) {
        if (inWindow == kWindow) {
            state.PauseTiming();
            fight.reset();
            fight = std::make_unique<Fight>();
            inWindow = 0;
            state.ResumeTiming();
        }
        const long long before = grim::bench::HeapAllocations();
        fight->s.GObjects.Update();
        allocs += grim::bench::HeapAllocations() - before;
        ++steps;
        ++inWindow;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps ? steps : 1);
}
BENCHMARK(BM_AlastorKingFightStep)->Unit(benchmark::kMicrosecond);

}  // namespace
