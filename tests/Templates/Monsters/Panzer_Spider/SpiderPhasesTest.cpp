// The armoured spider's state: the damage gate and its bound, the armour phase's feedback and
// throw settings, the fireball stun and its loops, and the data it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Templates/Items/SpiderItems.h"
#include "Templates/Monsters/Panzer_Spider/SpiderWorld.h"
#include "stock/BindToJoint.h"
#include "stock/Cache.h"

namespace grim::test {
namespace {

// Serves as one of the refused shares below. Each ordered comparison with NaN is false, so a plain
// range check written as two rejections would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The size test comes first because the subtraction is unsigned: with a tail longer than s it
// would wrap round to a huge position, and compare would throw.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Counts over the whole list of played sounds, so a caller that wants the effect of one hit takes
// the count before it and subtracts.
int PlayedEnding(SpiderWorld& w, const std::string& tail) {
    int n = 0;
    for (const auto& p : w.eng.Sound().Played()) n += EndsWith(p.name, tail);
    return n;
}

// A spider of the shipped template with some top-level or AiParams fields of its own, standing
// far behind the level's spider.
Panzer_Spider* Spawn(SpiderWorld& w, const std::string& name, std::initializer_list<std::pair<const char*, Value>> top,
                     std::initializer_list<std::pair<const char*, Value>> ai = {}) {
    auto made = w.s.Templates.CloneTemplate("Panzer_Spider.CActor");
    if (!made) return nullptr;
    for (const auto& [k, v] : top) made->SetField(k, v);
    if (ai.size() != 0) {
        // The copy is changed and then put back with SetField, so the writes of Set do not land in
        // the table that the field held before.
        Value params = made->GetField("AiParams").DeepCopy();
        for (const auto& [k, v] : ai) params.AsTable()->Set(k, v);
        made->SetField("AiParams", params);
    }
    made->SetField("Pos", Value::List({0, 0, -50}));
    // The cast is unchecked and relies on the template cloned above being a Panzer_Spider. The
    // object is handed over to GObjects, so the caller gets a plain pointer that it must not
    // delete. The fields are all set by now, before Apply runs.
    auto* a = static_cast<Panzer_Spider*>(w.s.GObjects.Add(name, std::move(made)));
    a->Apply();
    return a;
}

// ---- the gate ----

TEST(SpiderGate, AHitBelowTheBoundEntersTheArmourAtTheBoundPlusOne) {
    // phaseCounter is the k of the bound, Health max x (1 - k x share): for k 1 that is 2000 x
    // 0.75 = 1500. Only a result strictly below the bound is absorbed, so 500 damage lands on 1500
    // and applies, while 501 would give 1499 and leaves 1501 in the armour.
    struct Case {
        const char* name;
        int phaseCounter;
        double damage;
        int phase;
        double health;
        bool dead;
    };
    // Health 2000, a share of 0.25: the bound is 1500 for k 1, 0 for k 4, -500 for k 5.
    const Case cases[] = {
        {"exactly the bound applies", 1, 500, 0, 1500, false},
        {"one past the bound is absorbed", 1, 501, 1, 1501, false},
        {"far past the bound is absorbed whole", 1, 1999, 1, 1501, false},
        {"a small hit applies", 1, 10, 0, 1990, false},
        {"k x share = 1: down to 0 kills through the base", 4, 2000, 0, 0, true},
        {"k x share = 1: below 0 is armour at 1", 4, 2500, 1, 1, false},
        {"k x share > 1: between the bound and 0 kills", 5, 2300, 0, 0, true},
        {"k x share > 1: below the bound is armour at -499", 5, 2600, 1, -499, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpiderWorld w;
        ASSERT_TRUE(w.spider);
        ASSERT_EQ(w.spider->_HealthMax, 2000);
        // Set directly, so that a late phase is reached with full health and without playing the
        // earlier ones. With k 5, 2300 damage leaves -300, which is above the bound of -500 and
        // therefore kills; 2600 leaves -600, below it, and gives the armour at -499 with the
        // spider still alive.
        w.spider->_phaseCounter = c.phaseCounter;
        w.Hit(c.damage, AttackTypes::Shotgun);
        EXPECT_EQ(w.spider->_phase, c.phase);
        EXPECT_DOUBLE_EQ(w.spider->Health, c.health);
        EXPECT_EQ(w.spider->_died, c.dead);
    }
}

TEST(SpiderGate, StepHitsAndItsOwnHitsNeverCountInEitherPhase) {
    for (int phase : {0, 1}) {
        SCOPED_TRACE(phase);
        SpiderWorld w;
        ASSERT_TRUE(w.spider);
        // 2000 - 900 = 1100 is below the first bound of 1500, so this one hit is enough to enter
        // the armour. The tests below use the same hit for that.
        if (phase == 1) w.Hit(900, AttackTypes::Shotgun);
        ASSERT_EQ(w.spider->_phase, phase);
        const double before = w.spider->Health;
        w.Hit(5000, AttackTypes::Step);
        w.Hit(5000, AttackTypes::Rocket, {}, w.spider);
        // With a countdown running, a Tank hit from someone else would end the armour phase, so
        // the next hit can only be turned away because of who dealt it.
        w.spider->_delayShock = 40;
        w.Hit(5000, AttackTypes::Tank, {}, w.spider);  // its own Tank does not end a phase either
        EXPECT_EQ(w.spider->Health, before);
        EXPECT_EQ(w.spider->_phase, phase);
        // The counter goes up when an armour phase ends, so 1 shows that none of these hits ended
        // one.
        EXPECT_EQ(w.spider->_phaseCounter, 1);
    }
}

TEST(SpiderGate, ArmourFeedbackSoundsAndSparksButTheHealthHolds) {
    struct Case {
        const char* name;
        int type;
        int hitSounds, stakeSounds, sparks;
    };
    const Case cases[] = {
        {"Shotgun: hit and a spark at the point", AttackTypes::Shotgun, 1, 0, 1},
        {"Stake: a shield sound at the point", AttackTypes::Stake, 0, 1, 0},
        {"Electro: silent", AttackTypes::Electro, 0, 0, 0},
        {"Tank outside a countdown: silent and cancelled", AttackTypes::Tank, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpiderWorld w;
        ASSERT_TRUE(w.spider);
        w.Hit(900, AttackTypes::Rocket);
        ASSERT_EQ(w.spider->_phase, 1);
        // Entering the armour starts a countdown, and a Tank hit during it would end the phase.
        // Clearing it puts the Tank case outside the count.
        w.spider->_delayShock.reset();
        // Taken after the hit that opened the armour, so a sound from that hit is not charged to
        // the case.
        const int hitsBefore = PlayedEnding(w, "panzer_spider/hit");
        const Vec3 point{1, 2, 38};
        w.Hit(50, c.type, point);
        EXPECT_EQ(w.spider->Health, 1501);
        EXPECT_EQ(w.spider->_phase, 1);
        EXPECT_EQ(PlayedEnding(w, "panzer_spider/hit") - hitsBefore, c.hitSounds);
        int stakes = 0;
        for (const auto& p : w.eng.Sound().Played()) {
            // rfind with position 0 can match only at the start of the name, which makes this a
            // test for a prefix; the rest of the name is the digit checked below.
            if (p.name.rfind("impacts/stake-shield", 0) != 0) continue;
            ++stakes;
            const char digit = p.name.back();
            EXPECT_TRUE(digit >= '1' && digit <= '3') << p.name;
            ASSERT_TRUE(p.at);
            EXPECT_EQ(p.at->z, 38);
        }
        EXPECT_EQ(stakes, c.stakeSounds);
        EXPECT_EQ(w.Effects("spider_spark"), c.sparks);
    }
}

TEST(SpiderGate, NoHitCountsWhileTheDeathBlowIsDueAndTheBlowItselfPasses) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    // Set by hand in the open phase with full health, so the flag alone has to stop the two hits:
    // 5000 damage would otherwise cross the bound.
    w.spider->_doDeath = true;
    w.Hit(5000, AttackTypes::Shotgun);
    w.spider->_delayShock = 10;
    w.Hit(5000, AttackTypes::Tank);
    EXPECT_EQ(w.spider->Health, 2000);
    EXPECT_FALSE(w.spider->_died);
    // The shockwave carries the death blow: it has to get past the gate that refused the hits
    // above, and it swaps _doDeath for _deathDone so that the blow is no longer due.
    w.spider->Shockwave();
    EXPECT_TRUE(w.spider->_died);
    EXPECT_EQ(w.spider->_deathDone, true);
    EXPECT_FALSE(w.spider->_doDeath);
    EXPECT_FALSE(w.s.Game.MegaBossHealth);
}

// ---- the throw settings ----

TEST(SpiderThrow, EachPhaseChangeRewritesTheSpidersOwnThrowSettings) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    // Held from before the first phase change and compared at the end, which shows that the spider
    // writes to a record of its own and not to the one shared through the template.
    const auto templ = static_cast<const CActor*>(w.s.Templates.Find("Panzer_Spider.CActor"))->AiParams;
    w.Hit(900, AttackTypes::Shotgun);
    ASSERT_EQ(w.spider->_phase, 1);
    const ActorAiParams& armour = *w.spider->AiParams;
    EXPECT_EQ(armour.throwItemBindTo, "k_sz");
    EXPECT_EQ(armour.throwMaxAngleYawDiff, 30);
    EXPECT_EQ(armour.throwMaxAnglePitchDiff, 30);
    EXPECT_EQ(armour.throwVelocity, 14);  // throwVelocityFireball
    EXPECT_EQ(armour.throwItemBindToOffset, (Vec3{0, 0, 4}));
    // The template has no such key, as the last check of this test shows, so this 0.05 and the
    // later 0.02 are both written by the phase changes and not restored from the data.
    EXPECT_EQ(armour.raw.AsTable()->Get("homingMissileAngleChangeSpeed"), Value(0.05));
    EXPECT_EQ(w.spider->_immPFX.size(), 3u);  // one at each DeathJoints joint

    w.spider->_delayShock = 20;
    w.Hit(60, AttackTypes::Tank);
    // Read from the spider again instead of reusing the earlier reference, so the checks see
    // whichever record it holds after the change.
    const ActorAiParams& open = *w.spider->AiParams;
    EXPECT_EQ(w.spider->_phase, 0);
    EXPECT_EQ(w.spider->_phaseCounter, 2);
    // The armour left the health at 1501, and 1501 - 60 = 1441. The counter is now 2, so the next
    // armour phase begins below 1000.
    EXPECT_EQ(w.spider->Health, 1441);  // the ending hit is applied whole
    EXPECT_FALSE(w.spider->_delayShock);
    EXPECT_EQ(open.throwItemBindTo, "root");
    EXPECT_EQ(open.throwMaxAngleYawDiff, 5);
    EXPECT_EQ(open.throwMaxAnglePitchDiff, 5);
    EXPECT_EQ(open.throwVelocity, 24);  // throwVelocityRockets
    EXPECT_FALSE(open.throwItemBindToOffset);
    EXPECT_EQ(open.raw.AsTable()->Get("homingMissileAngleChangeSpeed"), Value(0.02));
    EXPECT_TRUE(w.spider->_immPFX.empty());
    // The template's record stays as the data gave it.
    EXPECT_EQ(templ->throwItemBindTo, "root");
    EXPECT_EQ(templ->throwVelocity, 24);
    EXPECT_TRUE(templ->raw.AsTable()->Get("homingMissileAngleChangeSpeed").IsNil());
}

TEST(SpiderThrow, TheTankHitThatEndsTheLastPhaseIsLethalAndArmsTheDeathBlow) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.spider->_phaseCounter = 4;  // the bound is 0
    w.Hit(5000, AttackTypes::Shotgun);
    ASSERT_EQ(w.spider->Health, 1);
    w.spider->_delayShock = 5;
    // 60 damage on a health of 1 would kill at once. The gate holds the health at 1 and sets
    // _doDeath instead, leaving the kill to a later shockwave, yet the phase still ends and the
    // counter still rises.
    w.Hit(60, AttackTypes::Tank);
    EXPECT_EQ(w.spider->_doDeath, true);
    EXPECT_FALSE(w.spider->_died);
    EXPECT_EQ(w.spider->Health, 1);
    EXPECT_EQ(w.spider->_phase, 0);
    EXPECT_EQ(w.spider->_phaseCounter, 5);
}

// ---- the fireball and the stun ----

TEST(SpiderStun, AFireballHitWhileHeldStunsTheSpiderAndEachStunBindsItsOwnLoop) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Hit(900, AttackTypes::Shotgun);
    w.Steps(1);
    std::vector<EntityHandle> loops;
    for (int stun = 0; stun < 2; ++stun) {
        SCOPED_TRACE(stun);
        w.spider->TakeToThrowCustom();
        auto* ball = dynamic_cast<SpiderFireball*>(w.spider->_objTakenToThrow.get());
        ASSERT_TRUE(ball);
        EXPECT_EQ(ball->ObjOwner.get(), w.spider);
        // Kept as a plain pointer because the hit below empties _proc, and the test still has to
        // see that the process itself was killed.
        CObject* bind = w.spider->_proc.get();
        ASSERT_TRUE(dynamic_cast<PBindToJoint*>(bind));
        EXPECT_NE(w.spider->_chargeFX, NoEntity);
        const std::size_t boundBefore = w.eng.Sound().BoundSounds().size();
        const int shutdowns = PlayedEnding(w, "panzer_spider/shutdown");

        w.spider->FireBallHit();
        EXPECT_TRUE(bind->Killed());
        EXPECT_FALSE(w.spider->_proc.get());
        EXPECT_FALSE(w.spider->_objTakenToThrow.get());
        EXPECT_EQ(w.spider->_chargeFX, NoEntity);
        EXPECT_EQ(w.spider->Animation, "idle");
        ASSERT_TRUE(w.spider->_delayShock);
        EXPECT_GE(*w.spider->_delayShock, 90);
        EXPECT_LE(*w.spider->_delayShock, 99);
        EXPECT_EQ(PlayedEnding(w, "panzer_spider/shutdown"), shutdowns + 1);
        const auto& bound = w.eng.Sound().BoundSounds();
        ASSERT_EQ(bound.size(), boundBefore + 1);
        EXPECT_TRUE(EndsWith(bound.back().name, "stunned"));
        EXPECT_TRUE(bound.back().loop);
        EXPECT_EQ(bound.back().joint, w.spider->GetAnyJoint());
        // The handle is kept for the end of the test, where the loops of the two stuns meet
        // different fates.
        loops.push_back(bound.back().entity);
        // A second hit of the same fireball, with nothing held, does nothing.
        const double shock = *w.spider->_delayShock;
        w.spider->FireBallHit();
        EXPECT_EQ(w.spider->_delayShock, shock);
        if (stun == 0) {
            w.s.GObjects.ToKill(ball);  // the first one fizzles: its stun runs out
            // Clearing the count by hand stands for its running out. The phase stays 1, so the
            // second pass can take a new fireball in the armour.
            w.spider->_delayShock.reset();
        } else {
            // The countdown from FireBallHit is still running here, which is what lets the Tank
            // blow end the phase.
            ball->Burst();  // its Tank blow reaches the stunned spider
        }
        w.Steps(1);
    }
    EXPECT_EQ(w.spider->_phase, 0);
    ENTITY& ent = *w.s.E.entity;
    EXPECT_TRUE(ent.Exists(loops[0]));   // an earlier stun's loop plays on
    EXPECT_FALSE(ent.Exists(loops[1]));  // the end of the phase released the last
}

