// The host program on levels: its main job on the bundled data, level calls from a script, and a
// game that did not start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "HostScript.h"
#include "HostTestSupport.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

TEST(HostLevels, TheMainJobPlaysTheFirstCampaignLevelAndSumsItUp) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunMainJob());
    EXPECT_THAT(out.str(), HasSubstr("grimvane: level C1L4_Cemetery, 19 objects loaded; totals: actors 10, souls 9, "
                                     "secrets 1, money 35, holy items 1, ammo 1, armor 1, destroyed 2; actors "
                                     "animated 3, animation events 15; 150 frames, level time 5 s\n"));
    EXPECT_EQ(h.S().Game.currentTime, 150);
    EXPECT_TRUE(h.S().Player);
}

TEST(HostLevels, ScriptsLoadAndStartLevels) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "call Game:LoadLevel C1L4_Cemetery\n"
        "expect Game.Active false\n"
        "call Game:OnPlay true\n"
        "seconds 1\n"
        "expect Game.Active true\n"
        "expect Game.TotalSecrets 1\n"
        "expect Game.currentTime 30\n"
        "call GrimMenu:LoadLevel C1L4_Cemetery\n"
        "expect Game.LevelTime 0\n"
        "expect Game.Active true\n");
    EXPECT_TRUE(h.RunScript(script));
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    EXPECT_FALSE(h.RunLine("call Game:OnPlay maybe"));
}

TEST(HostLevels, ALevelTheGameRefusesEndsTheScript) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "call Game:LoadLevel ../C1L4_Cemetery\n"
        "call Game:LoadLevel C1L4_Cemetery\n");
    EXPECT_FALSE(h.RunScript(script));
    EXPECT_THAT(out.str(), HasSubstr("console: Level '../C1L4_Cemetery' not found!!!\n"
                                     "error: line 1: the game refused to load level ../C1L4_Cemetery"));
    EXPECT_FALSE(h.S().Game.LevelStarted) << "the script went on after the refusal";
    // The menu's load goes the same way when the level object names a level that is not there.
    EXPECT_FALSE(h.RunLine("call GrimMenu:LoadLevel NoSuchLevel"));
    EXPECT_THAT(out.str(), HasSubstr("the game refused to load level NoSuchLevel"));
}

TEST(HostLevels, AGameThatDidNotStartRunsNothing) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    h.S().Inert = true;  // as a failed version gate leaves it
    EXPECT_FALSE(h.RunMainJob());
    std::istringstream script("frames 1\n");
    EXPECT_FALSE(h.RunScript(script));
    EXPECT_THAT(out.str(), HasSubstr("the game did not start"));
}

}  // namespace
}  // namespace grim::test
