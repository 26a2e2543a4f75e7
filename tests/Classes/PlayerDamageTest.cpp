// The player's damage: difficulty, armour, self-damage, the last breath, immunities, the byte
// the damage travels in, respawn points, telefrags, falls, death zones and the steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Classes/ItemWorld.h"

namespace grim::test {
namespace {

// At difficulty 0 a hit of 40 costs 1, at 1 half the hit is lost (30 costs 15), at 2 the whole and
// at 3 half as much again (30 costs 45). A hit of 1 at difficulty 1 still costs 1, and so does 40
// at difficulty 0 with the card's factor of 0.5: the loss does not drop below 1.
TEST(PlayerDamage, TheDifficultyAndTheEnduranceCardChangeASinglePlayHit) {
    struct Case {
        int difficulty;
        double hit, factor, loss;
    };
    for (const Case c : {Case{0, 40, 1, 1}, Case{0, 40, 0.5, 1}, Case{1, 30, 1, 15}, Case{1, 1, 1, 1},
                         Case{2, 30, 1, 30}, Case{3, 30, 1, 45}}) {
        PlayerWorld w;
        w.Game().Difficulty = c.difficulty;
        w.Game().PlayerDamageFactor = c.factor;
        w.P().Health = 100;
        w.P().OnDamage({.damage = c.hit, .attackType = AttackTypes::AIClose});
        EXPECT_EQ(w.P().Health, 100 - c.loss) << c.difficulty << " " << c.hit;
        EXPECT_TRUE(w.P().WasHurt);
    }
}

// Row one: half of 40 goes to the armour, 50 - 20 = 30, and health falls to 80. Row two: the share
// of 20 exceeds the 10 left, so the armour pays 10, health pays 30 and the armour's type is
// cleared. Row three: 10 * 0.35 = 3.5 is settled in whole points, 4 from the armour and 6 from the
// health.
TEST(PlayerDamage, ArmourTakesItsShareAndIsSpentWhenTheShareReachesIt) {
    struct Case {
        int mode;
        double armor, factor, hit;
        double armorAfter, health;
        int typeAfter;
    };
    for (const Case c :
         {Case{GModes::SingleGame, 50, 0.5, 40, 30, 80, 2}, Case{GModes::SingleGame, 10, 0.5, 40, 0, 70, 0},
          Case{GModes::MultiplayerServer, 100, 0.35, 10, 96, 94, 2}}) {
        PlayerWorld w(c.mode);
        // Difficulty 2 passes single-play damage on unscaled, so the numbers show the armour
        // alone.
        w.Game().Difficulty = 2;
        w.P().Health = 100;
        w.P().Armor = c.armor;
        w.P().ArmorType = 2;
        w.P().ArmorRescueFactor = c.factor;
        w.P().OnDamage({.damage = c.hit, .attackType = AttackTypes::AIClose});
        EXPECT_EQ(w.P().Armor, c.armorAfter) << c.armor;
        EXPECT_EQ(w.P().Health, c.health) << c.armor;
        EXPECT_EQ(w.P().ArmorType, c.typeAfter) << c.armor;
    }
}

TEST(PlayerDamage, SelfDamageIsHalvedAndOnlyTheTravellingCopyClampsTheHealth) {
    PlayerWorld w;
    w.Game().Difficulty = 2;
    w.P().Health = 100;
    w.P().OnDamage({.damage = 60, .attacker = &w.P(), .attackType = AttackTypes::Rocket});
    EXPECT_EQ(w.P().Health, 70);
    // 999 does not fit a byte, so the local health of 998 and the sent 255 tell the two paths
    // apart.
    w.P().Health = 999;
    // Without this the search below would stop at the message of the first hit.
    w.s->Net.ClearSent();
    w.P().OnDamage({.damage = 1, .attackType = AttackTypes::AIClose});
    // The player's own machine runs the method with the caller's values; only the copy that
    // travels to others carries the health clamped to a byte.
    EXPECT_EQ(w.P().Health, 998);
    const auto& sent = w.s->Net.Sent();
    const auto it =
        std::find_if(sent.begin(), sent.end(), [](const NetCall& c) { return c.name == "CPlayer.Client_OnDamage"; });
    ASSERT_NE(it, sent.end());
    EXPECT_EQ(it->args.at(1).AsNumber(), 255);
}

TEST(PlayerDamage, TheLastBreathSavesOnceAndNeverFromAFallOutOfTheLevel) {
    PlayerWorld w;
    w.Game().Difficulty = 2;
    w.Game().PlayerRegenerateWhenDying = true;
    w.P().Health = 20;
    w.P().OnDamage({.damage = 50, .attackType = AttackTypes::AIClose});
    // 20 - 50 would be death; the last breath leaves the player at 33 instead. The same hit again
    // kills, as the rescue is spent.
    EXPECT_EQ(w.P().Health, 33);
    EXPECT_FALSE(w.P()._died);
    w.P().OnDamage({.damage = 50, .attackType = AttackTypes::AIClose});
    EXPECT_TRUE(w.P()._died);

    // In a new world the last breath is still unspent, so its failure to help must come from the
    // attack type.
    PlayerWorld fall;
    fall.Game().PlayerRegenerateWhenDying = true;
    fall.P().Health = 100;
    fall.P().OnDamage({.damage = 999, .attackType = AttackTypes::OutOfLevel});
    EXPECT_TRUE(fall.P()._died) << fall.P().Health;
}

TEST(PlayerDamage, ImmunitiesRefuseEveryAttackButOutOfLevel) {
    for (int which = 0; which < 3; ++which) {
        PlayerWorld w;
        if (which == 0) w.s->GOD = true;
        if (which == 1) w.Game().IsDemon = true;
        if (which == 2) w.Game().PlayerNoDamage = true;
        w.P().Health = 100;
        // Set beforehand so the test can see that a refused attack also clears it.
        w.P()._score = 5;
        for (int type : {AttackTypes::AIClose, AttackTypes::ConsoleKill, AttackTypes::Explosion})
            w.P().OnDamage({.damage = 500, .attackType = type});
        EXPECT_EQ(w.P().Health, 100) << which;
        EXPECT_FALSE(w.P()._score) << which;
        w.P().OnDamage({.damage = 999, .attackType = AttackTypes::OutOfLevel});
        EXPECT_TRUE(w.P()._died) << which;
    }
}

TEST(PlayerDamage, DamageThatIsNoFiniteNumberHurtsNobody) {
    PlayerWorld w;
    w.P().Health = 100;
    // NaN compares false with every number, so a health turned into NaN would never test as zero
    // or less; such damage must be refused before the subtraction.
    for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL}) w.P().OnDamage({.damage = d});
    EXPECT_EQ(w.P().Health, 100);
}

