// The player's input and ticks: view-angle quantisation, the action mask of a frame, weapon
// switches queued and returned, the rocket jump, poison, the soul pull and walking.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "Classes/CItem/CItem.h"
#include "Classes/PlayerWorld.h"

namespace grim::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Latches `mask` as the frame's held actions and runs the local player's client tick.
std::uint32_t ClientMask(PlayerWorld& w, std::uint32_t mask) {
    // Clears every action bit first, or the mask of an earlier call would still be held; several
    // tests call this repeatedly on one world.
    w.eng.Input().ReleaseAction(0xffffffffu);
    w.eng.PressAction(mask);
    // A wait of no time latches the input without moving the clock.
    w.Wait(0);
    w.P().ClientTick(0);
    return w.P().CurAction;
}

TEST(ViewAngles, QuantiseToTheTurnAndHalfTurn) {
    struct Case {
        double a, b, h, v;
    };
    // A full turn maps to 0..65535 and wraps: -0.5 becomes 2 pi - 0.5, or 0.92042 of a turn, about
    // 60319.9, while 2 pi comes back to 0. The pitch runs from -pi/2 at 0 to pi/2 at 65535, so
    // level is the midpoint, 32767.5.
    for (const Case c : {Case{-0.5, 0, 60319.8, 32767.5}, Case{0, -kPi / 2, 0, 0}, Case{0, kPi / 2, 0, 65535},
                         Case{2 * kPi, 0, 0, 32767.5}}) {
        const QuantisedAngles q = QuantiseViewAngles(c.a, c.b);
        EXPECT_NEAR(q.h, c.h, 0.1) << c.a;
        EXPECT_NEAR(q.v, c.v, 0.1) << c.b;
    }
}

TEST(ClientTick, FireBestWeaponOneGivesAltFireAndWeaponThree) {
    PlayerWorld w;
    w.P().Ammo = CPlayer::s_SubClass().Ammo;
    const std::uint32_t m = ClientMask(w, Actions::FireBestWeapon1);
    // The best-weapon action is turned into plain ones, a fire bit for the mode and a weapon bit
    // for the slot. Fire must stay clear, or the weapon would be asked for both modes.
    EXPECT_TRUE(m & Actions::AltFire);
    EXPECT_FALSE(m & Actions::Fire);
    EXPECT_TRUE(m & Actions::Weapon3);
}

TEST(ClientTick, SwitchedFireIsTheExclusiveOrOfTheTwoToggles) {
    struct Case {
        bool cfg, game;
        std::uint32_t want;
    };
    for (const Case c : {Case{false, false, Actions::Fire}, Case{true, false, Actions::AltFire},
                         Case{false, true, Actions::AltFire}, Case{true, true, Actions::Fire}}) {
        PlayerWorld w;
        Value toggles = Value::NewTable();
        // All seven entries are set alike, so the outcome doesn't hang on which slot is current.
        for (int i = 0; i < 7; ++i) toggles.AsTable()->list.push_back(c.cfg);
        w.s->Cfg.Set("SwitchFire", toggles);
        w.s->Game.SwitchFire[0] = c.game;
        const std::uint32_t m = ClientMask(w, Actions::Fire);
        EXPECT_EQ(m & (Actions::Fire | Actions::AltFire), c.want) << c.cfg << c.game;
    }
}

// The settings menu's fire switch changes one entry of the setting's list in place: the next
// frame's action mask has the fire modes swapped, and swapped back once the menu switches again.
TEST(ClientTick, AFireSwitchOfTheMenusIsSeenByTheNextFrame) {
    PlayerWorld w;
    const int slot = w.P()._CurWeaponIndex;
    // The slot is passed to the menu below, so it must be one of the seven that have a fire
    // switch.
    ASSERT_GE(slot, 1);
    ASSERT_LE(slot, 7);
    EXPECT_EQ(ClientMask(w, Actions::Fire) & (Actions::Fire | Actions::AltFire), Actions::Fire);
    ASSERT_TRUE(w.s->GrimMenu);
    w.s->GrimMenu->SwitchFire(slot);
    EXPECT_EQ(ClientMask(w, Actions::Fire) & (Actions::Fire | Actions::AltFire), Actions::AltFire);
    w.s->GrimMenu->SwitchFire(slot);
    EXPECT_EQ(ClientMask(w, Actions::Fire) & (Actions::Fire | Actions::AltFire), Actions::Fire);
}

