// Damage and death of actors: the card and cheat rules, Immortal, the template's damage hooks,
// values that are no numbers, the frozen rule, the brain's hit memory, blood, the death timer,
// the soul, death zones and damage to a dead body.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/BrainWorld.h"
#include "HostCounters.h"
#include "Main/Definitions.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// Type and hit point are passed on as absent, not as zero, when a test leaves them out. The blood
// and hit-memory tests below depend on that, because they hand over a point only where one should
// count.
DamageCall Hit(double damage, CObject* attacker = nullptr, std::optional<int> type = {}, std::optional<Vec3> at = {}) {
    DamageCall h;
    h.damage = damage;
    h.attacker = attacker;
    h.attackType = type;
    h.at = at;
    return h;
}

TEST(ActorDamage, AnImmortalActorIgnoresEverythingAndDoesNotBleed) {
    BrainWorld w;
    Brute& a = w.Make("brute", "o.Immortal = true\n");
    // Blood stamps _lastBlood with the current time, so the clock must stand away from 0 here.
    // Otherwise an actor that bled could not be told from one that did not.
    w.s->Game.currentTime = 50;
    a.OnDamage(Hit(500, nullptr, AttackTypes::Rocket, Vec3{0, 1, 0}));
    EXPECT_EQ(a.Health, 100);
    EXPECT_FALSE(a._died);
    EXPECT_EQ(a._lastBlood, 0);
}

TEST(ActorDamage, DamageThatIsNoNumberIsIgnored) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        // Each value gets a world and an actor of its own, so a loss of health from one value
        // cannot carry over into the check of the next.
        BrainWorld w;
        Brute& a = w.Make();
        a.OnDamage(Hit(bad));
        EXPECT_EQ(a.Health, 100) << bad;
        EXPECT_FALSE(a._died) << bad;
    }
    // A finite hit that the double-damage card carries past what a number holds is the largest
    // amount, and kills.
    BrainWorld w;
    Brute& a = w.Make();
    w.s->Game.DamageFactor = 2;
    // Twice 1.5e308 is 3e308, past the largest double of about 1.8e308. The loop above shows that
    // an infinite hit is dropped, so the doubled amount has to be capped rather than tested like
    // the incoming one, or the strongest hits would do nothing. A dead actor's health reads 0, not
    // the negative remainder.
    a.OnDamage(Hit(1.5e308, &w.P()));
    EXPECT_EQ(a.Health, 0);
    EXPECT_TRUE(a._died);
}

struct WeakCase {
    const char* what;
    bool boss, card, cheat;
    double health;  // after a hit of 0.5
};

// The hit of 0.5 is small enough to show which health it was taken from: 1 - 0.5 = 0.5 where the
// weak rule applied, 100 - 0.5 = 99.5 where it did not. The boss rows differ because the cheat
// reaches bosses and the card does not.
TEST(ActorDamage, WeakEnemiesSetHealthToOneBeforeTheHitButTheCardSparesBosses) {
    const WeakCase cases[] = {
        {"card, ordinary monster", false, true, false, 0.5},
        {"card, boss", true, true, false, 99.5},
        {"cheat, boss", true, false, true, 0.5},
        {"neither", false, false, false, 99.5},
    };
    for (const WeakCase& c : cases) {
        BrainWorld w;
        Brute& a = w.Make("brute", c.boss ? "o.IsBoss = true\n" : "");
        w.s->Game.WeakEnemies = c.card;
        w.s->Game.Cheat_WeakEnemies = c.cheat;
        a.OnDamage(Hit(0.5));
        EXPECT_DOUBLE_EQ(a.Health, c.health) << c.what;
    }
}

struct StealCase {
    const char* what;
    const char* extra;
    double playerBefore, playerAfter;
};

// The share is taken from the doubled damage: 50 * 2 = 100, and 100 / 40 = 2.5, so 100 becomes
// 102.5. From 249 the sum would be 251.5 and stops at 250. Bosses and uncountable actors give
// nothing back, yet still take the doubled damage.
TEST(ActorDamage, TheHealthStealerGivesTheAttackingPlayerAFortiethOfTheDamageUpTo250) {
    const StealCase cases[] = {
        {"ordinary monster", "", 100, 102.5},
        {"capped at 250", "", 249, 250},
        {"already at 250", "", 250, 250},
        {"boss", "o.IsBoss = true\n", 100, 100},
        {"uncountable", "o.NotCountable = true\n", 100, 100},
    };
    for (const StealCase& c : cases) {
        BrainWorld w;
        // With 500 health the doubled hit of 100 is not lethal, which leaves 400 in every row. The
        // row's extra line comes last in the actor's data.
        Brute& a = w.Make("brute", std::string("o.Health = 500\n") + c.extra);
        w.s->Game.StealHealth = true;
        w.s->Game.DamageFactor = 2;
        w.P().Health = c.playerBefore;
        a.OnDamage(Hit(50, &w.P()));
        EXPECT_DOUBLE_EQ(w.P().Health, c.playerAfter) << c.what;
        EXPECT_DOUBLE_EQ(a.Health, 400) << c.what << ": the double-damage card";
    }
}

