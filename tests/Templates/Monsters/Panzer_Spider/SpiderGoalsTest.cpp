// The armoured spider's goals and attack events: the choice between its two goals, the armour
// phase's countdown and walks, the radar, the shockwave, the leg-tip blasts and the flame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Templates/Monsters/Panzer_Spider/SpiderWorld.h"

namespace grim::test {
namespace {

// An Explosion2 of the engine's record: point, strength, range, attack type, damage.
struct Blast {
    Vec3 at;
    double strength, range;
    int type;
    double damage;
};

std::vector<Blast> Blasts(SpiderWorld& w) {
    std::vector<Blast> out;
    for (const std::string& line : w.eng.CallLog().Lines()) {
        Blast b{};
        char who[16];
        if (std::sscanf(line.c_str(), "Explosion2(%lf,%lf,%lf,%lf,%lf,%15[^,],%d,%lf)", &b.at.x, &b.at.y, &b.at.z,
                        &b.strength, &b.range, who, &b.type, &b.damage) == 8)
            out.push_back(b);
    }
    return out;
}

// The share of a hit from the spider that reaches the player's health (the difficulty's).
double PlayerShare(SpiderWorld& w) {
    CPlayer& p = *w.s.Player.get();
    const double before = p.Health;
    DamageCall hit;
    hit.damage = 10;
    hit.attacker = w.spider;
    p.OnDamage(hit);
    return (before - p.Health) / 10;
}

// ---- the choice of the goal ----

TEST(SpiderGoals, AnAttackUnderWayHoldsTheIdleGoalInTheArmourUntilItEnds) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Steps(2);
    CAiBrain& b = w.Brain();
    ASSERT_EQ(b._goals.size(), 2u);
    EXPECT_EQ(b._currentGoal, 0);  // idleSpider in the open phase

    w.Idle()._mode = "atak3";
    w.spider->SetAnim("atak3", false);
    w.Hit(900, AttackTypes::Shotgun);
    ASSERT_EQ(w.spider->_phase, 1);
    EXPECT_EQ(w.Idle().Evaluate(b), 0.9);
    EXPECT_EQ(w.Phase2().Evaluate(b), 0.4);
    w.Steps(5);
    EXPECT_EQ(b._currentGoal, 0);
    EXPECT_EQ(w.Idle()._mode, "atak3");
    // The animation ends (1.6 s); the idle goal starts nothing in the armour, spiderPhase2 takes over.
    w.Idle().lastTimeOnAttack = 1e9;  // no attack window
    int steps = 0;
    while (b._currentGoal != 1 && steps < 90) {
        w.Steps(1);
        ++steps;
    }
    EXPECT_EQ(b._currentGoal, 1);
    EXPECT_GT(steps, 30);
    EXPECT_FALSE(w.Idle()._mode);
}

TEST(SpiderGoals, ThePhase2GoalCountsDownFortyStepsOnlyIdlingThenTheFieldGoes) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Steps(2);
    w.Hit(900, AttackTypes::Shotgun);
    w.Steps(1);
    CAiBrain& b = w.Brain();
    ASSERT_EQ(b._currentGoal, 1);
    ASSERT_EQ(w.spider->_delayShock, 39);  // 40, and the first step of the count
    w.Phase2()._lastTimeAtak = -100;       // a charge would be due at once
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(w.spider->_delayShock);
        EXPECT_EQ(w.spider->Animation, "idle");
        EXPECT_FALSE(w.spider->_isWalking.value_or(false));
        w.Steps(1);
    }
    EXPECT_FALSE(w.spider->_delayShock);
    EXPECT_NE(w.spider->Animation, "charge");
    // A Tank hit outside the count is cancelled; the next step turns to charge.
    w.Hit(60, AttackTypes::Tank);
    EXPECT_EQ(w.spider->_phase, 1);
    w.Steps(3);
    EXPECT_TRUE(w.Phase2()._modePreCharge || w.Phase2()._anim);
}

TEST(SpiderGoals, AWalkAreaWithoutPointsChoosesNothingAndTheGoalWaits) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.s.GObjects.Find("SpiderWalk")->SetField("Points", Value::List({Value::NewTable(), Value("x")}));
    w.Steps(2);
    w.Hit(900, AttackTypes::Shotgun);
    w.Steps(60);
    EXPECT_FALSE(w.spider->_isWalking.value_or(false));
    EXPECT_FALSE(w.Phase2().walked);
    EXPECT_TRUE(w.LogHas("holds no point"));
    EXPECT_TRUE(w.LogHas("2 points without three finite numbers"));
}

