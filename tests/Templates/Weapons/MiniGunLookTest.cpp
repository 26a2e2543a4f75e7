// What the slot-4 weapon shows and plays around its shots: the tracer, the rotor loops, the kept
// barrel smoke, the pushes of struck bodies and the effects of a struck wall or body (its own
// bullet sound, no bullet holes in what fire can take), the precache and the camera shake's turn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Templates/Weapons/MiniGunWorld.h"
#include "headless/HeadlessParticles.h"
#include "headless/HeadlessRenderer.h"
#include "headless/HeadlessSound2D.h"
#include "stock/EarthQuake.h"

namespace grim::test {
namespace {

using W = MiniGunWorld;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

// The count covers everything played since `w` was built, so a test that compares counts needs a
// world of its own.
int Played(W& w, std::string_view ending) {
    int n = 0;
    for (const auto& p : w.eng.Sound().Played()) n += p.name.ends_with(ending);
    return n;
}

// Rendering 1100 frames at one tracer in eleven should give about 100 strips. The bounds accept 51
// to 199, wide enough for random draws yet narrow enough to catch a tracer on every frame. The
// other two cases each take away one condition and expect no strip at all.
TEST(MiniGunLook, TheTracerShowsOnlyWithTheModifierWhileFiringAboutOnceInElevenFrames) {
    struct Case {
        bool modifier, firing;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifier << c.firing);
        W w;
        MiniGunRL& g = w.Gun();
        w.P().HasWeaponModifier = c.modifier;
        g._ActionState = c.firing ? "AltFire" : "Idle";
        constexpr int kFrames = 1100;
        for (int i = 0; i < kFrames; ++i) g.Render(1.0 / 30);
        const auto& strips = w.eng.Renderer().Strips();
        if (!(c.modifier && c.firing)) {
            EXPECT_TRUE(strips.empty());
            continue;
        }
        EXPECT_GT(strips.size(), kFrames / 11 / 2);
        EXPECT_LT(strips.size(), kFrames / 11 * 2);
        const auto& s = strips.front();
        EXPECT_EQ(s.texture, "particles/trailgrimvane");
        EXPECT_EQ(s.width, 0.04);
        EXPECT_EQ((std::array{s.r, s.g, s.b}), (std::array{255, 200, 200}));
        // From the muzzle joint's point just above it three units along the joint (in the view
        // model's units: it is made at a tenth).
        const int joint = w.s->E.mdl->GetJointIndex(g._Entity, "joint4");
        // The expected ends are computed after the loop yet compared exactly with the first strip.
        // That works because the loop only renders and never steps the world, so the joint has to
        // be where it was.
        EXPECT_EQ(s.from, w.s->E.mdl->TransformPointByJoint(g._Entity, joint, {0, 0.06, 0}));
        EXPECT_EQ(s.to, w.s->E.mdl->TransformPointByJoint(g._Entity, joint, {0, 0.06, -3}));
        EXPECT_GT(Length(Sub(s.to, s.from)), 0);
    }
}

TEST(MiniGunLook, TheRotorsLoopWhileFiringAndRunDownAtTheEnd) {
    W w;
    MiniGunRL& g = w.Gun();
    const auto& snd = w.eng.Sound2D();
    ASSERT_NE(g._sndRotor, NoSound);
    ASSERT_NE(g._sndRotor2, NoSound);
    // Ammunition and the held action must both be in place before InterpretAction, which is what
    // starts the firing here.
    w.SetAmmo("MiniGun", 50);
    w.Hold(Actions::AltFire);
    g.InterpretAction();
    for (const SoundHandle h : {g._sndRotor, g._sndRotor2}) {
        ASSERT_TRUE(snd.Find(h));
        EXPECT_TRUE(snd.Find(h)->playing);
        // A loop count of 0 means repeating without end; the 1 expected after the finish means a
        // single last pass.
        EXPECT_EQ(snd.Find(h)->loops, 0);
    }
    g.OnFinishAltFire("AltFire");
    // The second stops at once, the first plays out its pass.
    EXPECT_FALSE(snd.Find(g._sndRotor2)->playing);
    EXPECT_TRUE(snd.Find(g._sndRotor)->playing);
    EXPECT_EQ(snd.Find(g._sndRotor)->loops, 1);
    EXPECT_FALSE(g.RotorsSpinning());
    // A weapon change stops both; the view model's release deletes them.
    g.OnChangeWeapon();
    EXPECT_FALSE(snd.Find(g._sndRotor)->playing);
    // The handle is copied because OnReleaseEntity resets the field to NoSound, and the lookup
    // below needs the old value to show that the sound itself is gone.
    const SoundHandle first = g._sndRotor;
    g.OnReleaseEntity();
    EXPECT_FALSE(snd.Find(first));
    EXPECT_EQ(g._sndRotor, NoSound);
}

// FireSFX is called directly, with the player's entity passed as a number in its argument list.
// The first call creates the smoke and stores it in _smokepfx; the second has to find that same
// entity alive and restart it.
TEST(MiniGunLook, TheBarrelSmokeIsMadeOnceKeptAliveAndRestartedByEachRocket) {
    W w;
    MiniGunRL& g = w.Gun();
    w.s->Cfg.Set("ViewWeaponModel", true);
    w.SetAmmo("Grenades", 5);
    const Value args[] = {static_cast<double>(w.P()._Entity)};
    MiniGunRL::FireSFX(*w.s, args);
    const EntityHandle smoke = g._smokepfx;
    ASSERT_NE(smoke, NoEntity);
    EXPECT_TRUE(w.eng.Particles().IsImmortal(smoke));
    // Long past the time in which a loose effect burns out.
    w.Steps(static_cast<int>(headless::HeadlessParticles::kLifetime * 30) + 30);
    ASSERT_TRUE(w.eng.Exists(smoke));
    MiniGunRL::FireSFX(*w.s, args);
    EXPECT_EQ(g._smokepfx, smoke);
    // Only the second shot counts as a restart, since the first one made the effect.
    EXPECT_EQ(w.eng.Particles().Restarts(smoke), 1);
}

// Both cases expect exactly one push, and only the decal count differs. The target is immortal, so
// the hit does not kill it before the checks.
TEST(MiniGunLook, AStruckBodyIsPushedAndOnlyWhatCannotBurnShowsBulletHoles) {
    struct Case {
        const char* what;
        bool frozen;
        std::size_t decals;
    } cases[] = {
        {"a ghoul", false, 0},
        {"a frozen ghoul (which the bullet does not shatter)", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W w;
        MiniGunRL& g = w.Gun();
        CActor& a = w.Target(5, "o.Health = 100\no.Immortal = true\n");
        a._frozen = c.frozen;
        const EntityHandle struck = a._Entity;
        g.HitTest(nullptr);
        EXPECT_EQ(w.eng.Impact().Decals().size(), c.decals);
        // Every struck body takes 150 times the forward vector at the hit point.
        int strikes = 0;
        for (const std::string& line : w.eng.CallLog().Lines()) {
            // Searching with rfind from position 0 matches only at the start of the line, so lines
            // that merely mention the call later on are passed over.
            if (line.rfind("HitPhysicObject(", 0) != 0) continue;
            ++strikes;
            // The hero looks along (0, 0, 1), so 150 times the forward vector ends the logged call
            // with 0,0,150.
            EXPECT_THAT(line, HasSubstr(",0,0,150)"));
            EXPECT_THAT(line, HasSubstr("(" + std::to_string(struck) + ","));
        }
        EXPECT_EQ(strikes, 1);
    }
}

// HitWallSFX is called directly, so no shot or aim is involved and each call is one hit. The same
// body is struck with and without a sound definition of its own, which shows that the wall's sound
// takes over when there is none.
TEST(MiniGunLook, AStruckObjectWithItsOwnBulletSoundPlaysItAtAboutHalfTheHits) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        W w;
        MiniGunRL& g = w.Gun();
        CActor& a = w.Target(5, own ? "o.s_SubClass = {SoundsDefinitions = {SoundHitByBullet = {samples = "
                                      "{\"ricochet_metal\"}, dist1 = 4, dist2 = 9}}}\n"
                                    : "");
        const Vec3 at{1, 2, 3};
        constexpr int kHits = 1000;
        for (int i = 0; i < kHits; ++i) g.HitWallSFX(a._Entity, at, {0, 0, -1}, {0, 0, 1});
        const int mine = Played(w, "ricochet_metal"), wall = Played(w, "bullet_hit_wall");
        if (own) {
            // 49 in 100 draws give the object's sound; of the rest, 49 in 100 the wall's.
            EXPECT_NEAR(mine, kHits * 0.49, kHits * 0.06);
            // With 1000 hits the object's sound is expected about 490 times. Of the 510 left, 49
            // in 100 give about 250 wall sounds. The tolerance is 60 either way, so 190 to 310
            // passes here.
            EXPECT_NEAR(wall, kHits * 0.51 * 0.49, kHits * 0.06);
            for (const auto& p : w.eng.Sound().Played()) {
                if (p.name.ends_with("ricochet_metal")) {
                    EXPECT_EQ(p.at, at);
                }
            }
        } else {
            EXPECT_EQ(mine, 0);
            EXPECT_NEAR(wall, kHits * 0.49, kHits * 0.06);
        }
    }
}

