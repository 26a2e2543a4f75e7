// The host's reach into the HUD: the `Draw` record of the last frame, the `draws` step and the
// --screen option.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "HostOptions.h"
#include "HostScript.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// Drives a Host with script lines and reads the answers from their return values and the output
// stream. A level is loaded, play is started and a frame is run before the draw record is read,
// since it describes the last frame. The record is reached by index, by count and by the `draws`
// step, which have to agree. The screen option is parsed on its own first and then given to a host
// to see it reach the drawing.
TEST(HudHost, TheLastFramesCallsAreARecordAndAStep) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunLine("call Game:LoadLevel C1L4_Cemetery"));
    ASSERT_TRUE(h.RunLine("call Game:OnPlay true"));
    ASSERT_TRUE(h.RunLine("frames 1"));
    // Pictures of 64 by 64 texels: the left frame stands 64 pixels above the bottom edge.
    ASSERT_TRUE(h.RunLine("expect Draw.1 {\"DrawQuadRGBA\",9,\"HUD/hud_top\",282,0,64,64,255,255,255,191,}"));
    ASSERT_TRUE(h.RunLine("expect Draw.2 {\"DrawQuadRGBA\",9,\"HUD/hud_left\",0,704,64,64,255,255,255,191,}"));
    ASSERT_TRUE(h.RunLine("print Draw.Count"));
    const std::string printed = out.str();
    const auto at = printed.find("Draw.Count = ");
    ASSERT_NE(at, std::string::npos);
    // `Draw.Count = ` has 13 characters, so the number begins right after them.
    const int count = std::stoi(printed.substr(at + 13));
    EXPECT_GT(count, 20);
    // Emptied so that the line count below covers the output of `draws` alone.
    out.str("");
    ASSERT_TRUE(h.RunLine("draws"));
    const std::string lines = out.str();
    EXPECT_EQ(static_cast<int>(std::count(lines.begin(), lines.end(), '\n')), count);
    EXPECT_THAT(lines, HasSubstr("{\"DrawQuad\",5,\"HUD/energia\",17,718,64,64,}\n"));
    EXPECT_FALSE(h.RunLine("draws now")) << "draws takes nothing";
    // An index past the last call reads as nil and is not a failed step.
    EXPECT_TRUE(h.RunLine("expect Draw.9999 nil"));
}

TEST(HudHost, TheScreenOptionTakesTwoSizesInPixels) {
    struct Case {
        const char* value;
        bool ok;
        int w, h;
    };
    // Two whole numbers joined by x or X are taken, zero included. A sign, an exponent, a missing
    // or third size, and 16385 are refused.
    const Case cases[] = {
        {"800x600", true, 800, 600}, {"2048X1536", true, 2048, 1536}, {"0x0", true, 0, 0},
        {"800", false, 0, 0},        {"-1x600", false, 0, 0},         {"800x", false, 0, 0},
        {"16385x10", false, 0, 0},   {"1e3x600", false, 0, 0},        {"800x600x2", false, 0, 0},
    };
    for (const Case& c : cases) {
        // `argv` needs pointers to writable characters, so the words are kept in strings and not
        // passed as literals.
        std::string a0 = "grimvane", a1 = "--screen", a2 = c.value;
        char* argv[] = {a0.data(), a1.data(), a2.data()};
        host::CommandLine cl;
        std::string error;
        EXPECT_EQ(host::ParseArgs(3, argv, cl, error), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(std::tie(cl.options.screenW, cl.options.screenH), std::tie(c.w, c.h)) << c.value;
        }
        if (!c.ok) {
            EXPECT_THAT(error, HasSubstr("--screen")) << c.value;
        }
    }
    TempDir home;
    std::ostringstream out;
    host::Options opt = Bundled(home);
    opt.screenW = 2048, opt.screenH = 1536;
    host::Host h(opt, out);
    ASSERT_TRUE(h.RunLine("call Game:LoadLevel C1L4_Cemetery"));
    ASSERT_TRUE(h.RunLine("call Game:OnPlay true"));
    ASSERT_TRUE(h.RunLine("frames 1"));
    EXPECT_TRUE(h.RunLine("expect Frame.SCREEN_WIDTH 2048"));
    // The screen is twice 1024 by 768, so 64 texels stretch to 128 pixels and the frame begins at
    // 1536 - 128 = 1408.
    EXPECT_TRUE(h.RunLine("expect Draw.2 {\"DrawQuadRGBA\",9,\"HUD/hud_left\",0,1408,128,128,255,255,255,191,}"));
}

TEST(HudHost, TheMainJobSumsUpWhatTheHudDrew) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunMainJob());
    EXPECT_THAT(out.str(), ::testing::ContainsRegex("  hud:     [0-9]+ frames drawn, [0-9]+ calls in the last\n"));
}

}  // namespace
}  // namespace grim::test
