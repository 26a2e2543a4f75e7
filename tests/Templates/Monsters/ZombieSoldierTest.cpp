// Zombie_Soldier as shipped: the missed-blow sound and dust, its death's effects, and the two
// headless updates that outside code switches on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Game/Game.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "Templates/Monsters/Zombie_Soldier/Zombie_Soldier.h"

namespace grim::test {
namespace {

// Fetches the quarry's Zombie_Soldier, which the tests drive by setting its hit times, _headLess
// and _customUpdate directly and then stepping the world or calling one method. The headless tests
// follow _headLess: 1 when the head is lost, 2 while the walk or the spin runs, 3 once the soldier
// has died. The check is an EXPECT because ASSERT cannot be used in a function that returns a
// value, so the level has to contain the soldier: the reference is formed either way.
Zombie_Soldier& Soldier(QuarryWorld& q) {
    auto* z = q.Find<Zombie_Soldier>("Zombie_Quarry");
    EXPECT_TRUE(z && z->Brain());
    return *z;
}

TEST(MissedBlow, SoundsAndRaisesDustOnlyWhenTheLastBlowMissed) {
    struct Case {
        const char* name;
        double lastHit, lastMissed;
        int sounds, dust;
    };
    // A miss counts only when it is strictly later than the hit: 5.0 against 5.0 is silent, while
    // the pair -101 and -100 already reads as a miss.
    const Case cases[] = {
        {"hit at 5.0 after a miss at 4.0", 5.0, 4.0, 0, 0},
        {"before any blow (-101, -100)", -101, -100, 1, 1},
        {"a miss after the hit", 4.0, 5.0, 1, 1},
        {"both at once", 5.0, 5.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuarryWorld q;
        Zombie_Soldier& z = Soldier(q);
        z.AIenabled = false;
        q.Steps(10);  // the soldier stands on the quarry's floor
        // Written after the ten steps, so nothing in them can overwrite the pair.
        z.Brain()->_lastHitTime = c.lastHit;
        z.Brain()->_lastMissedTime = c.lastMissed;
        const int before = q.Bound("zombie_soldier/missed");
        z.IfMissedPlaySound();
        EXPECT_EQ(q.Bound("zombie_soldier/missed") - before, c.sounds);
        EXPECT_EQ(q.Effects("monsterweap_hitground"), c.dust);
    }
}

TEST(SoldierPrecache, TheLevelLoadAsksForTheMissDustOnce) {
    QuarryWorld q;
    ASSERT_TRUE(q.loaded);
    const auto& fx = q.s.Cache.ParticleFX;
    EXPECT_EQ(std::count(fx.begin(), fx.end(), "monsterweap_hitground"), 1);
}

TEST(MissedBlow, ABlowAtNobodyInReachPlaysTheMissFromTheAttackAnimation) {
    QuarryWorld q;
    Zombie_Soldier& z = Soldier(q);
    z.AIenabled = false;  // it stands where it is, nine units from the player
    // With the AI off no goal starts a blow, so the miss can only come out of the animation
    // itself.
    z.ForceAnim("attack", false);
    q.Steps(40);
    EXPECT_GT(z.Brain()->_lastMissedTime, z.Brain()->_lastHitTime);
    EXPECT_EQ(q.Bound("zombie_soldier/missed"), 1);
    EXPECT_EQ(q.Effects("monsterweap_hitground"), 1);
}

TEST(SoldierDeath, ItsBoundEffectsGoAndTheDeathGoesOn) {
    QuarryWorld q;
    Zombie_Soldier& z = Soldier(q);
    const EntityHandle fx = z.BindFX("but", 1, Value("root"));
    // Without this the last check would pass even if the effect had never been bound.
    ASSERT_TRUE(q.eng.FindEntity(fx));
    DamageCall kill;
    kill.damage = 1000;
    z.OnDamage(kill);
    EXPECT_TRUE(z._died);
    EXPECT_FALSE(q.eng.FindEntity(fx));
}

TEST(BerserkWalk, TheSoldierWalksAtThePlayerAndDiesAtTheFirstStepPastItsTime) {
    QuarryWorld q;
    Zombie_Soldier& z = Soldier(q);
    // The wait below uses 150 as a plain number, so a changed berserkTime has to stop the test
    // here.
    ASSERT_EQ(z.berserkTime, 150);
    z._customUpdate = Zombie_Soldier::HeadlessUpdate::Zombie2;
    z._headLess = 1;
    z.ForceAnim("dead", false);
    // -1 means not started; after 300 steps without a start the assert below fails instead of the
    // loop running on.
    int startedAt = -1;
    for (int i = 0; i < 300 && startedAt < 0; ++i) {
        q.Steps(1);
        if (z._startTime) startedAt = q.s.Game.currentTime;
    }
    ASSERT_GE(startedAt, 0);
    EXPECT_EQ(*z._startTime, startedAt);
    EXPECT_EQ(z._headLess, 2);
    EXPECT_EQ(z.Animation, "dead");
    while (q.s.Game.currentTime < startedAt + 150) q.Steps(1);
    EXPECT_FALSE(z._died) << "at its time it still walks";
    EXPECT_TRUE(z._isWalking.value_or(false));
    // The limit is strict: started at 40, the soldier still walks at 190 and falls on the next
    // step.
    q.Steps(1);
    EXPECT_TRUE(z._died);
    EXPECT_EQ(z._headLess, 3);
    EXPECT_EQ(z.Health, 0);
}

TEST(HeadlessSpin, TheAiGoesOffTheSpinPlaysAndTheSoldierFallsByItsOwnBlowAtItsEnd) {
    QuarryWorld q;
    Zombie_Soldier& z = Soldier(q);
    CPlayer* p = q.s.Player.get();
    ASSERT_TRUE(p);
    z._customUpdate = Zombie_Soldier::HeadlessUpdate::Headless;
    z._headLess = 1;
    z.AIenabled = false;
    z.Stop();  // it loses its head standing
    z.ForceAnim("idle", true);
    for (int i = 0; i < 120 && z._headLess == 1; ++i) q.Steps(1);
    EXPECT_FALSE(z.AIenabled);
    EXPECT_EQ(z._headLess, 2);
    EXPECT_EQ(z.Animation, "dead");
    // At the end of the spin the soldier falls by its own blow.
    while (!z._died && z._CurAnimTime <= z.spinAnimTime + 0.1) q.Steps(1);
    // The loop above gives up 0.1 past spinAnimTime, so a soldier that does not fall shows here as
    // a failure.
    EXPECT_TRUE(z._died);
    EXPECT_EQ(z._headLess, 3);
}

TEST(HeadlessSpin, TheSwordHurtsWhatStandsOnItsBladeByTheWeaponDamageOnceTheSpinHasRunItsTime) {
    QuarryWorld q;
    Zombie_Soldier& z = Soldier(q);
    auto* angel = q.Find<CActor>("Angel_Quarry");
    ASSERT_TRUE(angel);
    angel->AIenabled = false;
    z._customUpdate = Zombie_Soldier::HeadlessUpdate::Headless;
    z._headLess = 2;
    z.AIenabled = false;
    z.Stop();
    z.ForceAnim("dead", false);
    const int sword = q.s.E.mdl->GetJointIndex(z._Entity, "miecz");
    ASSERT_GE(sword, 0);
    // The angel stands where the blade (0.3 to 2.2 along the sword's joint) runs into its body
    // but does not start inside it.
    const double ray = q.s.E.entity->PO_GetMaxSphereRay(angel->_Entity);
    const auto standOnBlade = [&] {
        const Vec3 a = q.s.E.mdl->TransformPointByJoint(z._Entity, sword, {0.3, 0, 0});
        const Vec3 b = q.s.E.mdl->TransformPointByJoint(z._Entity, sword, {2.2, 0, 0});
        const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        ASSERT_GT(len, 0);
        // The body's surface halfway along the blade.
        const double k = (len / 2 + ray) / len;
        q.s.E.entity->SetPosition(angel->_Entity, {a.x + d.x * k, a.y + d.y * k, a.z + d.z * k});
    };
    const double health = angel->Health;
    // Looks one step of 1/30 ahead and stops before the step that would pass the limit, so these
    // steps all fall within the harmless time.
    while (z._CurAnimTime + 1.0 / 30 <= z.timeWhenSpinCasusesDamage) {
        // The blade moves with the animation, so the angel is put back on it before each step.
        standOnBlade();
        q.Steps(1);
    }
    EXPECT_EQ(angel->Health, health) << "before its time the spin hurts nobody";
    for (int i = 0; i < 3; ++i) {
        standOnBlade();
        q.Steps(1);
    }
    EXPECT_EQ(angel->Health, health - 3 * 12) << "each step past its time, a blow of weaponDamage";
    EXPECT_FALSE(z._died) << "the blade never strikes its own soldier";
    EXPECT_EQ(z.Health, 90);
}

TEST(HeadlessSpin, WithoutAHeadLostNothingRuns) {
    QuarryWorld q;
    Zombie_Soldier& z = Soldier(q);
    z._customUpdate = Zombie_Soldier::HeadlessUpdate::Headless;
    q.Steps(30);
    EXPECT_TRUE(z.AIenabled);
    EXPECT_FALSE(z._died);
    EXPECT_FALSE(z.SetField("_customUpdate", Value("Delete")));  // a name of no update is refused
    // The refused name leaves the earlier choice in place, and the choice reads back as a name,
    // not as a number.
    EXPECT_EQ(z.GetField("_customUpdate"), Value("CustomUpdateHeadless"));
}

}  // namespace
}  // namespace grim::test
