// The host program on levels: its main job on the bundled data, level calls from a script, and a
// game that did not start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "Classes/CPlayer/CPlayer.h"
#include "HostScript.h"
#include "HostTestSupport.h"
#include "Main/Session.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// Plays levels through the host and checks both the text it prints and the state of the session
// afterwards. The first test holds the main job's whole summary to the letter, so a change in how
// the level plays out shows up as a changed number. The others use short scripts and single lines:
// RunScript and RunLine answer false for a refused line, the reason is looked for in the output
// stream, and walking, weapons and cards are read from the game's own objects.
TEST(HostLevels, TheMainJobPlaysTheFirstCampaignLevelAndSumsItUp) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunMainJob());
    EXPECT_THAT(out.str(), HasSubstr("grimvane: the main job played:\n"
                                     "  level:   C1L4_Cemetery, 21 objects loaded; on the level: actors 10, souls 9, "
                                     "secrets 1, treasure 46, holy items 1, ammo 1, armour 1, breakables 3\n"
                                     "  actors:  animated 1, animation events 140; brains: sightings 185, goal changes "
                                     "5, head turns 291; body count 4, souls dropped 4; attacks: monster hits on the "
                                     "dummy 14\n"
                                     "  player:  money found 12, health 100, items broken 1, weapon slot 5 to 6; "
                                     "starting kit: slots 1, no ammunition\n"
                                     "  weapons: rockets fired 1, bullets fired 15, hits 16\n"
                                     "  cards:   golden card uses 1, slow motions 1, time multiplier 1 to 0.25 and "
                                     "back, 30 s below 1, now 1; the level's card status -1\n"
                                     "  time:    1673 frames, level time 33.6 s\n"
                                     "  walking: actors walked 13.3 m, player moved 36 m\n"
                                     "  hud:     1673 frames drawn, 36 calls in the last\n"
                                     "  monster: soldier blows 1 (missed 1), angel rocket jumps 1\n"
                                     "  electro: beam ticks 5, beam hits 5, bodies shaken 0, flame ticks 5, "
                                     "burning hits 3, gas left 0\n"
                                     "  head:    heads thrown 1, recalled 0; hits 1, the last on Ghoul_Graves; stuck "
                                     "in the level 0\n"
                                     "  stats:   C1L4_Cemetery's card status on the statistics panel: Locked\n"
                                     "  console: lines run 1\n"));
    // Each count is named once in the whole summary.
    for (const char* name : {"money", "destroyed", "broken", "health", "walked"}) {
        // Only the text from the summary's heading on is searched, as lines printed earlier may
        // use the same words.
        const std::string text = out.str().substr(out.str().find("grimvane: the main job played:"));
        std::size_t n = 0;
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) ++n;
        // At most once rather than exactly once, because "destroyed" does not occur in the summary
        // at all.
        EXPECT_LE(n, 1u) << name;
    }
    // This agrees with the level time in the summary: at 30 counts to a second, as the next test
    // expects, 1009 / 30 is 33.6 s. At full speed 1673 frames would have taken about 55.8 s.
    EXPECT_EQ(h.S().Game.currentTime, 1009);  // 1673 frames, a quarter of them steps while time runs slow
    EXPECT_TRUE(h.S().Player);
}

TEST(HostLevels, ScriptsLoadAndStartLevels) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    // A loaded level stays inactive until OnPlay, and one second of play brings currentTime to 30.
    // The menu's load, in contrast, leaves the level active with its time back at 0 and needs no
    // OnPlay call.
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
    // Each line is wrong in one way, and the message tells which check caught it. 1e300 is a
    // finite number and is still refused like nan, and a weapon slot must be a whole number, so
    // 2.5 gets the same answer as the slots 0 and 8. Ghoul_Hanged is dead as soon as the level
    // starts.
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
    // The target is the ghoul's own ground point. These coordinates pass the host's checks, so the
    // refusal has to come from the actor.
    EXPECT_FALSE(h.RunLine("call CActor:WalkTo Ghoul_Gate " + FormatNumber(ghoul->_groundx) + " " +
                           FormatNumber(ghoul->_groundy) + " " + FormatNumber(ghoul->_groundz)));
    EXPECT_THAT(out.str(), HasSubstr("the actor Ghoul_Gate refused the walk"));

    // The ghoul that has just refused now accepts, which shows that the refused lines did not
    // leave it stuck.
    ASSERT_TRUE(h.RunLine("call CActor:WalkTo Ghoul_Gate 0 0 19"));
    ASSERT_TRUE(h.RunLine("call CPlayer:TakeWeapon 2"));
    // Pressed after TakeWeapon, so that slot 2 is already filled when the following frames handle
    // the key.
    ASSERT_TRUE(h.RunLine("press Weapon2"));
    ASSERT_TRUE(h.RunLine("seconds 1"));
    // The field may be unset, which counts here as not walking.
    EXPECT_TRUE(ghoul->_isWalking.value_or(false));
    EXPECT_GT(ghoul->_walkTotalMove, 1);
    EXPECT_EQ(h.S().Player.get()->_CurWeaponIndex, 2);
    EXPECT_EQ(h.S().Player.get()->EnabledWeapons.at(2), "Shotgun");
}

