// The headless HUD's texel sizes: a material reads the size its path has now, however the driver's
// sizes and the material's making were ordered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "headless/HeadlessHud.h"

namespace grim::headless {
namespace {

// Each case works on a HUD of its own, returns a material handle, and has its size read back
// through this helper, which turns the two output values into a pair that compares in one step.
// Both sides start at 0, which no case expects, so a size call that left them untouched would fail
// instead of passing as a missing picture. The second test follows handles through release and
// checks what a dead one still answers.
std::pair<int, int> SizeOf(const HeadlessHud& hud, MaterialHandle m) {
    int w = 0, h = 0;
    hud.MaterialSize(m, w, h);
    return {w, h};
}

TEST(HeadlessHudSizes, AMaterialReadsItsPathsSizeWhateverTheOrder) {
    struct Case {
        const char* what;
        std::function<MaterialHandle(HeadlessHud&)> run;
        std::pair<int, int> size;
    };
    // The answer for a missing picture, a released handle or an unknown one is -1 on both sides. A
    // size of 32 by -4 therefore reads as {-1, -1} and not as {32, -1}.
    const Case cases[] = {
        {"size set before the material",
         [](HeadlessHud& h) {
             h.SetTextureSize("a", 32, 16);
             return h.GetMaterial("a");
         },
         {32, 16}},
        {"size set after the material",
         [](HeadlessHud& h) {
             const MaterialHandle m = h.GetMaterial("a");
             h.SetTextureSize("a", 32, 16);
             return m;
         },
         {32, 16}},
        {"default set after the material",
         [](HeadlessHud& h) {
             // The material exists before there is any size for it, so its size has to be looked
             // up when asked for or updated when the default changes.
             const MaterialHandle m = h.CreateMaterial("a", 3);
             h.SetDefaultTextureSize(64, 64);
             return m;
         },
         {64, 64}},
        {"the path's own size over the default",
         [](HeadlessHud& h) {
             const MaterialHandle m = h.GetMaterial("a");
             h.SetTextureSize("a", 8, 8);
             // The default comes last here and still must not replace the 8 by 8 set for the path
             // itself.
             h.SetDefaultTextureSize(64, 64);
             return m;
         },
         {8, 8}},
        {"no size: missing", [](HeadlessHud& h) { return h.GetMaterial("a"); }, {-1, -1}},
        {"one negative side: missing",
         [](HeadlessHud& h) {
             h.SetTextureSize("a", 32, -4);
             return h.GetMaterial("a");
         },
         {-1, -1}},
        {"released",
         [](HeadlessHud& h) {
             h.SetTextureSize("a", 32, 16);
             const MaterialHandle m = h.GetMaterial("a");
             h.ReleaseMaterial(m);
             return m;
         },
         {-1, -1}},
        {"made again after its release, resized meanwhile",
         [](HeadlessHud& h) {
             h.SetTextureSize("a", 32, 16);
             h.ReleaseMaterial(h.GetMaterial("a"));
             // No material of this path is alive at this point. The size belongs to the path, so
             // the next material made for it reads 4 by 2 and not the 32 by 16 of the released
             // one.
             h.SetTextureSize("a", 4, 2);
             return h.GetMaterial("a");
         },
         {4, 2}},
        {"a handle never given", [](HeadlessHud&) { return MaterialHandle{9999}; }, {-1, -1}},
    };
    for (const Case& c : cases) {
        HeadlessHud hud;
        hud.GetMaterial("other");  // so that "a" is not the first handle
        const MaterialHandle m = c.run(hud);
        EXPECT_EQ(SizeOf(hud, m), c.size) << c.what;
    }
}

TEST(HeadlessHudSizes, AReleasedHandleIsNeverGivenAgainNorNamesAnotherPicture) {
    HeadlessHud hud;
    const MaterialHandle a = hud.GetMaterial("a");
    hud.ReleaseMaterial(a);
    // A new material right after a release is where a freed handle would most likely be given out
    // again, and the old one would then name "b".
    const MaterialHandle b = hud.GetMaterial("b");
    EXPECT_NE(a, b);
    EXPECT_EQ(hud.TexturePath(a), "");
    EXPECT_EQ(hud.TexturePath(b), "b");
    // A released handle answers -1 for its flags, just as it does for its size.
    EXPECT_EQ(hud.CreateFlags(a), -1);
    EXPECT_EQ(hud.LiveMaterialCount(), 1u);
}

}  // namespace
}  // namespace grim::headless
