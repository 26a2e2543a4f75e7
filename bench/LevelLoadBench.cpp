// Benchmarks of the level load: a level folder of 500 object files loaded, and the level clear
// after it; both check that the clear gives every engine entity back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

namespace fs = std::filesystem;

// A data folder with one level of `objects` object files over a few templates, removed at the end.
class BenchData {
public:
    explicit BenchData(int objects) {
        // The steady clock's tick count makes the folder name differ from run to run, so a folder
        // left by an earlier run is not mixed into this one.
        root_ = fs::temp_directory_path() /
                ("grimvane-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        Write("LScripts/Main/Lang_English.txt", "1: Yes\n");
        Write("LScripts/Templates/Ghoul.CActor", "o.Health = 60\no.throwHeart = true\no.WalkSpeed = 1.5\n");
        Write("LScripts/Templates/Coin.CItem", "o.Value = 1\n");
        Write("LScripts/Templates/PlayerLight.CLight", "o.Range = 10\n");
        Write("LScripts/Templates/TStomp.CProcess", "o.Strength = 0\n");
        Write("Levels/Bench/Bench.CLevel", "o.Map = \"bench.map\"\no.Pos = {0, 1.8, 0}\n");
        // Urn is the one template kept in the level's own folder; the urn objects below name it as
        // their BaseObj just as the others name the shared templates.
        Write("Levels/Bench/Templates/Urn.CItem",
              "o.DestroyPack = \"shards\"\no.Destroy = {Treasures = {{3, \"g\"}, {5, \"s\"}}}\n");
        std::string map;
        for (int i = 0; i < 20; ++i) map += "Wall_" + std::to_string(i) + " " + std::to_string(i) + " 0 0\n";
        Write("Maps/bench.map", map);
        // Only the first 10 of the map's 20 walls get a file here. These files come on top of
        // `objects` and are not part of the count that BM_LoadLevel500 expects.
        for (int i = 0; i < 10; ++i)
            Write("Levels/Bench/MapEntities/Wall_" + std::to_string(i) + ".EMesh", "o.Visible = true\n");
        for (int i = 0; i < objects; ++i) {
            const std::string n = std::to_string(i);
            const std::string pos = "o.Pos = {" + n + ", 0, " + std::to_string(i % 17) + "}\n";
            // The remainder fixes the mix: 500 objects give 200 ghouls and 100 each of coins, urns
            // and spawn points. For i = 23 the remainder is 3, so Urn_23 is written at x = 23, z =
            // 23 % 17 = 6.
            switch (i % 5) {
                case 0:
                case 1:
                    Write("Levels/Bench/CActor/Ghoul_" + n + ".CActor", "o.BaseObj = \"Ghoul.CActor\"\n" + pos);
                    break;
                case 2:
                    Write("Levels/Bench/CItem/Coin_" + n + ".CItem", "o.BaseObj = \"Coin.CItem\"\n" + pos);
                    break;
                case 3:
                    Write("Levels/Bench/CItem/Urn_" + n + ".CItem", "o.BaseObj = \"Urn.CItem\"\n" + pos);
                    break;
                default:
                    Write("Levels/Bench/CSpawnPoint/Spawn_" + n + ".CSpawnPoint",
                          "o.SpawnTemplate = \"Ghoul.CActor\"\no.GroupCount = 2\no.GroupSize = 3\n" + pos);
            }
        }
    }
    ~BenchData() {
        std::error_code ec;
        // The overload with an error code reports a failed removal through `ec` instead of
        // throwing, which in a destructor would end the program.
        fs::remove_all(root_, ec);
    }
    const fs::path& Root() const { return root_; }

private:
    void Write(const std::string& rel, const std::string& text) {
        const fs::path p = root_ / rel;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before a loader opens it.
        std::ofstream(p) << text;
    }
    fs::path root_;
};

struct BenchGame {
    explicit BenchGame(const fs::path& data) : engine(data), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        // Taken after Init and before any level is loaded, so entities that the game itself holds
        // are not counted as left behind.
        baseline = engine.LiveEntityCount();
    }
    // False (with the reason on the state) when the clear left something behind.
    bool CheckReleased(benchmark::State& state) {
        // Entities must return to the baseline, while the game's object list must be empty.
        if (engine.LiveEntityCount() == baseline && s.GObjects.LiveCount() == 0) return true;
        state.SkipWithError("the level clear left entities or objects behind");
        return false;
    }
    // The engine stays declared before the session: the session is built from it and, members
    // being destroyed in reverse order, goes first.
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    std::size_t baseline = 0;
};

void BM_LoadLevel500(benchmark::State& state) {
    BenchData data(500);
    BenchGame g(data.Root());
    for (auto _ : state) {
        g.s.Game.LoadLevel("Bench");
        // Only LoadLevel is timed; the play start, the clear and its check run with the timer
        // stopped, and the clear lets the next pass load into an emptied game.
        state.PauseTiming();
        if (g.s.Game.ObjectFilesLoaded != 500) state.SkipWithError("not every object file was loaded");
        g.s.Game.OnPlay(true);
        g.s.Game.Clear();
        const bool released = g.CheckReleased(state);
        state.ResumeTiming();
        if (!released) break;
    }
    state.counters["objects"] = 500;
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LoadLevel500)->Unit(benchmark::kMillisecond);

void BM_ClearAfterLoad500(benchmark::State& state) {
    BenchData data(500);
    BenchGame g(data.Root());
    for (auto _ : state) {
        // The reverse of the load benchmark: every pass needs a freshly loaded level to clear, and
        // building it stays out of the time.
        state.PauseTiming();
        g.s.Game.LoadLevel("Bench");
        g.s.Game.OnPlay(true);
        state.ResumeTiming();
        g.s.Game.Clear();
        if (!g.CheckReleased(state)) break;
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ClearAfterLoad500)->Unit(benchmark::kMillisecond);

}  // namespace