// The main job's own walk: ordered as play starts, before the brain first chose a goal, it must
// not be taken back by the idle goal, and the actor's position follows its pawn.
TEST(HostLevels, AWalkOrderedAsPlayStartsMovesTheGhoul) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\ncall CActor:WalkTo Ghoul_Chapel 0 0 19\n"
        "seconds 5\n");
    ASSERT_TRUE(h.RunScript(script)) << out.str();
    const auto* ghoul = static_cast<const CActor*>(h.S().GObjects.Find("Ghoul_Chapel"));
    ASSERT_NE(ghoul, nullptr);
    EXPECT_GT(ghoul->_walkTotalMove, 5);
    EXPECT_NE(ghoul->Animation, "idle");
    // From (-6, 0, 12) toward (0, 0, 19): the position moved with the walk.
    EXPECT_GT(std::hypot(ghoul->Pos.x + 6, ghoul->Pos.z - 12), 5) << FormatValue(ToValue(ghoul->Pos));
    // The actor keeps its place twice, in Pos and in the ground point; after a walk the two must
    // agree.
    EXPECT_NEAR(ghoul->Pos.x, ghoul->_groundx, 1e-9);
    EXPECT_NEAR(ghoul->Pos.z, ghoul->_groundz, 1e-9);
}

// An actor that never moves answers a walk with true; the host says that nothing will walk.
TEST(HostLevels, AWalkThatWillNotHappenIsAnError) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunLine("call Game:LoadLevel C1L4_Cemetery"));
    ASSERT_TRUE(h.RunLine("call Game:OnPlay true"));
    auto* ghoul = static_cast<CActor*>(h.S().GObjects.Find("Ghoul_Chapel"));
    ASSERT_NE(ghoul, nullptr);
    // Set by hand once play has begun. The same order to the same ghoul succeeds in the test
    // above, so this flag alone makes the difference.
    ghoul->NeverMove = true;
    EXPECT_FALSE(h.RunLine("call CActor:WalkTo Ghoul_Chapel 0 0 19"));
    EXPECT_THAT(out.str(), HasSubstr("the actor Ghoul_Chapel never moves"));
}

TEST(HostLevels, ALevelTheGameRefusesEndsTheScript) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    // The second line names a level that does load, so a script that carried on past the first
    // would have something to show for it.
    std::istringstream script(
        "call Game:LoadLevel ../C1L4_Cemetery\n"
        "call Game:LoadLevel C1L4_Cemetery\n");
    EXPECT_FALSE(h.RunScript(script));
    // The first line comes from the game's console and the second from the host. They are matched
    // as one string, which also checks that they follow each other directly.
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
    // Even a line that needs no level is refused while the session is inert.
    std::istringstream script("frames 1\n");
    EXPECT_FALSE(h.RunScript(script));
    EXPECT_THAT(out.str(), HasSubstr("the game did not start"));
}

TEST(HostLevels, EventStepsReachTheGameAtTheNextPhysicsStep) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    // The event is only queued by its own line: the script goes on, and the explosion is expected
    // on the player after the next frame has run. The 7 that _Exploded must hold is the event's
    // fifth argument, counting @Player as the first.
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
    // Two of these lie just past a limit: the long event has 17 arguments where 16 are allowed,
    // and card 35 is one above the 34 accepted below.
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
        // Emptied for each line, so the message has to come from this line and not from one before
        // it.
        out.str("");
        EXPECT_FALSE(h.RunLine(b.line)) << b.line;
        EXPECT_THAT(out.str(), HasSubstr(b.error)) << b.line;
    }
    EXPECT_TRUE(h.RunLine("call Game:SelectCard 34"));
    // The call counts cards from 1 and the arrays from 0, so card 34 is found at index 33. Both
    // flags must be set after the selection.
    EXPECT_TRUE(h.S().Game.CardsSelected[33] && h.S().Game.CardsAvailable[33]);
}

}  // namespace
}  // namespace grim::test
