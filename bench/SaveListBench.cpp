// Benchmarks of the save list and the multiplayer front end: listing and sorting 500 saves from
// disk (each information file read once), writing 100 favourites to favorites.ini, and switching
// the map table's mode with 40 maps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "HUD/GrimMenu.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

namespace fs = std::filesystem;

// A session with the menu loaded, over an empty data folder and a home of its own.
struct FrontSession {
    FrontSession()
        : dir(fs::temp_directory_path() / ("grimvane-bench-saves-" + std::to_string(std::random_device{}()))),
          engine({}, (fs::create_directories(dir), dir)),
          S(engine.engine()) {
        grim::RunLoader(S);
        engine.Menus().KeepCallLog(false);
    }
    ~FrontSession() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    grim::headless::HeadlessEngine engine;
    grim::Session S;
};

void BM_ListAndSort500Saves(benchmark::State& state) {
    FrontSession f;
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        const fs::path folder = f.dir / "SaveGames" / std::to_string(i);
        fs::create_directories(folder);
        std::ofstream(folder / "SaveGame.Info")
            << "o.Type = \"Normal\"\no.Version = 1\no.Level = \"C" << rng() % 5 << "L" << rng() % 8
            << "_Level\"\no.LevelTime = " << rng() % 4000 << "\no.Date = \"2024-01-02\"\no.Time = \"10:11\"\n"
            << "o.Difficulty = " << rng() % 4 << "\no.Timestamp = " << 20240000000000ull + rng() % 1000000
            << "\no.Sequence = " << i << "\no.Demo = false\n";
    }
    grim::CGrimMenu& m = *f.S.GrimMenu;
    m.ActivateScreen(m.FindScreen("LoadSaveMenu"));
    // Each run chooses a column afresh, so the sort of every run goes the normal way.
    const char* sorts[] = {"date", "level", "time", "diff"};
    std::size_t n = 0;
    for (auto _ : state) {
        m.lastSaveSort.clear();
        m.ReloadSaveGameList("SaveList", sorts[n++ % 4]);
    }
    state.counters["rows"] = static_cast<double>(f.engine.Menus().SaveRows("SaveList")->size());
}
BENCHMARK(BM_ListAndSort500Saves)->Unit(benchmark::kMillisecond);

void BM_Write100Favourites(benchmark::State& state) {
    FrontSession f;
    grim::CGrimMenu& m = *f.S.GrimMenu;
    for (int i = 0; i < 100; ++i)
        m.favServers.push_back("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ":3455");
    for (auto _ : state) benchmark::DoNotOptimize(m.SaveFavoriteServers());
}
BENCHMARK(BM_Write100Favourites)->Unit(benchmark::kMicrosecond);

// The switch with the configuration's save, a file write, left out: the layer's part alone.
void BM_UpdateMapTable40Maps(benchmark::State& state) {
    FrontSession f;
    grim::CGrimMenu& m = *f.S.GrimMenu;
    grim::Value maps = grim::Value::NewTable();
    for (int i = 0; i < 40; ++i) maps.AsTable()->list.emplace_back("dm_map" + std::to_string(i));
    f.S.Cfg.Set("ServerMapsDUE", maps);
    f.S.Cfg.Set("ServerMapsCTF", maps);
    f.S.Cfg.Set("GameMode", "Duel");
    m.ActivateScreen(m.FindScreen("CreateServerMenu"));
    f.engine.SetReadOnly(true);
    const char* modes[] = {"Capture The Flag", "Duel"};
    std::size_t n = 0;
    for (auto _ : state) m.UpdateMapTable("MapSelect", modes[n++ % 2]);
    state.counters["maps"] = static_cast<double>(m.mapsOnServer.size());
}
BENCHMARK(BM_UpdateMapTable40Maps)->Unit(benchmark::kMicrosecond);

// The same switch with the configuration written whole to disk, as the game does it.
void BM_UpdateMapTable40MapsWithSave(benchmark::State& state) {
    FrontSession f;
    grim::CGrimMenu& m = *f.S.GrimMenu;
    grim::Value maps = grim::Value::NewTable();
    for (int i = 0; i < 40; ++i) maps.AsTable()->list.emplace_back("dm_map" + std::to_string(i));
    f.S.Cfg.Set("ServerMapsDUE", maps);
    f.S.Cfg.Set("ServerMapsCTF", maps);
    f.S.Cfg.Set("GameMode", "Duel");
    m.ActivateScreen(m.FindScreen("CreateServerMenu"));
    const char* modes[] = {"Capture The Flag", "Duel"};
    std::size_t n = 0;
    for (auto _ : state) m.UpdateMapTable("MapSelect", modes[n++ % 2]);
}
BENCHMARK(BM_UpdateMapTable40MapsWithSave)->Unit(benchmark::kMicrosecond);

}  // namespace