TEST(PlayerDeath, ADeathGoesThroughClientOnDeathAndAHugeBlowGibs) {
    PlayerWorld w;
    w.Game().Difficulty = 2;
    w.P().Health = 40;
    // The handle is saved before the hit because death sets _Entity to NoEntity, and the map must
    // be asked about the old pawn.
    const EntityHandle pawn = w.P()._Entity;
    w.P().OnDamage({.damage = 300, .attackType = AttackTypes::Rocket});
    EXPECT_TRUE(w.P()._died);
    EXPECT_TRUE(w.P()._gibbed.value_or(false));
    EXPECT_EQ(w.P().Health, 0);
    EXPECT_EQ(w.P()._Entity, NoEntity);
    EXPECT_EQ(w.s->EntityToObject.Find(pawn), nullptr);
    const auto& sent = w.s->Net.Sent();
    const auto death =
        std::find_if(sent.begin(), sent.end(), [](const NetCall& c) { return c.name == "CPlayer.Client_OnDeath"; });
    ASSERT_NE(death, sent.end());
    EXPECT_EQ(death->args[5], Value(254));  // the damage byte
    EXPECT_EQ(death->args[3], Value(1));    // gibbed
}

TEST(RespawnPoints, ThreeBusyPointsGiveNoneUnlessAnyWillDo) {
    PlayerWorld w;
    for (int i = 1; i <= 3; ++i) {
        CObject& p = *w.s->GObjects.Add("PlayerRespawn" + std::to_string(i), std::make_unique<CObject>());
        Value entry = Value::NewTable();
        // Each point's X equals its number, which lets the check below match the returned place to
        // the returned index.
        entry.AsTable()->Set("X", i);
        entry.AsTable()->Set("Y", 0);
        entry.AsTable()->Set("Z", 0);
        entry.AsTable()->Set("A", 0.5);
        p.SetField("Points", Value::List({entry}));
        p.SetField("_busyTime", 1);
    }
    // Point 2 is the one to avoid. When busy points are ruled out, the answer is a fixed place at
    // height 10 with index -1, so a caller must test found before using it.
    const auto none = w.P().FindFreeRespawnPoint(2, false);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.at, (Vec3{0, 10, 0}));
    EXPECT_EQ(none.index, -1);
    // The draws cover the low, middle and high part of the range, and with point 2 left out each
    // must land on point 1 or 3.
    for (double draw : {0.0, 0.4, 0.9}) {
        w.s->Rng.Script({draw});
        const auto any = w.P().FindFreeRespawnPoint(2, true);
        EXPECT_TRUE(any.found);
        EXPECT_NE(any.index, 2);
        EXPECT_EQ(any.at.x, any.index);
        EXPECT_EQ(any.angle, 0.5);
    }
}

