// The campaign level scripts: binding, kits, card conditions and their kinds, the host-facing
// absent status, and bad level data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "Classes/CWeapon/CWeapon.h"
#include "Levels/CampaignWorld.h"
#include "Levels/LevelKit.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A weapon object in a slot with its three use counters.
void GiveWeapon(CPlayer& p, int slot, int fire, int alt = 0, int combo = 0) {
    // The weapon is made here and handed over to the player, taking the place of what the slot
    // held. Counters left out are 0, so a case names only the kind of use it is about.
    Owned<CWeapon> w(std::make_unique<CWeapon>());
    w->FireCount = fire;
    w->AltFireCount = alt;
    w->ComboFireCount = combo;
    p.Weapons[slot] = std::move(w);
}

// Loads each folder without starting it and compares the level object with its row in the table:
// hooks, card index, add-on mark and global name.
TEST(LevelScripts, EveryCampaignFolderHasItsScriptWithTheCardAndItsHooks) {
    ASSERT_EQ(CampaignLevels().size(), 34u);
    // 35 places, so that card index 34 can be used directly as a position.
    std::vector<bool> indexes(35, false);
    for (const CampaignLevel& row : CampaignLevels()) {
        CampaignWorld c(std::string(row.folder), "", false);
        ASSERT_EQ(c.Game().LoadLevel(std::string(row.folder)), std::nullopt) << row.folder;
        EXPECT_TRUE(c.Lev().Defines(LevelHook_OnPlay)) << row.folder;
        EXPECT_TRUE(c.Lev().Defines(LevelHook_GetCardStatus)) << row.folder;
        EXPECT_EQ(c.Lev()._MagicCardIndex, row.cardIndex) << row.folder;
        // Only folders beginning with C6L belong to the add-on. rfind with position 0 looks at the
        // beginning alone.
        EXPECT_EQ(c.Lev().AddOn, row.folder.rfind("C6L", 0) == 0) << row.folder;
        // Two levels with one card would share its state, so an index that was already seen fails.
        EXPECT_FALSE(indexes[static_cast<std::size_t>(row.cardIndex)]) << row.folder;
        indexes[static_cast<std::size_t>(row.cardIndex)] = true;
        // The global named after the level is the level object itself.
        EXPECT_EQ(c.S().LevelGlobals.at(std::string(row.folder)), c.S().Lev) << row.folder;
    }
    // Hooks exactly where the levels have them.
    CampaignWorld bridge("C2L1_Bridge", "", false);
    ASSERT_EQ(bridge.Game().LoadLevel("C2L1_Bridge"), std::nullopt);
    EXPECT_TRUE(bridge.Lev().Defines(LevelHook_CustomOnCollision));
    EXPECT_TRUE(bridge.Lev().Defines(LevelHook_CustomDelete));
    EXPECT_FALSE(bridge.Lev().Defines(LevelHook_OnCollision));
    EXPECT_FALSE(bridge.Lev().Defines(LevelHook_Flash));
}

// Absent and undecided are different answers: a level without a script gives no status at all,
// while a level with a card gives -1 as long as nothing is settled.
TEST(LevelScripts, ALevelWithoutAScriptAnswersAbsentAndABadNameIsNotFound) {
    CampaignWorld c("Chapel");
    EXPECT_EQ(c.Lev().CardStatus(), std::nullopt);
    // Separators and parent steps are refused wherever they stand, even after the name of a real
    // folder as in the last one.
    for (const char* name : {"../x", "a/b", "a\\b", "..", "C1L1_Cathedral/.."}) {
        // LoadLevel gives 0 when the level is not found and nothing when it was loaded, so a
        // success must be compared with nullopt.
        EXPECT_EQ(c.Game().LoadLevel(name), 0) << name;
        EXPECT_THAT(c.w.Console().back(), HasSubstr(std::string("Level '") + name + "' not found!!!"));
    }
    // A folder without a level file is not found either.
    c.w.Write("Levels/C2L2_Prison/readme.txt", "no level here\n");
    EXPECT_EQ(c.Game().LoadLevel("C2L2_Prison"), 0);
}

