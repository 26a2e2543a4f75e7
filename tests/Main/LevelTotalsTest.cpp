// The level totals counted at load: spawn groups, placed and dead actors, secrets, gold with its
// card factor, holy items, pick-ups and destructible packs with their treasures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "Main/LevelWorld.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gathers the eight totals so that one comparison checks them all and a failure shows the whole
// set.
struct Totals {
    int actors, souls, secrets, money, holy, ammo, armor, destroyed;
    bool operator==(const Totals&) const = default;
};
// Fills the fields by position. All eight are int, so an order that differs from the struct's
// would still compile and put counts under the wrong names.
Totals TotalsOf(const CGame& g) {
    return {g.TotalActors,    g.TotalSouls, g.TotalSecrets, g.TotalMoney,
            g.TotalHolyItems, g.TotalAmmo,  g.TotalArmor,   g.TotalDestroyed};
}
// GoogleTest finds this by its name and argument type; a failed comparison then prints named
// counts instead of raw bytes.
void PrintTo(const Totals& t, std::ostream* os) {
    *os << "{actors " << t.actors << ", souls " << t.souls << ", secrets " << t.secrets << ", money " << t.money
        << ", holy " << t.holy << ", ammo " << t.ammo << ", armor " << t.armor << ", destroyed " << t.destroyed << "}";
}

// A level with one object of every kind the totals count, and some that they must not.
void WriteTotalsLevel(const LevelWorld& w) {
    // throwHeart is what makes an actor count as a soul as well: the ghouls have it and the hounds
    // do not.
    w.Write("LScripts/Templates/Ghoul.CActor", "o.Health = 50\no.throwHeart = true\n");
    w.Write("LScripts/Templates/Hound.CActor", "o.Health = 30\n");
    // Has throwHeart but is not countable, so its copies must add neither an actor nor a soul.
    w.Write("LScripts/Templates/Statue.CActor", "o.Health = 30\no.NotCountable = true\no.throwHeart = true\n");
    // A spawn point of these adds no gold: four lanterns of value 4 would put 16 on top of the
    // expected 27.
    w.Write("LScripts/Templates/Lantern.CItem", "o.Value = 4\n");
    w.Write("LScripts/Templates/SecretArea.CBox", "o.Size = {1, 1, 1}\n");
    w.Write("LScripts/Templates/MegaPack.CItem", "o.Model = \"pack\"\n");
    w.WriteLevel("Graves");
    const std::string at = "Levels/Graves/";
    // Three groups of two give 6 actors and 6 souls.
    w.Write(at + "CSpawnPoint/Wave.CSpawnPoint",
            "o.SpawnTemplate = \"Ghoul.CActor\"\no.GroupCount = 3\no.GroupSize = 2\n");
    // Two groups of two give 4 actors and no souls.
    w.Write(at + "CSpawnPoint/Pack.CSpawnPoint",
            "o.SpawnTemplate = \"Hound.CActor\"\no.GroupCount = 2\no.GroupSize = 2\n");
    w.Write(at + "CSpawnPoint/Idols.CSpawnPoint", "o.SpawnTemplate = \"Statue.CActor\"\no.GroupCount = 5\n");
    // Here the spawn point itself is marked, not its template; the ghouls it would bring are left
    // out all the same.
    w.Write(at + "CSpawnPoint/Quiet.CSpawnPoint", "o.SpawnTemplate = \"Ghoul.CActor\"\no.NotCountable = true\n");
    w.Write(at + "CSpawnPoint/Lamps.CSpawnPoint", "o.SpawnTemplate = \"Lantern.CItem\"\no.GroupCount = 4\n");
    w.Write(at + "CActor/Walker.CActor", "o.BaseObj = \"Ghoul.CActor\"\n");
    // Health 0 means dead at load, so it is not counted although it is based on a ghoul.
    w.Write(at + "CActor/Corpse.CActor", "o.BaseObj = \"Ghoul.CActor\"\no.Health = 0\n");
    // Takes NotCountable from its template, so the mark works through BaseObj too.
    w.Write(at + "CActor/Gargoyle.CActor", "o.BaseObj = \"Statue.CActor\"\n");
    // Without a template it is still an actor, but it has no throwHeart and so is no soul.
    w.Write(at + "CActor/Stray.CActor", "o.Health = 20\n");
    w.Write(at + "CBox/Hidden.CBox", "o.BaseObj = \"SecretArea.CBox\"\n");
    // One object can feed several totals: this one is the holy item and also brings 10 gold.
    w.Write(at + "CItem/Chalice.CItem", "o.isHolyItem = true\no.Value = 10\no.AmmoAdd = 5\n");
    w.Write(at + "CItem/Coin.CItem", "o.Value = 2\n");
    w.Write(at + "CItem/Shells.CItem", "o.AmmoAdd = {Shotgun = 10}\n");
    w.Write(at + "CItem/Crate.CItem", "o.BaseObj = \"MegaPack.CItem\"\n");
    w.Write(at + "CItem/Vest.CItem", "o.ArmorAdd = 50\n");
    // Gold pieces "g" count two a unit and silver "s" one: 3 x 2 + 5 = 11.
    w.Write(at + "CItem/Urn.CItem", "o.DestroyPack = \"shards\"\no.Destroy = {Treasures = {{3, \"g\"}, {5, \"s\"}}}\n");
    // NotCountable keeps it out of the destroyed total, yet its treasure still counts. The type
    // "x" is unknown, which gives the warning the test looks for.
    w.Write(at + "CItem/Vase.CItem",
            "o.DestroyPack = \"shards\"\no.NotCountable = true\no.Destroy = {Treasures = {{2, \"x\"}}}\n");
    // Three bad entries, each with its own warning: an amount that is no number, a pair without a
    // type, and a plain string. They must not stop the walk before the good pair at the end.
    w.Write(at + "CItem/Jar.CItem",
            "o.DestroyPack = \"shards\"\no.Destroy = {Treasures = {{\"a\", \"g\"}, {4}, \"junk\", {1, \"g\"}}}\n");
    w.Write(at + "CItem/Rock.CItem", "o.DestroyPack = \"dust\"\n");
}