TEST(SpiderStun, TheFireballTellsTheSpiderOnlyWhileHeld) {
    SpiderWorld w;
    ASSERT_TRUE(w.spider);
    w.Hit(900, AttackTypes::Shotgun);
    w.spider->TakeToThrowCustom();
    auto* ball = dynamic_cast<SpiderFireball*>(w.spider->_objTakenToThrow.get());
    ASSERT_TRUE(ball);
    // Taking a second one replaces the first, which is removed.
    w.spider->TakeToThrowCustom();
    EXPECT_TRUE(ball->Killed());
    auto* second = dynamic_cast<SpiderFireball*>(w.spider->_objTakenToThrow.get());
    ASSERT_TRUE(second && second != ball);
    w.spider->_objTakenToThrow.reset();  // thrown
    DamageCall hit;
    hit.damage = 5;
    // The hit goes to the fireball, not to the spider. As the spider no longer holds it, no stun
    // countdown may start and the armour must stay.
    second->OnDamage(hit);
    EXPECT_FALSE(w.spider->_delayShock);
    EXPECT_EQ(w.spider->_phase, 1);
}

TEST(SpiderData, TheLevelPrecachesTheShockwavesDecalAndEffectAndTheFireball) {
    SpiderWorld w;
    ASSERT_TRUE(w.loaded);
    const Precache& cache = w.s.GetPrecache();
    auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    EXPECT_TRUE(has(cache.Decals, "spider_crack"));
    EXPECT_TRUE(has(cache.Actors, "FX_splash.CActor"));
    EXPECT_TRUE(has(cache.Items, "SpiderFireball.CItem"));
}

