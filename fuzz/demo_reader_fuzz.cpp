// libFuzzer target of the demo reader: any input is read or refused without a crash, and a demo
// that reads writes out to a text that reads back to the same demo.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "headless/HeadlessDemo.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "demo round trip broken: %s\n", what);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace grim::headless;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto demo = ReadDemo(text, error);
    if (!demo) {
        if (error.empty()) Broken("a refusal without a reason");
        return 0;
    }
    if (demo->frames.size() > HeadlessDemo::kMaxFrames) Broken("more frames than the bound");
    for (const DemoFrame& f : demo->frames) {
        if (!(f.delta >= 0 && f.delta <= 3600) || !std::isfinite(f.pos.x) || !std::isfinite(f.pos.y) ||
            !std::isfinite(f.pos.z) || !(f.angleCode >= 0 && f.angleCode <= 65535) || !std::isfinite(f.health) ||
            !std::isfinite(f.armor))
            Broken("a frame value out of its range");
    }
    const std::string written = WriteDemo(*demo);
    const auto again = ReadDemo(written, error);
    if (!again) Broken(("the written demo does not read: " + error).c_str());
    if (again->level != demo->level || again->frames != demo->frames) Broken("the demo read back differs");
    if (WriteDemo(*again) != written) Broken("writing is not stable");
    return 0;
}
