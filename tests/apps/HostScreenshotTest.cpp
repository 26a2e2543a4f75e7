// The host's screenshots: the main job's --screenshot-at names the file it wrote (or says why
// there is none, and fails), a script's key takes one, and bad option values are refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "HostScript.h"
#include "HostTestSupport.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// The width and height that a PNG file's header gives, or nothing for a file that is no PNG.
std::optional<std::pair<unsigned, unsigned>> PngSize(const std::filesystem::path& p) {
    // A missing or unreadable file leaves the stream failed and the string empty, so the length
    // check below turns it into nullopt rather than a crash.
    std::ifstream in(p, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A PNG opens with 8 signature bytes, then the first chunk's 4-byte length, its type IHDR at
    // offset 12, the width at 16 and the height at 20. Both numbers therefore need at least 24
    // bytes, and the size is tested first so that the later reads stay in range.
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // PNG numbers are big-endian: the bytes 00 00 04 00 give 4 << 8 = 1024. The cast to unsigned
    // char keeps a byte above 0x7f from being sign-extended and spoiling the higher bits.
    auto be = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    return std::pair{be(16), be(20)};
}

TEST(HostScreenshot, TheMainJobTakesItsScreenshotWhenAskedAndNamesIt) {
    TempDir home;
    host::Options opt = Bundled(home);
    opt.screenshotAt = 2;
    std::ostringstream out, err;
    host::Host h(opt, out, err);
    ASSERT_TRUE(h.RunMainJob()) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("  shot:    Screenshots/shot_20000101_0001.png in the home folder, at 2 s\n"));
    EXPECT_EQ(PngSize(home.path() / "Screenshots/shot_20000101_0001.png"), (std::pair{1024u, 768u}));
}

TEST(HostScreenshot, AScreenshotThatThePlanDoesNotReachFailsTheRun) {
    TempDir home;
    host::Options opt = Bundled(home);
    opt.screenshotAt = 100000;
    std::ostringstream out, err;
    host::Host h(opt, out, err);
    EXPECT_FALSE(h.RunMainJob());
    // The time asked for lies far past the plan's 55.8 s, so the run fails, and the Screenshots
    // folder must not be left behind either.
    EXPECT_THAT(out.str(), HasSubstr("  shot:    none taken: asked for at 100000 s, the plan played only 55.8 s\n"));
    EXPECT_THAT(err.str(), HasSubstr("was not saved"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Screenshots"));
}

TEST(HostScreenshot, AScriptsKeyTakesOneAFrameOfTheScreenItWasGiven) {
    TempDir home;
    host::Options opt = Bundled(home);
    // A size unlike the 1024 x 768 of the first test shows that the picture follows the options.
    opt.screenW = 320, opt.screenH = 200;
    std::ostringstream out;
    host::Host h(opt, out);
    ASSERT_TRUE(h.RunLine("call Game:LoadLevel C1L4_Cemetery"));
    ASSERT_TRUE(h.RunLine("key F12"));
    // The second frame checks that one key step gives one picture: were the key still down, shot
    // 0002 could appear.
    ASSERT_TRUE(h.RunLine("frames 2"));
    EXPECT_EQ(PngSize(home.path() / "Screenshots/shot_20000101_0001.png"), (std::pair{320u, 200u}));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Screenshots/shot_20000101_0002.png"));
    EXPECT_THAT(out.str(), HasSubstr("Screenshot saved: Screenshots/shot_20000101_0001.png (320 x 200)"));
}

TEST(HostScreenshot, BadValuesOfTheOptionAreRefused) {
    using Argv = std::vector<const char*>;
    // Negative, not a number, too large, no number at all, value missing, and a script given along
    // with the option.
    for (const Argv& bad : {Argv{"g", "--screenshot-at", "-1"}, Argv{"g", "--screenshot-at", "nan"},
                            Argv{"g", "--screenshot-at", "1e7"}, Argv{"g", "--screenshot-at", "soon"},
                            Argv{"g", "--screenshot-at"}, Argv{"g", "--screenshot-at", "3", "run.txt"}}) {
        host::CommandLine c;
        std::string e;
        EXPECT_FALSE(host::ParseArgs(static_cast<int>(bad.size()), const_cast<char**>(bad.data()), c, e)) << bad.back();
        EXPECT_FALSE(e.empty());
    }
    host::CommandLine c;
    std::string e;
    const char* good[] = {"g", "--screenshot-at", "12.5"};
    ASSERT_TRUE(host::ParseArgs(3, const_cast<char**>(good), c, e)) << e;
    // 12.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(c.options.screenshotAt, 12.5);
}

}  // namespace
}  // namespace grim::test