TEST(SpiderGoals, TheArmourPhaseWalksBetweenThePointsOfItsWalkArea) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Steps(2);
    w.Hit(900, AttackTypes::Shotgun);
    w.Steps(45);
    CAiBrain& b = w.Brain();
    int last = b._walkAreaNo, changes = 0;
    for (int i = 0; i < 600; ++i) {
        w.Steps(1);
        if (b._walkAreaNo != last) {
            ++changes;
            last = b._walkAreaNo;
        }
        ASSERT_GE(b._walkAreaNo, 1);
        ASSERT_LE(b._walkAreaNo, 5);
    }
    EXPECT_GT(changes, 0);
}

TEST(SpiderGoals, AtCloseRangeASlowedPlayerIsNeverShockedByTheFlameAttack) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Steps(1);
    ASSERT_TRUE(w.spider->CheckAtak1());  // room behind: 28 m to the wall
    for (bool slowed : {false, true}) {
        SCOPED_TRACE(slowed);
        w.s.Player.get()->_slowDown = slowed;
        int flames = 0, none = 0, shocks = 0;
        for (int i = 0; i < 400; ++i) {
            // Within the far range, beyond 15 m and the bite's reach: the draws decide.
            const auto attack = w.Idle().ChooseAttack(*w.spider, w.Brain(), 20, 20);
            flames += attack == "atak2";
            none += !attack;
            shocks += attack == "atak1";
        }
        if (slowed) {
            EXPECT_EQ(flames, 0);
            EXPECT_GT(none, 40);  // 19 in 100
            EXPECT_LT(none, 120);
            EXPECT_EQ(shocks, 400 - none);
        } else {
            EXPECT_GT(flames, 320);  // 89 in 100, the rest atak1
            EXPECT_EQ(none, 0);
        }
    }
}

// ---- the radar ----

TEST(SpiderRadar, TheFreestHeadingCountsUnmeasuredOnesFreestAndTakesTheLowestOnATie) {
    struct Case {
        const char* name;
        std::array<double, 8> table;
        int freest;
    };
    const Case cases[] = {
        {"unmeasured (about 100) beat every measured", {12, 50, 100.4, 99.2, 100.9, 100.1, 99.5, 100.3}, 5},
        {"ties of open 50 m headings go to the lowest", {20, 50, 10, 50, 50, 3, 7, 9}, 2},
        {"all equal: the first", {50, 50, 50, 50, 50, 50, 50, 50}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleSpiderGoal g;
        g.traceTable = c.table;
        EXPECT_EQ(g.FreestHeading(), c.freest);
    }
}

TEST(SpiderRadar, OneHeadingIsMeasuredAStepInTurn) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Steps(1);
    IdleSpiderGoal& g = w.Idle();
    const int start = g.traceCounter;
    for (int i = 0; i < 8; ++i) w.Steps(1);
    EXPECT_EQ(g.traceCounter, start);
    // Heading 4 (180 degrees) from z 40 meets the wall at z -68 beyond 50 m: open; heading 8
    // (0 degrees) meets the wall at z 68, 28 m off.
    EXPECT_EQ(g.traceTable[3], 50);
    EXPECT_NEAR(g.traceTable[7], 68 - w.spider->Pos.z, 0.5);
}

// ---- the attack events ----

TEST(SpiderShockwave, WithAHitDecalItsTraceSetsOffAPushBelowTheHitPoint) {
    for (bool decal : {true, false}) {
        SCOPED_TRACE(decal);
        SpiderWorld w;
        ASSERT_TRUE(w.spider);
        w.Steps(1);
        if (!decal) w.spider->tune.HitDecal.reset();
        w.eng.CallLog().Clear();
        w.spider->Shockwave();
        int pushes = 0;
        for (const Blast& b : Blasts(w)) {
            if (b.type != AttackTypes::Rocket) continue;
            ++pushes;
            EXPECT_NEAR(b.at.y, 0 - 18, 1e-6);  // the trace hit the floor at 0
            EXPECT_EQ(b.strength, w.spider->tune.explosionStren);
            EXPECT_EQ(b.range, w.spider->tune.range);
            EXPECT_EQ(b.damage, 0);
        }
        EXPECT_EQ(pushes, decal ? 1 : 0);
    }
}