TEST(TeleFrag, KillsAPlayerAt1Point7AndNotAt1Point8) {
    for (const auto& [distance, killed] : {std::pair{1.7, true}, std::pair{1.8, false}}) {
        PlayerWorld w(GModes::MultiplayerServer);
        w.eng.Entity().SetPosition(w.P()._Entity, {0, 0, 0});
        CPlayer* other = w.Game().AddPlayer(w.eng.CreatePlayer("player_box", false), "", "");
        other->Health = 100;
        w.eng.Entity().SetPosition(other->_Entity, {distance, 0, 0});
        w.P().CheckTeleFrag();
        EXPECT_EQ(other->_died, killed) << distance;
    }
}

TEST(Falls, ALandingHurtsByItsSpeedAndASoftOneSounds) {
    struct Case {
        int mode;
        double speed, damage;
    };
    for (const Case c : {Case{GModes::SingleGame, -47.5, 127.5}, Case{GModes::SingleGame, -80, 255},
                         Case{GModes::MultiplayerServer, -50, 50}}) {
        PlayerWorld w(c.mode);
        w.Game().Difficulty = 2;
        w.P().Health = 255;
        w.P().OnHitGround(c.speed);
        // MinimalHealth holds what the landing leaves: 255 - 127.5 = 127.5 for a speed of -47.5,
        // and 0 for -80.
        EXPECT_EQ(w.P().MinimalHealth, 255 - c.damage) << c.speed;
    }
    PlayerWorld soft;
    // Starting from 0, a value of 0.7 shows that the landing set the delay of its sound; on the
    // server the same landing leaves it at 0.
    soft.P()._GroundSndDelay = 0;
    soft.P().OnHitGround(-10);
    EXPECT_EQ(soft.P()._GroundSndDelay, 0.7);
    PlayerWorld mp(GModes::MultiplayerServer);
    mp.P()._GroundSndDelay = 0;
    mp.P().OnHitGround(-10);
    EXPECT_EQ(mp.P()._GroundSndDelay, 0);
}

TEST(DeathZones, ThePlayerDiesOutOfTheLevelOnce) {
    PlayerWorld w;
    w.P().InDeathZone({0, 0, 0}, "water_pit");
    EXPECT_TRUE(w.P()._died);
    EXPECT_TRUE(w.P()._diedInDeathZone.value_or(false));
}

TEST(Traces, ThePawnIsAlwaysPutBackIntoTheTracer) {
    PlayerWorld w;
    // The pawn is taken out first, so finding it in the solver afterwards proves that the call
    // itself put it back.
    w.eng.Entity().RemoveFromIntersectionSolver(w.P()._Entity);
    w.P().IsOnGround();
    EXPECT_TRUE(w.eng.IsInIntersectionSolver(w.P()._Entity));
    w.eng.Entity().RemoveFromIntersectionSolver(w.P()._Entity);
    w.P().Trace(10);
    EXPECT_TRUE(w.eng.IsInIntersectionSolver(w.P()._Entity));
}

TEST(Steps, TheHeadBobsAfterAFifthOfASecondOfWalking) {
    struct Case {
        int frames;
        double displacement;
    };
    // The first two frames of 0.1 s pass without a bob. From the third on the displacement is
    // sin(t * 10) * 0.2 with t starting at 0.1: sin(1) * 0.2 is about 0.168, and in the fifth
    // frame t is 0.3.
    for (const Case c :
         {Case{1, 0}, Case{2, 0}, Case{3, std::sin(0.1 * 10) * 0.2}, Case{5, std::sin(0.3 * 10) * 0.2}}) {
        PlayerWorld w;
        w.eng.Entity().SetPosition(w.P()._Entity, {0, 0, 0});
        w.Hold(Actions::Forward);  // the controller takes the pawn standing where it is
        w.P().CurAction = Actions::Forward;
        w.P()._JumpSndDelay = -1;
        for (int i = 0; i < c.frames; ++i) {
            w.eng.Entity().SetVelocity(w.P()._Entity, {3, 0, 0});
            w.P().Steps(0.1);
        }
        EXPECT_NEAR(w.P()._CamDisplacement, c.displacement, 1e-9) << c.frames;
    }
}

TEST(Steps, ALevelWithoutAnAcousticEnvironmentStillCountsTheSteps) {
    PlayerWorld w;
    w.eng.Entity().SetPosition(w.P()._Entity, {0, 0, 0});
    w.Hold(Actions::Forward);
    w.P().CurAction = Actions::Forward;
    w.P()._JumpSndDelay = -1;
    w.eng.Entity().SetVelocity(w.P()._Entity, {3, 0, 0});
    const std::size_t sounds = w.eng.Sounds().size();
    w.P().Steps(0.1);
    // The value of 0.4 proves that the step was counted, while the sound list keeps its size.
    EXPECT_EQ(w.P()._LastStepTime, 0.4);
    EXPECT_EQ(w.eng.Sounds().size(), sounds);
}

}  // namespace
}  // namespace grim::test