TEST(ActorDamage, AHookReplacesOrCancelsTheDamageExceptOutOfLevel) {
    BrainWorld w;
    Warden& a = w.Make<Warden>();
    // The hook sees the damage before it is taken off and its value replaces it: 20 / 2 = 10,
    // hence 90. A true first member cancels the hit instead, and no health is lost.
    a.hook = [](double d) { return DamageOverride{false, d / 2}; };
    a.OnDamage(Hit(20));
    EXPECT_EQ(a.Health, 90);
    a.hook = [](double) { return DamageOverride{true, std::nullopt}; };
    a.OnDamage(Hit(20, nullptr, {}, Vec3{0, 1, 0}));
    EXPECT_EQ(a.Health, 90);
    EXPECT_EQ(a._lastBlood, 0) << "a cancelled damage draws no blood";
    a.refuseDeath = true;
    a.OnDamage(Hit(200, nullptr, AttackTypes::Shotgun));
    EXPECT_EQ(a.Health, 90) << "the hook still cancels";
    a.hook = nullptr;
    // With the hook gone the whole 200 arrives: 90 - 200 = -110. Only the death is refused, not
    // the damage, so health stays negative and the body count does not move.
    a.OnDamage(Hit(200, nullptr, AttackTypes::Shotgun));
    EXPECT_EQ(a.Health, -110) << "a refused death leaves the actor alive below 0";
    EXPECT_FALSE(a._died);
    EXPECT_EQ(w.s->Game.BodyCountTotal, 0);
    a.hook = [](double) { return DamageOverride{true, std::nullopt}; };
    // Both hooks are active again here, and the amount of 5 plays no part: the OutOfLevel type
    // alone forces the death, sets health to 0 and counts the body.
    a.OnDamage(Hit(5, nullptr, AttackTypes::OutOfLevel));
    EXPECT_TRUE(a._died) << "neither hook holds back OutOfLevel";
    EXPECT_EQ(a.Health, 0);
    EXPECT_EQ(w.s->Game.BodyCountTotal, 1);
}

// The hook records what it is handed, so the list shows the damage after the frozen rule has
// replaced the hit's own 1. The first value is 3 * 100 = 300. By the second hit health is below 0,
// and three times it would be negative and heal the actor, so 0 arrives instead.
TEST(ActorDamage, FrozenDamageIsThreeTimesTheHealthAndNeverNegative) {
    BrainWorld w;
    Warden& a = w.Make<Warden>();
    std::vector<double> seen;
    a.hook = [&](double d) {
        seen.push_back(d);
        return DamageOverride{};
    };
    a.refuseDeath = true;
    a._frozen = true;
    a.OnDamage(Hit(1));
    a.OnDamage(Hit(1));  // the death was refused: health 0 - 300 = -300
    EXPECT_THAT(seen, ElementsAre(300, 0));
}

TEST(ActorDamage, TheBrainRemembersTheAttackerAndWhereItStoodOnceItIsGone) {
    BrainWorld w;
    Brute& a = w.Make();
    Brute& attacker = w.Make("attacker", "o.Pos = {3, 0, 4}\n");
    a.OnDamage(Hit(10, &attacker, AttackTypes::AIClose));
    CAiBrain& b = *a.Brain();
    EXPECT_EQ(b.r_lastDamageWho.get(), &attacker);
    EXPECT_EQ(b._lastHitByEnemyType, AttackTypes::AIClose);
    EXPECT_EQ(b._lastHitAmount, 10);
    EXPECT_EQ(a._state, "HIT");
    // Moving the other actor after the hit separates the two sources: x is 5 if the live position
    // is read and 3 if the position stored at the hit is read.
    attacker.Pos = {5, 0, 6};
    ASSERT_TRUE(b.LastHitByEnemyPos());
    EXPECT_EQ(b.LastHitByEnemyPos()->x, 5) << "the attacker's own position while it lives";
    // ToKill hands the actor to the registry, and the step after it lets the removal take effect
    // before the brain is asked again.
    w.s->GObjects.ToKill(&attacker);
    w.Steps(1);
    ASSERT_TRUE(b.LastHitByEnemyPos());
    EXPECT_EQ(b.LastHitByEnemyPos()->x, 3) << "where it stood at the hit once it is gone";
    // No attacker but a hit point: the hit point.
    a.OnDamage(Hit(1, nullptr, {}, Vec3{7, 1, 7}));
    EXPECT_EQ(b.LastHitByEnemyPos()->x, 7);
}

