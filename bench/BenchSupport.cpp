// The benchmarks' counting operator new and measured frame loop.
#include "BenchSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace {

// Only grows, since frees are not subtracted; a cost is the difference between two readings.
std::atomic<long long> gAllocations{0};

}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The default new[] calls this one too, so arrays are counted.
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure and throw, so zero bytes become
    // one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace grim::bench {

long long HeapAllocations() {
    return gAllocations.load(std::memory_order_relaxed);
}

long long MeasureFrames(benchmark::State& state, headless::HeadlessEngine& engine, FrameCallbacks& game, int warmUp) {
    constexpr double kDelta = 1.0 / 30;
    for (int i = 0; i < warmUp; ++i) engine.RunFrame(game, kDelta);
    // Read after the warm-up, so its allocations stay out of the figure.
    const long long before = HeapAllocations();
    long long frames = 0;
    for (auto _ : state) {
        engine.RunFrame(game, kDelta);
        ++frames;
    }
    // 90 allocations over 30 frames give 3.0; with no frames the divisor is 1.
    state.counters["allocs_per_frame"] =
        static_cast<double>(HeapAllocations() - before) / static_cast<double>(frames ? frames : 1);
    return frames;
}

}  // namespace grim::bench
