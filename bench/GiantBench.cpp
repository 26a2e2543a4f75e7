// Benchmark of the Giant's fight at its busiest: the enclave of the bundled data after the chain's
// break, the Giant in the middle of a tornado's suction (the player in the open within its reach),
// thirty zombies it raised hunting the player and a dozen stakes in the ground. One logic step:
// the frame's tick and the step's update of every object (goal: under 100 us, no allocation).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "Templates/Monsters/Giant/Giant.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

struct Fight {
    Fight() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        engine.CallLog().SetEnabled(false);
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C1L5_Enclave");
        s.Game.OnPlay(true);
        s.GObjects.Reserve(256);
        giant = dynamic_cast<grim::Giant*>(s.GObjects.Find("Giant_Arena"));
        if (!loaded || !giant || !s.Player || !giant->Brain()) return;
        s.GOD = true;
        for (int i = 0; i < 30; ++i) engine.RunFrame(s, 1.0 / 30);
        // Thirty zombies round the fist's blow, a dozen stakes under the player.
        giant->tun.spawnCount = std::array<int, 2>{30, 30};
        giant->tun.MaxActorsOnLevel = 100;
        const grim::Vec3 palm = giant->GetJointPos("dlo_prawa_root");
        const grim::Vec3 pos = engine.Entity().GetPosition(giant->_Entity);
        engine.Entity().SetPosition(giant->_Entity, {pos.x, pos.y + 2 - palm.y, pos.z});
        giant->Spawn();
        engine.Entity().SetPosition(giant->_Entity, pos);
        giant->_spawns.clear();
        for (int i = 0; i < 12; ++i) giant->CreateSpike();
        // The break is over; the tornado is asked for and runs into its suction.
        giant->_ABdone = true;
        giant->_actions.clear();
        giant->EnterTornadoPhase(*giant->Brain());
        giant->Brain()->_submode = "sucking";
        for (int i = 0; i < 200 && !giant->Plays("zasysa"); ++i) engine.RunFrame(s, 1.0 / 30);
        for (int i = 0; i < 30; ++i) engine.RunFrame(s, 1.0 / 30);
        zombies = 0;
        s.GObjects.Elements([&](grim::CObject& o) { zombies += o.BaseObj == "Zombie_Soldier_MStar_forGiant.CActor"; });
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    grim::Giant* giant = nullptr;
    bool loaded = false;
    int zombies = 0;
};

void BM_GiantFightStep(benchmark::State& state) {
    Fight f;
    if (!f.giant || !f.giant->Plays("zasysa") || !f.giant->_shakeCam || f.zombies != 30) {
        state.SkipWithError("the fight did not reach the tornado's suction with thirty zombies");
        return;
    }
    const long long before = grim::bench::HeapAllocations();
    long long steps = 0;
    for (auto _ : state) {
        f.s.GObjects.Tick(1.0 / 30);
        f.s.GObjects.Update();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(steps ? steps : 1);
    state.counters["zombies"] = f.zombies;
}
BENCHMARK(BM_GiantFightStep)->Unit(benchmark::kMicrosecond);

}  // namespace
