// A multiplayer respawn's reset: the kit of each mode, the startup weapon with its ammunition, the
// warm-up's full set, and what the reset clears; the return to a respawn place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "Classes/PlayerWorld.h"
#include "Templates/Items/Pickups.h"

namespace grim::test {
namespace {

// A server's player whose seven default weapons and the strong armour are the tests' own.
struct KitWorld : PlayerWorld {
    // The seven weapons are clones of one test gun. BaseObj is set to the name each clone is
    // registered under, so that a weapon made from it refers to its own template and not to
    // TestGun. The armour's 150 and type 3 are the numbers that the Ember Rush case expects.
    KitWorld() : PlayerWorld(GModes::MultiplayerServer) {
        const CObject& gun = *s->Templates.Find("TestGun.CWeapon");
        for (const auto& [slot, name] : DefaultEnabledWeapons()) {
            auto copy = gun.Clone();
            copy->BaseObj = name + ".CWeapon";
            s->Templates.Add(name + ".CWeapon", std::move(copy));
        }
        auto armor = std::make_unique<ArmorItem>();
        armor->SetField("ArmorAdd", 150);
        armor->SetField("ArmorType", 3);
        armor->SetField("RescueFactor", 0.66);
        s->Templates.Add("ArmorStrong.CItem", std::move(armor));
    }
    // Only the slot numbers are kept, as a set, so kits compare without regard to order or weapon
    // names.
    std::set<int> Slots() {
        std::set<int> out;
        for (const auto& [slot, name] : P().EnabledWeapons) out.insert(slot);
        return out;
    }
};

// The mode decides the enabled slots and the base count of ammunition, warm-up enables all slots,
// and a startup weapon is then added on top: with weapon 4 in Team Deathmatch the slots become 1
// and 4, slot 4 is current and Grenades is 5.
TEST(ResetStatus, EachModeGivesItsKitAndAStartupWeaponItsAmmunition) {
    struct Case {
        const char* mode;
        int state;
        std::optional<int> weapon;
        std::set<int> slots;
        int current;
        std::map<std::string, double> ammo;  // counts that the start weapon sets
        double rest;                         // every other kind's count
        double armor;
    };
    const std::set<int> all{1, 2, 3, 4, 5, 6, 7};
    const Case cases[] = {
        {"Free For All", GameStates::Playing, std::nullopt, {1}, 1, {}, 0, 0},
        {"Free For All", GameStates::Playing, 2, {1, 2}, 2, {{"Shotgun", 20}}, 0, 0},
        {"Team Deathmatch", GameStates::Playing, 4, {1, 4}, 4, {{"Grenades", 5}}, 0, 0},
        {"Free For All", GameStates::Playing, 7, {1, 7}, 7, {{"Bolt", 50}}, 0, 0},
        {"Free For All", GameStates::WarmUp, 3, all, 3, {{"Stakes", 10}}, 0, 0},
        {"Voosh", GameStates::Playing, std::nullopt, all, 1, {}, 999, 0},
        {"Voosh", GameStates::Playing, 6, all, 6, {{"Rifle", 25}, {"FlameThrower", 0}}, 999, 0},
        {"Ember Rush", GameStates::Playing, std::nullopt, {4}, 1, {}, 999, 150},
    };
    for (const Case& c : cases) {
        KitWorld w;
        w.s->MPCfg.GameMode = c.mode;
        w.s->MPCfg.GameState = c.state;
        CPlayer& p = w.P();
        // The player is made dirty first: each field gets a value that the reset must change, so a
        // field it forgets shows up. Shotgun at 55, for instance, must end at 0, 20 or 999
        // depending on the case.
        p._died = true;
        p.Health = 0;
        p.Armor = 80;
        p.FrozenArmor = true;
        p._gibbed = true;
        p._diedInDeathZone = true;
        p.CurAction = Actions::Fire;
        p._frjump = 1;
        p.Ammo["Shotgun"] = 55;
        p.ResetStatus(c.weapon);
        const std::string what = std::string(c.mode) + " " + std::to_string(c.weapon.value_or(0));
        EXPECT_FALSE(p._died) << what;
        EXPECT_EQ(p.Health, 100) << what;
        EXPECT_EQ(w.Slots(), c.slots) << what;
        // The current index and the kit are separate: Ember Rush without a startup weapon enables
        // only slot 4, yet the index is 1.
        EXPECT_EQ(p._CurWeaponIndex, c.current) << what;
        EXPECT_EQ(p.Ammo.size(), 11u) << what;
        for (const auto& [kind, n] : p.Ammo) {
            const auto it = c.ammo.find(kind);
            // The start weapon's counts replace the mode's, even downwards. In Voosh with weapon 6
            // Rifle is 25 and FlameThrower 0, while the other nine kinds stay at 999.
            EXPECT_EQ(n, it != c.ammo.end() ? it->second : c.rest) << what << " " << kind;
        }
        EXPECT_EQ(p.Armor, c.armor) << what;
        EXPECT_EQ(p.ArmorType, c.armor > 0 ? 3 : 0) << what;
        EXPECT_FALSE(p.FrozenArmor) << what;
        EXPECT_FALSE(p._gibbed) << what;
        EXPECT_FALSE(p._diedInDeathZone) << what;
        EXPECT_FALSE(p._frjump) << what;
        EXPECT_EQ(p.CurAction, 0u) << what;
        EXPECT_EQ(p.State, 3) << what;
        EXPECT_TRUE(p._waitingForFirstFire) << what;  // the local player
        // Weapons made: every slot in warm-up, the start weapon, and the first slot where the mode
        // gives only that one.
        const bool firstOnly = c.slots.contains(1) && c.slots.size() < all.size();
        for (int slot : all) {
            // An empty c.weapon equals no slot, so the comparison needs no check for a value.
            const bool made = c.state == GameStates::WarmUp || slot == c.weapon || (slot == 1 && firstOnly);
            EXPECT_EQ(p.Weapons.contains(slot), made) << what << " " << slot;
        }
    }
}

// Both players get a weapon object and its 25 Shurikens, because the server keeps the state of
// each. Only the local player's weapon is put in the world, and only that player waits for a first
// fire.
TEST(ResetStatus, TheStartupWeaponIsPutInTheWorldOnlyForTheLocalPlayer) {
    KitWorld w;
    CPlayer* other = w.Game().AddPlayer(w.eng.CreatePlayer("player_box", false), "", "player_box");
    other->ClientID = 3;
    for (CPlayer* p : {&w.P(), other}) {
        p->ResetStatus(5);
        ASSERT_NE(p->GetCurWeapon(), nullptr);
        EXPECT_EQ(w.eng.IsInWorld(p->GetCurWeapon()->_Entity), p == &w.P());
        EXPECT_EQ(p->_waitingForFirstFire, p == &w.P());
        EXPECT_EQ(p->Ammo["Shurikens"], 25);
    }
}

TEST(Respawn, PlacesThePawnAndLetsItsChildrenGoWhereTheyStand) {
    KitWorld w;
    const EntityHandle pawn = w.P()._Entity;
    const EntityHandle child = w.eng.Entity().Create(ETypes::ParticleFX, "fx");
    w.eng.Entity().RegisterChild(pawn, child, false, -1);
    // Physics is switched off beforehand, so that it can be on at the end only through Respawn.
    w.eng.Entity().PO_Enable(pawn, false);
    w.eng.Entity().PO_SetPinned(pawn, true);
    w.eng.Entity().EnableDeathZoneTest(pawn, false);
    w.P().Respawn({5, 1, -3}, 1.5);
    EXPECT_EQ(w.eng.GetPosition(pawn), (Vec3{5, 1, -3}));
    EXPECT_EQ(w.eng.Entity().GetOrientation(pawn), 1.5);
    EXPECT_TRUE(w.eng.Entity().PO_IsEnabled(pawn));
    ASSERT_TRUE(w.eng.Entity().Exists(child));
    // Both ends of the link must be cut: the child has no parent and the pawn lists no children.
    // Unlike the return from a fall before the match, a respawn leaves the child alive.
    EXPECT_EQ(w.eng.Store().Find(child)->parent, NoEntity);
    EXPECT_TRUE(w.eng.Store().Find(pawn)->children.empty());
}

TEST(RespawnPoints, APointThatIsNoFinitePlaceIsPassedOver) {
    KitWorld w;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each point has a single bad coordinate, one per axis, so checking fewer than three would let
    // one through. NaN needs a test of its own kind, because ordering comparisons with it are
    // false.
    for (const Vec3 bad : {Vec3{nan, 0, 0}, Vec3{0, inf, 0}, Vec3{0, 0, -inf}}) {
        // The temporary name keeps the three objects apart in the registry, while they share the
        // prefix PlayerRespawn.
        CObject& p = *w.s->GObjects.Add("PlayerRespawn" + w.s->TempObjName(), std::make_unique<CObject>());
        Value entry = Value::NewTable();
        entry.AsTable()->Set("X", bad.x);
        entry.AsTable()->Set("Y", bad.y);
        entry.AsTable()->Set("Z", bad.z);
        p.SetField("Points", Value::List({entry}));
    }
    const auto none = w.P().FindFreeRespawnPoint(std::nullopt, true);
    EXPECT_FALSE(none.found);
    // With nothing found the result still carries a usable finite place, so found has to be read
    // to tell the two outcomes apart.
    EXPECT_EQ(none.at, (Vec3{0, 10, 0}));
}

}  // namespace
}  // namespace grim::test