TEST(LevelTotals, EveryRuleCountsWhatItShould) {
    LevelWorld w;
    WriteTotalsLevel(w);
    w.eng.SetFinalBuild(false);
    ASSERT_EQ(w.Game().LoadLevel("Graves"), std::nullopt);
    // Actors: 6 ghouls and 4 hounds from spawn points, Walker and Stray; souls: the ghouls and Walker.
    // Gold: Chalice 10, Coin 2, Urn 3x2 + 5, Vase 2 at one a unit, Jar's one good pair 2.
    EXPECT_EQ(TotalsOf(w.Game()), (Totals{12, 7, 1, 10 + 2 + 11 + 2 + 2, 1, 2, 1, 3}));
    EXPECT_TRUE(w.Boxes().empty());
    std::vector<std::string> warnings;
    for (const auto& line : w.eng.EditorOutput()) {
        // Cuts off whatever the editor output puts before "WARNING", so that the Vase line can be
        // compared as a whole.
        if (line.find("WARNING") != std::string::npos) warnings.push_back(line.substr(line.find("WARNING")));
    }
    EXPECT_THAT(warnings, Contains("WARNING: Vase gold type: x, adding: 2. Overall gold count may be wrong."));
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& s) { return s.find("Jar treasure") != std::string::npos; }),
              3);
}

TEST(LevelTotals, TheSilverTreasureCardDoublesGoldWhenTheDifficultyAppliesCards) {
    // Silver row 8 (index 20): gold found counts twice. Cards apply only above the easiest difficulty.
    for (const auto& [difficulty, money] : {std::pair{1, 54}, std::pair{3, 54}, std::pair{0, 27}}) {
        LevelWorld w;
        WriteTotalsLevel(w);
        // Difficulty and card must be set before the load, because the totals are counted there
        // and not afterwards.
        w.Game().Difficulty = difficulty;
        // CardsSelected counts from 0, so the card with index 20 is element 19.
        w.Game().CardsSelected[19] = true;
        ASSERT_EQ(w.Game().LoadLevel("Graves"), std::nullopt);
        EXPECT_EQ(w.Game().TotalMoney, money) << "difficulty " << difficulty;
    }
}

TEST(LevelTotals, ASpawnPointOfAMissingTemplateSaysSoAndCountsNothing) {
    LevelWorld w;
    w.WriteLevel("Pit");
    w.Write("Levels/Pit/CSpawnPoint/Nest.CSpawnPoint", "o.SpawnTemplate = \"Wyrm.CActor\"\no.GroupCount = 9\n");
    // Names no template at all; the message then shows "nil" in place of the name.
    w.Write("Levels/Pit/CSpawnPoint/Blank.CSpawnPoint", "o.GroupCount = 9\n");
    // Shows that the count goes on after the two bad spawn points, and that neither of them adds
    // its 9 groups.
    w.Write("Levels/Pit/CActor/Imp.CActor", "o.Health = 5\n");
    ASSERT_EQ(w.Game().LoadLevel("Pit"), std::nullopt);
    EXPECT_THAT(w.Boxes(),
                testing::UnorderedElementsAre("Template: Wyrm.CActor not exist.", "Template: nil not exist."));
    EXPECT_EQ(w.Game().TotalActors, 1);
}

