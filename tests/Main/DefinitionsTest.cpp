// Tests of the shared code tables: the values the engine also reads, the aliases that share a code,
// the keyed tables' gaps, and the name lookups that data files and the console use.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "Main/Definitions.h"

namespace grim {
namespace {

// The constant is const, so the qualifier is removed before its type is compared. A signed type
// could not hold bit 31 as a positive value.
static_assert(std::is_same_v<std::remove_cv_t<decltype(Actions::SelectBestWeapon2)>, std::uint32_t>);
// Both numbers give Grenades. The assertion builds only while Weapon2Ammo can be evaluated in a
// constant expression.
static_assert(Weapon2Ammo(32) == Weapon2Ammo(41), "usable at compile time");

// The position in the list is the bit number, so the order of the names is part of the test. None
// is bit 0 and has the value 1, not 0; Forward is bit 1 and has the value 2.
TEST(DefinitionsActions, EveryActionNameIsItsOwnBitInOrder) {
    // Bit i of the mask, by the name the key bindings use.
    const std::vector<std::string> names = {"None",
                                            "Forward",
                                            "Backward",
                                            "Left",
                                            "Right",
                                            "Jump",
                                            "Fire",
                                            "AltFire",
                                            "NextWeapon",
                                            "PrevWeapon",
                                            "Weapon1",
                                            "Weapon2",
                                            "Weapon3",
                                            "Weapon4",
                                            "Weapon5",
                                            "Weapon6",
                                            "Weapon7",
                                            "Weapon8",
                                            "Weapon9",
                                            "Weapon10",
                                            "Weapon11",
                                            "Weapon12",
                                            "Weapon13",
                                            "Weapon14",
                                            "FireBestWeapon1",
                                            "FireBestWeapon2",
                                            "RocketJump",
                                            "ForwardRocketJump",
                                            "UseCards",
                                            "ComboFire",
                                            "SelectBestWeapon1",
                                            "SelectBestWeapon2"};
    // Stops the test if the list grows, since the loop below would then shift a 32-bit value by 32
    // or more, which is undefined.
    ASSERT_EQ(names.size(), 32u);
    for (std::size_t bit = 0; bit < names.size(); ++bit) {
        SCOPED_TRACE(names[bit]);
        // The literal is unsigned so that the shift for the last name, bit 31, gives 2147483648
        // and not a negative int.
        EXPECT_EQ(FindAction(names[bit]), std::optional<ActionMask>(1u << bit));
    }
    // Names are matched with their case, so the lower-case form of Fire finds nothing.
    EXPECT_EQ(FindAction("fire"), std::nullopt);
    EXPECT_EQ(FindAction(""), std::nullopt);
}

// Weapon1 is bit 10, which is 1024, and each later weapon takes the next bit. Code that derives a
// weapon's action by shifting relies on there being no gap in this run.
TEST(DefinitionsActions, WeaponActionsDoubleFrom1024) {
    const ActionMask weapons[] = {Actions::Weapon1,  Actions::Weapon2,  Actions::Weapon3,  Actions::Weapon4,
                                  Actions::Weapon5,  Actions::Weapon6,  Actions::Weapon7,  Actions::Weapon8,
                                  Actions::Weapon9,  Actions::Weapon10, Actions::Weapon11, Actions::Weapon12,
                                  Actions::Weapon13, Actions::Weapon14};
    ActionMask expected = 1024;
    for (ActionMask w : weapons) {
        EXPECT_EQ(w, expected);
        expected *= 2;
    }
    // Thirteen doublings of 1024 give 8388608, which is bit 23. The literal ties the end of the
    // run to a fixed number, apart from the loop's own arithmetic.
    EXPECT_EQ(Actions::Weapon14, 8388608u);
}

TEST(DefinitionsActions, Bit31ReadsUnsignedAndCombinesWithOtherBits) {
    const ActionMask mask = Actions::SelectBestWeapon2 | Actions::Fire | Actions::Forward;
    EXPECT_EQ(Actions::SelectBestWeapon2, 2147483648u);
    // SelectBestWeapon2 is bit 31, Fire is bit 6 and Forward is bit 1, so the sum is 2147483714.
    // Widening to 64 bits would show a negative number if the mask were signed.
    EXPECT_EQ(static_cast<std::int64_t>(mask), 2147483648LL + 64 + 2);
    EXPECT_GT(mask, 0u);
    EXPECT_TRUE(mask & Actions::SelectBestWeapon2);
    EXPECT_TRUE(mask & Actions::Fire);
    EXPECT_FALSE(mask & Actions::SelectBestWeapon1);
    // Clearing the top bit must leave the other two as they were.
    EXPECT_EQ(mask & ~Actions::SelectBestWeapon2, Actions::Fire | Actions::Forward);
}

TEST(DefinitionsAliases, SharedCodesCompareEqual) {
    EXPECT_EQ(BodyTypes::Simple, BodyTypes::Sphere);
    EXPECT_EQ(BodyTypes::Sphere, 1);
    EXPECT_EQ(GModes::Default, GModes::SingleGame);
    // The lookup by name follows the shared code too: Default gives the same mode as SingleGame.
    EXPECT_EQ(FindGMode("Default"), std::optional<GMode>(GModes::SingleGame));
    EXPECT_EQ(FindGMode("MultiplayerClient"), std::optional<GMode>(5));
    // A name must match in full; the beginning of SingleGame is not enough.
    EXPECT_EQ(FindGMode("Single"), std::nullopt);
    // Addresses are compared, so a separate copy of ERot that merely behaves the same would fail
    // here.
    EXPECT_EQ(&MC::ERot, &MovingCurve::ERot);
}

// The codes follow the order of the list and start at 1, so Shotgun is 1 and HeaterBomb is 35.
// Moving a name in the list changes the code expected for it.
TEST(DefinitionsAttackTypes, NamesNumberedOneToThirtyFive) {
    const std::vector<std::string> names = {
        "Shotgun",     "Grenade",   "Rocket",        "OutOfLevel",   "MiniGun",       "Fire",      "Explosion",
        "Poison",      "Bubble",    "Stake",         "Grimvane",     "HitGround",     "TeleFrag",  "Suicide",
        "StickyBomb",  "Step",      "AIClose",       "AIFar",        "Shuriken",      "Physics",   "Stone",
        "Demon",       "Electro",   "GrimvaneRotor", "Fireball",     "ItemCollision", "Tank",      "Lava",
        "ConsoleKill", "Hurt_Pent", "Rifle",         "FlameThrower", "Flag",          "BoltStick", "HeaterBomb"};
    ASSERT_EQ(names.size(), 35u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // The index counts from 0 and the codes from 1, hence the added one.
        EXPECT_EQ(FindAttackType(names[i]), std::optional<AttackType>(static_cast<int>(i) + 1));
    }
    // The loop checks lookups by name. These two lines check the named constants against the same
    // numbering: OutOfLevel is fourth in the list and AIFar eighteenth.
    EXPECT_EQ(AttackTypes::OutOfLevel, 4);
    EXPECT_EQ(AttackTypes::AIFar, 18);
    // The underscore belongs to the name Hurt_Pent, and a space does not stand in for it.
    EXPECT_EQ(FindAttackType("Hurt Pent"), std::nullopt);
}

// A weapon number is the slot times ten plus the fire mode, so 42 is slot 4 with mode 2. Any
// number outside the table must give no ammo rather than a default.
TEST(DefinitionsWeapons, Weapon2AmmoKnowsOnlyTheListedNumbers) {
    struct Case {
        int weapon;
        std::optional<std::string_view> ammo;
    };
    // Two numbers may share one ammo name: 11 and 12 both use Full, while 32 and 41 share Grenades
    // across two slots. The refused numbers include 101, which would be slot 10, and the negative
    // of a valid number.
    const Case cases[] = {{11, "Full"},
                          {12, "Full"},
                          {21, "Shotgun"},
                          {22, "IceBullets"},
                          {31, "Stakes"},
                          {32, "Grenades"},
                          {41, "Grenades"},
                          {42, "MiniGun"},
                          {51, "Shurikens"},
                          {52, "Electro"},
                          {61, "Rifle"},
                          {62, "FlameThrower"},
                          {71, "Bolt"},
                          {72, "HeaterBomb"},
                          // The end mark of the order lists, fire mode 0 or 3, slots outside 1..7.
                          {0, std::nullopt},
                          {10, std::nullopt},
                          {13, std::nullopt},
                          {73, std::nullopt},
                          {81, std::nullopt},
                          {101, std::nullopt},
                          {-11, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        EXPECT_EQ(Weapon2Ammo(c.weapon), c.ammo);
    }
}

// There are fourteen weapon actions but just seven slots, so slots 8 to 14 must give nothing even
// though actions such as Weapon8 exist.
TEST(DefinitionsWeapons, Slot2ActionCoversSlotsOneToSevenOnly) {
    // The array starts at index 0 and the slots at 1, so slot 3 is compared with element 2, which
    // is Weapon3.
    const ActionMask bySlot[] = {Actions::Weapon1, Actions::Weapon2, Actions::Weapon3, Actions::Weapon4,
                                 Actions::Weapon5, Actions::Weapon6, Actions::Weapon7};
    for (int slot = 1; slot <= 7; ++slot)
        EXPECT_EQ(Slot2Action(slot), std::optional<ActionMask>(bySlot[slot - 1])) << slot;
    for (int slot : {-1, 0, 8, 9, 10, 14, 15}) EXPECT_EQ(Slot2Action(slot), std::nullopt) << slot;
}

// The index counts from 1, and the number inside a model's name does not follow it: index 5 gives
// player7 and index 7 gives player6. The values on either side of the range, 0 and 8, have no
// model.
TEST(DefinitionsWeapons, MPModelsIndexedOneToSeven) {
    EXPECT_EQ(MPModels(1), std::optional<std::string_view>("mp-model-demon"));
    EXPECT_EQ(MPModels(5), std::optional<std::string_view>("mp-model-player7"));
    EXPECT_EQ(MPModels(7), std::optional<std::string_view>("mp-model-player6"));
    EXPECT_EQ(MPModels(0), std::nullopt);
    EXPECT_EQ(MPModels(8), std::nullopt);
}

// Each sample is checked three ways: the constant has the code, the name finds the code, and the
// code finds the name.
TEST(DefinitionsKeys, SampleCodesBothWays) {
    struct Case {
        std::string_view name;
        KeyCode code;
        KeyCode member;
    };
    // The samples are spread over the table, with runs such as F1 to F12 checked at both ends: 112
    // and 123 are eleven apart, as twelve consecutive codes should be.
    const Case cases[] = {{"MouseButtonLeft", 1, Keys::MouseButtonLeft},
                          {"MouseButtonMiddle", 4, Keys::MouseButtonMiddle},
                          {"Enter", 13, Keys::Enter},
                          {"CapsLock", 20, Keys::CapsLock},
                          {"PgUp", 33, Keys::PgUp},
                          {"Down", 40, Keys::Down},
                          {"Delete", 46, Keys::Delete},
                          {"K0", 48, Keys::K0},
                          {"K9", 57, Keys::K9},
                          {"A", 65, Keys::A},
                          {"Z", 90, Keys::Z},
                          {"FarRightWindows", 93, Keys::FarRightWindows},
                          {"Num9", 105, Keys::Num9},
                          {"NumPlus", 107, Keys::NumPlus},
                          {"NumMinus", 109, Keys::NumMinus},
                          {"F1", 112, Keys::F1},
                          {"F5", 116, Keys::F5},
                          {"F12", 123, Keys::F12},
                          {"RightCtrl", 163, Keys::RightCtrl},
                          {"Tylda", 192, Keys::Tylda},
                          {"Apostrophe", 222, Keys::Apostrophe},
                          {"NumlockEnter", 252, Keys::NumlockEnter},
                          {"MouseWheelBack", 254, Keys::MouseWheelBack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.member, c.code);
        EXPECT_EQ(FindKeyCode(c.name), std::optional<KeyCode>(c.code));
        EXPECT_EQ(FindKeyName(c.code), std::optional<std::string_view>(c.name));
    }
}

TEST(DefinitionsKeys, UnknownNamesAndCodesHaveNoEntry) {
    // Matching is exact: f5 differs from F5 in case, the digit key is called K0 and not 0, and a
    // trailing space is not trimmed.
    for (std::string_view name : {"", "F13", "f5", "0", "Num10", "MouseButtonLeft "})
        EXPECT_EQ(FindKeyCode(name), std::nullopt) << name;
    // Some of these codes are gaps inside the table, such as 108 between NumPlus and NumMinus, or
    // 124 just after F12. The last two lie far outside it, so the lookup must cope with negative
    // and very large codes.
    for (KeyCode code : {0, 3, 108, 124, 255, -1, 100000}) EXPECT_EQ(FindKeyName(code), std::nullopt) << code;
}

// Walks the whole table, where the sample test above covers a selection.
TEST(DefinitionsKeys, EveryKeyRoundTripsUnderAUniqueName) {
    std::set<std::string_view> names;
    for (const auto& key : AllKeys()) {
        SCOPED_TRACE(key.name);
        // The second part of the insert result is false when the name is already in the set, so a
        // duplicate name fails at its own entry.
        EXPECT_TRUE(names.insert(key.name).second);
        EXPECT_EQ(FindKeyCode(key.name), std::optional<KeyCode>(key.code));
        // This also catches two keys with one code: the lookup can return one name only, so the
        // other key would fail.
        EXPECT_EQ(FindKeyName(key.code), std::optional<std::string_view>(key.name));
    }
    // Fixes the size of the table, so a dropped entry is noticed. Adding a key means changing this
    // number as well.
    EXPECT_EQ(names.size(), 107u);
}

// The names are upper case and matched with their case, so explosion finds nothing while EXPLOSION
// gives 10.
TEST(DefinitionsSounds, LogicSoundPriorities) {
    EXPECT_EQ(LogicSounds("EXPLOSION"), std::optional<int>(10));
    EXPECT_EQ(LogicSounds("FIRE"), std::optional<int>(8));
    EXPECT_EQ(LogicSounds("RELOAD"), std::optional<int>(2));
    EXPECT_EQ(LogicSounds("explosion"), std::nullopt);
}

TEST(DefinitionsSounds, SoundsDefsExpandRangesAndKeepThePathAsGiven) {
    // The path is optional because a set may have none. The samples of such a set carry their own
    // folder, as in impacts/hook-ground.
    struct Case {
        std::string_view set;
        std::optional<std::string_view> path;
        std::vector<std::string_view> samples;
        double dist1, dist2;
    };
    // The expected samples are written out in full and in order. A numbered run need not start
    // with a number: gib has gib_big, then gib_big2 and gib_big3.
    const Case cases[] = {
        {"catacombs_stones",
         "impacts/",
         {"stonebig-impact1", "stonebig-impact2", "stonebig-impact3", "stonebig-impact4"},
         20,
         80},
        {"gibSplash",
         "impacts/",
         {"meat-splash1", "meat-splash2", "meat-splash3", "meat-splash4", "meat-splash5"},
         16,
         60},
        {"gib", "impacts/", {"gib_big", "gib_big2", "gib_big3"}, 16, 50},
        {"catacombs_column", std::nullopt, {"actor/thor/thor-hammer-punch1"}, 20, 60},
        {"heavymetal", std::nullopt, {"impacts/hook-ground"}, 50, 200},
        {"monsterExplosion", "", {"monster_body_explosion"}, 8, 32},
        {"light_chair", "impacts/", {"carton-box-impact1", "carton-box-impact2", "carton-box-impact3"}, 10, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const SoundsDef* def = SoundsDefs(c.set);
        // Must stop the test here, because the lines below read through the pointer.
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->name, c.set);
        EXPECT_EQ(def->path, c.path);
        // Copying the samples into a vector lets one comparison cover their number, order and
        // text.
        EXPECT_EQ(std::vector<std::string_view>(def->samples.begin(), def->samples.end()), c.samples);
        // Exact comparison of doubles is sound here because the expected distances are small whole
        // numbers, which a double holds exactly.
        EXPECT_EQ(def->dist1, c.dist1);
        EXPECT_EQ(def->dist2, c.dist2);
    }
    // Set names are matched with their case too: gib exists and Gib does not. An unknown set gives
    // a null pointer, which callers must check before use.
    EXPECT_EQ(SoundsDefs("Gib"), nullptr);
    EXPECT_EQ(SoundsDefs(""), nullptr);
}

}  // namespace
}  // namespace grim
