// libFuzzer target of the model catalogue's reader: any model text is read without a crash, and
// every joint and animation it keeps is within the bounds that the engine relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "headless/ModelCatalogue.h"
#include "stock/AssignmentReader.h"

namespace {

using namespace grim::headless;

// Trapping makes the fuzzer stop on the input and keep it; since the call does not return, later
// checks may assume that the earlier ones held.
[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "model reader broken: %s\n", what);
    __builtin_trap();
}

// The bound itself is allowed. A NaN coordinate fails, since a comparison with NaN is false.
bool Within(grim::Vec3 v, double bound) {
    return std::abs(v.x) <= bound && std::abs(v.y) <= bound && std::abs(v.z) <= bound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int logged = 0;
    const ModelInfo m = ReadModel(text, "fuzz.model", [&](const std::string&) { ++logged; });
    if (logged > grim::BadLineLog::kShown + 1) Broken("more log lines than the bad-line log shows");
    if (m.joints.size() > kMaxModelJoints || m.animations.size() > kMaxModelAnimations) Broken("too many entries");
    std::set<std::string> names;
    for (const ModelJoint& j : m.joints) {
        // insert gives false in second for a name already in the set, so one pass finds both empty
        // and repeated names.
        if (j.name.empty() || !names.insert(j.name).second) Broken("a joint without a name, or given twice");
        if (!Within(j.offset, kMaxModelOffset)) Broken("a joint offset beyond its bound");
    }
    for (const ModelAnimation& a : m.animations) {
        // Written as a negated range so that a NaN length is caught too; 0 is refused and the
        // maximum itself is allowed.
        if (!(a.length > 0 && a.length <= kMaxAnimationLength)) Broken("an animation length out of its range");
        if (!Within(a.velocity, kMaxModelSpeed)) Broken("an animation speed beyond its bound");
        if (m.AnimationIndex(a.name) < 0) Broken("an animation not found by its name");
    }
    // The set drops repeats: three materials of which two are equal leave 2 in the set against 3
    // in the list.
    std::set<std::string> materials(m.materials.begin(), m.materials.end());
    if (materials.size() != m.materials.size()) Broken("a material given twice");
    return 0;
}
