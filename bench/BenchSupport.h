// What the benchmarks share: the program's heap allocation count, from its one replaced
// operator new, and the measured loop of frames that reports a frame's allocations.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Main/GameContext.h"

namespace grim {
class FrameCallbacks;
namespace headless {
class HeadlessEngine;
}
}  // namespace grim

namespace grim::bench {

// The allocations made by the program so far.
long long HeapAllocations();

// Runs warm-up frames of 1/30 s (one logic step each; containers reach their size), then the
// measured frames; gives the number of frames measured and sets the counter allocs_per_frame.
long long MeasureFrames(benchmark::State& state, headless::HeadlessEngine& engine, FrameCallbacks& game, int warmUp);

// Counts the game's notices that a benchmark reports per frame or step.
struct WorkCounts : GameObserver {
    void AnimEventFired(const CActor&) override { ++animEvents; }
    void BrainSighting(const CActor&) override { ++sightings; }
    std::uint64_t animEvents = 0, sightings = 0;
};

}  // namespace grim::bench
