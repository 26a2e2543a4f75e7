// The menu module's level load and the start of a new campaign.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Main/LevelWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// Calls the menu module in a fresh LevelWorld and reads the result back from the engine, the level
// and the game state. Loading begins with menu and mouse shown and must hide both, name the level
// and post one message. Choosing a difficulty is tried with a number that is taken and one that is
// refused.
TEST(GrimMenu, LoadLevelHandsTheLevelToTheEngine) {
    LevelWorld w;
    w.eng.Activate(true);
    w.eng.Show(true);
    w.s->GrimMenu->LoadLevel("C1L1_Cathedral");
    EXPECT_FALSE(w.eng.MenuActive());
    EXPECT_FALSE(w.eng.MouseShown());
    EXPECT_EQ(w.s->Lev->_Name, "C1L1_Cathedral");
    EXPECT_THAT(w.eng.PostedMessages(), ElementsAre(std::pair{1, 0}));
}

TEST(GrimMenu, SelectDifficultyStartsANewCampaign) {
    LevelWorld w;
    CGame& g = w.Game();
    g.LevelStarted = true;
    // Set beforehand, so that the checks below prove a reset and not a default.
    g.Cheat_AlwaysGib = g.Cheat_KeepBodies = true;
    w.s->GOD = true;
    w.s->GrimMenu->SelectDifficulty(3);
    EXPECT_EQ(g.Difficulty, 3);
    EXPECT_TRUE(g.GameInProgress);
    EXPECT_FALSE(g.LevelStarted);
    EXPECT_FALSE(g.Cheat_AlwaysGib || g.Cheat_KeepBodies || w.s->GOD);
    EXPECT_EQ(w.eng.MapShown(), 1);
    // 7 is refused as a whole: the difficulty stays 3 and MapShown stays 1.
    w.s->GrimMenu->SelectDifficulty(7);
    EXPECT_EQ(g.Difficulty, 3);
    EXPECT_EQ(w.eng.MapShown(), 1);
}

}  // namespace
}  // namespace grim::test
