// Benchmark of the tower boss: a logic step of the bundled C4L4_Alastor on its last floor while
// the monk statues charge him (his charge animation held looping) and his flame burns, so that
// the flame test, the statues' count, the boss bar and the brain all run (goal: under 100 us, no
// allocation in a steady step).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "Templates/Monsters/Alastor/Alastor.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

void BM_AlastorChargeStep(benchmark::State& state) {
    grim::headless::HeadlessEngine engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {});
    grim::Session s(engine.engine());
    grim::RunLoader(s);
    s.Game.Init();
    const bool loaded = !s.Game.LoadLevel("C4L4_Alastor");
    s.Game.OnPlay(true);
    auto* boss = dynamic_cast<grim::Alastor*>(s.GObjects.Find("Alastor"));
    if (!loaded || !boss || !boss->Brain() || boss->_monks.size() != 4) {
        state.SkipWithError("the tower, its boss or its statues did not load");
        return;
    }
    engine.Sound().KeepRecords(false);
    for (int i = 0; i < 30; ++i) engine.RunFrame(s, 1.0 / 30);
    // The last floor: he stands on the axis charging, his flame burning.
    boss->_phase = 1;
    boss->_floorNo = 4;
    boss->ExplodePhase2();
    boss->_ABdo = 1;
    boss->Place({0, 0, 0});
    boss->StartCharge();
    boss->SetAnim("charge", true);
    boss->StartFlame();
    // The player watches from beyond the flame's reach, so that every flame test runs its whole
    // line of points and none of them burns him (a hurt or dead player is no steady state).
    if (grim::CPlayer* p = s.Player.get()) {
        p->_groundx = 0, p->_groundy = 0, p->_groundz = -150;
    }
    for (int i = 0; i < 60; ++i) s.GObjects.Update();
    const long long before = grim::bench::HeapAllocations();
    long long steps = 0;
    for (auto _ : state) {
        s.GObjects.Update();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(steps ? steps : 1);
    if (boss->_flameFX == grim::NoEntity || boss->LivingMonks() != 4 || boss->Animation != "charge")
        state.SkipWithError("the flame or the statues did not last the run");
}
BENCHMARK(BM_AlastorChargeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
