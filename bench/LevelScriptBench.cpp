// Benchmarks of the level scripts: binding a campaign script with its first-play kit (the level
// file excluded), the card status, a step's 1,000 mesh-group collisions and one sound-zone check.
// The engine's call record is switched off: what is measured is the scripts' own work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/CPlayer/CPlayer.h"
#include "Levels/LevelEffects.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

namespace fs = std::filesystem;

// A data folder with the bridge and the factory (with its zone area), removed at the end.
class LevelData {
public:
    LevelData() {
        root_ = fs::temp_directory_path() /
                ("grimvane-levelbench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        Write("LScripts/Main/Lang_English.txt", "1: Yes\n404: Find every secret\n408: Kill thirty\n");
        Write("LScripts/Templates/TStomp.CProcess", "o.Strength = 0\n");
        Write("Levels/C2L1_Bridge/C2L1_Bridge.CLevel", "o.Map = \"\"\n");
        Write("Levels/C3L2_Factory/C3L2_Factory.CLevel", "o.Map = \"\"\n");
        Write("Levels/C3L2_Factory/CArea/ConveyorBeltSound.CArea", "o.Pos = {-5, 0, -5}\no.Size = {10, 5, 10}\n");
    }
    ~LevelData() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& Root() const { return root_; }

private:
    void Write(const std::string& rel, const std::string& text) const {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    fs::path root_;
};

struct LevelBench {
    explicit LevelBench(const std::string& level) : eng(data.Root()) {
        eng.CallLog().SetEnabled(false);
        s = std::make_unique<grim::Session>(eng.engine());
        grim::RunLoader(*s);
        s->Game.Init();
        (void)s->Game.LoadLevel(level);
        s->Game.OnPlay(true);
    }
    LevelData data;
    grim::headless::HeadlessEngine eng;
    std::unique_ptr<grim::Session> s;
};

void BM_BindScriptAndFirstPlayKit(benchmark::State& state) {
    LevelBench b("C2L1_Bridge");
    const grim::LevelHooks* hooks = b.s->LevelScripts.Find("C2L1_Bridge");
    grim::CLevel& lev = *b.s->Lev;
    for (auto _ : state) {
        lev.BindScript(hooks);
        lev.Hooks->OnPlay(lev, true);
        benchmark::DoNotOptimize(b.s->Player.get()->Ammo);
    }
}
BENCHMARK(BM_BindScriptAndFirstPlayKit);

void BM_GetCardStatus(benchmark::State& state) {
    LevelBench b("C2L1_Bridge");
    b.s->Game.EndOfLevelActive = true;
    grim::CLevel& lev = *b.s->Lev;
    for (auto _ : state) benchmark::DoNotOptimize(lev.CardStatus());
}
BENCHMARK(BM_GetCardStatus);

void BM_ThousandGroupCollisionsInAStep(benchmark::State& state) {
    LevelBench b("C2L1_Bridge");
    grim::CLevel& lev = *b.s->Lev;
    int step = 100;
    for (auto _ : state) {
        b.s->Game.currentTime = step += 2;
        for (int i = 0; i < 1000; ++i) lev.OnMeshGroupCollision(i % 2 ? 70 : 28, {1.0 * i, 2, 3});
        state.PauseTiming();
        b.eng.Particles().Step(100);  // the dust burns out between steps, as in play
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandGroupCollisionsInAStep);

void BM_SoundZoneCheck(benchmark::State& state) {
    LevelBench b("C3L2_Factory");
    grim::CLevel& lev = *b.s->Lev;
    b.s->PX = 0, b.s->PY = 0, b.s->PZ = 0;
    const grim::SoundZone zone{"ConveyorBeltSound", "ConveyorBeltSoundCheck", "misc/tasmiociag-loop"};
    grim::CheckSoundZone(lev, zone);  // the sound plays: later checks find the player inside
    for (auto _ : state) grim::CheckSoundZone(lev, zone);
}
BENCHMARK(BM_SoundZoneCheck);

}  // namespace
