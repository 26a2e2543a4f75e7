// The dead body as a physical object: the gib thresholds and the swap of the gib entity, the
// fallback to the ragdoll, gibs switched off, the gib's delayed burst, bone collisions with their
// sounds and ragdoll damage, and the electric shaking.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/BrainWorld.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/Definitions.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// Without a type the attackType stays empty, so such a hit tests the damage amount alone.
DamageCall Hit(double damage, std::optional<int> type = {}) {
    DamageCall h;
    h.damage = damage;
    h.attackType = type;
    return h;
}

// A null threshold means that no enableGibWhenHPBelow line is written at all, which is a different
// case from a very low value.
struct GibCase {
    const char* what;
    int difficulty;
    const char* threshold;  // the data line's value, or nothing
    double damage;
    bool cheat;
    bool gibbed;
};

// The damages are chosen from the health at spawn, 100 on difficulty 1 and 75 on difficulty 0: 100
// - 130 = -30 lies below -20 and gibs, while 100 - 110 = -10 does not.
TEST(Gibs, TheDeathGibsWhenTheHealthLeftIsBelowTheThreshold) {
    const GibCase cases[] = {
        {"-30 against -20", 1, "-20", 130, false, true},
        {"-10 against -20", 1, "-20", 110, false, false},
        {"easiest: 75 health, threshold -20 raised by 25 to 5, -10 left", 0, "-20", 85, false, true},
        {"the cheat with a threshold", 1, "-1000", 110, true, true},
        {"the cheat without one", 1, nullptr, 110, true, false},
    };
    for (const GibCase& c : cases) {
        BrainWorld w;
        // The difficulty has to be set before Make, because the actor comes back from it with
        // health and gib bonus already adjusted.
        w.s->Game.Difficulty = c.difficulty;
        w.s->Game.Cheat_AlwaysGib = c.cheat;
        Brute& a = w.Make("brute", c.threshold ? std::string("o.enableGibWhenHPBelow = ") + c.threshold + "\n" : "");
        // Checks the numbers the easiest case rests on: -20 + 25 = 5 and 75 - 85 = -10. Without
        // the bonus, -10 would not be below -20 and the body would stay whole.
        if (c.difficulty == 0) {
            ASSERT_EQ(a.Health, 75);
            ASSERT_EQ(a._enableGibWhenHPBonusHP, 25);
        }
        a.OnDamage(Hit(c.damage));
        ASSERT_TRUE(a._died) << c.what;
        // _gibbed may be unset, and an unset value counts here as not gibbed.
        EXPECT_EQ(a._gibbed.value_or(false), c.gibbed) << c.what;
        // Holds for every case: the dead body becomes a physical object whether it gibs or not.
        EXPECT_TRUE(a._enabledRD) << c.what;
    }
}

TEST(Gibs, TheGibbedDeathSwapsTheEntityInTheMapOfEntities) {
    BrainWorld w;
    Brute& a = w.Make("brute", "o.enableGibWhenHPBelow = 0\n");
    // The death overwrites a._Entity, so the old handle is kept to show later that it is gone from
    // both the engine and the map.
    const EntityHandle old = a._Entity;
    a.OnDamage(Hit(500));
    ASSERT_TRUE(a._gibbed);
    EXPECT_NE(a._Entity, old);
    EXPECT_FALSE(w.eng.Exists(old));
    // The map must follow the swap in both directions: the new handle leads to the same actor, and
    // the old one leads nowhere.
    EXPECT_EQ(w.s->EntityToObject.Find(a._Entity), &a);
    EXPECT_EQ(w.s->EntityToObject.Find(old), nullptr);
    // ElementsAre demands this exact order and nothing else, so each hook ran once, the gib's
    // before the one after the ragdoll.
    EXPECT_THAT(a.notes, ElementsAre("CustomOnGib", "CustomOnDeathAfterRagdoll"));
    EXPECT_TRUE(a._disableDeathSounds) << "the gib sound stands in for the death sound";
}

TEST(Gibs, WithoutAGibModelTheBodyFallsBackToTheRagdoll) {
    BrainWorld w;
    // Set before the hit, so the gib is refused at the moment of death although the health, 400
    // below zero, calls for it.
    w.eng.Bodies().SetGibsFail(true);
    Brute& a = w.Make("brute", "o.enableGibWhenHPBelow = 0\n");
    const EntityHandle old = a._Entity;
    a.OnDamage(Hit(500));
    EXPECT_FALSE(a._gibbed);
    EXPECT_EQ(a._Entity, old);
    EXPECT_TRUE(w.eng.Bodies().IsRagdoll(old));
}