// ---- bad data ----

TEST(SpiderData, AShareOutOfRangeIsLoggedAndTheFightStillEnds) {
    // Used as they stand, these would break the bound: 0 keeps it at 2000 for every k, -0.5 lifts
    // it above full health, 1.5 drops the first one to -1000, and NaN makes its comparisons false.
    // Each has to be replaced by 0.25.
    const Value shares[] = {Value(0), Value(-0.5), Value(1.5), Value(kNaN)};
    for (const Value& share : shares) {
        SCOPED_TRACE(FormatValue(share));
        SpiderWorld w;
        Panzer_Spider* a = Spawn(w, "Odd", {{"fisrtPhaseHP", share}});
        ASSERT_TRUE(a);
        EXPECT_TRUE(w.LogHas("fisrtPhaseHP")) << FormatValue(share);
        EXPECT_EQ(a->phaseShare, 0.25);
        // Four armour steps and the death blow: every phase ends.
        for (int step = 0; step < 4 && !a->_doDeath; ++step) {
            DamageCall hit;
            // Enough to cross the bound in each round: 2000 - 700 is below 1500 and gives 1501,
            // then 1441 after the Tank hit; the next rounds leave 941 and 441, and the fourth
            // stops at 1, where the Tank hit arms the death blow.
            hit.damage = 700;
            hit.attackType = AttackTypes::Shotgun;
            a->OnDamage(hit);
            ASSERT_EQ(a->_phase, 1);
            ASSERT_TRUE(std::isfinite(a->Health));
            a->_delayShock = 3;
            hit.damage = 60;
            hit.attackType = AttackTypes::Tank;
            a->OnDamage(hit);
            ASSERT_EQ(a->_phase, 0);
        }
        EXPECT_EQ(a->_doDeath, true);
    }
}

