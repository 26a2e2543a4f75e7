// The slot-4 weapon: rockets (launch, refusal, flight and explosion, prediction), the minigun
// (cadence, minimum burst, hits and pushes, the end of a burst), its network effect methods'
// checks, and the tunables' bounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Main/LogicSounds.h"
#include "Templates/Weapons/MiniGunWorld.h"
#include "headless/HeadlessHud.h"

namespace grim::test {
namespace {

using W = MiniGunWorld;

// Puts the slot-4 weapon into a fresh fixture world for each case, drives it through held actions,
// direct calls or network effect methods, and then compares recorded calls, sounds, ammunition and
// weapon state. In the single game the effects run inside the call that sends them, so a test can
// read their results without taking a step. Where time matters, such as a rocket's flight, the
// burst's cadence or the prediction time-out, the test advances the world with Steps. Sounds are
// found by the first entry of a kind, as a pointer into the session's own list, so it must be read
// before that list changes.
const ActiveSound* FindSound(const Session& s, std::string_view kind) {
    for (const ActiveSound& a : s.ActiveSounds) {
        if (a.kind == kind) return &a;
    }
    return nullptr;
}

TEST(MiniGunRockets, WithoutRocketsFireRefusesOnceAndKeepsTheFireState) {
    W w;
    MiniGunRL& g = w.Gun();
    w.SetAmmo("Grenades", 0);
    w.Hold(Actions::Fire);
    g.InterpretAction();
    EXPECT_EQ(w.Sent("MiniGunRL.OutOfAmmoFX"), 1);
    ASSERT_FALSE(w.s->Net.Sent().empty());
    // The second argument tells which fire was refused: 1 here for the main fire, the same value
    // that the refusal in the prediction test carries.
    EXPECT_EQ(w.s->Net.Sent().back().args.at(1).AsNumber(), 1);
    // A refusal costs the same wait of 10 steps as a launch.
    EXPECT_EQ(g.ShotTimeOut, W::kFireTimeout);
    EXPECT_EQ(g._ActionState, "Fire");
    EXPECT_EQ(w.Rockets(), 0);
    // The single game hears its own click, though the method goes to the clients.
    EXPECT_EQ(w.Heard("MiniGunRL/out_of_ammo"), 1);
}

TEST(MiniGunRockets, ARocketStartsAtTheHeadOrJustBeforeItAndIsHeard) {
    // Without a wall the rocket starts 0.2 ahead of the head. With one it starts at the head
    // itself, because the way to the usual point is blocked.
    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall);
        W w;
        MiniGunRL& g = w.Gun();
        const Vec3 head = w.Head();
        if (wall) {
            // The box reaches one unit to either side of the head and begins 0.1 ahead of it, so
            // its face lies between the head and the usual start at 0.2.
            w.Write("Maps/wall.map", "box " + FormatNumber(head.x - 1) + " " + FormatNumber(head.y - 1) + " " +
                                         FormatNumber(head.z + 0.1) + " 2 2 1\n");
            ASSERT_TRUE(w.eng.World().LoadMap("../Data/Maps/wall.map"));
        }
        w.SetAmmo("Grenades", 3);
        g.Fire(true);
        ASSERT_EQ(w.Rockets(), 1);
        const Rocket* r = nullptr;
        // The count of one asserted above is what makes the pointer certain to be set when it is
        // used below.
        w.s->GObjects.Elements([&](const CObject& o) {
            if (auto* x = dynamic_cast<const Rocket*>(&o)) r = x;
        });
        // Position and velocity are read before any step, so they are the launch values and not
        // those of a rocket already on its way.
        const Vec3 at = w.eng.GetPosition(r->_Entity);
        EXPECT_NEAR(at.x, head.x, 1e-9);
        EXPECT_NEAR(at.z, wall ? head.z : head.z + 0.2, 1e-9);
        EXPECT_EQ(r->Damage, W::kRocketDamage);
        EXPECT_DOUBLE_EQ(w.eng.Entity().GetVelocity(r->_Entity).z, W::kRocketSpeed);
        EXPECT_TRUE(w.P().ExplosiveFired);
        const ActiveSound* fire = FindSound(*w.s, "FIRE");
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(fire->dist1, 12);
        EXPECT_EQ(fire->dist2, 30);
        EXPECT_EQ(fire->source.get(), &w.P());
        // The effects ran here: one rocket taken, the cool-down set, the weapon idle again.
        EXPECT_EQ(w.Ammo("Grenades"), 2);
        EXPECT_EQ(g._ActionState, "Idle");
        EXPECT_EQ(g.ShotTimeOut, W::kFireTimeout);
        EXPECT_EQ(w.Heard("MiniGunRL/rocket_launch"), 1);
    }
}