// With DisableGibs on, a bleeding body stays whole, while one marked notBleeding still gibs.
TEST(Gibs, SwitchedOffGibsSpareOnlyBodiesThatDoNotBleed) {
    for (bool bleeds : {true, false}) {
        BrainWorld w;
        w.s->Tweak.AsTable()->Get("GlobalData").AsTable()->Set("DisableGibs", true);
        Brute& a =
            w.Make("brute", std::string("o.enableGibWhenHPBelow = 0\n") + (bleeds ? "" : "o.notBleeding = true\n"));
        a.OnDamage(Hit(500));
        EXPECT_EQ(a._gibbed.value_or(false), !bleeds);
        // True on both paths, since a gib is simulated as a ragdoll too; a._Entity is read after
        // the death and so names whichever body is current.
        EXPECT_TRUE(w.eng.Bodies().IsRagdoll(a._Entity));
    }
}

TEST(Gibs, AnExplosionOnTheBodyGibsItButAShotgunOnlyLowersItsHealth) {
    for (int type : {AttackTypes::Rocket, AttackTypes::Shotgun}) {
        BrainWorld w;
        Brute& a = w.Make("brute", "o.enableGibWhenHPBelow = -50\n");
        // Leaves exactly 0 health, which kills but is not below -50, so the second hit meets a
        // dead, whole body.
        a.OnDamage(Hit(100));
        ASSERT_FALSE(a._gibbed);
        a.OnDamage(Hit(60, type));
        // Damage after death goes on counting from the health left: 0 - 60 = -60 for both types.
        // That is below -50, so only the attack type decides whether the body gibs.
        EXPECT_EQ(a._HealthAfterDeath, -60);
        EXPECT_EQ(a._gibbed.value_or(false), type == AttackTypes::Rocket) << type;
    }
}

// The strength is GibExplosionStrength times a share from 0.2 to 0.25 picked by the draw: 200 *
// 0.2 = 40 for draw 0, and 200 * 0.225 = 45 for draw 0.5.
struct BurstCase {
    double draw;
    double strength;
};

TEST(Gibs, TheGibBurstsOnTheSecondUpdateAtAFifthToAQuarterOfItsStrength) {
    for (const BurstCase& c : {BurstCase{0.0, 40}, BurstCase{0.5, 45}}) {
        BrainWorld w;
        Brute& a = w.Make("brute",
                          "o.enableGibWhenHPBelow = 0\no.DeathTimer = 5\n"
                          "o.s_SubClass = {GibExplosionStrength = 200, GibExplosionRange = 3, "
                          "GibExplosionDeltaY = 0.5}\n");
        a.OnDamage(Hit(500));
        ASSERT_TRUE(a._gibbed);
        // Looked up only after the death, because the gib has an entity of its own.
        const headless::RagdollState* r = w.eng.Bodies().Ragdoll(a._Entity);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->movedByExplosions);
        // The first update must leave the gib alone; the burst belongs to the second.
        a.OnDeathUpdate();
        EXPECT_TRUE(r->selfExplosions.empty());
        // Scripted right before the second update, so that the burst's strength takes this draw
        // and no earlier use of the generator can consume it.
        w.s->Rng.Script({c.draw});
        a.OnDeathUpdate();
        ASSERT_EQ(r->selfExplosions.size(), 1u);
        EXPECT_NEAR(r->selfExplosions[0].strength, c.strength, 1e-9);
        EXPECT_EQ(r->selfExplosions[0].range, 3);
        EXPECT_TRUE(r->movedByExplosions);
        EXPECT_FALSE(a._enableMovedByExplosions);
    }
}

// A brainless object that notes the damage it takes (the player or an item, to a ragdoll).
struct Crate : Derived<Crate, CObject> {
    unsigned Answers() const override { return AnswersDamage; }
    void OnDamage(const DamageCall& h) override { hits.push_back(h.damage); }
    // One entry per call, so the size tells whether the object was hit and how often.
    std::vector<double> hits;
};

// withOther false takes precedence: the report then names no entity, whatever brainOther says.
struct CollisionCase {
    const char* what;
    double own, other;
    bool withOther, brainOther;
    bool damaged;
};