TEST(SpiderData, AMissingFireballTemplateIsLoggedAndNoArmourPhaseTraps) {
    SpiderWorld w;
    Panzer_Spider* a = Spawn(w, "NoBall", {}, {{"ThrowableItem2", Value("NoSuchBall.CItem")}});
    ASSERT_TRUE(a);
    DamageCall hit;
    hit.damage = 900;
    hit.attackType = AttackTypes::Shotgun;
    a->OnDamage(hit);
    EXPECT_TRUE(w.LogHas("NoSuchBall.CItem"));
    // Without a fireball the armour would lack the Tank blow that ends it, so the phase is not
    // entered and the hit applies whole, 2000 - 900 = 1100, although that is below the bound.
    EXPECT_EQ(a->_phase, 0);
    EXPECT_EQ(a->Health, 1100);
    a->TakeToThrowCustom();
    EXPECT_FALSE(a->_objTakenToThrow.get());
}

TEST(SpiderData, JointsTheModelLacksAndAnAtak1WithoutShockwaveAreLogged) {
    SpiderWorld w;
    Value anims = w.s.Templates.Find("Panzer_Spider.CActor")->GetField("s_SubClass");
    ASSERT_TRUE(anims.IsTable());
    // This model lacks both the joint that the armour phase throws from and the one named here for
    // the open phase, so each gets its own log line.
    Panzer_Spider* a = Spawn(w, "NoJaw", {{"Model", Value("hellangel")}}, {{"throwItemBindTo", Value("k_tail")}});
    ASSERT_TRUE(a);
    EXPECT_TRUE(w.LogHas("lacks the joint 'k_sz'"));
    EXPECT_TRUE(w.LogHas("lacks the joint 'k_tail'"));
    // Its events still place their blasts at finite points.
    a->WalkDamage();
    a->StartFlame();
    a->CheckFlame();
    a->TakeToThrowCustom();
    ASSERT_TRUE(a->_objTakenToThrow.get());
    // A missing joint must not turn into a NaN or infinite position for the fireball that would be
    // bound to it.
    EXPECT_TRUE(std::isfinite(w.s.E.entity->GetPosition(a->_objTakenToThrow->_Entity).y));

    Value sub = anims.DeepCopy();
    // Points into sub, so the Set below changes the copy that is given to the new spider and
    // leaves the template's animations as they were.
    Table* list = sub.AsTable()->Get("Animations").AsTable();
    ASSERT_TRUE(list);
    // The empty table leaves the animation without events, so nothing in it would set off the
    // shockwave. The spider must still spawn, with only a log line to tell of it.
    list->Set("atak1", Value::List({1.0, false, Value::NewTable(), 0.2, false}));
    ASSERT_TRUE(Spawn(w, "NoBlow", {{"s_SubClass", sub}}));
    EXPECT_TRUE(w.LogHas("\"atak1\" has no Shockwave event"));
}

}  // namespace
}  // namespace grim::test
