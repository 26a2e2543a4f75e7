// The host program on levels: its main job on the bundled data, level calls from a script, and a
// game that did not start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "HostScript.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

host::Options Bundled(const TempDir& home) {
    host::Options opt;
    opt.dataDir = std::string(GRIMVANE_SOURCE_DIR) + "/data";
    opt.homeDir = home.path().string();
    return opt;
}

TEST(HostLevels, TheMainJobPlaysTheFirstCampaignLevelAndSumsItUp) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunMainJob());
    EXPECT_THAT(out.str(), HasSubstr("grimvane: level C1L4_Cemetery, 21 objects loaded; totals: actors 10, souls 9, "
                                     "secrets 1, money 46, holy items 1, ammo 1, armor 1, destroyed 3; actors "
                                     "animated 2, animation events 68; brain sightings 54, goal changes 2, head turns "
                                     "111, body count 1, souls dropped 1; money 12, health 100, destroyed items 1; "
                                     "monster hits 16; golden card uses 1, slow motions 1, time multiplier 1 to 0.25 "
                                     "and back, 30 s below 1, now 1; 1207 frames, level time 18.108333333333 s\n"));
    EXPECT_EQ(h.S().Game.currentTime, 543);  // 1207 frames, a quarter of them steps while time runs slow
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

TEST(HostLevels, EventStepsReachTheGameAtTheNextPhysicsStep) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "call Game:LoadLevel C1L4_Cemetery\n"
        "call Game:OnPlay true\n"
        "frames 1\n"
        "event EXPLOSION @Player 0 0 0 7 - 1 10\n"
        "expect Game.LevelStarted true\n"
        "frames 1\n"
        "expect Player._Exploded 7\n"
        "event QUAKE 1 \"two words\" -\n"
        "frames 1\n");
    EXPECT_TRUE(h.RunScript(script)) << out.str();
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    const struct {
        const char* line;
        const char* error;
    } bad[] = {
        {"event", "usage: event KIND [ARGS...]"},
        {"event REGION_ENTERED @Nobody", "no registered object with an entity named Nobody"},
        {"event X 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", "an event has at most 16 arguments"},
        {"call Game:SelectCard 35", "usage: call Game:SelectCard INDEX"},
        {"call Game:SelectCard 1.5", "usage: call Game:SelectCard INDEX"},
    };
    for (const auto& b : bad) {
        out.str("");
        EXPECT_FALSE(h.RunLine(b.line)) << b.line;
        EXPECT_THAT(out.str(), HasSubstr(b.error)) << b.line;
    }
    EXPECT_TRUE(h.RunLine("call Game:SelectCard 34"));
    EXPECT_TRUE(h.S().Game.CardsSelected[33] && h.S().Game.CardsAvailable[33]);
}

}  // namespace
}  // namespace grim::test
