// The player's per-step status rules over time: burning floors on a server, the regeneration
// cards over real time, the multiplayer health decay, and the pick-up and damage flashes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Classes/PlayerWorld.h"

namespace grim::test {
namespace {

// A player that notes each damage call with the step it came in.
struct HurtPlayer : Derived<HurtPlayer, CPlayer> {
    // The call is recorded and not passed on to CPlayer, so no health is lost and the player can't
    // die partway through a run. A call without an attack type is stored as -1, which keeps it
    // distinct from a typed hit when the lists are compared.
    void OnDamage(const DamageCall& hit) override { hits.push_back({step, hit.damage, hit.attackType.value_or(-1)}); }
    struct Hit {
        int step;
        double damage;
        int attackType;
        // The defaulted comparison lets EXPECT_EQ match whole lists of hits, so their order and
        // number count as well as their values.
        bool operator==(const Hit&) const = default;
    };
    // The test's loop sets this before each Update; the player never advances it, and a loop with
    // its own counter would leave every hit at step 0.
    int step = 0;
    std::vector<Hit> hits;
};

// Replaces the world's player with a HurtPlayer. The class has to be registered before
// CreatePlayerSP builds the player from it: the static_cast is unchecked and holds only because of
// that order. The reference points at an object the world keeps, so it must not outlive `w`.
HurtPlayer& MakeHurtPlayer(PlayerWorld& w) {
    w.s->Classes.Add("CPlayer", FactoryOf<HurtPlayer>("CPlayer"));
    w.s->Game.CreatePlayerSP();
    return static_cast<HurtPlayer&>(w.P());
}

TEST(FloorDamage, AServerHurtsAPlayerOnABurningFloorEveryTwelveSteps) {
    struct Case {
        const char* what;
        int mode;
        const char* floor;
        std::vector<HurtPlayer::Hit> want;
    };
    using H = HurtPlayer::Hit;
    constexpr int kLava = AttackTypes::Lava;
    // Hits fall on steps 1, 13 and 25, twelve apart, so the first step on the floor already hurts.
    // A name with two burning words gives two calls in the same step, 5 for the acid and then 15
    // for the fire, both with the lava attack type.
    const Case cases[] = {
        {"lava", GModes::MultiplayerServer, "crypt_lava_hurt", {H{1, 10, kLava}, H{13, 10, kLava}, H{25, 10, kLava}}},
        {"two words, two hurts",
         GModes::DedicatedServer,
         "acid_hurt+fire_hurt",
         {H{1, 5, kLava}, H{1, 15, kLava}, H{13, 5, kLava}, H{13, 15, kLava}, H{25, 5, kLava}, H{25, 15, kLava}}},
        {"a floor of plain stone", GModes::MultiplayerServer, "chapel_stone", {}},
        {"single play has no burning floors", GModes::SingleGame, "crypt_lava_hurt", {}},
        {"nor has a client", GModes::MultiplayerClient, "crypt_lava_hurt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld w(c.mode);
        HurtPlayer& p = MakeHurtPlayer(w);
        ENTITY& ent = *w.s->E.entity;
        ent.SetPosition(p._Entity, {0, 1, 0});
        // The floor: a body under the pawn, in the world's tracer, named as the map names it.
        const EntityHandle floor = ent.Create(ETypes::Mesh, "rock", c.floor, 1);
        // Only 0.3 below the pawn's y of 1, so that the look downwards finds this body.
        ent.SetPosition(floor, {0, 0.7, 0});
        ent.PO_Create(floor, BodyTypes::Fatter, 1, ECollisionGroups::Normal);
        w.s->E.world->AddEntity(floor);
        // Ends at 25 so that the third hit, 1 + 2 * 12, is just included. The member itself is the
        // loop counter, which is how OnDamage knows the current step.
        for (p.step = 1; p.step <= 25; ++p.step) p.Update();
        EXPECT_EQ(p.hits, c.want);
    }
}

TEST(FloorDamage, NothingUnderThePawnOrNoPawnHurtsNothing) {
    PlayerWorld w(GModes::MultiplayerServer);
    HurtPlayer& p = MakeHurtPlayer(w);
    EXPECT_FALSE(p.IsOnGround().hit);
    // From here the player has no entity at all, a different case from a pawn over empty space:
    // both the ground query and the full Update have to cope with the missing handle.
    p._Entity = NoEntity;
    EXPECT_FALSE(p.IsOnGround().hit);
    for (p.step = 1; p.step <= 3; ++p.step) p.Update();
    EXPECT_TRUE(p.hits.empty());
}

// Timeline: 160 steps of 0.0625 s make exactly 10 s, which isn't yet more than the delay, so step
// 161 gives the first point. Four steps are 0.25 s, too short for 0.3 s, so a point needs five.
// Health goes from 51 to 75 in 24 * 5 steps and is full at 281; armour starts at 286 and is full
// at 286 + 34 * 5 = 456.
TEST(Regeneration, HealthThenArmorClimbOnePointPerThreeTenthsOfASecondOfRealTime) {
    PlayerWorld w;
    CPlayer& p = w.P();
    w.s->Game.HealthRegen = w.s->Game.ArmorRegen = true;
    p.Health = 50;
    p.Armor = 40;
    p.ArmorType = 1;
    // Starts the delay after a hit at the present time, so that step counts are measured from the
    // loop's first wait.
    p._lastTimeHitInc = w.eng.Input().GetTime();
    // Steps 1/16 s of real time apart (exact in binary): a point every fifth step, 0.3125 s.
    struct Seen {
        // Zero means not seen yet, which works because the steps are counted from 1.
        int firstHealth = 0, healthFull = 0, firstArmor = 0, armorFull = 0;
    } seen;
    // Runs 64 steps beyond the last expected point, so a climb past 75 would show in the final
    // checks.
    for (int step = 1; step <= 520; ++step) {
        w.Wait(0.0625);
        const double health = p.Health, armor = p.Armor;
        p.Update();
        // The two gains are summed, so health and armour rising in the same step would fail too.
        EXPECT_LE(p.Health - health + p.Armor - armor, 1) << "one point a step at most, step " << step;
        if (p.Health > health && !seen.firstHealth) seen.firstHealth = step;
        if (p.Health == 75 && !seen.healthFull) seen.healthFull = step;
        if (p.Armor > armor && !seen.firstArmor) seen.firstArmor = step;
        if (p.Armor == 75 && !seen.armorFull) seen.armorFull = step;
    }
    EXPECT_EQ(seen.firstHealth, 161) << "the first point comes more than 10 s after the hit";
    EXPECT_EQ(seen.healthFull, 161 + 24 * 5);
    EXPECT_EQ(seen.firstArmor, seen.healthFull + 5) << "armour waits while health climbs";
    EXPECT_EQ(seen.armorFull, seen.firstArmor + 34 * 5);
    EXPECT_EQ(p.Health, 75);
    EXPECT_EQ(p.Armor, 75);
}

TEST(Regeneration, NeedsTheCardsSinglePlayAndArmourToRegenerate) {
    struct Case {
        const char* what;
        int mode;
        bool health, armor;
        int armorType;
        double wantHealth, wantArmor;
    };
    // Armour goes from 40 to 41 with the armour card alone, so it doesn't depend on the health
    // card, though health is below 75. Armour type 0 blocks it, and multiplayer blocks both cards.
    const Case cases[] = {
        {"no cards", GModes::SingleGame, false, false, 1, 50, 40},
        {"the armour card alone, with no armour type", GModes::SingleGame, false, true, 0, 50, 40},
        {"the armour card alone", GModes::SingleGame, false, true, 2, 50, 41},
        {"both cards in multiplayer", GModes::MultiplayerServer, true, true, 1, 50, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld w(c.mode);
        CPlayer& p = w.P();
        w.s->Game.HealthRegen = c.health;
        w.s->Game.ArmorRegen = c.armor;
        p.Health = 50;
        p.Armor = 40;
        p.ArmorType = c.armorType;
        p._lastTimeHitInc = w.eng.Input().GetTime();
        // Passes the 10 s delay in one jump. The single Update that follows yields one point, not
        // one for every 0.3 s that went by.
        w.Wait(11);
        p.Update();
        EXPECT_EQ(p.Health, c.wantHealth);
        EXPECT_EQ(p.Armor, c.wantArmor);
    }
}

TEST(HealthDecay, AMultiplayerPlayerAbove100LosesAPointEvery31Steps) {
    PlayerWorld w(GModes::MultiplayerServer);
    CPlayer& p = w.P();
    p.Health = 150;
    for (int step = 1; step <= 30; ++step) p.Update();
    EXPECT_EQ(p.Health, 150);
    p.Update();
    EXPECT_EQ(p.Health, 149);
    // The count resumes at 32 because 31 updates have already run. It ends at 31 * 50 = 1550, when
    // fifty points are gone: 150 - 50 = 100.
    for (int step = 32; step <= 31 * 50; ++step) p.Update();
    EXPECT_EQ(p.Health, 100);
    for (int step = 0; step < 100; ++step) p.Update();
    EXPECT_EQ(p.Health, 100) << "the decay stops at 100";

    PlayerWorld single;
    single.P().Health = 150;
    for (int step = 0; step < 100; ++step) single.P().Update();
    EXPECT_EQ(single.P().Health, 150) << "no decay in single play";
}

// The alphas of the full-screen quads that each frame of post-render draws.
std::vector<int> FlashAlphas(PlayerWorld& w, int frames, std::array<int, 3> rgb) {
    std::vector<int> alphas;
    for (int i = 0; i < frames; ++i) {
        w.eng.Hud().BeginFrame();
        w.P().PostRender(1.0 / 30);
        for (const headless::DrawCall& d : w.eng.FrameDrawCalls()) {
            // The exact colour tells one flash from the other and from whatever else is drawn. A
            // frame without such a quad adds nothing, so the result can be shorter than `frames`.
            if (d.r == rgb[0] && d.g == rgb[1] && d.b == rgb[2]) alphas.push_back(d.a);
        }
    }
    return alphas;
}

TEST(Flashes, APickUpFlashRisesAndFallsOverSixFramesAndADamageFlashIsRed) {
    PlayerWorld w;
    // The expected curve is 0 at phase 0, `peak` at pi and 0 again at 2 pi, cut to a whole number.
    // With a peak of 60, phase 1 gives 13, phase 3 gives 59 and phase 6 gives 1.
    auto alpha = [](double peak, double phase) { return static_cast<int>(peak * (1 - (1 + std::cos(phase)) / 2)); };
    w.P().PickupFX();
    std::vector<int> want;
    // The phase grows by 1 a frame and is advanced before drawing, so the first quad has phase 1.
    // Phase 7 is past 2 pi (about 6.28), which leaves six quads out of the eight frames asked for.
    for (int k = 1; k <= 6; ++k) want.push_back(alpha(60, k));
    EXPECT_EQ(FlashAlphas(w, 8, {80, 80, 180}), want);
    EXPECT_FALSE(w.P().TickCount) << "the flash ended past a full turn";

    w.P().TickCountDamage = 0;  // as the damage rules start it
    want.clear();
    for (int k = 1; k <= 6; ++k) want.push_back(alpha(80, k));
    EXPECT_EQ(FlashAlphas(w, 8, {210, 0, 0}), want);
}

TEST(Flashes, APickUpInTheSecondHalfOfAFlashRestartsItAtTheSameBrightness) {
    PlayerWorld w;
    w.P().TickCount = 4;  // past its brightest point
    w.P().PickupFX();
    // The phase is mirrored about pi: 4 becomes about 2.28. The cosine is the same at both, so the
    // brightness doesn't jump, but the flash now rises again.
    EXPECT_DOUBLE_EQ(*w.P().TickCount, 2 * std::numbers::pi - 4);
    w.P().TickCount = 2;  // still rising: left as it is
    w.P().PickupFX();
    EXPECT_EQ(*w.P().TickCount, 2);
    w.P()._died = true;
    // Cleared so that a value left from the rising flash can't be mistaken for a new one.
    w.P().TickCount.reset();
    w.P().PickupFX();
    EXPECT_FALSE(w.P().TickCount) << "no flash for a dead player";
}

}  // namespace
}  // namespace grim::test