TEST(ClientTick, NextAndPreviousWalkTheEnabledSlotsAndNotWhileZoomed) {
    struct Case {
        int from;
        std::uint32_t action;
        std::uint32_t want;
    };
    // With slots 1, 4 and 7 enabled, next from 7 wraps to 1, next from 1 skips the disabled 2 and
    // 3, and previous from 1 wraps to 7.
    for (const Case c : {Case{7, Actions::NextWeapon, Actions::Weapon1}, Case{1, Actions::NextWeapon, Actions::Weapon4},
                         Case{1, Actions::PrevWeapon, Actions::Weapon7}}) {
        PlayerWorld w;
        w.P().EnabledWeapons = {{1, "TestGun"}, {4, "TestGun"}, {7, "TestGun"}};
        w.P()._CurWeaponIndex = c.from;
        EXPECT_EQ(ClientMask(w, c.action) & c.want, c.want) << c.from;
    }
    PlayerWorld w;
    w.Gun(1)._zoom = 1;
    // Tests for the neighbours of slot 1 in both directions, 2 and, round the end, 7.
    EXPECT_EQ(ClientMask(w, Actions::NextWeapon) & (Actions::Weapon2 | Actions::Weapon7), 0u);
}

TEST(ClientTick, FireWaitsUntilTheButtonIsReleasedOnce) {
    PlayerWorld w;
    w.P()._waitingForFirstFire = true;
    EXPECT_FALSE(ClientMask(w, Actions::Fire) & Actions::Fire);
    EXPECT_TRUE(w.P()._waitingForFirstFire);
    // A frame without the button clears the flag. Holding it for longer doesn't, so a press
    // carried over from before never fires.
    ClientMask(w, 0);
    EXPECT_FALSE(w.P()._waitingForFirstFire);
    EXPECT_TRUE(ClientMask(w, Actions::Fire) & Actions::Fire);
}

TEST(WeaponSwitch, AChangeWhileTheWeaponCoolsDownIsQueuedAndDoneOnceReady) {
    PlayerWorld w;
    w.s->Game.Active = true;
    TestGun& g = w.Gun(1);
    g.ShotTimeOut = 3;
    w.Hold(Actions::Weapon4);
    w.P().InterpretAction(0);
    EXPECT_EQ(w.P()._SwitchToWeapon, 4);
    EXPECT_EQ(w.P()._CurWeaponIndex, 1);
    // With nothing held, the queue alone can cause the change in the second pass.
    w.Hold(0);
    g.ShotTimeOut = -2;
    w.P().InterpretAction(0);
    EXPECT_EQ(w.P()._CurWeaponIndex, 4);
    EXPECT_EQ(w.P().State, 4);
    EXPECT_FALSE(w.P()._SwitchToWeapon);
    EXPECT_THAT(g.notes, ::testing::ElementsAre("OnChangeWeapon", "OnChangeWeapon"));
    // The old weapon's time-out is reset to -1 by the change; it doesn't keep the -2 it had when
    // ready.
    EXPECT_EQ(g.ShotTimeOut, -1);
}

TEST(WeaponSwitch, ABestWeaponFireReturnsToThePreviousWeaponOnceReleased) {
    PlayerWorld w;
    w.s->Game.Active = true;
    w.Gun(1);
    w.Hold(Actions::FireBestWeapon1 | Actions::Weapon3);
    w.P().InterpretAction(0);
    EXPECT_EQ(w.P()._CurWeaponIndex, 3);
    // The same field that queues a switch here remembers the slot to go back to. It is filled at
    // once, so the held action is what must keep the return from happening in the next pass.
    EXPECT_EQ(w.P()._SwitchToWeapon, 1);
    w.P().InterpretAction(0);  // still held: no return
    EXPECT_EQ(w.P()._CurWeaponIndex, 3);
    w.Hold(0);
    w.P().InterpretAction(0);
    EXPECT_EQ(w.P()._CurWeaponIndex, 1);
}