struct BloodCase {
    int stepsApart;
    double lastBlood;
};

// The clock is moved by hand, with no world step between the hits, so only the time difference
// matters. Three steps after 10 the second hit bleeds and stamps 13; two steps after, it is too
// early and the stamp stays at 10.
TEST(ActorDamage, BloodFlowsAtMostEveryThirdStep) {
    for (const BloodCase& c : {BloodCase{3, 13}, BloodCase{2, 10}}) {
        BrainWorld w;
        Brute& a = w.Make("brute", "o.Health = 1000\n");
        w.s->Game.currentTime = 10;
        a.OnDamage(Hit(1, nullptr, {}, Vec3{0, 1, 0}));
        EXPECT_EQ(a._lastBlood, 10);
        w.s->Game.currentTime += c.stepsApart;
        a.OnDamage(Hit(1, nullptr, {}, Vec3{0, 1, 0}));
        EXPECT_EQ(a._lastBlood, c.lastBlood) << c.stepsApart << " steps apart";
    }
}

// An empty draw means that no random number is scripted for the row. Updates are counted from 1,
// starting after the lethal hit.
struct TimerCase {
    double deathTimer;
    std::optional<double> draw;
    int endsOnUpdate;
};

// A timer of 10 lets ten updates pass and ends the body on the 11th. For the timer of 100 the
// scripted draw decides the extra time: 0.0 adds nothing and gives 101, while 0.9999 adds 20 steps
// and gives 121.
TEST(ActorDeath, TheBodyEndsOnTheFirstUpdateAtWhichTheTimerHasRunOut) {
    const TimerCase cases[] = {{10, {}, 11}, {5, {}, 6}, {100, 0.0, 101}, {100, 0.9999, 121}};
    for (const TimerCase& c : cases) {
        BrainWorld w;
        Brute& a = w.Make("brute", "o.DeathTimer = " + FormatNumber(c.deathTimer) + "\n");
        if (c.draw) w.s->Rng.Script({*c.draw});
        a.OnDamage(Hit(500));
        ASSERT_TRUE(a._died);
        // The reference turns empty when the body goes, which is how the loop sees the end. The
        // entity handle is copied now because the actor must not be read after that point.
        const Ref<CActor> body(&a);
        const EntityHandle entity = a._Entity;
        int ended = 0;
        // The limit of 130 lies beyond the longest expected end, 121. A body that outlives it
        // leaves ended at 0 and fails the comparison instead of looping on.
        for (int update = 1; update <= 130 && !ended; ++update) {
            w.Steps(1);
            if (!body) ended = update;
        }
        EXPECT_EQ(ended, c.endsOnUpdate) << c.deathTimer;
        EXPECT_TRUE(w.eng.Exists(entity)) << "the entity fades out over 0.25 s";
        // At 30 steps a second the fade of 0.25 s takes 7.5 steps, so 8 steps are the first whole
        // number past it.
        w.Steps(8);
        EXPECT_FALSE(w.eng.Exists(entity));
    }
}

struct SoulCase {
    const char* what;
    const char* heart;
    int difficulty;
    std::optional<std::string> soul;
};

