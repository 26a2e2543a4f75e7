// The player's class: weapon objects, best and next weapon with ammunition, the automatic change
// on a pick-up, the ammunition caps and the player's delete.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/PlayerWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// Every kind at 10 but those named.
AmmoTable AmmoWith(std::initializer_list<std::pair<const char*, double>> set) {
    // The class's table supplies the kinds; its counts are overwritten with 10. The named counts
    // are applied last and so win over the 10.
    AmmoTable a = CPlayer::s_SubClass().MPAmmo;
    for (auto& [k, n] : a) n = 10;
    for (const auto& [k, n] : set) a[k] = n;
    return a;
}

std::vector<Value> List(std::initializer_list<Value> v) {
    return v;
}

// A list entry holds the slot in its tens and the fire mode in its units: 32 is slot 3, mode 2.
// The result is that pair, or {-1, -1} when nothing fits.
TEST(SelectBestWeapon, TakesTheFirstEnabledWeaponWithAmmunitionUpToTheEndMarker) {
    struct Case {
        const char* name;
        std::vector<Value> list;
        AmmoTable ammo;
        bool slot3 = true;
        std::pair<int, int> want;
    };
    // In the second and third cases 32 is passed over, for want of grenades or of the slot, and
    // the 0 stops the search before 72, although slot 7 is enabled. Numbers that match no weapon,
    // text and a value too large for an int are stepped over without ending the search.
    const Case cases[] = {
        {"grenades", List({32, 0, 72}), AmmoWith({}), true, {3, 2}},
        {"no grenades: the 0 ends it", List({32, 0, 72}), AmmoWith({{"Grenades", 0}}), true, {-1, -1}},
        {"slot 3 disabled", List({32, 0, 72}), AmmoWith({}), false, {-1, -1}},
        {"slot 1 needs nothing", List({11, 12}), CPlayer::s_SubClass().MPAmmo, true, {1, 1}},
        {"unknown numbers are skipped", List({99, -5, "x", 1e300, 12}), CPlayer::s_SubClass().MPAmmo, true, {1, 2}},
    };
    for (const Case& c : cases) {
        PlayerWorld w;
        w.P().Ammo = c.ammo;
        // A slot is disabled by having no entry in the map, so it is erased and not set to an
        // empty name.
        if (!c.slot3) w.P().EnabledWeapons.erase(3);
        EXPECT_EQ(w.P().SelectBestWeapon(c.list), c.want) << c.name;
    }
}

TEST(TryToSelectNextWeaponWithAmmo, KeepsAWeaponThatCanFireElseWalksThePriorityList) {
    struct Case {
        int slot;
        std::optional<int> mode;
        bool slot7 = true;
        std::pair<int, std::optional<int>> want;
    };
    // An empty mode in the result means that the weapon was kept. With these three kinds at 0,
    // slot 4 can't fire in mode 1 and gives way to slot 7, or to slot 6 once 7 is disabled. Mode
    // 2, or no mode at all, leaves it in place.
    const Case cases[] = {
        {4, 1, true, {7, 1}},
        {4, 1, false, {6, 1}},
        {4, 2, true, {4, std::nullopt}},
        {4, std::nullopt, true, {4, std::nullopt}},
        {1, 2, true, {1, std::nullopt}},
    };
    for (const Case& c : cases) {
        PlayerWorld w;
        w.P().Ammo = AmmoWith({{"Grenades", 0}, {"HeaterBomb", 0}, {"FlameThrower", 0}});
        if (!c.slot7) w.P().EnabledWeapons.erase(7);
        EXPECT_EQ(w.P().TryToSelectNextWeaponWithAmmo(c.slot, c.mode), c.want) << c.slot << " slot7 " << c.slot7;
    }
}

TEST(ClientOnTakeWeapon, AsksForTheTakenWeaponOnlyWhenItRanksAboveTheCurrentOne) {
    struct Case {
        const char* name;
        bool autoChange;
        std::vector<Value> priority;
        int wantSlot;
    };
    // The entries use the slot-and-mode form again, so 71 ranks slot 7 and 11 ranks slot 1. The
    // first case has the favourable order and fails on the setting alone.
    const Case cases[] = {
        {"automatic change off", false, List({71, 11}), 1},
        {"the current slot ranks first", true, List({11, 71}), 1},
        {"the taken slot ranks first", true, List({71, 11}), 7},
    };
    for (const Case& c : cases) {
        PlayerWorld w;
        w.P().Ammo = AmmoWith({});
        w.s->Cfg.Set("AutoChangeWeapon", c.autoChange);
        Value prio = Value::NewTable();
        for (const Value& v : c.priority) prio.AsTable()->list.push_back(v);
        w.s->Cfg.Set("WeaponPriority", prio);
        w.Gun(1);
        w.P().Client_OnTakeWeapon(7);
        EXPECT_EQ(w.P()._CurWeaponIndex, c.wantSlot) << c.name;
        // Ties the slot to the traffic: a change sends exactly one message, and a refusal sends
        // none.
        EXPECT_EQ(w.s->Net.Sent().size(), c.wantSlot == 7 ? 1u : 0u) << c.name;
    }
}