// The world has already started the level for the first time, so the kit is in place when the
// checks begin.
TEST(LevelKits, TheFirstPlayReplacesWeaponsAmmunitionAndHealth) {
    CampaignWorld c("C6L5_Leningrad");
    CPlayer& p = c.Player();
    EXPECT_EQ(p.EnabledWeapons, (std::map<int, std::string>{{1, "GrimVane"},
                                                            {2, "Shotgun"},
                                                            {3, "StakeGunGL"},
                                                            {4, "MiniGunRL"},
                                                            {5, "DriverElectro"},
                                                            {6, "RifleFlameThrower"},
                                                            {7, "BoltGunHeater"}}));
    EXPECT_EQ(p.Ammo, (AmmoTable{{"Shotgun", 40},
                                 {"MiniGun", 80},
                                 {"Grenades", 5},
                                 {"Stakes", 20},
                                 {"IceBullets", 10},
                                 {"Shurikens", 30},
                                 {"Electro", 30},
                                 {"Rifle", 100},
                                 {"FlameThrower", 50},
                                 {"Bolt", 30},
                                 {"HeaterBomb", 10}}));
    EXPECT_EQ(p.Health, 100);
    // A later start keeps what the player has; the last level gives its kit again.
    p.Health = 40;
    p.Ammo["Rifle"] = 1;
    c.Game().OnPlay(false);
    EXPECT_EQ(p.Health, 40);
    EXPECT_EQ(p.Ammo["Rifle"], 1);

    // Here OnPlay(false) must do what it may not do above. The shotgun and its nine rounds are put
    // in first, so that their removal can be seen.
    CampaignWorld last("C6L10_Shadowland");
    last.Player().Health = 12;
    last.Player().EnabledWeapons[2] = "Shotgun";
    last.Player().Ammo["Shotgun"] = 9;
    last.Game().OnPlay(false);
    EXPECT_EQ(last.Player().EnabledWeapons, (std::map<int, std::string>{{1, "GrimVane"}}));
    EXPECT_EQ(last.Player().Ammo.at("Shotgun"), 0);
    // The ammunition table is replaced and not emptied: its 11 kinds stay, with the shotgun's at
    // 0.
    EXPECT_EQ(last.Player().Ammo.size(), 11u);
    EXPECT_EQ(last.Player().Health, 100);
}

// The same level is started with one card or the other. Each card changes its own part of the kit,
// health or ammunition, and leaves the rest as the kit gave it.
TEST(LevelKits, SilverCardsReplaceTheKitsHealthOrAmmunitionRightAfterIt) {
    struct Case {
        int cardIndex;  // 17: perm row 5; 34: perm row 17
        double health;
        bool ammo666;
    };
    for (const Case& k : {Case{17, 150, false}, Case{34, 100, true}}) {
        CampaignWorld c("C6L5_Leningrad", "", false);
        c.Game().Difficulty = 2;
        // Card indexes count from 1 and the list from 0, so card 17 is place 16. The card has to
        // be chosen before the first start, when kit and cards are applied.
        c.Game().CardsSelected[static_cast<std::size_t>(k.cardIndex - 1)] = true;
        ASSERT_EQ(c.Game().LoadLevel("C6L5_Leningrad"), std::nullopt);
        c.Game().OnPlay(true);
        EXPECT_EQ(c.Player().Health, k.health) << k.cardIndex;
        // Compares the whole table both ways: card 34 must give exactly this ammunition, and card
        // 17 must not.
        EXPECT_EQ(c.Player().Ammo == CPlayer::s_SubClass()._666Ammo, k.ammo666) << k.cardIndex;
        EXPECT_EQ(c.Player().EnabledWeapons.size(), 7u);
    }
}

// One change to a started level and the card status expected from it: 1 for won, 0 for failed, -1
// for not settled.
struct CardCase {
    const char* name;
    const char* level;
    std::function<void(CampaignWorld&)> set;
    int want;
};

