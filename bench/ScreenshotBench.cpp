// Benchmarks of the headless engine's screenshots on the bundled first level during play: the
// picture drawn and encoded, the same written into the home folder, and the end of a frame that
// takes none (its one check).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "headless/Screenshot.h"
#include "port/Loader.h"

namespace {

namespace fs = std::filesystem;

// The first level in play on a 1024 by 768 screen, its HUD drawn, with a home folder of its own.
struct ShotLevel {
    ShotLevel()
        : home(fs::temp_directory_path() /
               ("grimvane-shot-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))),
          engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", home),
          s(engine.engine()) {
        fs::create_directories(home);
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C1L4_Cemetery");
        if (!loaded) return;
        s.Game.OnPlay(true);
        engine.Lock(true);
        for (int i = 0; i < 60; ++i) engine.RunFrame(s, 1.0 / 30);
    }
    ~ShotLevel() {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    fs::path home;
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    bool loaded = false;
};

void BM_ScreenshotPicture(benchmark::State& state) {
    ShotLevel l;
    if (!l.loaded) return state.SkipWithError("level not found");
    const grim::headless::SceneParts scene{l.engine.Geometry(), l.engine.Waypoints(), l.engine.Store(),
                                           l.engine.Paths(), l.engine.Hud()};
    grim::headless::Picture picture;
    std::string png, error;
    for (auto _ : state) {
        if (grim::headless::DrawScreenshot(scene, 1024, 768, picture)) return state.SkipWithError("no picture");
        if (!grim::headless::EncodePng(picture, png, error)) return state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["hud_calls"] = static_cast<double>(l.engine.Hud().DrawCalls().size());
    state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_ScreenshotPicture)->Unit(benchmark::kMillisecond);

// Drawn, encoded and written whole into Screenshots/, as TakeScreenshot does; a fixed number of
// runs, since each is a new file.
void BM_ScreenshotSaved(benchmark::State& state) {
    ShotLevel l;
    if (!l.loaded) return state.SkipWithError("level not found");
    grim::headless::HeadlessScreenshots& shots = l.engine.ScreenshotWriter();
    for (auto _ : state) {
        shots.Request();
        shots.EndFrame(1024, 768);
    }
    if (shots.Saved() != static_cast<int>(state.iterations())) state.SkipWithError(shots.LastError().c_str());
}
BENCHMARK(BM_ScreenshotSaved)->Unit(benchmark::kMillisecond)->Iterations(200);

// What a frame that takes no screenshot pays at its end.
void BM_FrameEndWithoutScreenshot(benchmark::State& state) {
    ShotLevel l;
    if (!l.loaded) return state.SkipWithError("level not found");
    grim::headless::HeadlessScreenshots& shots = l.engine.ScreenshotWriter();
    const long long before = grim::bench::HeapAllocations();
    for (auto _ : state) {
        shots.EndFrame(1024, 768);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = static_cast<double>(grim::bench::HeapAllocations() - before);
    if (shots.Saved() != 0) state.SkipWithError("a screenshot was taken");
}
BENCHMARK(BM_FrameEndWithoutScreenshot);

}  // namespace
