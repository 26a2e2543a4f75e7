// libFuzzer target of the assignment reader: any input must neither crash it nor break the
// round trip of what it reads (see AssignmentOracle.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "AssignmentOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string problem = grim::fuzzcheck::CheckRoundTrip(text);
    if (!problem.empty()) {
        std::fprintf(stderr, "round trip broken: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