// The cases come in pairs on either side of a limit, or with and without the level's end, so that
// a changed comparison or a dropped condition fails one of the two.
TEST(CardConditions, EachLevelJudgesItsCardByItsTestAndItsKind) {
    // Wraps a change to the player as a change to the world, the form in which a case stores it.
    const auto weapons = [](std::function<void(CPlayer&)> f) { return [f](CampaignWorld& c) { f(c.Player()); }; };
    const CardCase cases[] = {
        {"money short of 500 at level end", "C1L1_Cathedral",
         [](CampaignWorld& c) {
             // The bonus items are taken off the money found: 600 - 150 = 450 is below 500 and
             // fails the card.
             c.Game().EndOfLevelActive = true;
             c.Game().PlayerMoneyFound = 600;
             c.Player().BonusItems = 150;
         },
         0},
        {"500 is not below 500", "C1L1_Cathedral",
         [](CampaignWorld& c) {
             // 600 - 100 is exactly 500, which is not below the limit, so the card is not failed.
             c.Game().EndOfLevelActive = true;
             c.Game().PlayerMoneyFound = 600;
             c.Player().BonusItems = 100;
         },
         -1},
        {"before the level end the money does not count", "C1L1_Cathedral",
         [](CampaignWorld& c) { c.Game().PlayerMoneyFound = 0; }, -1},
        {"slot 3's primary fire is allowed", "C2L5_Town", weapons([](CPlayer& p) { GiveWeapon(p, 3, 10); }), -1},
        {"slot 4's alternative fire is not", "C2L5_Town", weapons([](CPlayer& p) {
             // Slot 3's ten primary shots are allowed, so the 0 must come from the single
             // alternative shot of slot 4.
             GiveWeapon(p, 3, 10);
             GiveWeapon(p, 4, 0, 1);
         }),
         0},
        {"slot 3's alternative fire is not", "C2L5_Town", weapons([](CPlayer& p) { GiveWeapon(p, 3, 0, 1); }), 0},
        {"slot 1 may fire in the asylum", "C2L4_Asylum", weapons([](CPlayer& p) { GiveWeapon(p, 1, 3, 2, 1); }), -1},
        {"slot 2 may not", "C2L4_Asylum", weapons([](CPlayer& p) { GiveWeapon(p, 2, 0, 0, 1); }), 0},
        {"slot 1 counts in the lab", "C6L3_Lab", weapons([](CPlayer& p) { GiveWeapon(p, 1, 1); }), 0},
        {"slot 7 is free in the lab", "C6L3_Lab", weapons([](CPlayer& p) { GiveWeapon(p, 7, 5, 5, 5); }), -1},
        {"a silver card won and selected", "C3L6_Forest",
         [](CampaignWorld& c) { c.Game().CardsAvailable[12] = c.Game().CardsSelected[12] = true; }, 0},
        {"a silver card only selected", "C3L6_Forest", [](CampaignWorld& c) { c.Game().CardsSelected[12] = true; }, -1},
        {"one golden card use", "C3L6_Forest", [](CampaignWorld& c) { c.Game().GoldenCardsUseCount = 1; }, 0},
        {"120.0 seconds", "C1L5_Enclave", [](CampaignWorld& c) { c.Game().LevelTime = 120.0; }, -1},
        {"120.1 seconds", "C1L5_Enclave", [](CampaignWorld& c) { c.Game().LevelTime = 120.1; }, 0},
        {"88 kills at level end", "C6L2_LoonyPark",
         [](CampaignWorld& c) {
             // 88 is the last count that is still allowed. The next case has one more and fails.
             c.Game().EndOfLevelActive = true;
             c.Game().BodyCountTotal = 88;
         },
         -1},
        {"89 kills at level end", "C6L2_LoonyPark",
         [](CampaignWorld& c) {
             c.Game().EndOfLevelActive = true;
             c.Game().BodyCountTotal = 89;
         },
         0},
        {"89 kills after the ambushes", "C6L2_LoonyPark",
         [](CampaignWorld& c) {
             // The end of the ambushes makes the count final just as the level's end does; without
             // either, 89 kills leave the card open.
             c.Lev().AmbushesDisabled = true;
             c.Game().BodyCountTotal = 89;
         },
         0},
        {"89 kills during play", "C6L2_LoonyPark", [](CampaignWorld& c) { c.Game().BodyCountTotal = 89; }, -1},
        {"health down to 50", "C5L3_Monastery", [](CampaignWorld& c) { c.Player().MinimalHealth = 50; }, -1},
        {"health down to 49", "C5L3_Monastery", [](CampaignWorld& c) { c.Player().MinimalHealth = 49; }, 0},
        {"200 health at level end", "C6L5_Leningrad",
         [](CampaignWorld& c) {
             // Exactly 200 is not enough: the player has to finish with more, as the next case
             // shows with 201.
             c.Game().EndOfLevelActive = true;
             c.Game().LastPlayerHealth = 200;
         },
         0},
        {"201 health at level end", "C6L5_Leningrad",
         [](CampaignWorld& c) {
             c.Game().EndOfLevelActive = true;
             c.Game().LastPlayerHealth = 201;
         },
         -1},
        {"more bodies than actors fail the catacombs", "C1L3_Catacombs",
         [](CampaignWorld& c) {
             // One body more than there are actors separates two tests that look alike: the
             // catacombs fail on a surplus, the mines do not.
             c.Lev().AmbushesDisabled = true;
             c.Game().BodyCountTotal = c.Game().TotalActors + 1;
         },
         0},
        {"more bodies than actors hold in the mines", "C6L8_Mines",
         [](CampaignWorld& c) {
             c.Lev().AmbushesDisabled = true;
             c.Game().BodyCountTotal = c.Game().TotalActors + 1;
         },
         -1},
        {"a won card stays won when its condition fails", "C1L5_Enclave",
         [](CampaignWorld& c) {
             // Place 16 is card 17, the card of this level. 500 seconds are well past the limit of
             // 120 and would give 0, but a card already won is answered first.
             c.Game().CardsAvailable[16] = true;
             c.Game().LevelTime = 500;
         },
         1},
        {"a level with no failure test", "C5L4_Hell", [](CampaignWorld& c) { c.Game().LevelTime = 1e9; }, -1},
    };
    for (const CardCase& k : cases) {
        // A fresh, started level for each case, and the change comes after the start, so the kit
        // cannot overwrite it.
        CampaignWorld c(k.level);
        k.set(c);
        EXPECT_EQ(c.Lev().CardStatus(), k.want) << k.level << ": " << k.name;
    }
}

