// Benchmarks of the menus: showing the controls screen (about 80 library items), checking and
// running a 300-character action text, and applying the video screen without its save.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "HUD/GrimMenu.h"
#include "Main/Session.h"
#include "Menu/MenuActions.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

// A session with the menu loaded, over an empty data folder and a home of its own.
struct MenuSession {
    MenuSession()
        : dir(std::filesystem::temp_directory_path() /
              ("grimvane-bench-menu-" + std::to_string(std::random_device{}()))),
          engine({}, (std::filesystem::create_directories(dir), dir)),
          S(engine.engine()) {
        grim::RunLoader(S);
        // The call log is the test's reader; the benchmark measures the layer.
        engine.Menus().KeepCallLog(false);
    }
    ~MenuSession() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    grim::headless::HeadlessEngine engine;
    grim::Session S;
};

void BM_ActivateControlsConfig(benchmark::State& state) {
    MenuSession m;
    const auto screen = m.S.GrimMenu->FindScreen("ControlsConfig");
    for (auto _ : state) m.S.GrimMenu->ActivateScreen(screen);
    state.counters["items"] = static_cast<double>(m.engine.Menus().ItemNames().size());
}
BENCHMARK(BM_ActivateControlsConfig)->Unit(benchmark::kMicrosecond);

void BM_RunActionText(benchmark::State& state) {
    MenuSession m;
    // Operations whose engine side only sets a flag, so that the engine's recording of calls
    // stays out of the figure.
    std::string text = "if Game.GameInProgress then GMENU.Activate(false) end";
    while (text.size() < 280) text += "; Game.Difficulty = 2; GMENU.Activate(true)";
    state.counters["chars"] = static_cast<double>(text.size());
    for (auto _ : state) m.S.GrimMenu->RunAction(text);
}
BENCHMARK(BM_RunActionText)->Unit(benchmark::kMicrosecond);

void BM_ApplyVideoOptions(benchmark::State& state) {
    MenuSession m;
    m.S.GrimMenu->ActivateScreen(m.S.GrimMenu->FindScreen("VideoOptions"));
    // The walk and the writers; the save, a file write, is left out as the goal says.
    for (auto _ : state) m.S.GrimMenu->WriteScreen(true);
}
BENCHMARK(BM_ApplyVideoOptions)->Unit(benchmark::kMicrosecond);

}  // namespace
