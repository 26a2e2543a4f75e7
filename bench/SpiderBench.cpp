// Benchmark of the armoured spider at its busiest: a logic step of the spider in its armour
// phase with an attack under way that holds its idle goal (the radar's trace), the leg-tip blast
// of every brain step, and a flame that the frame hook follows and a check burns with.
// Goal: under 50 us a step, no allocation in a steady step.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Main/Definitions.h"
#include "Main/Session.h"
#include "Templates/Monsters/Panzer_Spider/Panzer_Spider.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

struct Pentagon {
    Pentagon() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C6L4_Pentagon");
        s.Game.OnPlay(true);
        spider = dynamic_cast<grim::Panzer_Spider*>(s.GObjects.Find("Spider"));
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    grim::Panzer_Spider* spider = nullptr;
    bool loaded = false;
};

void BM_SpiderPhase2Step(benchmark::State& state) {
    Pentagon p;
    grim::Panzer_Spider* a = p.spider;
    if (!p.loaded || !a || !a->Brain() || a->Brain()->_goals.size() != 2) {
        state.SkipWithError("the pentagon or its spider's goals did not load");
        return;
    }
    for (int i = 0; i < 30; ++i) p.engine.RunFrame(p.s, 1.0 / 30);
    grim::DamageCall hit;
    hit.damage = 900;
    hit.attackType = grim::AttackTypes::Shotgun;
    a->OnDamage(hit);
    // Past the shock countdown, walking its walk area.
    for (int i = 0; i < 90; ++i) p.engine.RunFrame(p.s, 1.0 / 30);
    // The flame's attack holds the idle goal; its animation loops, so the attack never ends.
    auto* idle = static_cast<grim::IdleSpiderGoal*>(a->_CustomAiStates[0].get());
    idle->_mode = "atak2";
    a->SetAnim("atak2", true);
    a->StartFlame();
    p.engine.Sound().KeepRecords(false);
    for (int i = 0; i < 120; ++i) {
        a->Tick(1.0 / 30);
        a->Update();
        a->CheckFlame();
    }
    if (a->_phase != 1 || a->_flameFX == grim::NoEntity) {
        state.SkipWithError("the spider left its armour phase or its flame");
        return;
    }
    const long long before = grim::bench::HeapAllocations();
    long long steps = 0;
    for (auto _ : state) {
        a->Tick(1.0 / 30);
        a->Update();
        a->CheckFlame();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(steps ? steps : 1);
    state.counters["flame_on"] = a->_flameFX != grim::NoEntity ? 1 : 0;
}
BENCHMARK(BM_SpiderPhase2Step)->Unit(benchmark::kMicrosecond);

}  // namespace