TEST(ActorDeath, TheBodyLeavesItsSoulAboveItsRagdollJointExceptAtTrauma) {
    const SoulCase cases[] = {
        {"normal", "true", 1, "Energy.CItem"},
        {"red", "\"red\"", 1, "Energyred.CItem"},
        {"none at Trauma", "true", 3, std::nullopt},
        {"none", "false", 1, std::nullopt},
    };
    for (const SoulCase& c : cases) {
        host::HostCounters counted;
        BrainWorld w;
        w.s->Observer = &counted;
        // Both soul templates are present in every row. A row without a soul therefore proves the
        // rule for difficulty or throwHeart, and not merely a template that could not be found.
        for (const char* key : {"Energy.CItem", "Energyred.CItem"}) {
            auto soul = std::make_unique<CObject>();
            soul->_Class = "CItem";
            w.s->Templates.Add(key, std::move(soul));
        }
        w.s->Game.Difficulty = c.difficulty;
        Brute& a = w.Make("brute", std::string("o.DeathTimer = 1\no.throwHeart = ") + c.heart + "\n");
        a.OnDamage(Hit(500));
        w.Steps(1);
        // The joint has to be read while the body is still there. A timer of 1 ends the body on
        // update 2, so one step has passed here and the two that follow include the end.
        const Vec3 root = a.GetJointPos("root");  // where it stands at the body's end, the next step
        w.Steps(2);
        std::vector<const CObject*> souls;
        w.s->GObjects.Elements([&](const CObject& o) {
            if (o.BaseObj.starts_with("Energy")) souls.push_back(&o);
        });
        if (!c.soul) {
            EXPECT_TRUE(souls.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(souls.size(), 1u) << c.what;
        EXPECT_EQ(souls[0]->BaseObj, *c.soul);
        const Value pos = souls[0]->GetField("Pos");
        ASSERT_TRUE(pos.IsTable());
        // The position is a list counted from 1, so entry 2 is the height. It must lie 0.9 above
        // the root joint.
        EXPECT_NEAR(pos.AsTable()->At(2).AsNumber(), root.y + 0.9, 1e-9) << c.what;
        EXPECT_EQ(counted.SoulsDropped, 1u);
    }
}

// No soul template is added to this world, so the body asks for one that does not exist. The drop
// is left out and not reported to the observer, while the death itself is still counted.
TEST(ActorDeath, AMissingSoulTemplateIsSkipped) {
    host::HostCounters counted;
    BrainWorld w;
    w.s->Observer = &counted;
    Brute& a = w.Make("brute", "o.DeathTimer = 1\no.throwHeart = true\n");
    a.OnDamage(Hit(500));
    w.Steps(3);
    EXPECT_EQ(counted.SoulsDropped, 0u);
    EXPECT_EQ(w.s->Game.BodyCountTotal, 1);
}

// The second hit lands on a dead body. It must not run the death sequence again, so both counters
// stay at 1; its 500 goes to _HealthAfterDeath, which runs from 0 to -500.
TEST(ActorDeath, TheDeathSequenceCountsTheBodyOnceAndSwitchesTheRagdollOn) {
    BrainWorld w;
    Brute& a = w.Make();
    w.s->Game.IsDemon = true;
    a.OnDamage(Hit(500, nullptr, AttackTypes::Shotgun));
    a.OnDamage(Hit(500, nullptr, AttackTypes::Shotgun));
    EXPECT_EQ(w.s->Game.BodyCountTotal, 1);
    EXPECT_EQ(w.s->Game.KilledInDemonMode, 1);
    EXPECT_EQ(a._diedByAttackType, AttackTypes::Shotgun);
    EXPECT_TRUE(a._enabledRD);
    EXPECT_EQ(a._CurAnimLength, 99999);
    EXPECT_TRUE(w.eng.Bodies().IsRagdoll(a._Entity));
    EXPECT_THAT(a.notes, ElementsAre("CustomOnDeathAfterRagdoll"));
    EXPECT_EQ(a._HealthAfterDeath, -500) << "typed damage to the dead body";
}

// Immortal does not help against a zone, because the death is of the type OutOfLevel. A body
// already dead is not removed at once: its timer drops to 1, and by the timer rule tested above
// such a body ends on the second update.
TEST(ActorDeath, ADeathZoneKillsALiveActorAtOnceAndShortensADeadOnesTimer) {
    BrainWorld w;
    Brute& live = w.Make("live", "o.Immortal = true\no.throwHeart = true\n");
    live.InDeathZone({0, 0, 0}, "lava");
    EXPECT_TRUE(live._died);
    EXPECT_TRUE(live.Killed()) << "removed at once, leaving no soul";
    EXPECT_EQ(live._diedByAttackType, AttackTypes::OutOfLevel);

    Brute& dead = w.Make("dead", "o.DeathTimer = 50\n");
    w.s->Rng.Script({0.0});
    dead.OnDamage(Hit(500));
    const Ref<CActor> body(&dead);
    w.Steps(1);
    // The timer must still be well above 1 before the zone is entered, or the early end below
    // would not show that the zone shortened it.
    ASSERT_GT(*dead._deathTimer, 1);
    dead.InDeathZone({0, 0, 0}, "water");
    w.Steps(1);
    EXPECT_TRUE(body);
    w.Steps(1);
    EXPECT_FALSE(body) << "the body ends on the second following step";
}

TEST(ActorDeath, ADeathZoneKillsEvenATemplateWhoseHooksRefuseDamageAndDeath) {
    BrainWorld w;
    Warden& a = w.Make<Warden>("warden");
    a.hook = [](double) { return DamageOverride{true, std::nullopt}; };
    a.refuseDeath = true;
    a.OnDamage(Hit(500));
    ASSERT_FALSE(a._died) << "the hooks hold back an ordinary hit";
    a.InDeathZone({0, -5, 0}, "pit");
    EXPECT_TRUE(a._died);
    EXPECT_EQ(a.Health, 0);
    EXPECT_EQ(a._diedByAttackType, AttackTypes::OutOfLevel);
    EXPECT_TRUE(a.Killed()) << "handed to the registry's kill list";
    EXPECT_EQ(a.GetField("_ToKill"), Value(true));
}

// The hit list names the only animation it may choose, so no random pick can change the result.
// While the hit delay runs, a second hit still costs health, 100 - 10 - 10 = 80, but it brings no
// second reaction.
TEST(ActorDamage, ANonLethalHitPlaysTheHitAnimationAndHoldsTheBrain) {
    BrainWorld w;
    Brute& a = w.Make("brute",
                      "o.s_SubClass = {Animations = {idle = {1.0, false, {}}, death = {1.0, false, {}}}, "
                      "Hits = {\"death\"}}\n");
    a.OnDamage(Hit(10));
    EXPECT_EQ(a.Animation, "death");
    EXPECT_EQ(a._lastHitAnim, "death");
    EXPECT_EQ(a._hitDelay, 4);
    EXPECT_THAT(a.notes, ElementsAre("CustomOnHit 10"));
    a.OnDamage(Hit(10));
    EXPECT_THAT(a.notes, ElementsAre("CustomOnHit 10")) << "no reaction within the hit stun";
    EXPECT_EQ(a.Health, 80);
}

// With nothing to choose from, the hit delay stays unset, and the damage is taken as usual: 100 -
// 10 = 90.
TEST(ActorDamage, AnEmptyHitListPlaysNoHitAnimation) {
    BrainWorld w;
    Brute& a = w.Make("brute", "o.s_SubClass = {Animations = {idle = {1.0, false, {}}}, Hits = {}}\n");
    a.OnDamage(Hit(10));
    EXPECT_FALSE(a._hitDelay);
    EXPECT_EQ(a.Health, 90);
}

}  // namespace
}  // namespace grim::test