// Damage needs the body's own speed plus 2 to exceed the other's: 5 + 2 = 7 passes against 6, 3 +
// 2 = 5 does not. A NaN speed fails every such comparison and so does no damage.
TEST(RagdollCollisions, ABoneHittingABrainlessObjectFastEnoughDamagesIt) {
    const CollisionCase cases[] = {
        {"5 + 2 above 6", 5, 6, true, false, true},
        {"3 + 2 not above 6", 3, 6, true, false, false},
        {"an object with a brain", 5, 6, true, true, false},
        {"no other entity", 5, 6, false, false, false},
        {"no speeds", std::numeric_limits<double>::quiet_NaN(), 6, true, false, false},
    };
    for (const CollisionCase& c : cases) {
        BrainWorld w;
        Brute& a = w.Make("brute",
                          "o.RagdollCollDamage = 7\n"
                          "o.s_SubClass = {RagdollCollisions = {Bones = {{\"k_head\", \"bone_hit\", true}, "
                          "{\"k_tail\", \"tail\"}}, MinTime = 0.2, MinStren = 1}}\n");
        a.OnDamage(Hit(500));
        // OnCollision is called by hand below, so this checks separately that the dead actor asks
        // for collisions.
        ASSERT_TRUE(a.Answers() & AnswersCollision);
        auto crate = std::make_unique<Crate>();
        crate->_Entity = w.eng.Create(ETypes::Mesh, "crate");
        // The world owns the crate after the move, so the test goes on with a plain pointer.
        auto* target = static_cast<Crate*>(w.s->GObjects.Add("crate", std::move(crate)));
        // The report names the other side only by its entity; this entry ties that handle to the
        // crate.
        w.s->EntityToObject.Set(target->_Entity, target);
        Brute& brained = w.Make("brained");
        CollisionReport r;
        r.other = !c.withOther ? NoEntity : c.brainOther ? brained._Entity : target->_Entity;
        r.ownSpeed = c.own;
        r.otherSpeed = c.other;
        const double before = brained.Health;
        a.OnCollision(r);
        EXPECT_EQ(target->hits.size(), c.damaged && !c.brainOther ? 1u : 0u) << c.what;
        EXPECT_EQ(brained.Health, before) << c.what;
    }
}

TEST(RagdollCollisions, RegisteredBonesPlayTheirSoundAndOthersNothing) {
    BrainWorld w;
    Brute& a = w.Make("brute",
                      "o.s_SubClass = {RagdollCollisions = {Bones = {{\"k_head\", \"bone_hit\", true}, "
                      "{\"k_tail\", \"tail\"}}, MinTime = 0.2, MinStren = 1}}\n");
    a.OnDamage(Hit(500));
    // Both joints exist in the model, but only k_head is listed under Bones; the foot is the
    // unregistered one.
    const int head = w.eng.Models().GetJointIndex(a._Entity, "k_head");
    const int foot = w.eng.Models().GetJointIndex(a._Entity, "k_l_foot");
    const headless::RagdollState* r = w.eng.Bodies().Ragdoll(a._Entity);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->boneReports.size(), 1u) << "the missing bone is skipped";
    EXPECT_EQ(r->boneReports.at(head).minTime, 0.2);
    // Counts over all sounds recorded so far, so the expected 0 and then 1 are running totals.
    auto played = [&] {
        int n = 0;
        for (const auto& s : w.eng.Sounds()) n += s.name == "bone_hit";
        return n;
    };
    CollisionReport report;
    // A collision reports a physics body rather than a joint, hence the conversion.
    report.ownBody = w.eng.Bodies().BodyOf(a._Entity, foot);
    a.OnCollision(report);
    EXPECT_EQ(played(), 0);
    report.ownBody = w.eng.Bodies().BodyOf(a._Entity, head);
    a.OnCollision(report);
    EXPECT_EQ(played(), 1);
}

// The electro weapon's template with the tunables that bodies read.
void AddElectroTemplate(BrainWorld& w, double impulseXZ) {
    // Must be registered before a body is shocked. A ragdollShockTime of 1 gives 30 shaking steps.
    auto electro = std::make_unique<CWeapon>();
    Value sub = Value::NewTable();
    sub.AsTable()->Set("ragdollShockTime", 1);
    sub.AsTable()->Set("ragdollShockStren", 1);
    sub.AsTable()->Set("impulseAfterDeathXZ", impulseXZ);
    sub.AsTable()->Set("impulseAfterDeathY", 0);
    electro->SetField("s_SubClass", sub);
    w.s->Templates.Add("DriverElectro.CWeapon", std::move(electro));
}

