// The weapon base: the view model, the cool-down in real time, the action state machine with its
// releases, prediction and the slot-2 special fire, animations and the view-model placement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/PlayerWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The setting goes in before the first Gun() call, because that call makes the slot's weapon.
// Hiding the weapon model must not stop the entity from being made: resource, scale and gun pass
// are set as usual, and only the visibility is off.
TEST(WeaponApply, MakesAHiddenViewModelOutsideTheWorldAndDeleteMayRunTwice) {
    PlayerWorld w;
    w.s->Cfg.Set("ViewWeaponModel", false);
    TestGun& g = w.Gun();
    ASSERT_NE(g._Entity, NoEntity);
    const headless::EntityState* e = w.eng.FindEntity(g._Entity);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->resource, "testgun");
    EXPECT_DOUBLE_EQ(e->scale, 0.1);
    EXPECT_TRUE(e->gunPass);
    EXPECT_FALSE(e->visible);
    EXPECT_FALSE(e->inWorld);
    EXPECT_EQ(g.Animation, "idle");
    EXPECT_EQ(&w.Gun(), &g);  // a slot's weapon is made once
    g.Delete();
    // The second call meets a weapon whose entity is already gone, so Delete has to cope with
    // _Entity being NoEntity.
    g.Delete();
    EXPECT_EQ(g._Entity, NoEntity);
}

// A new weapon starts at -1. The first tick takes the count to its resting value of -2 and leaves
// the animation alone. A tick that starts from -2 then picks "idle" or "walk" by the owner's
// _Walking, which is why "fire" survives exactly one tick.
TEST(WeaponTick, ANewWeaponMayActAtOnceAndGoesIdleOnTheSecondTick) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    g.Animation = "fire";
    EXPECT_EQ(g.ShotTimeOut, -1);
    g.Tick(0);
    EXPECT_EQ(g.ShotTimeOut, -2);
    EXPECT_EQ(g.Animation, "fire");
    g.Tick(0);
    EXPECT_EQ(g.Animation, "idle");
    w.P()._Walking = true;
    g.Tick(0);
    EXPECT_EQ(g.Animation, "walk");
}

// Tick is given 0 throughout, so the count can only come from the clock that Wait moves. It runs
// at 30 units a second: half a second takes 30 down to 15.
TEST(WeaponTick, TheCoolDownCountsRealTimeAndTheReloadCardHalvesIt) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    // This tick gives _lastTime a starting point. Without it the tick after the wait would be a
    // first tick and count nothing.
    g.Tick(0);
    g.ShotTimeOut = 30;
    w.Wait(0.5);
    g.Tick(0);
    EXPECT_NEAR(g.ShotTimeOut, 15, 1e-9);
    w.s->Game.ReloadSpeedFactor = 0.5;
    // 0.26 s is 7.8 units, and the factor of 0.5 doubles that to 15.6, just more than the 15 left,
    // so the count settles at -2. At normal speed 7.2 would remain.
    w.Wait(0.26);
    g.Tick(0);
    EXPECT_EQ(g.ShotTimeOut, -2);
    g._lastTime.reset();  // after a weapon change the first tick counts nothing
    g.ShotTimeOut = 5;
    // Ten seconds would wipe out a cool-down of 5 many times over, so an unchanged 5 proves that
    // the gap was skipped.
    w.Wait(10);
    g.Tick(0);
    EXPECT_EQ(g.ShotTimeOut, 5);
}