namespace grim::test {
namespace {

TEST(ActorFreeze, AFrozenActorDiesOfTheNextHitAndItsBodyShattersOnTheOneAfter) {
    BrainWorld w;
    // A gib limit of -1000 is out of reach for a single hit of 3 * 100, so the gib seen below can
    // come only from the body being frozen.
    Brute& a = w.Make("brute", "o.enableGibWhenHPBelow = -1000\n");
    a.Freeze();
    ASSERT_TRUE(a._frozen);
    EXPECT_EQ(a._pfxWhenFrozen.size(), 1u);
    a.OnDamage(Hit(1));
    EXPECT_TRUE(a._died) << "three times the health left";
    EXPECT_TRUE(a._gibbed) << "a frozen body gibs at death";
    EXPECT_TRUE(a._pfxWhenFrozen.empty());

    Brute& b = w.Make("thawing", "o.disableFreeze = true\n");
    b.Freeze();
    EXPECT_FALSE(b._frozen) << "cannot be frozen";
}

// Five seconds at 30 steps a second are 150 steps, and the checks stand on either side of that, at
// 149 and 151. The last hit costs just its own 10, which shows that the threefold frozen damage
// has ended too.
TEST(ActorFreeze, TheFreezeEndsAfterItsTimeAndTheActorThaws) {
    BrainWorld w;
    Brute& a = w.Make();
    a.Freeze();  // no freezing weapon's template: five seconds
    w.Steps(149);
    EXPECT_TRUE(a._frozen);
    w.Steps(2);
    EXPECT_FALSE(a._frozen);
    EXPECT_TRUE(a._pfxWhenFrozen.empty());
    a.OnDamage(Hit(10));
    EXPECT_EQ(a.Health, 90);
}

}  // namespace
}  // namespace grim::test