TEST(MiniGunRockets, ARocketFliesToAMonsterAndExplodesThere) {
    W w;
    MiniGunRL& g = w.Gun();
    CActor& ghoul = w.Target(6, "o.Health = 100\n");
    const double before = ghoul.Health;
    w.SetAmmo("Grenades", 1);
    g.Fire(true);
    // Thirty steps leave time for the flight over 6 units and for the explosion; the rocket must
    // then be gone from the live count.
    w.Steps(30);
    EXPECT_EQ(w.Rockets(), 0);
    // The loss is 30 exactly, from 100 to 70: impact and explosion together charge the monster's
    // health once.
    EXPECT_DOUBLE_EQ(ghoul.Health, before - W::kRocketDamage);
}

TEST(MiniGunRockets, APredictedRocketPlaysOnceAndARefusalOrTimeOutEndsTheWait) {
    W w;
    MiniGunRL& g = w.Gun();
    w.SetAmmo("Grenades", 2);
    // The flag is on for this one call. The second prediction below is made with it off and still
    // sets the mark.
    w.s->WEAPON_PREDICTION = true;
    g.Client_FirePrediction(true);
    w.s->WEAPON_PREDICTION = false;
    EXPECT_TRUE(g.AfterPrediction);
    EXPECT_EQ(w.Ammo("Grenades"), 2);  // the prediction takes no rocket
    EXPECT_EQ(w.Heard("rocket_launch"), 1);
    EXPECT_EQ(g.Animation, "RL");
    const Value args[] = {static_cast<double>(w.P()._Entity)};
    // The confirmation does what the prediction left out, taking the rocket (2 to 1), and skips
    // what was already done: the launch sound stays at one.
    MiniGunRL::FireSFX(*w.s, args);  // the server's confirmation
    EXPECT_FALSE(g.AfterPrediction);
    EXPECT_EQ(w.Ammo("Grenades"), 1);
    EXPECT_EQ(w.Heard("rocket_launch"), 1);

    // A refused prediction: the out-of-ammunition call clears the mark.
    g.Client_FirePrediction(true);
    ASSERT_TRUE(g.AfterPrediction);
    const Value refused[] = {static_cast<double>(w.P()._Entity), 1};
    MiniGunRL::OutOfAmmoFX(*w.s, refused);
    EXPECT_FALSE(g.AfterPrediction);
    // And one that the server never answers is forgotten after a while.
    g.Client_FirePrediction(true);
    // Two steps beyond the time-out keep the check clear of the exact step on which the mark is
    // dropped.
    w.Steps(MiniGunRL::kPredictionTimeOut + 2);
    EXPECT_FALSE(g.AfterPrediction);
}

TEST(MiniGunBullets, ABulletDamagesPushesAndRicochets) {
    W w;
    MiniGunRL& g = w.Gun();
    CActor& ghoul = w.Target(5, "o.Health = 100\n");
    w.SetAmmo("MiniGun", 10);
    // The hit test is called directly, without a held button or a burst, so exactly one bullet is
    // judged: health goes from 100 to 93.
    g.HitTest(nullptr);
    EXPECT_DOUBLE_EQ(ghoul.Health, 100 - W::kAltFireDamage);
    ASSERT_EQ(w.eng.Impact().Pushes().size(), 1u);
    const auto& push = w.eng.Impact().Pushes()[0];
    EXPECT_EQ(push.entity, ghoul._Entity);
    // The hero faces +z, so the throw back of 10 lies wholly on z and the throw up of 3 on y, with
    // nothing sideways.
    EXPECT_DOUBLE_EQ(push.impulse.x, 0);
    EXPECT_DOUBLE_EQ(push.impulse.y, W::kThrowUp);
    EXPECT_DOUBLE_EQ(push.impulse.z, W::kThrowBack);
    const ActiveSound* ricochet = FindSound(*w.s, "RICOCHET");
    ASSERT_NE(ricochet, nullptr);
    EXPECT_EQ(ricochet->dist1, 8);
    EXPECT_EQ(ricochet->dist2, 16);
    // The ricochet hangs on no object; it is placed at the point where the push was applied.
    EXPECT_EQ(ricochet->source.get(), nullptr);
    EXPECT_NEAR(ricochet->at.x, push.at.x, 1e-9);
}