// A NaN becomes -2, which leaves the weapon ready, while a huge or infinite value is cut to
// kMaxShotTimeOut. Without the correction a NaN or an infinity would never count down, since
// subtracting from either changes nothing.
TEST(WeaponTick, ACoolDownThatIsNoNumberOrPastTheBoundIsCorrectedWithALogLine) {
    struct Case {
        double set, after;
    };
    for (const Case c : {Case{std::nan(""), -2}, Case{1e300, CWeapon::kMaxShotTimeOut},
                         Case{std::numeric_limits<double>::infinity(), CWeapon::kMaxShotTimeOut}}) {
        PlayerWorld w;
        TestGun& g = w.Gun();
        g.ShotTimeOut = c.set;
        // No Wait comes before this tick, so no elapsed time is taken off and the bound can be
        // compared exactly.
        g.Tick(0);
        EXPECT_EQ(g.ShotTimeOut, c.after) << c.set;
        int logged = 0;
        // Adding the bool counts the matching lines. The world is new for each case, so the total
        // of 1 belongs to this correction alone.
        for (const std::string& line : w.eng.LogLines()) logged += line.find("cool-down") != std::string::npos;
        EXPECT_EQ(logged, 1) << c.set;
    }
}

// With both bits set in one call, primary fire wins and the alternative fire is not even counted.
TEST(WeaponActions, BothButtonsStartPrimaryOnlyAndHeldFireRepeats) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.Hold(Actions::Fire | Actions::AltFire);
    g.InterpretAction();
    EXPECT_EQ(g._ActionState, "Fire");
    // Only the state is put back; the button stays down. The next call therefore notes "held" and
    // not "first", as that depends on the button having been seen down before and not on the
    // state.
    g._ActionState = "Idle";  // a single shot is over
    g.InterpretAction();
    EXPECT_THAT(g.notes, ElementsAre("Fire first", "Fire held"));
    EXPECT_EQ(g.FireCount, 2);
    EXPECT_EQ(g.AltFireCount, 0);
}

// With 3 units left the release changes nothing visible: the state stays AltFire and no finish
// hook runs. At -2 the next call runs OnFinishAltFire, passes it the old state and goes to Idle.
// The buttons are up in both calls, so the finish cannot depend on catching the moment of release.
TEST(WeaponActions, AReleaseDuringTheCoolDownEndsTheActionOnceItRunsOut) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.Hold(Actions::AltFire);
    g.InterpretAction();
    g.ShotTimeOut = 3;
    w.Hold(0);
    g.InterpretAction();
    EXPECT_EQ(g._ActionState, "AltFire");
    g.ShotTimeOut = -2;
    g.InterpretAction();
    EXPECT_THAT(g.notes, ElementsAre("AltFire first", "OnFinishAltFire AltFire"));
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_FALSE(g._altfire);
}

// _jammed is an optional, and its presence is what counts, not its value. A test for non-zero
// would let the shot through here.
TEST(WeaponActions, AJammedOwnerStartsNothingAndAJamOfZeroIsStillAJam) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.P()._jammed = 0;
    w.Hold(Actions::Fire);
    g.InterpretAction();
    EXPECT_THAT(g.notes, IsEmpty());
    // The jam is cleared before the owner dies, so that death is the only thing left to stop the
    // shot.
    w.P()._jammed.reset();
    w.P()._died = true;
    g.InterpretAction();
    EXPECT_THAT(g.notes, IsEmpty());
}

// A jam blocks starts but not endings. The shot begun before it still gets its OnFinishFire and
// returns to Idle; otherwise the weapon would be stuck in Fire for as long as the jam lasts.
TEST(WeaponActions, AJammedOwnerStillReleasesButStartsNothingNew) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.Hold(Actions::Fire);
    g.InterpretAction();
    ASSERT_EQ(g._ActionState, "Fire");
    w.P()._jammed = 5;
    w.Hold(0);
    g.InterpretAction();
    EXPECT_THAT(g.notes, ElementsAre("Fire first", "OnFinishFire Fire"));
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_FALSE(g._fire);
    w.Hold(Actions::Fire);
    g.InterpretAction();
    EXPECT_EQ(g.notes.size(), 2u);
    EXPECT_EQ(g.FireCount, 1);
    // The ignored press is not remembered as held either, so _fire stays false although the button
    // is down.
    EXPECT_FALSE(g._fire);
}

