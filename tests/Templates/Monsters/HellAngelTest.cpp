// HellAngel_V3 as shipped: its rocket jump (due, refused by the ceiling, and whole in the quarry),
// its rocket, and its immunity to its own blasts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Main/Definitions.h"
#include "Templates/Items/Rocket.h"
#include "Templates/Monsters/HellAngel_V3/HellAngel_V3.h"
#include "Templates/Monsters/QuarryWorld.h"

namespace grim::test {
namespace {

// Takes slot 0 of the angel's own state list. The cast is unchecked, so that slot must hold a
// RocketJumpGoal; an empty list makes at() throw. The caller gets a reference into the record
// itself, so writes to its timers reach the goal that the brain runs.
RocketJumpGoal& JumpGoal(HellAngel_V3& a) {
    return static_cast<RocketJumpGoal&>(*a._CustomAiStates.at(0));
}

// Stands the angel's floor point under the quarry's shelter roof (four units up) or in the open.
void StandAt(HellAngel_V3& a, Vec3 ground) {
    // Only the stored floor point changes; Pos and the physics body stay where the level put them.
    a._groundx = ground.x, a._groundy = ground.y, a._groundz = ground.z;
}

// Evaluate at time 10 finds the jump due and moves lastTimeRJump to 10 before OnInit has looked at
// the ceiling. A refusal therefore costs a whole wait: the next jump is due at 10 + RJumpFreq +
// the random extra, not in the next step.
TEST(RocketJump, ARefusedJumpResetsItsTimerAndWaitsAFullFrequencyPlusTheNewDraw) {
    QuarryWorld q;
    auto* a = q.Find<HellAngel_V3>("Angel_Quarry");
    ASSERT_TRUE(a && a->Brain() && a->RJumpFreq);
    CAiBrain& b = *a->Brain();
    RocketJumpGoal& g = JumpGoal(*a);
    ASSERT_EQ(b._goals.back().get(), &g);  // the angel's own record, not a copy
    StandAt(*a, {-22, 0, 0});
    b._enemyLastSeenPoint = {-22, 0, 6};
    b._currentTime = 10;
    b._enemyLastSeenTime = 9.5;
    g.lastTimeRJump = 0;
    ASSERT_EQ(g.Evaluate(b), 0.6);
    EXPECT_EQ(g.lastTimeRJump, 10);
    // Read after Evaluate, because the due time below must use the extra that holds from the
    // refused jump on.
    const double extra = g.lastTimeRJumpRnd;
    EXPECT_TRUE(extra >= 0 && extra <= 2);
    g.OnInit(b);
    EXPECT_FALSE(g.active);
    EXPECT_FALSE(a->_vdest);
    EXPECT_FALSE(a->_DontCheckFloors);
    struct Case {
        double time;
        double value;
    };
    const double due = 10 + *a->RJumpFreq + extra;
    // The due case has to stay last: an Evaluate that answers 0.6 restarts the timer, as the check
    // above shows, and would spoil any case after it.
    for (const Case c : {Case{10 + 1.0 / 30, 0}, Case{due - 0.01, 0}, Case{due + 0.01, 0.6}}) {
        SCOPED_TRACE(c.time);
        b._currentTime = c.time;
        // Keeps the enemy seen half a second ago in each case, so that only the timer decides the
        // value.
        b._enemyLastSeenTime = c.time - 0.5;
        EXPECT_EQ(g.Evaluate(b), c.value);
    }
}

TEST(RocketJump, WithoutItsEnemyOrWhileAttackingNoJumpIsDue) {
    QuarryWorld q;
    auto* a = q.Find<HellAngel_V3>("Angel_Quarry");
    ASSERT_TRUE(a && a->Brain());
    CAiBrain& b = *a->Brain();
    RocketJumpGoal& g = JumpGoal(*a);
    // The last jump is 150 s back, so the timer cannot be what holds the goal at 0 here.
    g.lastTimeRJump = -100;
    b._currentTime = 50;
    b.r_closestEnemy = Ref<CObject>();
    b._enemyLastSeenTime = 49;  // exactly 1.0 s ago: not less
    EXPECT_EQ(g.Evaluate(b), 0);
    b._enemyLastSeenTime = 49.5;
    // The sighting is now only 0.5 s old and no longer stops the jump, which leaves the attack
    // state to refuse it.
    a->_state = "ATTACKING";
    EXPECT_EQ(g.Evaluate(b), 0);
    // An answer of 0 must not use up the timer; the jump stays due for when the conditions are
    // met.
    EXPECT_EQ(g.lastTimeRJump, -100);
}

TEST(RocketJump, InTheQuarryTheAngelJumpsShootsAtTheTopAndLandsUnhurt) {
    QuarryWorld q;
    auto* a = q.Find<HellAngel_V3>("Angel_Quarry");
    ASSERT_TRUE(a && a->Brain());
    RocketJumpGoal& g = JumpGoal(*a);
    const double health = a->Health;
    int shotStep = -1, landStep = -1, step = 0;
    double lastVy = 0, shotVy = 0, top = 0;
    int modeWas = 0;
    bool jumped = false;
    // Runs until the goal enters mode 2, the landing, or gives up after 600 steps.
    for (; step < 30 * 20 && landStep < 0; ++step) {
        // Taken before the step, so lastVy and shotVy are the speeds on either side of the shot:
        // still rising before it, no longer rising after it. Together they pin the shot to the top
        // of the arc.
        lastVy = a->Brain()->_velocityy;
        q.Steps(1);
        jumped = jumped || g.active;
        top = std::max(top, a->Pos.y);
        // The change from mode 0 to 1 marks the shot. The test on shotStep keeps the first one if
        // the goal jumps again.
        if (modeWas == 0 && g.mode == 1 && shotStep < 0) {
            shotStep = step;
            shotVy = a->Brain()->_velocityy;
            EXPECT_GT(lastVy, 0);
        }
        if (modeWas != 2 && g.mode == 2) landStep = step;
        modeWas = g.mode;
    }
    ASSERT_TRUE(jumped);
    ASSERT_GE(shotStep, 0) << "no shot at the top";
    EXPECT_LE(shotVy, 0);
    EXPECT_GT(top, 2);
    ASSERT_GT(landStep, shotStep);
    // Gives the goal time to finish and the body time to settle before the final state is checked.
    q.Steps(60);
    EXPECT_FALSE(g.active);
    EXPECT_FALSE(a->_DontCheckFloors);
    EXPECT_EQ(a->Health, health);  // its own blast at take-off
    EXPECT_LT(a->Pos.y, 1.5);      // back on the ground
    EXPECT_GE(q.Bound("rl-flyingnoise-loop"), 1);
}

TEST(AngelRocket, OnThrowMakesTheHeldRocketFlyStraightAndLoud) {
    QuarryWorld q;
    auto* a = q.Find<HellAngel_V3>("Angel_Quarry");
    ASSERT_TRUE(a);
    auto* r = dynamic_cast<Rocket*>(q.s.AddObject("AngelRocket.CItem", 1, {8, 2, 14}, {}, true));
    ASSERT_TRUE(r);
    // This and the gravity call put the rocket in the opposite of the expected state, so the
    // checks below can pass only if OnThrow changes both.
    r->ExplodeOnCollision = false;
    q.eng.Entity().PO_EnableGravity(r->_Entity, true);
    a->_objTakenToThrow = Ref<CObject>(r);
    a->OnThrow({0, 0, 20}, 0, 0.0);
    EXPECT_TRUE(r->ExplodeOnCollision);
    const auto* pawn = q.eng.FindEntity(r->_Entity);
    ASSERT_TRUE(pawn && pawn->po);
    EXPECT_FALSE(pawn->po->gravity);
    int bound = 0;
    for (const auto& b : q.eng.Sound().BoundSounds()) {
        // Other entities of the quarry may have sounds too; only those bound to this rocket count.
        if (b.parent != r->_Entity) continue;
        ++bound;
        EXPECT_EQ(b.name, "weapons/machinegun/rl-flyingnoise-loop");
        EXPECT_EQ(b.dist1, 3);
        EXPECT_EQ(b.dist2, 18);
        EXPECT_TRUE(b.loop);
    }
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(q.Effects("rl_muzzle"), 1);
}

TEST(AngelDamage, OnlyItsOwnNonDemonDamageIsDroppedAndDeathLetsBlastsPushIt) {
    QuarryWorld q;
    auto* a = q.Find<HellAngel_V3>("Angel_Quarry");
    ASSERT_TRUE(a);
    struct Case {
        const char* name;
        CObject* attacker;
        int type;
        bool skipped;
    };
    const Case cases[] = {
        {"its own rocket", a, AttackTypes::Rocket, true},
        {"its own, any kind", a, AttackTypes::Explosion, true},
        {"the demon form, even as itself", a, AttackTypes::Demon, false},
        {"the player's rocket", q.s.Player.get(), AttackTypes::Rocket, false},
        {"nobody", nullptr, AttackTypes::Rocket, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called directly, so no health is lost and the rows stay independent of each other.
        const DamageOverride r = a->CustomOnDamage(-1, {}, c.attacker, 10, c.type, {});
        EXPECT_EQ(r.skip, c.skipped);
        // The hook either drops a hit or lets it through; in no row does it put another amount in
        // place of the 10.
        EXPECT_FALSE(r.damage);
    }
    const auto* e = q.eng.FindEntity(a->_Entity);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->movedByExplosions);
    DamageCall kill;
    kill.damage = 1000;
    kill.attacker = q.s.Player.get();
    a->OnDamage(kill);
    ASSERT_TRUE(a->_died);
    EXPECT_TRUE(q.eng.FindEntity(a->_Entity)->movedByExplosions);
}

}  // namespace
}  // namespace grim::test
