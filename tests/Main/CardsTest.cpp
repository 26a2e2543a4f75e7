// The whole-level (silver) card values that a level load sets, and the golden reset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/CPlayer/CPlayer.h"
#include "HUD/MagicCards.h"
#include "Main/LevelWorld.h"

namespace grim::test {
namespace {

// Selects silver cards by row, lets the game turn them into level-wide values, and checks those
// values, then does the same for the reset of the golden cards' effects. The values live in CGame
// and outlast a level, so the tests plant leftovers first and look at which of them a call clears.
// EnableSilverCards reads the selection, which therefore has to be made before it or before the
// LoadLevel that applies it. The golden test needs a loaded level and OnPlay first, because the
// reset also reaches into the player.
void SelectSilver(CGame& g, std::initializer_list<int> rows) {
    // Rows count from 1 and so does the index stored in a row, hence the two subtractions: row 5
    // is permCards[4], and its index less one is the flag to set.
    for (int row : rows) g.CardsSelected[static_cast<std::size_t>(MagicCards().permCards[row - 1].index - 1)] = true;
}

struct SilverCase {
    std::vector<int> rows;
    std::function<void(const CGame&)> check;
};

// Where two selected rows set the same value the higher row decides: row 9 alone gives 2 golden
// uses, rows 9 and 10 give 3. Row 5 raises only the initial health to 150, and row 6 raises the
// capacity to match.
TEST(SilverCards, EachSelectedRowSetsItsValuesAndTheLaterRowWins) {
    const SilverCase cases[] = {
        {{}, [](const CGame& g) { EXPECT_EQ(g.GoldenCardsUseLeft, 1); }},
        {{1}, [](const CGame& g) { EXPECT_EQ(g.SoulCatchDistance, 10); }},
        {{2, 3},
         [](const CGame& g) { EXPECT_EQ(std::pair(g.SoulStayFactor, g.SoulHealthFactor), std::pair(1.5, 2.0)); }},
        {{4}, [](const CGame& g) { EXPECT_EQ(std::pair(g.Demon_HowManyCorpses, g.Demon_Counter), std::pair(50, 50)); }},
        {{5}, [](const CGame& g) { EXPECT_EQ(std::pair(g.InitialHealth, g.HealthCapacity), std::pair(150.0, 100.0)); }},
        {{5, 6},
         [](const CGame& g) { EXPECT_EQ(std::pair(g.InitialHealth, g.HealthCapacity), std::pair(150.0, 150.0)); }},
        {{7, 8},
         [](const CGame& g) { EXPECT_EQ(std::pair(g.AmmoFoundFactor, g.TreasureFoundFactor), std::pair(2.0, 2.0)); }},
        {{9}, [](const CGame& g) { EXPECT_EQ(g.GoldenCardsUseLeft, 2); }},
        {{9, 10}, [](const CGame& g) { EXPECT_EQ(g.GoldenCardsUseLeft, 3); }},
        {{11, 12}, [](const CGame& g) { EXPECT_TRUE(g.PlayerRegenerateWhenDying); }},
        {{13, 14, 15, 16},
         [](const CGame& g) { EXPECT_TRUE(g.StealHealth && g.HealthRegen && g.ArmorRegen && g.FearCard); }},
        {{17}, [](const CGame& g) { EXPECT_EQ(g.InitialAmmo, 666); }},
    };
    for (const SilverCase& c : cases) {
        LevelWorld w({.start = false});
        // Passed one at a time, because an initializer_list cannot be made from a vector at run
        // time.
        for (int row : c.rows) SelectSilver(w.Game(), {row});
        // Values of an earlier level go first.
        w.Game().Demon_HowManyCorpses = 50;
        w.Game().FearCard = true;
        w.Game().EnableSilverCards();
        c.check(w.Game());
        const auto has = [&](int row) { return std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end(); };
        // Checked for every case, so the planted 50 and the planted FearCard survive only where
        // row 4 or row 16 is selected; otherwise the counter is back at 66.
        EXPECT_EQ(w.Game().Demon_Counter, has(4) ? 50 : 66);
        EXPECT_EQ(w.Game().FearCard, has(16));
    }
}

TEST(SilverCards, TheLoadAppliesThemOnlyAboveTheEasiestDifficulty) {
    for (const int difficulty : {0, 1}) {
        LevelWorld w;
        w.WriteLevel("C6L2_LoonyPark");  // an expansion level: its own reset leaves the values alone
        SelectSilver(w.Game(), {9, 13});
        w.Game().Difficulty = difficulty;
        // What an earlier level left.
        w.Game().InitialHealth = 150;
        w.Game().TreasureFoundFactor = 2;
        ASSERT_EQ(w.Game().LoadLevel("C6L2_LoonyPark"), std::nullopt);
        const CGame& g = w.Game();
        // At difficulty 0 neither the reset nor the cards run, so the leftovers 150 and 2 stay. At
        // 1 the values first return to 100 and 1, and then rows 9 and 13 apply.
        EXPECT_EQ(g.GoldenCardsUseLeft, difficulty ? 2 : 1) << difficulty;
        EXPECT_EQ(g.StealHealth, difficulty > 0) << difficulty;
        EXPECT_EQ(g.InitialHealth, difficulty ? 100 : 150) << difficulty;
        EXPECT_EQ(g.TreasureFoundFactor, difficulty ? 1 : 2) << difficulty;
    }
}

TEST(SilverCards, TheExpansionResetTouchesOnlyTheExpansionsRows) {
    LevelWorld w({.start = false});
    SelectSilver(w.Game(), {8, 13, 14, 15, 16, 17});
    w.Game().EnableSilverCards();
    w.Game().ResetSilverCardsVarsVAEL();
    // Row 8 keeps its factor of 2 while rows 13 to 17 are undone, the ammo going from 666 back to
    // 100.
    EXPECT_EQ(w.Game().TreasureFoundFactor, 2);
    EXPECT_FALSE(w.Game().StealHealth || w.Game().HealthRegen || w.Game().ArmorRegen || w.Game().FearCard);
    EXPECT_EQ(w.Game().InitialAmmo, 100);
}

TEST(GoldenReset, EndsTheEffectsAndGivesThePlayerItsSpeedBack) {
    LevelWorld w;
    w.WriteLevel("Yard");
    ASSERT_EQ(w.Game().LoadLevel("Yard"), std::nullopt);
    w.Game().OnPlay(true);
    CGame& g = w.Game();
    CPlayer& p = *w.s->Player.get();
    // A use of the speed card: the jump strength was divided by 1.5.
    g.SpeedFactor = 1.5;
    w.eng.SetPlayerSpeed(18, 4);
    g.ReloadSpeedFactor = 0.5;
    g.DamageFactor = 4;
    g.PlayerNoDamage = g.ConfuseEnemies = g.NoAmmoLoss = g.WeakEnemies = true;
    g.PlayerDamageFactor = 0.5;
    g.BulletTimeSlowdown = 0.125;
    g.GoldenEnableTime = 60;
    // This flag marks the player's modifier as the card's gift, which is what lets the reset take
    // it away.
    g.WeaponModCard = true;
    p.HasWeaponModifier = true;
    p._WeaponModifierCounter = 9999999;
    g.ResetGoldenCardsVars();
    double speed = 0, jump = 0;
    w.eng.GetPlayerSpeed(speed, jump);
    EXPECT_EQ(speed, p.PlayerSpeed);
    // The jump is multiplied back by the speed factor, 4 * 1.5 = 6, so the reset must use the
    // factor before setting it to 1. The running speed comes from the player's own PlayerSpeed
    // instead.
    EXPECT_EQ(jump, 6);
    EXPECT_EQ(g.SpeedFactor, 1);
    EXPECT_EQ(g.ReloadSpeedFactor, 1);
    EXPECT_EQ(g.DamageFactor, 1);
    EXPECT_EQ(g.PlayerDamageFactor, 1);
    EXPECT_EQ(g.BulletTimeSlowdown, 0.25);
    EXPECT_EQ(g.GoldenEnableTime, 30);
    EXPECT_FALSE(g.PlayerNoDamage || g.ConfuseEnemies || g.NoAmmoLoss || g.WeakEnemies || g.WeaponModCard);
    EXPECT_FALSE(p.HasWeaponModifier);
    // A modifier the player picked up is its own.
    p.HasWeaponModifier = true;
    // The first reset cleared WeaponModCard, so this one has no claim on the modifier.
    g.ResetGoldenCardsVars();
    EXPECT_TRUE(p.HasWeaponModifier);
}

}  // namespace
}  // namespace grim::test