TEST(Shaking, TheShockShakesTheJointWithAmplitudesThatSwingAndPushTwiceAsHardDown) {
    BrainWorld w;
    AddElectroTemplate(w, 0);
    Brute& a = w.Make("brute", "o.s_SubClass = {DeathJoints = {\"root\"}}\n");
    a.OnDamage(Hit(500, AttackTypes::Electro));
    ASSERT_EQ(a._ragdollShockTime, 30);
    const int j = a._shakeJoint;
    ASSERT_GE(j, 0);
    std::vector<double> pushes;
    // The death may already have set the joint moving, so each push is measured as the change from
    // the previous velocity.
    double last = w.eng.Bodies().GetVelocitiesFromJoint(a._Entity, j)->y;
    for (int i = 0; i < 7; ++i) {
        a.ShakeStep();
        const double y = w.eng.Bodies().GetVelocitiesFromJoint(a._Entity, j)->y;
        // Rounding to thousandths removes floating-point noise, which lets ElementsAre compare
        // exactly.
        pushes.push_back(std::round((y - last) * 1000) / 1000);
        last = y;
    }
    // Amplitudes 0.01, 0.06, 0.01, -0.04, -0.09, -0.04, 0.01; negative ones doubled.
    EXPECT_THAT(pushes, ElementsAre(0.01, 0.06, 0.01, -0.08, -0.18, -0.08, 0.01));
    // Each step uses up one count: 30 - 7 = 23.
    EXPECT_EQ(a._ragdollShockTime, 23);
}

TEST(Shaking, ASecondShockWaitsForTheFirstToEndAndThenRestartsForThirtySteps) {
    BrainWorld w;
    AddElectroTemplate(w, 0);
    Brute& a = w.Make("brute", "o.s_SubClass = {DeathJoints = {\"root\"}}\n");
    a.OnDamage(Hit(500, AttackTypes::Electro));
    for (int i = 0; i < 5; ++i) a.ShakeStep();
    // Five steps leave 25; a restart would show 30 instead.
    a.Electrize();
    EXPECT_EQ(a._ragdollShockTime, 25) << "still shaking: nothing changes";
    // 25 - 26 = -1: the count has to pass below zero before a new shock is accepted.
    for (int i = 0; i < 26; ++i) a.ShakeStep();
    ASSERT_LT(*a._ragdollShockTime, 0);
    a.Electrize();
    EXPECT_EQ(a._ragdollShockTime, 30);
    // The restart also clears the swing's state, so the amplitudes begin afresh.
    EXPECT_FALSE(a._shakeStr);
}

TEST(Shaking, AJointAtThePlayersOwnPositionIsPushedWithoutDirection) {
    BrainWorld w;
    // A nonzero impulse, so that a velocity of 0 below comes from the missing direction and not
    // from a missing strength.
    AddElectroTemplate(w, 5);
    Brute& a = w.Make();
    // No electro type here, so the Electrize below is the body's first shock.
    a.OnDamage(Hit(500));
    const int j = a.GetAnyJoint();
    const Vec3 p = w.eng.Models().GetJointPos(a._Entity, j);
    // With the player exactly on the joint the horizontal distance is 0, and normalizing it would
    // give 0 / 0, a NaN that would spread into the velocity.
    w.s->PX = p.x, w.s->PY = p.y, w.s->PZ = p.z;
    a.Electrize();
    const auto v = w.eng.Bodies().GetVelocitiesFromJoint(a._Entity, j);
    ASSERT_TRUE(v);
    EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->z));
    EXPECT_EQ(v->x, 0);
    EXPECT_EQ(v->z, 0);
}

TEST(Shaking, AGibbedOrLivingBodyDoesNotShake) {
    BrainWorld w;
    AddElectroTemplate(w, 0);
    Brute& alive = w.Make();
    alive.Electrize();
    // The count must be unset, not just run out: a finished shock would leave a negative number.
    EXPECT_FALSE(alive._ragdollShockTime);
    Brute& gibbed = w.Make("gibbed", "o.enableGibWhenHPBelow = 0\n");
    // The electro hit would shock a whole body, but with threshold 0 this one gibs, and no shock
    // starts.
    gibbed.OnDamage(Hit(500, AttackTypes::Electro));
    EXPECT_TRUE(gibbed._gibbed);
    EXPECT_FALSE(gibbed._ragdollShockTime);
}

}  // namespace
}  // namespace grim::test