TEST(LevelTotals, AbsurdCountsCapTheTotalsInsteadOfOverflowingThem) {
    LevelWorld w;
    w.Write("LScripts/Templates/Swarm.CActor", "o.Health = 1\no.throwHeart = true\n");
    w.Write("LScripts/Templates/Hoard.CItem", "o.DestroyPack = \"dust\"\n");
    w.WriteLevel("Hive");
    // 1e9 x 1e300 is beyond the largest double, not just the largest int, so the product itself
    // becomes infinite. Three such points check that adding to a total already at its top keeps it
    // there.
    for (const char* name : {"Nest_A", "Nest_B", "Nest_C"})
        w.Write(std::string("Levels/Hive/CSpawnPoint/") + name + ".CSpawnPoint",
                "o.SpawnTemplate = \"Swarm.CActor\"\no.GroupCount = 1e9\no.GroupSize = 1e300\n");
    // 2e9 still fits an int, whose top is 2147483647; only the sum with the second pile, 4e9, goes
    // past it.
    w.Write("Levels/Hive/CItem/Pile_A.CItem", "o.Value = 2e9\n");
    w.Write("Levels/Hive/CItem/Pile_B.CItem", "o.Value = 2e9\n");
    w.Write("Levels/Hive/CItem/Pit.CItem", "o.Value = -1e300\n");
    // Each amount is a valid double, but at two a unit 1e308 becomes 2e308, which is infinite.
    w.Write("Levels/Hive/CItem/Vault.CItem",
            "o.BaseObj = \"Hoard.CItem\"\no.Destroy = {Treasures = {{1e308, \"g\"}, {1e308, \"g\"}}}\n");
    ASSERT_EQ(w.Game().LoadLevel("Hive"), std::nullopt);
    EXPECT_EQ(w.Game().TotalActors, std::numeric_limits<int>::max());
    EXPECT_EQ(w.Game().TotalSouls, std::numeric_limits<int>::max());
    EXPECT_EQ(w.Game().TotalDestroyed, 1);
    // The piles reach the top, the pit pulls the sum to the bottom, the vault's endless hoard
    // takes it back up: never past either end.
    EXPECT_EQ(w.Game().TotalMoney, std::numeric_limits<int>::max());
}

TEST(LevelTotals, AmountsAreSummedExactlyAndOnlyTheTotalIsRounded) {
    LevelWorld w;
    w.WriteLevel("Vault");
    w.Write("Levels/Vault/CItem/Half_A.CItem", "o.Value = 2.5\n");
    w.Write("Levels/Vault/CItem/Half_B.CItem", "o.Value = 2.5\n");
    // Tells the ways of rounding apart: the sum of 5.4 gives 5, rounding each item up from the
    // half gives 6, and cutting each one down gives 4.
    w.Write("Levels/Vault/CItem/Crumb.CItem", "o.Value = 0.4\n");
    ASSERT_EQ(w.Game().LoadLevel("Vault"), std::nullopt);
    EXPECT_EQ(w.Game().TotalMoney, 5);  // 5.4, not 3 + 3 + 0
}

TEST(LevelTotals, AHugeTreasureListIsCountedInOneWalk) {
    LevelWorld w;
    w.Write("LScripts/Templates/Hoard.CItem", "o.DestroyPack = \"dust\"\n");
    w.WriteLevel("Mine");
    std::string list;
    // Silver counts one a unit, so the total equals the number of entries. A walk that started
    // again from the front for each entry would take about 800 million steps and show as a very
    // slow test.
    for (int i = 0; i < 40000; ++i) list += "{1, \"s\"}, ";
    w.Write("Levels/Mine/CItem/Heap.CItem", "o.BaseObj = \"Hoard.CItem\"\no.Destroy = {Treasures = {" + list + "}}\n");
    ASSERT_EQ(w.Game().LoadLevel("Mine"), std::nullopt);
    EXPECT_EQ(w.Game().TotalMoney, 40000);
}

TEST(LevelTotals, TotalsStartFromZeroAtEveryLoad) {
    LevelWorld w;
    WriteTotalsLevel(w);
    ASSERT_EQ(w.Game().LoadLevel("Graves"), std::nullopt);
    // Totals carried over from the first load would give 24 actors and 54 gold.
    ASSERT_EQ(w.Game().LoadLevel("Graves"), std::nullopt);
    EXPECT_EQ(w.Game().TotalActors, 12);
    EXPECT_EQ(w.Game().TotalMoney, 27);
}

}  // namespace
}  // namespace grim::test