// WEAPON_PREDICTION is a flag on the session, so it is set just around the call and put back at
// once. The predicted call runs Client_FirePrediction in place of the fire hook and still raises
// FireCount, but leaves _ActionState at Idle.
TEST(WeaponActions, UnderPredictionOnlyThePredictionHookRunsAndTheStateStays) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.Hold(Actions::Fire);
    w.s->WEAPON_PREDICTION = true;
    g.InterpretAction();
    w.s->WEAPON_PREDICTION = false;
    EXPECT_THAT(g.notes, ElementsAre("Client_FirePrediction first"));
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_EQ(g.FireCount, 1);
}

TEST(WeaponActions, UnderPredictionNeitherFireNorTheComboCheckRuns) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    // Makes the gun note its combo check as well, so that a check made under prediction would show
    // up in the notes.
    g.noteComboCheck = true;
    w.Hold(Actions::Fire);
    w.s->WEAPON_PREDICTION = true;
    g.InterpretAction();
    g.InterpretAction();
    w.s->WEAPON_PREDICTION = false;
    EXPECT_THAT(g.notes, ElementsAre("Client_FirePrediction first", "Client_FirePrediction held"));
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_TRUE(g._fire);
    EXPECT_EQ(g.FireCount, 2);
    // The predicted calls have already set _fire, so this one finds the button held and not newly
    // pressed. The combo check comes before the fire hook.
    g.InterpretAction();  // the server's own call
    EXPECT_THAT(g.notes,
                ElementsAre("Client_FirePrediction first", "Client_FirePrediction held", "ComboCheck", "Fire held"));
}

// The base weapon turns the request down without a trace: the state, the _combo flag and the count
// are as if the button had not been pressed.
TEST(WeaponActions, TheBaseRefusesCombinationFire) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.Hold(Actions::ComboFire);
    g.InterpretAction();
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_FALSE(g._combo);
    EXPECT_EQ(g.ComboFireCount, 0);
}

// A cool-down of 10 would otherwise hold up the change of action. For slot 2 the primary fire
// takes over from AltFire directly, and the notes show no OnFinishAltFire in between.
TEST(WeaponActions, SlotTwoFiresRightAfterItsAlternativeFireDespiteTheCoolDown) {
    PlayerWorld w;
    w.P()._CurWeaponIndex = 2;
    TestGun& g = w.Gun(2);
    w.Hold(Actions::AltFire);
    g.InterpretAction();
    g.ShotTimeOut = 10;
    w.Hold(Actions::Fire);
    g.InterpretAction();
    EXPECT_THAT(g.notes, ElementsAre("AltFire first", "Fire first"));
    EXPECT_EQ(g._ActionState, "Fire");
}

TEST(WeaponAnim, TunablesGiveSpeedAndBlendAndTheReloadCardSpeedsAllButIdleAndWalk) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.s->Game.ReloadSpeedFactor = 0.5;
    g.SetAnim("fire");
    EXPECT_EQ(g.Animation, "fire");
    const int index = g._CurAnimIndex;
    g.SetAnim("fire");  // the current animation is not restarted
    EXPECT_EQ(g._CurAnimIndex, index);
    g.ForceAnim("fire");
    EXPECT_EQ(g._LastAnimTime, 0);
    ASSERT_TRUE(g.GetSubClass().Animations.contains("fire"));
    // The table still gives 2 although the reload factor is 0.5, so the card's effect is not
    // written back into the tunables.
    EXPECT_EQ(g.GetSubClass().Animations.at("fire").speed, 2);
    EXPECT_EQ(g.GetSubClass().Animations.at("fire").blend, 0.1);
    // The tunables are chosen by the mode at the time of the call, so changing the mode changes
    // the answer for a weapon that already exists.
    w.s->Game.GMode = GModes::MultiplayerServer;  // no multiplayer tunables
    EXPECT_TRUE(g.GetSubClass().Animations.empty());
}

