// Benchmarks of the console: a typed line of ten chained commands (each part saves config.ini, as
// the dispatcher does), the save after a command alone (about 250 settings, written whole and
// renamed), and Tab completion over the registry. The chain's cost without its saves is the first
// figure less ten of the second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace {

constexpr std::size_t kSettings = 250;

struct ConsoleHome {
    ConsoleHome()
        : dir(std::filesystem::temp_directory_path() /
              ("grimvane-bench-console-" + std::to_string(std::random_device{}()))),
          engine({}, (std::filesystem::create_directories(dir), dir)),
          S(engine.engine()) {
        for (std::size_t i = 0; S.Cfg.settings.fields.size() < kSettings; ++i)
            S.Cfg.Set("BenchSetting" + std::to_string(i), static_cast<double>(i) * 0.37);
        S.Cfg.Save();
    }
    ~ConsoleHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    grim::headless::HeadlessEngine engine;
    grim::Session S;
};

// Ten commands that answer nothing in a single game, so the console's message list stays small.
const std::string kChain =
    "showweapon 1;\\showtimer 0;\\showtimercountup 1;\\showfps 1;\\kill;\\ready;\\notready;\\break;"
    "\\serverinfo;\\showweapon 0";

void BM_ConsoleChainOfTen(benchmark::State& state) {
    ConsoleHome h;
    for (auto _ : state) h.S.Console.OnCommand(kChain);
    state.counters["commands_per_line"] = 10;
}
BENCHMARK(BM_ConsoleChainOfTen)->Unit(benchmark::kMicrosecond);

void BM_ConsoleSaveAfterCommand(benchmark::State& state) {
    ConsoleHome h;
    for (auto _ : state) h.S.Cfg.Save();
    state.counters["settings"] = static_cast<double>(h.S.Cfg.settings.fields.size());
}
BENCHMARK(BM_ConsoleSaveAfterCommand)->Unit(benchmark::kMicrosecond);

// Tab on texts of one match (the edit line only) and of none; the list of several matches adds
// message lines, which the headless console keeps, so its runs are counted.
void BM_ConsoleTabCompletion(benchmark::State& state) {
    ConsoleHome h;
    const std::string texts[] = {"rel", "\\gvweapo", "zzz", "Timel"};
    std::size_t i = 0;
    for (auto _ : state) h.S.Console.OnPrompt(texts[i++ % 4]);
}
BENCHMARK(BM_ConsoleTabCompletion)->Unit(benchmark::kMicrosecond);

void BM_ConsoleTabCompletionList(benchmark::State& state) {
    ConsoleHome h;
    for (auto _ : state) h.S.Console.OnPrompt("ma");
}
BENCHMARK(BM_ConsoleTabCompletionList)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
