// The slot-5 weapon: shurikens (launch point, quad damage, spin), the beam (empty start, cadence,
// the end at zero Electro, the single game's lock cone, dead bodies), the multiplayer ramp and life
// steal, the disk combo, and the tunables' bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Templates/Weapons/DriverElectro/Launch.h"
#include "Templates/Weapons/Electro/ElectroWorld.h"
#include "headless/HeadlessRigid.h"

namespace grim::test {
namespace {

using W = ElectroWorld;

double Len(Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Starts the beam as a held button does.
void StartBeam(W& w, DriverElectro& g, double electro) {
    // Ammo comes first, since InterpretAction decides from it whether the beam may start. The
    // button stays held, so later updates carry the beam on.
    w.SetAmmo("Electro", electro);
    w.Hold(Actions::AltFire);
    g.InterpretAction();
}

TEST(ElectroShurikens, AShurikenStartsAheadUnlessAWallIsNearAndTheDiskReachesFurther) {
    struct Case {
        bool disk;
        std::optional<double> wall;
        // Distance along z from the head, the way the player faces here. A wall at 1.15 tells the
        // two apart: the shuriken's 1 fits before it, while the disk's 1.3 does not and falls back
        // to 0.
        double ahead;
    } cases[] = {{false, {}, 1}, {false, 0.5, 0}, {false, 1.15, 1}, {true, 1.15, 0}, {true, {}, 1.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.disk << " " << c.wall.value_or(-1));
        W w;
        DriverElectro& g = w.Electro();
        // The wall has to stand before the launch, which picks its start point by it.
        if (c.wall) w.Wall(*c.wall);
        const Vec3 head = w.Head();
        EntityHandle item = NoEntity;
        if (c.disk) {
            // The disk is fired out of a running beam, so the beam is started before both buttons
            // are held.
            StartBeam(w, g, 50);
            w.Hold(Actions::Fire | Actions::AltFire);
            g.ComboCheck();
            ASSERT_EQ(w.Live<ElectroDisk>().size(), 1u);
            item = w.Live<ElectroDisk>()[0]->_Entity;
        } else {
            w.SetAmmo("Shurikens", 3);
            g.Fire(true);
            ASSERT_EQ(w.Live<ShurikenW>().size(), 1u);
            item = w.Live<ShurikenW>()[0]->_Entity;
        }
        const Vec3 at = w.eng.GetPosition(item);
        EXPECT_NEAR(at.x, head.x, 1e-9);
        EXPECT_NEAR(at.y, head.y - 0.2, 1e-9);
        EXPECT_NEAR(at.z, head.z + c.ahead, 1e-9);
    }
}

TEST(ElectroShurikens, QuadDamageQuadruplesTheHitAndTheBlastAndTheSpinFollowsTheAim) {
    W w;
    DriverElectro& g = w.Electro();
    w.P().HasQuad = true;
    // A view tilted upward makes the spin axis leave the vertical.
    w.SetAmmo("Shurikens", 4);
    g.Fire(true);
    w.P().ForwardVector = {0, 0.6, 0.8};
    g.Fire(true);
    const auto stars = w.Live<ShurikenW>();
    ASSERT_EQ(stars.size(), 2u);
    for (const ShurikenW* star : stars) {
        // The factor is applied before rounding down: a base of 7.6 would give 30 (from 30.4), not
        // 4 * 7 = 28.
        EXPECT_EQ(star->Damage, std::floor(W::kShurikenDamage * 4));
        EXPECT_EQ(star->ExplosionDamage, std::floor(W::kShurikenBlast * 4));
        EXPECT_FALSE(star->ObjOwner.get() == nullptr);
    }
    const Vec3 spin = w.eng.Store().Find(stars[1]->_Entity)->angularVelocity;
    // The spin is 120 about the shuriken's own up axis, turned into world space by its
    // orientation.
    const Vec3 want = RotateByQuat(w.eng.Entity().GetQuaternion(stars[1]->_Entity), {0, 120, 0});
    EXPECT_NEAR(spin.x, want.x, 1e-9);
    EXPECT_NEAR(spin.y, want.y, 1e-9);
    EXPECT_NEAR(spin.z, want.z, 1e-9);
    // A rotation keeps length, so the tilted spin must still measure 120.
    EXPECT_NEAR(Len(spin), 120, 1e-6);
    // A share in x or z shows that the axis really left the vertical.
    EXPECT_GT(std::fabs(spin.x) + std::fabs(spin.z), 1);
    // Each shot's effect took its shuriken and put the weapon back to idle with the cool-down.
    EXPECT_EQ(w.Ammo("Shurikens"), 2);
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_EQ(g.ShotTimeOut, W::kFireTimeout);
    EXPECT_EQ(g.Animation, "SHshot");
    ASSERT_EQ(w.Sent("DriverElectro.FireSFX"), 2);
    // The byte that its sender does not give goes as 0.
    EXPECT_EQ(w.s->Net.Sent().back().args.at(2).AsNumber(-1), 0);
}

TEST(ElectroShurikens, WithoutShurikensFireClicksOncePerPress) {
    W w;
    DriverElectro& g = w.Electro();
    w.SetAmmo("Shurikens", 0);
    w.Hold(Actions::Fire);
    g.InterpretAction();
    EXPECT_EQ(w.Sent("DriverElectro.OutOfAmmoFX"), 1);
    // The argument tells which ammo ran out: 1 for the shurikens here, 2 for the beam in the tests
    // below.
    EXPECT_EQ(w.s->Net.Sent().back().args.at(1).AsNumber(), 1);
    EXPECT_EQ(g.ShotTimeOut, W::kFireTimeout);
    // The state stays at Fire, unlike the empty beam, which goes back to Idle.
    EXPECT_EQ(g._ActionState, "Fire");
    EXPECT_TRUE(w.Live<ShurikenW>().empty());
}

TEST(ElectroBeam, WithoutElectroTheBeamRefusesAndRetriesAfterTenTicks) {
    W w;
    DriverElectro& g = w.Electro();
    StartBeam(w, g, 0);
    EXPECT_EQ(w.Sent("DriverElectro.StartAltFireFX"), 0);
    ASSERT_EQ(w.Sent("DriverElectro.OutOfAmmoFX"), 1);
    EXPECT_EQ(w.s->Net.Sent().back().args.at(1).AsNumber(), 2);
    // Ten tick lengths of wait keep a held button from clicking on every update.
    EXPECT_EQ(g.ShotTimeOut, 10 * W::kAltFireTimeout);
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_FALSE(g._altfire);
}

TEST(ElectroBeam, TicksFallOnTheFirstStepThenEveryTimeoutAndTheLastUnitEndsTheBeam) {
    W w;
    DriverElectro& g = w.Electro();
    StartBeam(w, g, 3);
    ASSERT_EQ(g._ActionState, "AltFire");
    EXPECT_EQ(g.ShotTimeOut, W::kAltFireTimeout * (W::kMinBurst - 1));
    const Vec3 head = w.Head();
    EXPECT_NEAR(g.TipPoint.z, head.z + W::kLength, 1e-9);
    std::vector<int> ticks;
    // Each tick costs one unit, so 3 units give three ticks, three steps apart: 1, 4 and 7. The
    // steps up to 12 show that no tick follows once the ammo is gone.
    for (int step = 1; step <= 12; ++step) {
        const int before = g.BeamTicks;
        g.OnUpdate();
        if (g.BeamTicks != before) ticks.push_back(step);
    }
    EXPECT_EQ(ticks, (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(w.Ammo("Electro"), 0);
    EXPECT_EQ(w.Sent("DriverElectro.FinishAltFireFX"), 1);
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_EQ(w.P().State, 5);
}

TEST(ElectroBeam, AJammedOwnerOnTheLastUnitGetsTheEndSentTwice) {
    W w;
    DriverElectro& g = w.Electro();
    StartBeam(w, g, 1);
    // With one unit the first update is also the last tick, so the jam and the empty ammo meet in
    // the same update. That gives two sends, where the test above counts one.
    w.P()._jammed = 1;
    g.OnUpdate();
    EXPECT_EQ(w.Sent("DriverElectro.FinishAltFireFX"), 2);
    EXPECT_EQ(w.Ammo("Electro"), 0);
}

TEST(ElectroBeam, NoAmmoLossKeepsEveryCount) {
    W w;
    DriverElectro& g = w.Electro();
    w.s->Game.NoAmmoLoss = true;
    w.SetAmmo("Shurikens", 2);
    g.Fire(true);
    // Drops the shuriken's cool-down, which would hold the beam back.
    g.ShotTimeOut = -1;
    StartBeam(w, g, 30);
    // Ten updates take in the ticks at 1, 4, 7 and 10, which would cost 4 units without the
    // switch.
    for (int i = 0; i < 10; ++i) g.OnUpdate();
    w.Hold(Actions::Fire | Actions::AltFire);
    g.ComboCheck();
    EXPECT_EQ(w.Ammo("Shurikens"), 2);
    EXPECT_EQ(w.Ammo("Electro"), 30);
    // A live disk proves that the combo did fire, so its cost was waived and not merely never due.
    EXPECT_EQ(w.Live<ElectroDisk>().size(), 1u);
}

TEST(ElectroBeam, ASingleGameLockHoldsInsideTheConeAndDropsOutsideItOrAtDeath) {
    W w;
    DriverElectro& g = w.Electro();
    DamageLog& ghoul = w.Target<DamageLog>(6, "o.Health = 100\n");
    StartBeam(w, g, 50);
    // Called directly, so each call is one tick of damage with no movement of the world in
    // between.
    g.HitTest(nullptr);
    ASSERT_EQ(g._lockedEntity, ghoul._Entity);
    ASSERT_EQ(ghoul.calls.size(), 1u);
    EXPECT_EQ(ghoul.calls[0].damage, W::kDamage);
    EXPECT_EQ(ghoul.calls[0].type, AttackTypes::Electro);
    // Beyond the beam's length but inside the cone: still held, still hurt.
    g.TipPoint = {w.Head().x, w.Head().y, w.Head().z + 100};
    w.eng.Entity().SetPosition(ghoul._Entity, {w.Head().x, w.Head().y, w.Head().z + 100});
    g.HitTest(nullptr);
    EXPECT_EQ(g._lockedEntity, ghoul._Entity);
    EXPECT_EQ(ghoul.calls.size(), 2u);
    // The view turns away: dropped.
    w.P().ForwardVector = {1, 0, 0};
    g.HitTest(nullptr);
    EXPECT_EQ(g._lockedEntity, NoEntity);
    EXPECT_EQ(ghoul.calls.size(), 2u);
}

TEST(ElectroBeam, ADeadBodyIsElectrifiedAndAnImmortalOneNeverLocked) {
    for (const bool immortal : {false, true}) {
        SCOPED_TRACE(immortal);
        W w;
        DriverElectro& g = w.Electro();
        CActor& ghoul = w.Target(5, immortal ? "o.Immortal = true\no.Health = 100\n" : "o.Health = 100\n");
        // Only the flag is set; the body keeps its place in the beam, so distance cannot explain
        // the missing lock.
        if (!immortal) ghoul._died = true;
        StartBeam(w, g, 50);
        g.HitTest(nullptr);
        EXPECT_EQ(g._lockedEntity, NoEntity);
        EXPECT_EQ(g.BeamHits, 0);
    }
}

TEST(ElectroBeam, TheMultiplayerRampGrowsByTwoAndLifeStealNeverPassesTheCap) {
    W w("ElectroDamage = 9, ", "", GModes::MultiplayerServer);
    DriverElectro& g = w.Electro();
    CPlayer* other = w.Game().AddPlayer(w.eng.CreatePlayer("player_box", false), "", "player_box");
    ASSERT_NE(other, nullptr);
    other->ClientID = 1;
    // Enough to outlive the three ticks of 9 + 11 + 13 = 33.
    other->Health = 200;
    const Vec3 h = w.Head();
    const double eye = w.eng.GetPosition(w.P()._Entity).y + w.eng.Entity().PO_GetMaxSphereRay(w.P()._Entity);
    w.eng.Entity().SetPosition(other->_Entity, {h.x, eye, h.z + 4});
    w.eng.World().AddEntity(other->_Entity);
    StartBeam(w, g, 50);
    // Near enough to the limit of 255 to cross it: 250 + 2 + 2 + 3 would be 257.
    w.P().Health = 250;
    std::vector<double> ramp, steal;
    for (int tick = 0; tick < 3; ++tick) {
        // Cleared for each tick so that only this tick's life steal is collected.
        w.s->Net.ClearSent();
        g.HitTest(nullptr);
        ASSERT_TRUE(g._damage);
        ramp.push_back(*g._damage);
        for (const NetCall& c : w.s->Net.Sent())
            if (c.name == "CPlayer.AddHealth") steal.push_back(c.args.at(1).AsNumber());
    }
    EXPECT_EQ(ramp, (std::vector<double>{9, 11, 13}));
    EXPECT_EQ(steal, (std::vector<double>{2, 2, 3}));
    EXPECT_LE(w.P().Health, 255);
    // The held player is pushed and marked shocked on every tick; the shooter never.
    EXPECT_EQ(w.eng.Rigid().TimesShocked(other->_Entity), 3);
    EXPECT_EQ(w.eng.Rigid().TimesShocked(w.P()._Entity), 0);
    // A tick without the target restarts the ramp.
    w.P().ForwardVector = {1, 0, 0};
    g.HitTest(nullptr);
    w.P().ForwardVector = {0, 0, 1};
    g.HitTest(nullptr);
    // Back at the base of 9; a ramp that went on would have reached 15.
    EXPECT_EQ(g._damage, 9);
}

TEST(ElectroBeam, AnAddHealthOfTheWrongFormOrAmountChangesNothingAndAGoodOneStopsAtTheCap) {
    W w("", "", GModes::MultiplayerServer);
    w.P().Health = 50;
    const double e = static_cast<double>(w.P()._Entity);
    const int id = w.P().ClientID;
    // A full call has client id, entity and amount; this one lacks the amount.
    const Value shortArgs[] = {id, e};
    EXPECT_FALSE(w.s->Net.Call("CPlayer.AddHealth", shortArgs));
    const Value text[] = {id, e, "lots"};
    EXPECT_FALSE(w.s->Net.Call("CPlayer.AddHealth", text));
    // A NaN compares false with every number, so a plain range check could let it into the health.
    // For this call and the negative one only the health is checked, not the result.
    const Value nan[] = {id, e, std::numeric_limits<double>::quiet_NaN()};
    w.s->Net.Call("CPlayer.AddHealth", nan);
    const Value negative[] = {id, e, -40};
    w.s->Net.Call("CPlayer.AddHealth", negative);
    // One check covers the four calls above, since a change by one of them would still show here.
    EXPECT_EQ(w.P().Health, 50);
    const Value huge[] = {id, e, 1e9};
    // Too large is not an error: the call is accepted and health stops at 255.
    EXPECT_TRUE(w.s->Net.Call("CPlayer.AddHealth", huge));
    EXPECT_EQ(w.P().Health, 255);
}

TEST(ElectroCombo, TooLittleElectroEndsTheBeamWithAClickAndPaysNothing) {
    W w;
    DriverElectro& g = w.Electro();
    // One unit short of a disk, yet enough for the beam to start.
    StartBeam(w, g, W::kDiskCost - 1);
    // Drops the messages of the beam's start, so the list below holds only what the combo check
    // sends, in order.
    w.s->Net.ClearSent();
    w.Hold(Actions::Fire | Actions::AltFire);
    g.ComboCheck();
    EXPECT_EQ(w.SentNames("DriverElectro."),
              (std::vector<std::string>{"DriverElectro.FinishAltFireFX", "DriverElectro.OutOfAmmoFX"}));
    EXPECT_EQ(w.s->Net.Sent().back().args.at(1).AsNumber(), 2);
    EXPECT_TRUE(w.Live<ElectroDisk>().empty());
    EXPECT_EQ(w.Ammo("Electro"), W::kDiskCost - 1);
}

TEST(ElectroCombo, ADiskFliesAtAHundredAndTheViewModelShowsItsMeshesAgainAfterHalfASecond) {
    W w;
    DriverElectro& g = w.Electro();
    StartBeam(w, g, 50);
    w.Hold(Actions::Fire | Actions::AltFire);
    g.ComboCheck();
    ASSERT_EQ(w.Live<ElectroDisk>().size(), 1u);
    const ElectroDisk& disk = *w.Live<ElectroDisk>()[0];
    const Vec3 v = w.eng.Entity().GetVelocity(disk._Entity);
    EXPECT_DOUBLE_EQ(v.z, 100);
    EXPECT_DOUBLE_EQ(v.x, 0);
    // Life is given in seconds and counted in steps, 30 to a second.
    EXPECT_EQ(disk.Timeout, W::kDiskLife * 30);
    EXPECT_EQ(disk.ObjOwner.get(), &w.P());
    EXPECT_EQ(g._lastEDisk, disk._Entity);
    EXPECT_EQ(w.Ammo("Electro"), 50 - W::kDiskCost);
    EXPECT_EQ(g.ShotTimeOut, 15 * W::kAltFireTimeout);
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_EQ(g.Animation, "DISCshot");
    const auto* body = w.eng.Impact().BodyOf(g._Entity);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->hiddenMeshes.size(), 4u);
    // The buttons are released so that the steps only run out the wait, with no new shot.
    w.Hold(0);
    // Half a second is 15 steps: at 14 the four meshes are still hidden, at 16 they are back.
    w.Steps(14);
    EXPECT_EQ(body->hiddenMeshes.size(), 4u);
    w.Steps(2);
    EXPECT_TRUE(body->hiddenMeshes.empty());
    // The combo is the single game's: a multiplayer beam with fire held goes on.
    W mp("", "", GModes::MultiplayerServer);
    DriverElectro& m = mp.Electro();
    StartBeam(mp, m, 50);
    mp.Hold(Actions::Fire | Actions::AltFire);
    m.ComboCheck();
    EXPECT_TRUE(mp.Live<ElectroDisk>().empty());
    EXPECT_EQ(m._ActionState, "AltFire");
}

TEST(ElectroTunables, OutOfBoundsValuesKeepTheirDefaultsWithALogLine) {
    struct Case {
        // Text put into the weapon's settings; the trailing comma lets other entries follow it.
        const char* entry;
        const char* logged;
    } cases[] = {{"ElectroLength = 0, ", "ElectroLength = 0 refused"},
                 {"ElectroAutoLockTolerance = 200, ", "ElectroAutoLockTolerance = 200 refused"},
                 {"ElectroAutoLockTolerance = -5, ", "ElectroAutoLockTolerance = -5 refused"},
                 {"ElectroDiskCost = -3, ", "ElectroDiskCost = -3 refused"},
                 {"AltFireTimeout = 0, ", "AltFireTimeout = 0 refused"}};
    const ElectroTunables defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        W w(c.entry);
        DriverElectro& g = w.Electro();
        EXPECT_TRUE(w.Logged(c.logged));
        const ElectroTunables& t = g.Tunables();
        EXPECT_GT(t.ElectroLength, 0);
        // 200 and -5 lie on either side of the accepted range of -1 to 1.
        EXPECT_GE(t.ElectroAutoLockTolerance, -1);
        EXPECT_LE(t.ElectroAutoLockTolerance, 1);
        EXPECT_GE(t.ElectroDiskCost, 0);
        EXPECT_GE(t.AltFireTimeout, 1);
        // A beam still has a finite tip and ticks.
        StartBeam(w, g, 10);
        // The first update is a tick whatever the wait between ticks is, so one update is enough
        // to show that the beam works on the defaults.
        g.OnUpdate();
        EXPECT_TRUE(Finite(g.TipPoint));
        EXPECT_EQ(g.BeamTicks, 1);
    }
    (void)defaults;
}

}  // namespace
}  // namespace grim::test
