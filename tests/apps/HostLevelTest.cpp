// The host program on levels: its main job on the bundled data, level calls from a script, and a
// game that did not start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "Classes/CPlayer/CPlayer.h"
#include "HostScript.h"
#include "Main/Session.h"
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
    EXPECT_THAT(out.str(), HasSubstr("grimvane: level C1L4_Cemetery, 19 objects loaded; totals: actors 10, souls 9, "
                                     "secrets 1, money 35, holy items 1, ammo 1, armor 1, destroyed 2; actors "
                                     "animated 3, animation events 36; actors walked 9.9 m; player moved "
                                     "36.0 m, weapon slot 1 to 2; 150 frames, level time 5 s\n"));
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

TEST(HostLevels, ScriptsSendMonstersWalkingAndHandThePlayerWeapons) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunLine("call Game:LoadLevel C1L4_Cemetery"));
    ASSERT_TRUE(h.RunLine("call Game:OnPlay true"));
    struct Case {
        const char* line;
        const char* error;
    };
    const Case refused[] = {
        {"call CActor:WalkTo Ghoul_Gate 0 0", "usage: call CActor:WalkTo NAME X Y Z [run]"},
        {"call CActor:WalkTo Ghoul_Gate 0 0 19 fast", "usage: call CActor:WalkTo NAME X Y Z [run]"},
        {"call CActor:WalkTo Nobody 0 0 19", "there is no actor Nobody"},
        {"call CActor:WalkTo Ghoul_Gate nan 0 19", "a coordinate is a number"},
        {"call CActor:WalkTo Ghoul_Gate 1e300 0 19", "a coordinate is a number"},
        {"call CActor:WalkTo Ghoul_Hanged 0 0 19", "the actor Ghoul_Hanged is dead"},
        {"call CPlayer:TakeWeapon 0", "usage: call CPlayer:TakeWeapon SLOT"},
        {"call CPlayer:TakeWeapon 8", "usage: call CPlayer:TakeWeapon SLOT"},
        {"call CPlayer:TakeWeapon 2.5", "usage: call CPlayer:TakeWeapon SLOT"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(h.RunLine(c.line));
        EXPECT_THAT(out.str(), HasSubstr(c.error));
    }
    // The player is an actor of the registry, but no monster to send walking.
    const std::string player = h.S().Player.get()->_Name;
    EXPECT_FALSE(h.RunLine("call CActor:WalkTo " + player + " 0 0 19"));
    EXPECT_THAT(out.str(), HasSubstr("there is no actor " + player));

    // A walk to where the ghoul stands is refused by the ghoul itself.
    const auto* ghoul = static_cast<const CActor*>(h.S().GObjects.Find("Ghoul_Gate"));
    EXPECT_FALSE(h.RunLine("call CActor:WalkTo Ghoul_Gate " + FormatNumber(ghoul->_groundx) + " " +
                           FormatNumber(ghoul->_groundy) + " " + FormatNumber(ghoul->_groundz)));
    EXPECT_THAT(out.str(), HasSubstr("the actor Ghoul_Gate refused the walk"));

    ASSERT_TRUE(h.RunLine("call CActor:WalkTo Ghoul_Gate 0 0 19"));
    ASSERT_TRUE(h.RunLine("call CPlayer:TakeWeapon 2"));
    ASSERT_TRUE(h.RunLine("press Weapon2"));
    ASSERT_TRUE(h.RunLine("seconds 1"));
    EXPECT_TRUE(ghoul->_isWalking.value_or(false));
    EXPECT_GT(ghoul->_walkTotalMove, 1);
    EXPECT_EQ(h.S().Player.get()->_CurWeaponIndex, 2);
    EXPECT_EQ(h.S().Player.get()->EnabledWeapons.at(2), "Shotgun");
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