TEST(MiniGunBullets, AMonsterThatNeverMovesIsPushedOnlyByAKillingBullet) {
    struct Case {
        double health;
        bool pushed;
    } cases[] = {{100, false}, {15, false}, {14, true}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        W w;
        MiniGunRL& g = w.Gun();
        w.Target(5, "o.NeverMove = true\no.Health = " + FormatNumber(c.health) + "\n");
        g.HitTest(nullptr);
        EXPECT_EQ(w.eng.Impact().Pushes().size(), c.pushed ? 1u : 0u);
    }
}

TEST(MiniGunBullets, ATapStillFiresTheMinimumBurstAndTheEndRunsTheBarrelsDown) {
    W w;
    MiniGunRL& g = w.Gun();
    w.SetAmmo("MiniGun", 50);
    w.Hold(Actions::AltFire);
    g.InterpretAction();
    EXPECT_EQ(g._ActionState, "AltFire");
    // The start sets a wait of 2 x (4 - 1) = 6 steps, the shortest time the burst can last.
    EXPECT_EQ(g.ShotTimeOut, W::kAltFireTimeout * (W::kMinBurst - 1));
    EXPECT_TRUE(g.RotorsSpinning());
    // The button is let go straight after the start, so whatever is fired from here on comes from
    // the minimum burst alone.
    w.Hold(0);
    int steps = 0;
    // The cap of 100 steps turns a burst that never ends into a failed check instead of an endless
    // loop.
    while (g._ActionState == "AltFire" && steps < 100) {
        w.Steps(1);
        ++steps;
    }
    // Bullets at steps 1, 3, 5, ...: the burst lasts at least AltFireTimeout x (MinBurst - 1).
    EXPECT_GE(steps, W::kAltFireTimeout * (W::kMinBurst - 1));
    // Between 3 and 5 bullets are accepted, since the burst may end just before or just after a
    // bullet is due.
    EXPECT_LE(50 - w.Ammo("MiniGun"), W::kMinBurst + 1);
    EXPECT_GE(50 - w.Ammo("MiniGun"), W::kMinBurst - 1);
    EXPECT_EQ(w.Sent("MiniGunRL.FinishAltFireFX"), 1);
    EXPECT_EQ(g._ActionState, "End");
    EXPECT_EQ(g.Animation, "endshot");
    EXPECT_FALSE(g.RotorsSpinning());
    EXPECT_EQ(w.Heard("MiniGunRL/rotor_stop"), 1);
    EXPECT_EQ(w.P().State, 4);
    // The weapon stays in End until its closing animation is reported as finished; the test
    // reports it by hand, and only then is the weapon idle.
    g.OnFinishAnim("endshot");
    EXPECT_EQ(g._ActionState, "Idle");
}

TEST(MiniGunBullets, TheLastBulletEndsTheBurstAndTheCountNeverGoesNegative) {
    W w;
    MiniGunRL& g = w.Gun();
    // Two bullets are fewer than the minimum burst of 4 and the button stays down, so only the
    // empty count can end this burst.
    w.SetAmmo("MiniGun", 2);
    w.Hold(Actions::AltFire);
    g.InterpretAction();
    w.Steps(1);
    // The state byte is 41 while the burst runs and 4 once it is over.
    EXPECT_EQ(w.P().State, 41);
    w.Steps(10);
    EXPECT_EQ(w.Ammo("MiniGun"), 0);
    EXPECT_EQ(w.Sent("MiniGunRL.FinishAltFireFX"), 1);
    EXPECT_EQ(w.P().State, 4);
}