// The superset matchers let the weapon precache more than these names without breaking the test.
TEST(MiniGunLook, ThePrecacheAsksForTheEffectsItemsAndDecal) {
    W w;
    MiniGunRL& g = w.Gun();
    g.OnPrecache();
    const Precache& cache = w.s->Cache;
    EXPECT_THAT(cache.ParticleFX, IsSupersetOf({"hainrl_fx", "HaingunHitWall", "HaingunHitWater"}));
    EXPECT_THAT(cache.Items, IsSupersetOf({"hainKamyk.CItem", "Rocket.CItem"}));
    EXPECT_THAT(cache.Decals, Contains("bullethole"));
}

TEST(MiniGunLook, ABurstReusesOneLightAndOneFlashThatGoOutBetweenShots) {
    W w;
    MiniGunRL& g = w.Gun();
    w.s->Cfg.Set("ViewWeaponModel", true);
    // Gathers lights whether or not they are in the world, so a light that has gone out still
    // counts and a second one made by a later shot would show up.
    auto lights = [&] {
        std::vector<EntityHandle> out;
        w.eng.Store().ForEach([&](EntityHandle e, const headless::EntityState& s) {
            if (s.type == ETypes::Light) out.push_back(e);
        });
        return out;
    };
    g.MuzzleFlashFX(0, 0.3);
    // Counted after the first flash, so the objects that flash made are part of the baseline and
    // any growth later means something was not reused.
    const std::size_t objects = w.s->GObjects.LiveCount();
    ASSERT_EQ(lights().size(), 1u);
    const EntityHandle light = lights()[0];
    EXPECT_TRUE(w.eng.IsInWorld(light));
    for (int shot = 0; shot < 20; ++shot) {
        // A bullet's light lasts 0.065 s: out after three frames, lit again by the next shot.
        w.Steps(3);
        EXPECT_FALSE(w.eng.IsInWorld(light)) << shot;
        // The light's name changes with each shot although the entity stays the same, so a name
        // kept from an earlier shot no longer matches.
        const std::string before = g._LightName;
        g.MuzzleFlashFX(0, 0.3);
        EXPECT_NE(g._LightName, before);
        EXPECT_TRUE(w.eng.IsInWorld(light)) << shot;
        EXPECT_EQ(lights(), std::vector<EntityHandle>{light});
        EXPECT_EQ(w.s->GObjects.LiveCount(), objects) << "the flash and the light are reused";
    }
    // Both go with the view model.
    g.Delete();
    w.Steps(2);
    EXPECT_TRUE(lights().empty());
}