TEST(SpiderShockwave, ThePlayerOnTheGroundIsHurtLinearlyAndPushedButNotInTheAir) {
    struct Case {
        const char* name;
        double distance;  // from the shockwave's centre on the ground plane
        bool flying;
        bool hurt;
    };
    const Case cases[] = {
        {"half the range away", 11, false, true},
        {"beyond the range", 30, false, false},
        {"in the air", 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpiderWorld w;
        ASSERT_TRUE(w.spider);
        w.Steps(2);
        CPlayer& p = *w.s.Player.get();
        const Vec3 P = Sub(w.spider->JointAt(Panzer_Spider::kRoot), {0, 5, 0});
        const Vec3 pp{P.x + c.distance, P.y, P.z};
        w.s.E.entity->SetPosition(p._Entity, pp);
        auto* pawn = w.eng.Store().Find(p._Entity);
        ASSERT_TRUE(pawn && pawn->po);
        pawn->po->grounded = !c.flying;
        const double share = PlayerShare(w);
        ASSERT_GT(share, 0);
        const double before = p.Health;
        w.spider->Shockwave();
        if (c.hurt) {
            EXPECT_NEAR(before - p.Health, share * w.spider->tune.damage * (1 - c.distance / w.spider->tune.range),
                        1e-6);
            const Vec3 v = w.s.E.entity->GetVelocity(p._Entity);
            EXPECT_GT(v.x, 0);
            EXPECT_NEAR(v.y / v.x, 1.2, 1e-6);
        } else {
            EXPECT_EQ(p.Health, before);
        }
    }
}

TEST(SpiderLegs, FourBrainStepsBlastTheLegTipsInTurnWithTheirShares) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Steps(1);
    w.spider->_walkDamage = 1;
    w.eng.CallLog().Clear();
    w.Steps(4);
    std::vector<Blast> steps;
    for (const Blast& b : Blasts(w))
        if (b.type == AttackTypes::Step) steps.push_back(b);
    ASSERT_GE(steps.size(), 4u);
    const MDL& mdl = *w.s.E.mdl;
    const EntityHandle e = w.spider->_Entity;
    const char* order[] = {"leg_1_3", "leg_2_3", "leg_4_3", "leg_3_3"};
    const SpiderTunables& t = w.spider->tune;
    // The spider does not move in these steps: each blast stands at its leg tip now.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(order[i]);
        const Vec3 tip = mdl.GetJointPos(e, mdl.GetJointIndex(e, order[i]));
        EXPECT_NEAR(steps[i].at.x, tip.x, 0.5);
        EXPECT_NEAR(steps[i].at.z, tip.z, 0.5);
        EXPECT_DOUBLE_EQ(steps[i].strength, 0.2 * t.explosionWhenWalkStreng);
        EXPECT_DOUBLE_EQ(steps[i].range, 0.7 * t.explosionWhenWalkRange);
        EXPECT_DOUBLE_EQ(steps[i].damage, 0.5 * t.explosionWhenWalkDamage);
    }
    EXPECT_EQ(w.spider->Health, 2000);  // its own blasts never hurt it
}

TEST(SpiderFlame, AChecksHitsThePlayerTwiceAndEveryOtherObjectOnce) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Steps(1);
    w.spider->CheckFlame();  // before any StartFlame: nothing
    w.spider->StartFlame();
    ASSERT_NE(w.spider->_flameFX, NoEntity);
    ASSERT_TRUE(w.spider->_flameStart && w.spider->_flameEnd);
    const Vec3 s = *w.spider->_flameStart, e = *w.spider->_flameEnd;
    const Vec3 dir = grim::Scale(Sub(e, s), 1 / Length(Sub(e, s)));
    // The player on the flame's line, 12.5 m out, so that two samples reach him.
    CPlayer& p = *w.s.Player.get();
    w.s.E.entity->SetPosition(p._Entity, Sub(Add(s, grim::Scale(dir, 12.5)), {0, 0.5, 0}));
    const double share = PlayerShare(w);
    ASSERT_GT(share, 0);
    const double before = p.Health;
    const double spider = w.spider->Health;
    w.spider->CheckFlame();
    EXPECT_NEAR(before - p.Health, 2 * share * w.spider->tune.fireDamage, 1e-9);
    EXPECT_EQ(w.spider->Health, spider);  // its own share is cancelled
    const EntityHandle fx = w.spider->_flameFX;
    w.spider->EndFlame();
    EXPECT_FALSE(w.s.E.entity->Exists(fx));
    // After the end the last line still serves.
    const double after = p.Health;
    w.spider->CheckFlame();
    EXPECT_LT(p.Health, after);
}

}  // namespace
}  // namespace grim::test
