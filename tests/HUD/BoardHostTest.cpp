// The host's reach into the map, the card board, the new game and the statistics panel: the `Map`
// and `Board` records, their calls, and the panel drawn while the scoreboard is held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "HostScript.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// The order of the script matters. Map is empty until Levels_FillMap runs and Board.Cash is nil
// until the setup, so both are read first. Card 4 is selected before MagicBoard:Setup, and the
// last call must leave it unselected.
TEST(BoardHost, MapAndBoardRecordsFollowTheirCalls) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "expect Map {}\n"
        "call Levels_FillMap\n"
        "expect Map.1.2 \"C1L4_Cemetery\"\n"
        "expect Map.1.7 1\n"
        "expect Map.1.4 \"HUD/Map/sketch_cmentarz\"\n"
        "expect Map.2.6 0\n"
        "expect Map.25 nil\n"
        "expect Board.Cash nil\n"
        "call Game:SelectCard 4\n"
        "call MagicBoard:Setup\n"
        "expect Board.Rows.2.Slots 12\n"
        "expect Board.Rows.2.X.12 913\n"
        "expect Board.Rows.4.Slots 2\n"
        "expect Board.Cards.4.1 1\n"
        "expect Board.Cards.4.3 \"HUD/Board/Cards/TC_Rage\"\n"
        "expect Board.Cards.4.6 true\n"
        "expect Board.Cards.4.7 true\n"
        "expect Board.Cards.4.8 \"HUD/Board/Cards/Big/TC_Rage\"\n"
        "expect Board.Cards.18.5 500\n"
        "call MagicBoard_UpdateCardsStatus\n"
        "expect Game.CardsSelected.4 false\n");
    EXPECT_TRUE(h.RunScript(script)) << out.str();
    // RunScript tells whether the lines could be run, ExpectationsHeld whether the values matched,
    // so both are checked.
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    // An unknown field is refused, unlike Board.Cash, which reads as nil while it has no value.
    EXPECT_FALSE(h.RunLine("print Board.Nope"));
}

// The good call runs first and opens NewGameMenu. The bad ones then cover a missing argument, a
// choice out of range, a word that is no boolean and one argument too many.
TEST(BoardHost, TheCampaignChoiceAndItsBadArguments) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunLine("call GrimMenu:SignAPact 1 false"));
    ASSERT_TRUE(h.RunLine("expect Menu.Screen \"NewGameMenu\""));
    ASSERT_TRUE(h.RunLine("expect Game.AddOn false"));
    for (const char* bad : {"call GrimMenu:SignAPact", "call GrimMenu:SignAPact 3 false",
                            "call GrimMenu:SignAPact 1 yes", "call GrimMenu:SignAPact 1 false extra"})
        EXPECT_FALSE(h.RunLine(bad)) << bad;
    // A refused line counts as an error of that line and not as a failed expectation, so this
    // still holds after four refusals.
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
}

TEST(BoardHost, HoldingTheScoreboardDrawsThePanel) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunLine("call Game:LoadLevel C1L4_Cemetery"));
    ASSERT_TRUE(h.RunLine("call Game:OnPlay true"));
    ASSERT_TRUE(h.RunLine("frames 1"));
    ASSERT_TRUE(h.RunLine("draws"));
    // The draw list is looked at once without the key, to show that the border comes from the
    // scoreboard and not from ordinary play.
    EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("DrawBorder")));
    ASSERT_TRUE(h.RunLine("press Scoreboard"));
    // The panel is drawn as part of a frame, so the key press needs one more frame before the
    // draws can show it.
    ASSERT_TRUE(h.RunLine("frames 1"));
    // Drops the earlier output, so that the matches below can only come from the second list.
    out.str("");
    ASSERT_TRUE(h.RunLine("draws"));
    EXPECT_THAT(out.str(), HasSubstr("{\"DrawBorder\",4,100,128,824,560,}"));
    EXPECT_THAT(out.str(), HasSubstr("\"Your score\""));
}

}  // namespace
}  // namespace grim::test