// A NaN player coordinate stands for any position that is not finite. The refusal has to leave
// nothing behind: no light name, no new object, only the log line.
TEST(MiniGunLook, ALightAtNoNumberIsRefusedAndGivesNoFlash) {
    W w;
    MiniGunRL& g = w.Gun();
    w.s->Cfg.Set("ViewWeaponModel", true);
    const std::size_t objects = w.s->GObjects.LiveCount();
    w.s->PX = std::numeric_limits<double>::quiet_NaN();
    g.MuzzleFlashFX(0, 0.3);
    EXPECT_TRUE(g._LightName.empty());
    EXPECT_EQ(w.s->GObjects.LiveCount(), objects);
    EXPECT_TRUE(w.Logged("a light needs twelve finite numbers"));
}

// The view is checked against the starting angles on every frame. If a shake were added to the
// already shaken view instead of to the base, the sums would drift apart from the second turned
// frame on.
TEST(QuakeCamera, TheShakeTurnsThePlayersViewAndLeavesNoTurnBehind) {
    W w;
    auto* quake = static_cast<EarthQuake*>(w.s->GObjects.Add("quake", std::make_unique<EarthQuake>()));
    w.s->Game._EarthQuakeProc = Ref<CObject>(quake);
    auto& cam = w.eng.Camera();
    cam.SetAng(30, 10, 0);
    const Vec3 base = cam.GetAng();
    quake->Add(cam.GetPos(), 30, 10, 0.1, 5, 1, 10);
    bool turned = false;
    for (int i = 0; i < 40; ++i) {
        // Each tick is 1.3/30 of a second, so 40 of them cover about 1.73 seconds. The tick comes
        // before the view update so that both the camera and the rotation read below belong to the
        // same frame.
        quake->Tick(1.0 / 30 * 1.3);
        w.s->Game.UpdateViewFromPlayer();
        const Vec3 r = quake->CameraRotation();
        const Vec3 a = cam.GetAng();
        EXPECT_NEAR(a.x, base.x + r.x, 1e-9);
        EXPECT_NEAR(a.y, base.y + r.y, 1e-9);
        // Remembers whether the view ever turned by more than 0.5; without this, a quake that
        // never shook would pass the comparisons above.
        turned = turned || std::abs(r.y) > 0.5;
    }
    EXPECT_TRUE(turned);
    // The shake is over: the view stands where the mouse left it.
    EXPECT_TRUE(quake->_noEquake);
    const Vec3 a = cam.GetAng();
    EXPECT_NEAR(a.x, base.x, 1e-9);
    EXPECT_NEAR(a.y, base.y, 1e-9);
}

}  // namespace
}  // namespace grim::test