// With no entry for "fire" the start falls back to speed 1 and blend 0.5. The reload factor
// divides the speed, 1 / 0.5 = 2, and does not touch the blend.
TEST(WeaponAnim, AMultiplayerTemplateWithoutItsTunablesTakesTheAnimationDefaults) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.s->Game.GMode = GModes::MultiplayerServer;
    w.s->Game.ReloadSpeedFactor = 0.5;
    g.SetAnim("fire");
    const headless::AnimStart* start = w.eng.Models().LastStart(g._Entity);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->name, "fire");
    EXPECT_DOUBLE_EQ(start->speed, 2) << "speed 1, doubled by the reload card";
    EXPECT_DOUBLE_EQ(start->blend, 0.5);
}

// The two tables hold different values, 4 and 2, so that a mix-up would show. Server and client
// both read s_MPSubClass.
TEST(WeaponSubClass, ATemplateRecordGivesTheTunablesOfTheGamesMode) {
    PlayerWorld w;
    CWeapon record;
    Value single = Value::NewTable(), mp = Value::NewTable();
    single.AsTable()->Set("FrozenTime", 4);
    mp.AsTable()->Set("FrozenTime", 2);
    ASSERT_TRUE(record.SetField("s_SubClass", single));
    ASSERT_TRUE(record.SetField("s_MPSubClass", mp));
    EXPECT_EQ(CWeapon::GetSubClass(record, GModes::SingleGame).FrozenTime, 4);
    EXPECT_EQ(CWeapon::GetSubClass(record, GModes::MultiplayerServer).FrozenTime, 2);
    EXPECT_EQ(CWeapon::GetSubClass(record, GModes::MultiplayerClient).FrozenTime, 2);
    EXPECT_EQ(record.GetSubClass().FrozenTime, 4) << "a record outside any game reads as a single game";
}

// Up to 90 degrees the model keeps its own depth; beyond that it moves by (fov - 90) / 150. At 120
// that is 30 / 150 = 0.2, which takes -1.2 to -1.0. The sideways position must not change.
TEST(WeaponPlacement, AWideFieldOfViewPushesTheViewModelAlongTheView) {
    struct Case {
        double fov, depth;
    };
    for (const Case c : {Case{90, -1.2}, Case{95, -1.2 + 1.0 / 30}, Case{100, -1.2 + 1.0 / 15}, Case{120, -1.0}}) {
        PlayerWorld w;
        TestGun& g = w.Gun();
        g.Pos = {0.4, -0.5, -1.2};
        w.s->Cfg.Set("FOV", c.fov);
        g.ClientTick2(0);
        const auto* placed = w.eng.Camera().Placement(g._Entity);
        ASSERT_NE(placed, nullptr);
        EXPECT_NEAR(placed->first.z, c.depth, 1e-9) << c.fov;
        EXPECT_EQ(placed->first.x, 0.4);
    }
}

// Looking along +z, the muzzle is 0.034 to the right, 0.05 down and 0.22 ahead. Moving the camera
// only adds its position, for example -3 + 0.22 = -2.78.
TEST(WeaponPlacement, TheMuzzlePointLiesAheadRightAndBelowTheCamera) {
    PlayerWorld w;
    TestGun& g = w.Gun();
    w.eng.Camera().SetPos({0, 0, 0});
    w.eng.Camera().SetForwardVector({0, 0, 1});
    const Vec3 top = g.GetTopPos();
    EXPECT_NEAR(top.x, 0.034, 1e-12);
    EXPECT_NEAR(top.y, -0.05, 1e-12);
    EXPECT_NEAR(top.z, 0.22, 1e-12);
    w.eng.Camera().SetPos({10, 2, -3});
    const Vec3 moved = g.GetTopPos();
    EXPECT_NEAR(moved.x, 10.034, 1e-12);
    EXPECT_NEAR(moved.y, 1.95, 1e-12);
    EXPECT_NEAR(moved.z, -2.78, 1e-12);
}

}  // namespace
}  // namespace grim::test
