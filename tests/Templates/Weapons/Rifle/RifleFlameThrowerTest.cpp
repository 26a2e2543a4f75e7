// The slot-6 weapon: rifle bursts and reloads (empty rifle, the last cartridge, the endless burst),
// the state byte, the flame's tick on an actor and on a bare surface, the gas-container combo, the
// multiplayer refusal, and the tunables' bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "Templates/Weapons/DriverElectro/Launch.h"
#include "Templates/Weapons/Electro/ElectroWorld.h"
#include "stock/BurnObject.h"

namespace grim::test {
namespace {

using W = ElectroWorld;

// Exercises the slot-6 weapon in two ways: through held actions that InterpretAction turns into a
// firing mode, and through direct calls of its hit, flame and combo methods. Setting the mask and
// interpreting it belong together here, because the weapon acts on what is held at that moment.
// Tests of bursts and flames then call OnUpdate themselves, one call a step, so that shots and
// state bytes can be tied to exact steps. Results are read from the calls sent, the ammunition
// left, the objects alive and the damage the target recorded.
void Press(W& w, CWeapon& g, std::uint32_t mask) {
    w.Hold(mask);
    g.InterpretAction();
}

TEST(RifleFire, AnEmptyRifleClicksAndWaitsFiveShots) {
    W w;
    RifleFlameThrower& g = w.Rifle();
    w.SetAmmo("Rifle", 0);
    Press(w, g, Actions::Fire);
    ASSERT_EQ(w.Sent("RifleFlameThrower.OutOfAmmoFX"), 1);
    EXPECT_EQ(w.s->Net.Sent().back().args.at(1).AsNumber(), 1);
    // The wait is five times that between two shots, and the weapon stays idle: no burst was
    // started, so there is none to end.
    EXPECT_EQ(g.ShotTimeOut, 5 * W::kRifleTimeout);
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_FALSE(g._fire);
    EXPECT_EQ(w.Sent("RifleFlameThrower.StartFireFX"), 0);
}

TEST(RifleFire, ABurstIsRifleBurstShotsApartThenAReloadAndTheModifierNeverStops) {
    struct Case {
        bool modifier;
        double rifle;
        int shots;  // in 20 steps
        int reloads;
    } cases[] = {{false, 100, 3, 1}, {true, 100, 5, 0}, {false, 2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifier << " " << c.rifle);
        W w;
        RifleFlameThrower& g = w.Rifle();
        w.P().HasWeaponModifier = c.modifier;
        w.SetAmmo("Rifle", c.rifle);
        Press(w, g, Actions::Fire);
        ASSERT_EQ(g._ActionState, "Fire");
        std::vector<int> at;
        for (int step = 1; step <= 20; ++step) {
            // A shot shows as a change of the weapon's own counter within the step, which gives
            // the step's number as well as the count.
            const int before = g.RifleShots;
            g.OnUpdate();
            if (g.RifleShots != before) at.push_back(step);
            // The step that ends the burst leaves the Fire state, so the byte is checked only
            // while the burst still runs.
            if (g._ActionState == "Fire") {
                EXPECT_EQ(w.P().State, 61);
            }
        }
        EXPECT_EQ(static_cast<int>(at.size()), c.shots);
        // The first shot falls on the first step, without a wait. Five evenly spaced shots in 20
        // steps are then 4 steps apart: 1, 5, 9, 13 and 17.
        EXPECT_EQ(at.front(), 1);
        if (at.size() > 1) {
            EXPECT_EQ(at[1] - at[0], W::kRifleTimeout);
        }
        EXPECT_EQ(w.Sent("RifleFlameThrower.OnReloadFX"), c.reloads);
        EXPECT_EQ(w.Ammo("Rifle"), c.rifle - c.shots);
        if (c.reloads) {
            EXPECT_EQ(g._ActionState, "Idle");
            EXPECT_EQ(g.ShotTimeOut, W::kReload);
            // The count within the burst starts again from zero, so the next burst has its full
            // length.
            EXPECT_EQ(g._shotNr, 0);
            EXPECT_EQ(g.Animation, "shot4");
        }
    }
}

TEST(RifleFire, AReleaseReloadsAtOnce) {
    W w;
    RifleFlameThrower& g = w.Rifle();
    w.SetAmmo("Rifle", 30);
    Press(w, g, Actions::Fire);
    g.OnUpdate();
    // The wait is ended by hand, so that the release is not held back by the shot just fired.
    g.ShotTimeOut = -1;
    Press(w, g, 0);
    EXPECT_EQ(w.Sent("RifleFlameThrower.OnReloadFX"), 1);
    EXPECT_EQ(g.ShotTimeOut, W::kReload);
    // One shot was fired, 30 to 29: the reload came from the release and not from a full burst,
    // and it takes no cartridges.
    EXPECT_EQ(w.Ammo("Rifle"), 29);
}

TEST(RifleFire, QuadAndModifierMultiplyTheShotAndAHitActorIsPushed) {
    W w;
    RifleFlameThrower& g = w.Rifle();
    DamageLog& ghoul = w.Target<DamageLog>(5, "o.Health = 500\n");
    w.P().HasQuad = true;
    w.P().HasWeaponModifier = true;
    g.HitTest(nullptr);
    ASSERT_EQ(ghoul.calls.size(), 1u);
    // The modifier is applied and rounded down before the quad. The order shows with a damage of
    // 7: 10.5 becomes 10 and then 40, where a single product would give 42.
    EXPECT_EQ(ghoul.calls[0].damage, std::floor(std::floor(W::kRifleDamage * 1.5) * 4));
    EXPECT_EQ(ghoul.calls[0].type, AttackTypes::Rifle);
    ASSERT_EQ(w.eng.Impact().Pushes().size(), 1u);
    // The push is 6 x 1.5 = 9: the modifier strengthens it, while the quad's factor of 4 touches
    // the damage alone.
    EXPECT_DOUBLE_EQ(w.eng.Impact().Pushes()[0].impulse.z, 6 * 1.5);
}

TEST(RifleFire, AStruckObjectWithItsOwnBulletSoundPlaysItAtTheHitOnAboutHalfTheHits) {
    struct Case {
        const char* name;
        std::string lines;
        int ownLeast, ownMost, wallLeast, wallMost;
    };
    // Of 200 hits: the own sound on 49 in 100; the wall's on 49 in 100 of the rest.
    const Case cases[] = {
        {"an actor with the sound",
         "o.s_SubClass = {Animations = {idle = {1.0, false, {}}}, "
         "SoundsDefinitions = {SoundHitByBullet = {samples = {\"ghoul-bullet\"}}}}\n",
         70, 130, 25, 80},
        {"an actor without it", "", 0, 0, 70, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W w;
        RifleFlameThrower& g = w.Rifle();
        CActor& ghoul = w.Target(5, "o.Health = 500\n" + c.lines);
        const Vec3 at = Plus(w.Head(), {0, 0, 4.5});
        // The effect is called directly at a point half a unit before the target's centre, so the
        // place of the sound can be compared exactly.
        for (int i = 0; i < 200; ++i) g.HitWallSFX(ghoul._Entity, at, {0, 0, -1});
        int own = 0, wall = 0;
        for (const auto& p : w.eng.Sound().Played()) {
            if (p.name.ends_with("ghoul-bullet")) {
                ++own;
                ASSERT_TRUE(p.at);
                EXPECT_EQ(*p.at, at);
            }
            wall += p.name.ends_with("bullet_hit_wall");
        }
        EXPECT_GE(own, c.ownLeast);
        EXPECT_LE(own, c.ownMost);
        EXPECT_GE(wall, c.wallLeast);
        EXPECT_LE(wall, c.wallMost);
    }
}

TEST(RifleFlame, ATickOnAnActorHurtsItUnscaledAndSetsItBurning) {
    W w;
    RifleFlameThrower& g = w.Rifle();
    DamageLog& ghoul = w.Target<DamageLog>(3, "o.Health = 500\n");
    // Both bonuses are on so that the plain damage expected below proves that the flame uses
    // neither.
    w.P().HasQuad = true;
    w.P().HasWeaponModifier = true;
    g.FlameThrowerTest();
    ASSERT_EQ(ghoul.calls.size(), 1u);
    const auto& c = ghoul.calls[0];
    EXPECT_EQ(c.damage, W::kFlameDamage);
    EXPECT_EQ(c.type, 32);
    ASSERT_TRUE(c.at && c.normal && c.body);
    // The hit lies before the monster's centre at 3, on the side that faces the hero.
    EXPECT_LT(c.at->z, w.Head().z + 3 + 1e-9);
    EXPECT_TRUE(IsBurning(ghoul));
    EXPECT_EQ(g.Burned, 1);
    // A tick that finds an actor sets it alight and leaves no gas behind.
    EXPECT_TRUE(w.LiveOf("FlameThrowerGas.CItem").empty());
}

TEST(RifleFlame, ATickOnABareSurfaceLeavesBurningGasOneMetreBack) {
    W w;
    RifleFlameThrower& g = w.Rifle();
    w.Wall(3);
    g.FlameThrowerTest();
    const auto gas = w.LiveOf("FlameThrowerGas.CItem");
    ASSERT_EQ(gas.size(), 1u);
    const auto* item = dynamic_cast<const CItem*>(gas[0]);
    ASSERT_NE(item, nullptr);
    const Vec3 at = w.eng.GetPosition(item->_Entity);
    // The wall stands 3 ahead and the gas is set back by 1, so it appears 2 ahead of the head.
    EXPECT_NEAR(at.z, w.Head().z + 3 - 1, 1e-6);
    EXPECT_DOUBLE_EQ(w.eng.Entity().GetVelocity(item->_Entity).z, 10);
    EXPECT_EQ(item->GetField("sound").AsString(), "impacts/barrel-wood-fire-loop");
    ASSERT_TRUE(item->TimeToLive);
    // The life varies by a fifth to either side of the fixture's value; the lower bound allows one
    // unit more.
    EXPECT_GE(*item->TimeToLive, 0.8 * W::kGasLife - 1);
    EXPECT_LE(*item->TimeToLive, 1.2 * W::kGasLife);
}

TEST(RifleFlame, TheStateByteFollowsTheModeOfEachStep) {
    W w;
    RifleFlameThrower& g = w.Rifle();
    w.SetAmmo("FlameThrower", 3);
    g.OnUpdate();
    EXPECT_EQ(w.P().State, 6);
    Press(w, g, Actions::AltFire);
    ASSERT_EQ(g._ActionState, "AltFire");
    std::vector<int> states;
    for (int i = 0; i < 6; ++i) {
        g.OnUpdate();
        states.push_back(w.P().State);
    }
    // Ticks at steps 1, 3, 5: the third unit ends the flame at step 5.
    EXPECT_EQ(states, (std::vector<int>{62, 62, 62, 62, 62, 6}));
    EXPECT_EQ(w.Ammo("FlameThrower"), 0);
    // Three units are spent for two ticks: the third empties the count and ends the flame instead
    // of adding a tick.
    EXPECT_EQ(g.FlameTicks, 2);
    EXPECT_EQ(w.Sent("RifleFlameThrower.FinishAltFireFX"), 1);
}

TEST(RifleFlame, MultiplayerAlternativeFireDoesNothing) {
    // The world is started as a multiplayer server; the same press in a single game starts the
    // flame.
    W w("", "", GModes::MultiplayerServer);
    RifleFlameThrower& g = w.Rifle();
    w.SetAmmo("FlameThrower", 80);
    Press(w, g, Actions::AltFire);
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_FALSE(g._altfire);
    EXPECT_TRUE(w.SentNames("RifleFlameThrower.").empty());
    EXPECT_EQ(w.Ammo("FlameThrower"), 80);
}

TEST(RifleCombo, FortyNineUnitsClickAndKeepTheCountFiftyThrowAndLeaveNone) {
    struct Case {
        double flame;
        bool thrown;
        double left;
    } cases[] = {{49, false, 49}, {50, true, 0}, {120, true, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flame);
        W w;
        RifleFlameThrower& g = w.Rifle();
        w.SetAmmo("FlameThrower", c.flame);
        Press(w, g, Actions::AltFire);
        // The calls of the flame's start are cleared away, so the first name below is the first
        // call the combo makes.
        w.s->Net.ClearSent();
        w.Hold(Actions::Fire | Actions::AltFire);
        g.ComboCheck();
        const auto names = w.SentNames("RifleFlameThrower.");
        ASSERT_FALSE(names.empty());
        // The running flame is ended first in both outcomes, before the throw or the click.
        EXPECT_EQ(names[0], "RifleFlameThrower.FinishAltFireFX");
        EXPECT_EQ(names.back(), c.thrown ? "RifleFlameThrower.ComboFX" : "RifleFlameThrower.OutOfAmmoFX");
        const auto boxes = w.LiveOf("RFTGasContainer.CItem");
        EXPECT_EQ(boxes.size(), c.thrown ? 1u : 0u);
        EXPECT_EQ(w.Ammo("FlameThrower"), c.left);
        if (!c.thrown) continue;
        EXPECT_TRUE(IsBurning(*boxes[0]));
        // The container belongs to the player who threw it.
        EXPECT_EQ(boxes[0]->ObjOwner.get(), &w.P());
        const Vec3 v = w.eng.Entity().GetVelocity(boxes[0]->_Entity);
        EXPECT_DOUBLE_EQ(v.y, 5);
        EXPECT_DOUBLE_EQ(v.z, 20);
        // The pause is the slot-5 template's tick interval, 15 times.
        EXPECT_EQ(g.ShotTimeOut, 15 * W::kAltFireTimeout);
        EXPECT_EQ(g.Animation, "flameend");
    }
}

TEST(RifleCombo, ComboEffectsOnACountBelowTheCostLeaveZero) {
    W w;
    w.Rifle();
    w.SetAmmo("FlameThrower", 20);
    // The effect is called directly, past the count check of ComboCheck. Taking 50 from 20 would
    // give -30, and the count stops at 0.
    const Value args[] = {static_cast<double>(w.P()._Entity)};
    RifleFlameThrower::ComboFX(*w.s, args);
    EXPECT_EQ(w.Ammo("FlameThrower"), 0);
}

TEST(RifleTunables, BadBurstsAndFansAreRefusedAndTheWeaponStillWorks) {
    struct Case {
        const char* entry;
        const char* logged;
    } cases[] = {{"RifleBurst = 0, ", "RifleBurst = 0 refused"},
                 {"RifleBurst = -4, ", "RifleBurst = -4 refused"},
                 {"FlameRangePoints = {}, ", "FlameRangePoints refused (it is empty)"},
                 {"FlameRangePoints = {{0, 0, 4}, {1, \"x\", 2}}, ", "FlameRangePoints refused (point 2"},
                 {"FlameRangePoints = {{0, 0, 1e9}}, ", "FlameRangePoints refused (point 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        W w("", c.entry);
        RifleFlameThrower& g = w.Rifle();
        EXPECT_TRUE(w.Logged(c.logged));
        const RifleTunables& t = g.Tunables();
        // A refused value must leave usable ones behind: a burst of at least one shot and a fan
        // with at least one finite point.
        EXPECT_GE(t.RifleBurst, 1);
        ASSERT_FALSE(t.FlameRangePoints.empty());
        for (const Vec3& p : t.FlameRangePoints) EXPECT_TRUE(Finite(p));
        w.SetAmmo("Rifle", 10);
        Press(w, g, Actions::Fire);
        // Thirty steps with ten cartridges must bring at least one reload, which a burst without a
        // valid length could not promise.
        for (int i = 0; i < 30; ++i) g.OnUpdate();
        EXPECT_GE(w.Sent("RifleFlameThrower.OnReloadFX"), 1);
        EXPECT_GE(w.Ammo("Rifle"), 0);
    }
}

}  // namespace
}  // namespace grim::test
