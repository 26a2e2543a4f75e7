// The heap allocations counted by the benchmarks' own operator new (defined in FrameLoopBench.cpp,
// one for the whole benchmark program), so that any benchmark can report what a step allocates.
#pragma once

namespace grim::bench {

// Allocations made since the program started.
long long AllocationCount();

}  // namespace grim::bench