TEST(CheckMaxAmmo, CapsByTheModeAndTheCardAndFloors) {
    struct Case {
        const char* name;
        int mode;
        bool card666;
        const char* kind;
        double count, want;
    };
    // The same 700 rounds end at 666 with the card and at 500 without it. Rounding goes down, not
    // towards zero, so 12.5 becomes 12 but -3.5 becomes -4, and a negative count isn't raised to
    // 0.
    const Case cases[] = {
        {"multiplayer empties the fuel", GModes::MultiplayerServer, false, "FlameThrower", 50, 0},
        {"the 666 card", GModes::SingleGame, true, "MiniGun", 700, 666},
        {"single play cap", GModes::SingleGame, false, "MiniGun", 700, 500},
        {"floored", GModes::SingleGame, false, "Shotgun", 12.5, 12},
        {"negative stays", GModes::SingleGame, false, "Shotgun", -3.5, -4},
    };
    for (const Case& c : cases) {
        PlayerWorld w(c.mode);
        w.s->Game.CardsSelected[33] = c.card666;
        w.P().Ammo[c.kind] = c.count;
        w.P().CheckMaxAmmo();
        EXPECT_EQ(w.P().Ammo[c.kind], c.want) << c.name;
    }
}

TEST(AddWeapon, AMissingTemplateShowsTheBoxAndStoresNothing) {
    PlayerWorld w;
    // This slot is enabled but names a class that isn't registered; slot 9 below has no entry.
    // Both give a null weapon and one message box.
    w.P().EnabledWeapons[5] = "NoSuchGun";
    EXPECT_EQ(w.P().AddWeapon(5), nullptr);
    EXPECT_EQ(w.P().AddWeapon(9), nullptr);  // no slot 9 at all
    EXPECT_THAT(w.Boxes(), ElementsAre("?????", "?????"));
    // Looked up with count, because indexing the map would itself create the entry whose absence
    // is checked.
    EXPECT_EQ(w.P().Weapons.count(5), 0u);
}

TEST(WeaponChange, TheConfirmationFromSlotOneResetsTheOldWeaponWhole) {
    PlayerWorld w;
    w.P()._CurWeaponIndex = 1;
    TestGun& old = w.Gun(1);
    // The old gun is first put into a busy state: fire held and acted on, a tick taken and a
    // cool-down running. Each reset checked below then has something to undo.
    w.Hold(Actions::Fire);
    old.InterpretAction();
    old.Tick(0);
    old.ShotTimeOut = 7;
    // Without a time set here, the later check that it is gone would prove nothing.
    ASSERT_TRUE(old._lastTime);
    // The player is named by its entity, sent as a number, and the last argument is the new slot,
    // 4.
    const Value args[] = {255, static_cast<double>(w.P()._Entity), 4};
    ASSERT_TRUE(w.s->Net.Call("CPlayer.WeaponChangeConfirmation", args));
    EXPECT_EQ(old._ActionState, "Idle");
    EXPECT_EQ(old.ShotTimeOut, -1);
    EXPECT_FALSE(old._lastTime);
    EXPECT_FALSE(old._fire || old._altfire || old._combo);
    // One confirmation notifies the old weapon twice. Both calls are expected, so merging them
    // would change what a weapon sees.
    EXPECT_THAT(old.notes, ElementsAre("Fire first", "OnChangeWeapon", "OnChangeWeapon"));
    EXPECT_EQ(w.P().State, 4);
    EXPECT_EQ(w.P()._CurWeaponIndex, 4);
    EXPECT_FALSE(w.P().GetCurWeapon()->_lastTime);
}

TEST(WeaponChange, ASwitchDuringTheCoolDownIsQueuedAndTheSlotKept) {
    PlayerWorld w;
    w.P()._CurWeaponIndex = 1;
    TestGun& cur = w.Gun(1);
    // A positive time-out makes the weapon busy; the -2 set further down makes it ready.
    cur.ShotTimeOut = 3;
    w.P().TryToChangeWeapon(5);
    EXPECT_EQ(w.P()._SwitchToWeapon, 5);
    EXPECT_EQ(w.P()._CurWeaponIndex, 1);
    // Queuing must not build the new weapon early.
    EXPECT_EQ(w.P().Weapons.count(5), 0u);
    w.P().TryToChangeWeapon(6);
    EXPECT_EQ(w.P()._SwitchToWeapon, 5) << "the first queued switch stands";
    cur.ShotTimeOut = -2;
    // No tick runs here, so the queued slot is asked for again by hand. Once the change goes
    // through, the queue has to be empty, or the switch would be repeated.
    w.P().TryToChangeWeapon(w.P()._SwitchToWeapon);
    EXPECT_EQ(w.P()._CurWeaponIndex, 5);
    EXPECT_FALSE(w.P()._SwitchToWeapon);
}

TEST(PlayerDelete, TracesInOrderDeletesSlotsOneToSevenAndLeavesThePawn) {
    PlayerWorld w;
    CPlayer& p = w.P();
    const EntityHandle pawn = p._Entity;
    // Handles are read before the delete, as the weapon objects may be gone after it.
    const EntityHandle gun = w.Gun(1)._Entity;
    // Slot 10 lies outside the deleted range of 1 to 7, so its entity must survive.
    p.EnabledWeapons[10] = "TestGun";
    const EntityHandle demon = w.Gun(10)._Entity;
    // Marks the end of the log so far, so that lines from building the world aren't compared.
    const std::size_t before = w.eng.LogLines().size();
    p.Delete();
    // A second delete has to be harmless. The comparison takes the first four new lines, so
    // anything logged after those is not checked.
    p.Delete();
    std::vector<std::string> lines(w.eng.LogLines().begin() + static_cast<std::ptrdiff_t>(before),
                                   w.eng.LogLines().begin() + static_cast<std::ptrdiff_t>(before) + 4);
    const std::string n = p._Name + "\n";
    EXPECT_THAT(lines, ElementsAre("CPlayer:Delete():.." + n, "CPlayer:Delete #1():.." + n,
                                   "CPlayer:Delete #2():.." + n, "CPlayer:Delete #3():.." + n));
    EXPECT_TRUE(w.eng.Exists(pawn));
    EXPECT_FALSE(w.eng.Exists(gun));
    EXPECT_TRUE(w.eng.Exists(demon));
}

}  // namespace
}  // namespace grim::test