TEST(RocketJump, TakesTwoTicksTheRequestThenTheLiftAndTheRocket) {
    PlayerWorld w;
    w.s->Game.Active = true;
    w.P()._CurWeaponIndex = 4;
    TestGun& g = w.Gun(4);
    g.BaseObj = "MiniGunRL.CWeapon";
    w.P().CurAction = Actions::RocketJump;
    w.P().ServerTick(0);
    // The field is optional: present with 0 means a jump has been requested, and empty means none
    // is pending. The second tick acts on the request, fires once and empties it.
    EXPECT_EQ(w.P()._frjump, 0);
    EXPECT_TRUE(g.notes.empty());
    w.P().ServerTick(0);
    EXPECT_FALSE(w.P()._frjump);
    EXPECT_EQ(w.eng.Entity().GetVelocity(w.P()._Entity).y, 8);
    EXPECT_THAT(g.notes, ::testing::ElementsAre("Fire first"));
}

struct PoisonedPlayer : Derived<PoisonedPlayer, CPlayer> {
    // As the hit isn't passed on to CPlayer, health stays as it was and the poison can run its
    // full length.
    void OnDamage(const DamageCall&) override { hits.push_back(step); }
    int step = 0;
    std::vector<int> hits;
};

TEST(Poison, DealsItsDamageEveryFreqStepsAndAnAbsentFreqCountsAsOne) {
    struct Case {
        std::optional<double> freq;
        std::vector<int> want;
    };
    // The count starts at 0 and runs up to 10 inclusive, which is eleven steps. A frequency of 3
    // hits at counts 0, 3, 6 and 9, so at steps 1, 4, 7 and 10; without one, all eleven steps hit.
    // The twelfth step clears the poison and its slow-down.
    for (const Case& c : {Case{3, {1, 4, 7, 10}}, Case{std::nullopt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}) {
        PlayerWorld w;
        w.s->Classes.Add("CPlayer", FactoryOf<PoisonedPlayer>("CPlayer"));
        w.s->Game.CreatePlayerSP();
        auto& p = static_cast<PoisonedPlayer&>(w.P());
        p._poisoned = 10;
        p._poisonedTime = 0;
        p._poison = PoisonRecord{c.freq, 5, 0.5};
        for (p.step = 1; p.step <= 12; ++p.step) p.Update();
        EXPECT_EQ(p.hits, c.want);
        EXPECT_FALSE(p._poisoned);
        EXPECT_FALSE(p._slowDown);
    }
}

TEST(SoulPull, MovesSoulsFourTenthsOfTheWayToThePlayersChest) {
    PlayerWorld w;
    w.P().EnergySucker = true;
    w.s->PX = 10;
    w.s->PY = 0;
    w.s->PZ = 0;
    auto soul = std::make_unique<CItem>();
    soul->BaseObj = "Energy.CItem";
    soul->SetField("Pos", Value::List({0, 1.5, 0}));
    // Ownership moves into the object list, so the soul is reached through the returned pointer
    // from here on.
    CObject* s = w.s->GObjects.Add("soul", std::move(soul));
    w.P().Update();
    // Table indices start at 1, so this is x: 0 + 0.4 * (10 - 0) = 4 after a single update.
    EXPECT_EQ(s->GetField("Pos").AsTable()->At(1).AsNumber(), 4);
}

TEST(Walking, TheHeldForwardActionWalksThePawnAtThePlayerSpeed) {
    PlayerWorld w;
    w.eng.Lock(true);
    w.s->Game.Active = true;
    const Vec3 start = w.eng.GetPosition(w.P()._Entity);
    w.eng.PressAction(Actions::Forward);
    w.Frames(30);
    const Vec3 end = w.eng.GetPosition(w.P()._Entity);
    // Twelve units in thirty frames are 0.4 a frame, so the tolerance allows for little more than
    // one frame's walk.
    EXPECT_NEAR(end.z - start.z, -12, 0.5);  // the view faces -z at zero angles
    EXPECT_NEAR(end.x, start.x, 1e-9);
    // Compared exactly, since walking on the level must not lift or sink the pawn at all.
    EXPECT_EQ(end.y, start.y);
}

}  // namespace
}  // namespace grim::test