// Bad data must not stop the level. A missing or wrong StoneParams switches the reports on at 0
// percent, while a bad amount inside a proper record counts as 100.
TEST(LevelData, BadCollisionParametersAreLoggedWithTheFileAndDefaulted) {
    struct Case {
        const char* lines;
        const char* logged;
        double percent;  // what the collision reports are switched on with
    };
    // -1 is a number but is refused with the same message as 7. In the last row the bad text does
    // not spoil the good amount, which still becomes 50.
    const Case cases[] = {
        {"", "StoneParams is missing", 0},
        {"o.StoneParams = 3\n", "StoneParams is no record", 0},
        {"o.StoneParams = {amountReportingCollisions = 7}\n", "StoneParams.amountReportingCollisions is no number",
         100},
        {"o.StoneParams = {amountReportingCollisions = -1}\n", "StoneParams.amountReportingCollisions is no number",
         100},
        {"o.StoneParams = {amountReportingCollisions = 0.5, particlesOnCollision = 4}\n",
         "StoneParams.particlesOnCollision is no text", 50},
    };
    for (const Case& k : cases) {
        CampaignWorld c("C1L5_Enclave", k.lines, false);
        ASSERT_EQ(c.Game().LoadLevel("C1L5_Enclave"), std::nullopt);
        // Drops the calls of loading, so the single call expected below is the one made at the
        // start.
        c.Calls();
        c.Game().OnPlay(true);
        const auto calls = c.Calls("EnableCollisionsToAll");
        ASSERT_EQ(calls.size(), 1u) << k.lines;
        // The comma and bracket pin the number down as the whole last argument; a bare 0 would
        // also be found in 100.
        EXPECT_THAT(calls[0], HasSubstr("," + FormatNumber(k.percent) + ")")) << k.lines;
        // The file and the complaint must stand in one and the same log line, so that whoever
        // reads it knows which file to mend.
        bool logged = false;
        for (const std::string& l : c.w.eng.LogLines())
            logged |= l.find("C1L5_Enclave.CLevel") != std::string::npos && l.find(k.logged) != std::string::npos;
        EXPECT_TRUE(logged) << k.lines;
    }
}

}  // namespace
}  // namespace grim::test