TEST(MiniGunEffects, ReceivedCountsAreClampedAndAnEntityOfNoPlayerTouchesNothing) {
    struct Case {
        double sent, kept;
    } cases[] = {{-5, 0}, {300, 300}, {std::numeric_limits<double>::quiet_NaN(), 0}, {12.7, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        W w;
        w.Gun();
        const Value args[] = {static_cast<double>(w.P()._Entity), c.sent};
        // The effect methods are called directly with the raw value, as a receiver would run them,
        // so the clamping seen here is their own.
        MiniGunRL::StartAltFireFX(*w.s, args);
        EXPECT_EQ(w.Ammo("MiniGun"), c.kept);
        MiniGunRL::FinishAltFireFX(*w.s, args);
        EXPECT_EQ(w.Ammo("MiniGun"), c.kept);
    }
    W w;
    MiniGunRL& g = w.Gun();
    w.SetAmmo("Grenades", 5);
    const EntityHandle stranger = w.eng.Entity().Create(ETypes::Model, "m", "", 1);
    const Value args[] = {static_cast<double>(stranger), 0};
    MiniGunRL::StartAltFireFX(*w.s, args);
    // FireSFX takes the entity alone, so the span leaves out the second value.
    MiniGunRL::FireSFX(*w.s, std::span(args, 1));
    EXPECT_EQ(w.Ammo("Grenades"), 5);
    EXPECT_EQ(g._ActionState, "Idle");
    // The launch is still heard at the stranger's entity.
    EXPECT_EQ(w.Heard("rocket_launch"), 1);
    EXPECT_EQ(w.eng.Sound().BoundSounds().back().parent, stranger);
}

TEST(MiniGunEffects, TenThousandEffectsInOneStepRunAtMostTheBudget) {
    W w;
    w.Gun();
    const Value args[] = {static_cast<double>(w.P()._Entity), 1};
    for (int i = 0; i < 10000; ++i) w.s->Net.RawCallMethod("MiniGunRL.OutOfAmmoFX", args);
    // The calls beyond the budget leave a log line and no sound.
    EXPECT_EQ(w.Heard("out_of_ammo"), kMaxEffectsPerStep);
    EXPECT_TRUE(w.Logged("in one step"));
    // A step opens a new budget. The count then grows by exactly one, which shows that the excess
    // calls were dropped and not kept for later.
    w.Steps(1);
    w.s->Net.RawCallMethod("MiniGunRL.OutOfAmmoFX", args);
    EXPECT_EQ(w.Heard("out_of_ammo"), kMaxEffectsPerStep + 1);
}

TEST(MiniGunEffects, AByteThatIsNotGivenGoesAsZero) {
    W w;
    w.Gun();
    // The method takes an entity and a byte; only the entity is given, and the call must still go
    // out with two arguments.
    const Value args[] = {static_cast<double>(w.P()._Entity)};
    EXPECT_TRUE(SendWeaponFX(*w.s, "MiniGunRL.OutOfAmmoFX", args));
    ASSERT_FALSE(w.s->Net.Sent().empty());
    const NetCall& c = w.s->Net.Sent().back();
    ASSERT_EQ(c.args.size(), 2u);
    EXPECT_EQ(c.args[1].AsNumber(), 0);
}

TEST(MiniGunEffects, TheMuzzleLightIsOneAtATime) {
    W w;
    MiniGunRL& g = w.Gun();
    auto lights = [&] {
        int n = 0;
        w.eng.Store().ForEach([&](EntityHandle, const headless::EntityState& e) { n += e.type == ETypes::Light; });
        return n;
    };
    g.MuzzleFlashFX(0, 0.3);
    const std::string first = g._LightName;
    // A second flash while the first still burns takes over the same light, so the count and the
    // name stay as they were.
    g.MuzzleFlashFX(0, 0.3);
    EXPECT_EQ(lights(), 1);
    EXPECT_EQ(g._LightName, first);
    // After ten steps the first light is no longer reused, and the next flash makes one under a
    // new name.
    w.Steps(10);
    g.MuzzleFlashFX(1, 0.4);
    EXPECT_NE(g._LightName, first);
}

TEST(MiniGunTunables, ValuesOutOfBoundsKeepTheirDefaultsWithALogLine) {
    struct Case {
        std::string entry;
        // A pointer to the member lets one loop check tunables of different names.
        double MiniGunTunables::*member;
        double want;
    } cases[] = {
        {"FireTimeout = -3, ", &MiniGunTunables::FireTimeout, MiniGunTunables{}.FireTimeout},
        {"RocketSpeed = 1e300, ", &MiniGunTunables::RocketSpeed, MiniGunTunables{}.RocketSpeed},
        {"MinBurst = 2.5, ", &MiniGunTunables::MinBurst, MiniGunTunables{}.MinBurst},
        {"AltFireDamage = -1, ", &MiniGunTunables::AltFireDamage, MiniGunTunables{}.AltFireDamage},
        {"AltFireRange = 1e9, ", &MiniGunTunables::AltFireRange, MiniGunTunables{}.AltFireRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The bad entry follows the fixture's own entry for the same name in the table. What must
        // remain is the default of the tunables type, not the fixture's earlier value.
        W w(c.entry);
        MiniGunRL& g = w.Gun();
        EXPECT_EQ(g.Tunables().*c.member, c.want);
        EXPECT_TRUE(w.Logged("refused"));
    }
}

// The ammunition panel over the HUD's right frame at 1024 x 768, HUD size 1, a left frame 128
// texels high: the rocket row above the minigun row, counts of three digits beside the icons;
// the rows change places with exactly one of the game's and the player's switch flags.
TEST(MiniGunRLPanel, IconsAndCountsSitOnTheGridAndSwapWithOneFlag) {
    W w;
    headless::HeadlessHud& hud = w.eng.Hud();
    hud.SetDefaultTextureSize(32, 32);
    // The frame's height of 128 enters the rows' places: 768 - 128 + 17 = 657 for the upper icon.
    hud.SetTextureSize("HUD/hud_left", 256, 128);
    for (int d = 0; d <= 9; ++d) {
        hud.SetTextureSize("HUD/numbers/" + std::to_string(d), 36, 48);
        hud.SetTextureSize("HUD/numbers/" + std::to_string(d) + "_cz", 36, 48);
    }
    w.s->Hud.LoadData();
    const double miniWarning = CPlayer::s_SubClass().AmmoWarning.at("MiniGun");
    ASSERT_GE(miniWarning, 7);  // so 007 draws red
    MiniGunRL& gun = w.Gun();
    gun.LoadHUDData();
    // Four digits on purpose: the panel shows the last three, 234.
    w.SetAmmo("Grenades", 1234);
    w.SetAmmo("MiniGun", 7);
    struct Case {
        bool gameFlag, playerFlag;
        double rocketY, minigunY;
    } cases[] = {{false, false, 657, 689}, {true, false, 689, 657}, {false, true, 689, 657}, {true, true, 657, 689}};
    for (const Case& c : cases) {
        // Both lists hold the slot-4 weapon's flag at index 3; the player's list is changed in
        // place inside the settings.
        w.s->Game.SwitchFire[3] = c.gameFlag;
        Table& cfgSwitch = *w.s->Cfg.Get("SwitchFire").AsTable();
        cfgSwitch.list[3] = Value(c.playerFlag);
        // A new frame drops the calls of the case before, which would otherwise add to the eight
        // expected below.
        hud.BeginFrame();
        gun.DrawHUD(0);
        const auto calls = hud.DrawCalls();
        ASSERT_EQ(calls.size(), 8u) << c.gameFlag << c.playerFlag;  // two icons, three digits a count
        const bool swapped = c.gameFlag != c.playerFlag;
        // The upper row is drawn first: its icon is call 0 and its digits are 1 to 3; the lower
        // row's digits start at call 5.
        const headless::DrawCall& upper = calls[0];
        EXPECT_EQ(upper.texture, swapped ? "HUD/minigun" : "HUD/rocket");
        EXPECT_DOUBLE_EQ(upper.x, 972);
        // Whichever icon is on top, its y is 657; the swap moves the contents and leaves the grid
        // alone.
        EXPECT_DOUBLE_EQ(upper.y, swapped ? c.minigunY : c.rocketY);
        // The upper count: its first digit at (906, 656), 0.9 of the digit's size.
        EXPECT_DOUBLE_EQ(calls[1].x, 906);
        EXPECT_DOUBLE_EQ(calls[1].y, 656);
        EXPECT_DOUBLE_EQ(calls[1].w, 36 * 0.9);
        EXPECT_EQ(calls[1].texture, swapped ? "HUD/numbers/0_cz" : "HUD/numbers/2");  // 007 red / 234
        EXPECT_EQ(calls[3].texture, swapped ? "HUD/numbers/7_cz" : "HUD/numbers/4");
        EXPECT_DOUBLE_EQ(calls[5].x, 906);
        EXPECT_DOUBLE_EQ(calls[5].y, 690);
    }
}

}  // namespace
}  // namespace grim::test
