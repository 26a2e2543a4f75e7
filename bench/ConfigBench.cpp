// Benchmarks of the configuration file: reading (file, parse, repairs) and writing (render, atomic
// write) a config.ini of 300 settings, the parse and render steps alone, and a config.ini whose
// one list has 100,000 elements, which only linear walks over lists read and write in good time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "stock/AssignmentReader.h"

namespace {

constexpr std::size_t kSettings = 300;

// A home folder with a config.ini of kSettings settings: the defaults, padded with settings of
// every kind added at run time.
struct ConfigHome {
    ConfigHome()
        : dir(std::filesystem::temp_directory_path() /
              ("grimvane-bench-cfg-" + std::to_string(std::random_device{}()))),
          engine({}, (std::filesystem::create_directories(dir), dir)),
          S(engine.engine()) {
        for (std::size_t i = 0; S.Cfg.settings.fields.size() < kSettings; ++i) {
            const std::string key = "BenchSetting" + std::to_string(i);
            switch (i % 4) {
                case 0:
                    S.Cfg.Set(key, static_cast<double>(i) * 0.37);
                    break;
                case 1:
                    S.Cfg.Set(key, "text \"" + std::to_string(i) + "\" with\nescapes");
                    break;
                case 2:
                    S.Cfg.Set(key, i % 8 == 2);
                    break;
                default:
                    S.Cfg.Set(key, grim::Value::List({1, 2.5, "three", true}));
            }
        }
        S.Cfg.Save();
    }
    ~ConfigHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    grim::headless::HeadlessEngine engine;
    grim::Session S;
};

// A home folder whose config.ini holds the defaults and a server map list of kLongList names.
constexpr std::size_t kLongList = 100000;
struct LongListHome : ConfigHome {
    LongListHome() {
        auto list = std::make_shared<grim::Table>();
        list->list.reserve(kLongList);
        for (std::size_t i = 0; i < kLongList; ++i) list->list.emplace_back("DM_Map" + std::to_string(i));
        S.Cfg.Set("ServerMaps", grim::Value(std::move(list)));
        S.Cfg.Save();
    }
};

void BM_ConfigLongListWrite(benchmark::State& state) {
    LongListHome home;
    for (auto _ : state) home.S.Cfg.Save();
    state.counters["elements"] = static_cast<double>(kLongList);
}
BENCHMARK(BM_ConfigLongListWrite)->Unit(benchmark::kMillisecond);

void BM_ConfigLongListRead(benchmark::State& state) {
    LongListHome home;
    for (auto _ : state) {
        home.S.Cfg.LoadFile();
        benchmark::DoNotOptimize(home.S.Cfg.Get("ServerMaps").AsTable()->list.size());
    }
    state.counters["elements"] = static_cast<double>(home.S.Cfg.Get("ServerMaps").AsTable()->list.size());
}
BENCHMARK(BM_ConfigLongListRead)->Unit(benchmark::kMillisecond);

void BM_ConfigRead(benchmark::State& state) {
    ConfigHome home;
    for (auto _ : state) {
        home.S.Cfg.LoadFile();
        benchmark::DoNotOptimize(home.S.Cfg.settings.fields.size());
    }
    state.counters["settings"] = static_cast<double>(home.S.Cfg.settings.fields.size());
}
BENCHMARK(BM_ConfigRead)->Unit(benchmark::kMicrosecond);

void BM_ConfigWrite(benchmark::State& state) {
    ConfigHome home;
    for (auto _ : state) home.S.Cfg.Save();
}
BENCHMARK(BM_ConfigWrite)->Unit(benchmark::kMicrosecond);

void BM_ConfigParseOnly(benchmark::State& state) {
    ConfigHome home;
    const std::string text = home.S.Cfg.SavedText();
    for (auto _ : state) {
        auto lines = grim::ReadAssignments(text, "config.ini", {});
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConfigParseOnly)->Unit(benchmark::kMicrosecond);

void BM_ConfigRenderOnly(benchmark::State& state) {
    ConfigHome home;
    for (auto _ : state) {
        std::string text = home.S.Cfg.SavedText();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ConfigRenderOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
