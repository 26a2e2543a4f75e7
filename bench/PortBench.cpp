// Benchmarks of the port layer: one Apply (the weapon's view, the 23 settings and "apply" to the
// host) and the text conversion of a 1 KB text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"
#include "port/Port.h"
#include "port/PortMenu.h"

namespace {

// A session with the menus loaded and the port layer installed, over an empty data folder and a
// home of its own.
struct PortSession {
    PortSession()
        : dir(std::filesystem::temp_directory_path() /
              ("grimvane-bench-port-" + std::to_string(std::random_device{}()))),
          engine({}, (std::filesystem::create_directories(dir), dir)),
          S(engine.engine()) {
        grim::RunLoader(S);
        grim::InstallPort(S);
        engine.PortHost().KeepRecord(false);
    }
    ~PortSession() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    grim::headless::HeadlessEngine engine;
    grim::Session S;
};

void BM_PortApply(benchmark::State& state) {
    PortSession p;
    grim::CPortMenu& port = *p.S.PortMenu;
    const auto before = p.engine.PortHost().Received();
    for (auto _ : state) port.Apply();
    state.counters["commands"] =
        static_cast<double>(p.engine.PortHost().Received() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PortApply);

// A kilobyte of Polish text, half of it letters of two bytes.
void BM_PortTextOneKilobyte(benchmark::State& state) {
    grim::PortText text;
    text.SetLanguage("polish");
    std::string polish;
    while (polish.size() < 1024) polish += "Wyłącz żółć ";
    polish.resize(1024);
    for (auto _ : state) benchmark::DoNotOptimize(text.L("Off", "", "", "", "", "", "", polish));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_PortTextOneKilobyte);

}  // namespace
