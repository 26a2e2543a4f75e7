// Monster attacks: the hitscan shot's aim and limits, its bookkeeping on the player and on
// monsters, the melee blow's reach and angle, throws straight and ballistic, the ballistic
// functions, and templates with bad attack data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Classes/ActorWorld.h"
#include "Classes/CActor/ThrowVectors.h"
#include "stock/BindToJoint.h"

namespace grim::test {
namespace {

// Monsters built from data lines attack recording targets, and the tests read the outcome from the
// target's damage calls, the session's sounds and log, and the engine's record of pushes, decals
// and velocities. A test usually writes the brain's memory of the enemy by hand and calls one
// attack method directly, so aim and time come from those fields and not from AI frames. Yaw is in
// radians, with 0 facing +Z and pi/2 facing +X, while the angles in data lines are in degrees;
// this factor converts between them.
constexpr double kDeg = std::numbers::pi / 180;

// A target that records the damage it takes; its class name is what the attacks test.
class Target : public Derived<Target, CObject> {
public:
    static void DeclareFields(FieldList<Target>& f) { f.Add("Health", &Target::Health); }
    unsigned Answers() const override { return AnswersDamage; }
    // Only records the call. `Health` stays as it is, so a target takes a whole volley and keeps
    // one entry for each bullet.
    void OnDamage(const DamageCall& hit) override { hits.push_back(hit); }
    double Health = 100;
    std::vector<DamageCall> hits;
};

// A monster with a brain.
class Monster : public Derived<Monster, CActor> {
public:
    static void DeclareHooks(HookList<Monster>& h) { h.Add(&CActorHooks::OnInitTemplate, &Monster::OnInitTemplate); }
    // The tests write aim and time into the brain, so the actor must have one before a test
    // touches it.
    void OnInitTemplate() { SetAIBrain(); }
};

// A monster whose template watches its throws.
class Thrower : public Derived<Thrower, CActor> {
public:
    static void DeclareHooks(HookList<Thrower>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Thrower::OnInitTemplate).Add(&CActorHooks::OnThrow, &Thrower::OnThrow);
    }
    void OnInitTemplate() { SetAIBrain(); }
    void OnThrow(Vec3 v, double yaw, std::optional<double> pitch) {
        // Whether the object is still held is read inside the hook, because the reference is
        // cleared by the time the throw returns and a test could no longer tell.
        throws.push_back({v, yaw, pitch, _objTakenToThrow.get() != nullptr});
    }
    struct Throw {
        Vec3 v;
        double yaw;
        std::optional<double> pitch;
        bool stillHeld;
    };
    std::vector<Throw> throws;
};

// Gives the tests a shooter at the origin and targets that both traces and object lookups can
// find. AddTarget has to finish before the attack is called, since a shot is resolved during the
// call.
struct AttackWorld : ActorWorld {
    // A target of a class at a point, with a pawn sphere that traces strike, in the world.
    Target& AddTarget(const std::string& cls, Vec3 at, const std::string& name = "target") {
        auto t = std::make_unique<Target>();
        // The C++ type is Target in every case; this string alone makes the attack treat it as a
        // player, a monster or an item.
        t->_Class = cls;
        auto* target = static_cast<Target*>(s->GObjects.Add(name, std::move(t)));
        target->_Entity = eng.Create(ETypes::Model, "box");
        eng.Entity().SetPosition(target->_Entity, at);
        eng.Entity().PO_Create(target->_Entity, BodyTypes::Default, 1, 0);
        eng.World().AddEntity(target->_Entity);
        // A trace strikes an entity; this entry leads from the entity back to the object that
        // takes the damage.
        s->EntityToObject.Set(target->_Entity, target);
        return *target;
    }
    // A shooter at the origin facing `yaw`, with the gun record's fields.
    CActor& Shooter(const std::string& gun, double yaw = 0, const std::string& more = "") {
        // `gun` fills the weapon table, and `more` follows its closing brace inside AiParams, so a
        // non-empty `more` must start with a comma.
        CActor& a =
            Spawn<Monster>("shooter", GhoulData("o.AiParams = {aiGoals = {}, weapon = {" + gun + "}" + more + "}\n"));
        // The heading is kept twice, in the actor's own field and in the entity's orientation, and
        // both are set so that they agree.
        a.angle = yaw;
        eng.Entity().SetOrientation(a._Entity, yaw);
        return a;
    }
    // Counts the sounds the session holds as active by their kind, for instance one "FIRE" for a
    // volley of three bullets.
    int Count(const std::string& kind) const {
        return static_cast<int>(std::count_if(s->ActiveSounds.begin(), s->ActiveSounds.end(),
                                              [&](const ActiveSound& x) { return x.kind == kind; }));
    }
    // Matches a part of a line, so tests need not repeat the whole message.
    bool Logged(const std::string& part) const {
        const auto& lines = eng.LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

// The vector must not have length zero, since each component is divided by the length.
Vec3 Unit(Vec3 v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

// ---- the hitscan aim ----

struct AimCase {
    const char* name;
    Vec3 shootTarget;
    Vec3 expectedDir;  // the direction the shot leaves along
};

// Each case puts the target 20 units along the direction the shot should take, not at the aim
// point. For an aim 90 degrees to the side that is (17.32, 0, 10), on the 60 degree limit, so a
// shot that ignored the limit would miss it and record no hit.
TEST(HitscanAim, TheShotLeavesWithinTheYawAndPitchLimits) {
    const double s60 = std::sin(60 * kDeg), c60 = std::cos(60 * kDeg);
    const AimCase cases[] = {
        {"90 degrees to the side leaves at 60", {10, 0, 1e-9}, {s60, 0, c60}},
        {"90 degrees to the other side", {-10, 0, 1e-9}, {-s60, 0, c60}},
        {"70 degrees up leaves at 60 up", {1e-9, 10 * std::sin(70 * kDeg), 10 * std::cos(70 * kDeg)}, {0, s60, c60}},
        {"within the limits it goes straight", {3, 1, 8}, Unit({3, 1, 8})},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.name);
        AttackWorld w;
        CActor& a = w.Shooter("spreadAngle = 0, maxDist = 100, bulletsPerShot = 1, damagePerBullet = 10");
        a.Brain()->_enemyLastSeenShootTarget = c.shootTarget;
        const Vec3 d = c.expectedDir;
        Target& t = w.AddTarget("CActor", {d.x * 20, d.y * 20, d.z * 20});
        a.WeaponFire();
        // Must stop the test on failure, since the lines below read the first hit.
        ASSERT_EQ(t.hits.size(), 1u);
        const Vec3 got = Unit(*t.hits[0].at);  // the muzzle is at the origin: the hit lies on the ray
        EXPECT_NEAR(got.x, d.x, 1e-6);
        EXPECT_NEAR(got.y, d.y, 1e-6);
        EXPECT_NEAR(got.z, d.z, 1e-6);
        EXPECT_EQ(t.hits[0].attackType, AttackTypes::AIFar);
        EXPECT_EQ(t.hits[0].attacker, &a);
    }
}

TEST(HitscanAim, WithoutAShootTargetItFiresAlongTheFacing) {
    struct Case {
        const char* name;
        std::optional<Vec3> shootTarget;
        Vec3 expected;
    };
    // Facing +x, 10 to the enemy: the aim point lies 12 along the facing from the ground point.
    const Case cases[] = {
        {"X 0: at the target's height", Vec3{0, 2.4, 5}, Unit({12, 2.4, 0})},
        {"before any goal set it: at the muzzle's height", std::nullopt, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttackWorld w;
        CActor& a =
            w.Shooter("spreadAngle = 0, maxDist = 100, bulletsPerShot = 1, damagePerBullet = 10", std::numbers::pi / 2);
        a.Brain()->_enemyLastSeenShootTarget = c.shootTarget;
        // Sets the length of the fallback aim, which reaches 2 beyond this distance.
        a.Brain()->_distToNearestEnemy = 10;
        const Vec3 d = c.expected;
        Target& t = w.AddTarget("CActor", {d.x * 20, d.y * 20, d.z * 20});
        a.WeaponFire();
        ASSERT_EQ(t.hits.size(), 1u);
        const Vec3 got = Unit(*t.hits[0].at);
        EXPECT_NEAR(got.x, d.x, 1e-6);
        EXPECT_NEAR(got.y, d.y, 1e-6);
        EXPECT_NEAR(got.z, d.z, 1e-6);
    }
}

// ---- the hitscan bookkeeping ----

TEST(HitscanHits, BulletsOnThePlayerPlayOneImpactSampleAndPushOnce) {
    // Two volley sizes show that the damage grows with the number of bullets while the impact
    // sample, the push and the fire sound stay at one.
    for (int bullets : {2, 3}) {
        SCOPED_TRACE(bullets);
        AttackWorld w;
        CActor& a = w.Shooter("spreadAngle = 0, maxDist = 100, bulletsPerShot = " + std::to_string(bullets) +
                              ", damagePerBullet = 10, PO_HitForce = 50");
        a.Brain()->_enemyLastSeenShootTarget = Vec3{1e-9, 0, 10};
        // An arbitrary time that is easy to recognise in the two stamps checked at the end.
        a.Brain()->_currentTime = 7;
        Target& player = w.AddTarget("CPlayer", {0, 0, 10});
        // Two samples are offered, so the count below matches on their common prefix and accepts
        // either.
        player.SetField("SoundHitByBullet", Value::List({"flesh1", "flesh2"}));
        a.WeaponFire();

        ASSERT_EQ(player.hits.size(), static_cast<std::size_t>(bullets));
        for (const DamageCall& h : player.hits) {
            // The damage of 10 varies by up to a tenth either way, for each bullet.
            EXPECT_GE(h.damage, 9);
            EXPECT_LE(h.damage, 11);
        }
        int impacts = 0;
        // The comparison is true only if the name begins with the prefix, and adds 1 or 0.
        for (const auto& snd : w.eng.Sounds()) impacts += snd.name.rfind("impacts/flesh", 0) == 0;
        EXPECT_EQ(impacts, 1);
        EXPECT_EQ(w.Count("FIRE"), 1);
        EXPECT_EQ(w.Count("RICOCHET"), 0);  // no wall was struck
        const auto& pushes = w.eng.Impact().Pushes();
        ASSERT_EQ(pushes.size(), 1u);
        EXPECT_EQ(pushes[0].entity, player._Entity);
        EXPECT_NEAR(pushes[0].impulse.z, 50, 1e-9);  // the player takes no modifier
        EXPECT_EQ(a.Brain()->_lastHitTime, 7);
        // A volley that hits stamps the time of the last miss as well, so that field alone does
        // not tell a miss from a hit.
        EXPECT_EQ(a.Brain()->_lastMissedTime, 7);
    }
}

TEST(HitscanHits, MonsterOnMonsterDamageAndPushCarryTheTunablePerBullet) {
    AttackWorld w;
    // With 0.5 each bullet does 10 * 0.5 = 5, give or take a tenth, which gives the limits 4.5 and
    // 5.5. The damage takes the factor once, but the push takes it once per bullet: 40 * 0.5 * 0.5
    // = 10.
    w.s->Tweak.AsTable()->Set("MonsterMonsterDamageModif", 0.5);
    CActor& a = w.Shooter("spreadAngle = 0, maxDist = 100, bulletsPerShot = 2, damagePerBullet = 10, PO_HitForce = 40");
    a.Brain()->_enemyLastSeenShootTarget = Vec3{1e-9, 0, 10};
    Target& monster = w.AddTarget("CActor", {0, 0, 10});
    a.WeaponFire();
    ASSERT_EQ(monster.hits.size(), 2u);
    for (const DamageCall& h : monster.hits) {
        EXPECT_GE(h.damage, 4.5);
        EXPECT_LE(h.damage, 5.5);
    }
    const auto& pushes = w.eng.Impact().Pushes();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_NEAR(pushes[0].impulse.z, 40 * 0.25, 1e-9);  // compounded over the two bullets
}

TEST(HitscanHits, AnItemTakesAWallImpactAndWaterTakesNone) {
    AttackWorld w;
    CActor& a = w.Shooter("spreadAngle = 0, maxDist = 100, bulletsPerShot = 1, damagePerBullet = 10");
    a.Brain()->_enemyLastSeenShootTarget = Vec3{1e-9, 0, 10};
    Target& item = w.AddTarget("CItem", {0, 0, 10});
    // The draws are used in this order, so a new draw anywhere in the shot shifts the later ones
    // and changes the ricochet roll or the sample.
    w.s->Rng.Script({0.5, 0.5, 0.5, 0.1, 0.0});  // spread (2), damage, ricochet roll 11, first sample
    a.WeaponFire();
    ASSERT_EQ(item.hits.size(), 1u);
    const auto& decals = w.eng.Impact().Decals();
    ASSERT_EQ(decals.size(), 1u);
    EXPECT_EQ(decals[0].entity, item._Entity);
    EXPECT_EQ(w.Count("RICOCHET"), 1);
    // The ricochet is heard at the point of the hit, which the damage call also carries.
    EXPECT_EQ(w.s->ActiveSounds.back().at, *item.hits[0].at);
    ASSERT_FALSE(w.eng.Sounds().empty());
    EXPECT_EQ(w.eng.Sounds().back().name, "impacts/bullet-stone");

    // A water entity without an object: no mark.
    AttackWorld w2;
    CActor& b = w2.Shooter("spreadAngle = 0, maxDist = 100, bulletsPerShot = 1, damagePerBullet = 10");
    b.Brain()->_enemyLastSeenShootTarget = Vec3{1e-9, 0, 10};
    // No object is registered for this entity, so the shot meets plain world geometry, and only
    // the water flag set below keeps the mark away.
    const EntityHandle water = w2.eng.Create(ETypes::Mesh, "pond");
    w2.eng.World().AddEntity(water);
    w2.eng.Entity().SetPosition(water, {0, 0, 10});
    ASSERT_TRUE(w2.eng.Impact().SetBox(water, {5, 1, 1}));
    w2.eng.Impact().SetWater(water, true);
    b.WeaponFire();
    EXPECT_TRUE(w2.eng.Impact().Decals().empty());
}

// ---- bad data ----

TEST(AttackData, AGunWithAbsurdNumbersIsPassedOverAndShootsNothing) {
    // Each record spoils one field and leaves the others usable: a negative, huge or fractional
    // bullet count, a negative spread, a negative or huge distance, and a missing damage. Any one
    // of them makes the whole record count as absent.
    const char* guns[] = {
        "spreadAngle = 0, maxDist = 100, bulletsPerShot = -3, damagePerBullet = 10",
        "spreadAngle = 0, maxDist = 100, bulletsPerShot = 1e9, damagePerBullet = 10",
        "spreadAngle = 0, maxDist = 100, bulletsPerShot = 2.5, damagePerBullet = 10",
        "spreadAngle = -20, maxDist = 100, bulletsPerShot = 1, damagePerBullet = 10",
        "spreadAngle = 0, maxDist = -1, bulletsPerShot = 1, damagePerBullet = 10",
        "spreadAngle = 0, maxDist = 1e300, bulletsPerShot = 1, damagePerBullet = 10",
        "spreadAngle = 0, maxDist = 100, bulletsPerShot = 1",
    };
    for (const char* gun : guns) {
        SCOPED_TRACE(gun);
        AttackWorld w;
        CActor& a = w.Shooter(gun);
        a.Brain()->_enemyLastSeenShootTarget = Vec3{1e-9, 0, 10};
        // The target stands right in the line of fire, so an empty hit list comes from the
        // rejected record and not from a poor aim.
        Target& t = w.AddTarget("CActor", {0, 0, 10});
        a.WeaponFire();
        EXPECT_TRUE(t.hits.empty());
        EXPECT_EQ(w.Count("FIRE"), 0);
        EXPECT_TRUE(w.Logged("WeaponFire without a gun record"));
    }
}

TEST(AttackData, WithoutWeaponDamageOrAThrowableNothingHappensButALogLine) {
    AttackWorld w;
    CActor& a = w.Spawn<Monster>(
        "a", GhoulData("o.AiParams = {aiGoals = {}, attackRange = 3, ThrowableItem = \"Nope.CItem\"}\n"));
    Target& t = w.AddTarget("CPlayer", {0, 0, 1});
    a.Brain()->r_closestEnemy = Ref<CObject>(&t);
    // The two arguments are knockback speeds, not damage, so they do not make up for the missing
    // `weaponDamage` even with the target well within range.
    a.damage(5, 5);
    EXPECT_TRUE(t.hits.empty());
    EXPECT_TRUE(w.Logged("damage without weaponDamage"));
    a.TakeToThrow();
    a.ThrowImmid();
    // A failed take leaves nothing in the hand; both calls only log the template name they could
    // not find.
    EXPECT_FALSE(a._objTakenToThrow);
    EXPECT_TRUE(w.Logged("TakeToThrow without a throwable template 'Nope.CItem'"));
    EXPECT_TRUE(w.Logged("ThrowImmid without a throwable template 'Nope.CItem'"));
}

// ---- the melee blow ----

TEST(MeleeBlow, LandsWithinTheReachAndTheWholeAngle) {
    struct Case {
        const char* name;
        double dist, degrees;
        bool lands;
    };
    // The reach of 2 is inclusive. The angle is measured to each side of the facing, so a blow
    // covers 240 degrees in all and leaves out the 120 degrees behind the actor.
    const Case cases[] = {
        {"ahead at exactly the reach", 2, 0, true},    {"just beyond the reach", 2.01, 0, false},
        {"119.9 degrees to one side", 1, 119.9, true}, {"119.9 degrees to the other", 1, -119.9, true},
        {"120.1 degrees off", 1, 120.1, false},        {"behind", 1, 180, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttackWorld w;
        CActor& a =
            w.Spawn<Monster>("a", GhoulData("o.AiParams = {aiGoals = {}, weaponDamage = 12, weaponRange = 2}\n"));
        Target& t = w.AddTarget("CItem", {});
        // The entity stays at the origin and only the `Pos` field moves. With yaw 0 facing +Z, the
        // sine gives X and the cosine gives Z.
        t.SetField("Pos", ToValue(Vec3{c.dist * std::sin(c.degrees * kDeg), 0, c.dist * std::cos(c.degrees * kDeg)}));
        a.Brain()->r_closestEnemy = Ref<CObject>(&t);
        a.Brain()->_currentTime = 3;
        a.damage();
        ASSERT_EQ(t.hits.size(), c.lands ? 1u : 0u);
        if (c.lands) {
            EXPECT_EQ(t.hits[0].damage, 12);
            EXPECT_EQ(t.hits[0].attackType, AttackTypes::AIClose);
            EXPECT_EQ(a.Brain()->_lastHitTime, 3);
        } else {
            // A blow that falls short still stamps its time, but as a miss.
            EXPECT_EQ(a.Brain()->_lastMissedTime, 3);
        }
    }
}

TEST(MeleeBlow, KnocksBackOnlyThePlayer) {
    for (const char* cls : {"CPlayer", "CItem"}) {
        SCOPED_TRACE(cls);
        AttackWorld w;
        CActor& a =
            w.Spawn<Monster>("a", GhoulData("o.AiParams = {aiGoals = {}, weaponDamage = 12, attackRange = 2}\n"));
        Target& t = w.AddTarget(cls, {});
        t.SetField("Pos", ToValue(Vec3{0, 0, 1}));
        a.Brain()->r_closestEnemy = Ref<CObject>(&t);
        // The first argument is the speed away from the attacker and the second the speed upwards,
        // each varied by a tenth: 6 gives 5.4 to 6.6 along Z, and 3 gives at least 2.7 along Y.
        a.damage(6, 3);
        ASSERT_EQ(t.hits.size(), 1u);
        const Vec3 v = w.eng.Entity().GetVelocity(t._Entity);
        const auto* body = w.eng.Impact().BodyOf(t._Entity);
        if (std::string(cls) == "CPlayer") {
            EXPECT_NEAR(v.x, 0, 1e-9);
            EXPECT_GE(v.z, 6 * 0.9);
            EXPECT_LE(v.z, 6 * 1.1);
            EXPECT_GE(v.y, 3 * 0.9);
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->flyingFor, 0.3);
        } else {
            // The item takes the damage like the player but is not moved.
            EXPECT_EQ(v, (Vec3{}));
            EXPECT_EQ(body, nullptr);
        }
    }
}

// ---- the ballistic functions ----

TEST(ThrowVectors, TheBallisticNumbers) {
    const double g = 9.81;
    // On level ground the speed is sqrt(g * d / sin(2 * angle)): sqrt(98.1) = 9.9045 at 45
    // degrees. A target 2 higher needs sqrt(981 / (10 - 2)) = 11.0736.
    EXPECT_NEAR(CalcThrowVectorGivenAngle(g, 10, 45, 0, std::nullopt).value, 9.9045, 1e-4);
    EXPECT_NEAR(CalcThrowVectorGivenAngle(g, 10, 45, 0, 2).value, 11.0736, 1e-4);
    // Here the speed is given and `value` is the pitch in radians: 9.81 * 10 / (2 * 15 * 15) =
    // 0.218.
    EXPECT_NEAR(CalcThrowVectorGivenVelocity(g, 10, 15, 0, std::nullopt, 45 * kDeg).value, 0.218, 1e-4);
    // The plane angle turns the launch from +X towards +Z.
    const ThrowVector up = CalcThrowVectorGivenAngle(g, 10, 45, std::numbers::pi / 2, std::nullopt);
    EXPECT_NEAR(up.v.x, 0, 1e-9);
    EXPECT_NEAR(up.v.z, up.value * std::cos(45 * kDeg), 1e-9);
    // Clamped to the pitch limit.
    EXPECT_NEAR(CalcThrowVectorGivenVelocity(g, 100, 5, 0, std::nullopt, 45 * kDeg).value, 45 * kDeg, 1e-12);
}

TEST(ThrowVectors, DegenerateInputsGiveFiniteVelocities) {
    const double g = 9.81;
    struct Case {
        const char* name;
        ThrowVector got;
        std::optional<double> value;
    };
    // At 45 degrees and distance 10 the arc's line rises only 10, so a height of 20 makes the
    // squared speed negative. An angle of 0 divides by sin(0), and a speed of 0 divides by zero as
    // well, hence the fixed 8 and the pitch limit.
    const Case cases[] = {
        // A height the arc cannot reach: the level-ground speed.
        {"negative square", CalcThrowVectorGivenAngle(g, 10, 45, 0, 20), std::sqrt(10 * g)},
        {"angle 0: not finite, then 8", CalcThrowVectorGivenAngle(g, 10, 0, 0, std::nullopt), 8},
        {"distance 0 is 0.1", CalcThrowVectorGivenAngle(g, 0, 45, 0, std::nullopt), std::sqrt(0.1 * g)},
        {"negative distance is 0.1", CalcThrowVectorGivenVelocity(g, -3, 10, 0, 1, 45 * kDeg), 45 * kDeg},
        {"speed 0 pitches at the limit", CalcThrowVectorGivenVelocity(g, 5, 0, 0, std::nullopt, 30 * kDeg), 30 * kDeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked apart from `value`, because the velocity is what reaches the physics and must
        // hold no NaN or infinity.
        EXPECT_TRUE(std::isfinite(c.got.v.x) && std::isfinite(c.got.v.y) && std::isfinite(c.got.v.z));
        EXPECT_NEAR(c.got.value, *c.value, 1e-9);
    }
}

// ---- throws ----

struct ThrowWorld : AttackWorld {
    // Registered before any thrower is spawned, so that the template name in the thrower's data
    // can be resolved.
    ThrowWorld() { s->Templates.Add("Stone.CItem", std::make_unique<Stone>()); }
    // The thrown object: an entity of its own at its `Pos`.
    class Stone : public Derived<Stone, CObject> {
    public:
        void Apply() override {
            // Apply may run more than once on the same object; the entity is made the first time
            // only, while the position is taken from `Pos` on each run.
            if (_Entity == NoEntity) {
                _Entity = Ctx().E.entity->Create(ETypes::Model, "stone");
                Ctx().E.world->AddEntity(_Entity);
            }
            Vec3 p;
            if (FromValue(GetField("Pos"), p)) Ctx().E.entity->SetPosition(_Entity, p);
        }
    };
    // `more` follows the last parameter inside AiParams and must start with a comma.
    Thrower& Spawner(const std::string& more) {
        return Spawn<Thrower>("thrower", GhoulData("o.AiParams = {aiGoals = {}, ThrowableItem = \"Stone.CItem\", "
                                                   "throwItemBindTo = \"r_l_bark\"" +
                                                   more + "}\n"));
    }
};

TEST(Throwing, AStraightThrowGoesExactlyAtTheTargetAndOnThrowSeesTheObjectStillHeld) {
    ThrowWorld w;
    Thrower& a = w.Spawner(", throwVelocity = 20");
    auto stone = w.s->Templates.CloneTemplate("Stone.CItem");
    // The stone starts at a height of 1.2, which is also how far above the enemy's ground point a
    // throw aims. The path is therefore level, and all of the speed of 20 goes into Z.
    stone->SetField("Pos", ToValue(Vec3{0, 1.2, 0}));
    CObject* obj = w.s->GObjects.Add("stone", std::move(stone));
    obj->Apply();
    a._objTakenToThrow = Ref<CObject>(obj);
    a.Brain()->_enemyLastSeenPoint = {0, 0, 10};
    EXPECT_EQ(a.ThrowTaken({}, true), 0);
    EXPECT_EQ(w.eng.Entity().GetVelocity(obj->_Entity), (Vec3{0, 0, 20}));
    ASSERT_EQ(a.throws.size(), 1u);
    // The hook runs before the reference is let go: still held inside OnThrow, gone after the
    // call.
    EXPECT_TRUE(a.throws[0].stillHeld);
    EXPECT_EQ(a.throws[0].v, (Vec3{0, 0, 20}));
    EXPECT_FALSE(a._objTakenToThrow);
    EXPECT_TRUE(obj->GetField("_enabled").Truthy());
}

TEST(Throwing, AStraightThrowBehindLeavesAtTheYawLimitOnTheTargetsSide) {
    ThrowWorld w;
    Thrower& a = w.Spawner(", throwVelocity = 10, throwMaxAngleYawDiff = 30");
    a.ThrowImmid({}, true);  // nothing aimed yet: at the actor's own ground point
    // This point lies about 150 degrees off the facing, on the +X side. The yaw is cut to 30
    // degrees and keeps its positive sign, so the throw does not go straight at the target.
    a.Brain()->_enemyLastSeenPoint = {5, 0, -10};
    a.ThrowImmid({}, true);
    ASSERT_EQ(a.throws.size(), 2u);
    EXPECT_NEAR(a.throws[1].yaw, 30 * kDeg, 1e-9);
}

TEST(Throwing, ABallisticThrowAtAnEnemyTwoAwayIsComputedForFourLessTheDistMinus) {
    ThrowWorld w;
    Thrower& a = w.Spawner(", throwAngle = 45, throwDistMinus = 1");
    a.Brain()->_enemyLastSeenPoint = {0, 0, 2};
    // Giving this field a value makes the throw store its launch velocity there, which the test
    // compares below.
    a._getVelOnly = Vec3{};
    a.ThrowImmid();
    ASSERT_EQ(a.throws.size(), 1u);
    EXPECT_FALSE(a.throws[0].pitch);
    const Vec3 start =
        w.eng.Models().TransformPointByJoint(a._Entity, w.eng.Models().GetJointIndex(a._Entity, "r_l_bark"), {});
    // The ballistic functions measure the plane angle from +X towards +Z, so Z comes first here,
    // unlike a yaw. The direction and height are taken from the joint, but the distance of 3 is
    // the raised minimum of 4 less `throwDistMinus` of 1.
    const double plane = std::atan2(2 - start.z, -start.x);
    const ThrowVector expected = CalcThrowVectorGivenAngle(9.81, 3, 45, plane, 1.2 - start.y);
    ASSERT_TRUE(a._getVelOnly);
    EXPECT_NEAR(a._getVelOnly->x, expected.v.x, 1e-9);
    EXPECT_NEAR(a._getVelOnly->y, expected.v.y, 1e-9);
    EXPECT_NEAR(a._getVelOnly->z, expected.v.z, 1e-9);
}

TEST(Throwing, ACarriedObjectStaysAtTheJointUntilThrownAndATakenOneReplacesIt) {
    ThrowWorld w;
    Thrower& a = w.Spawner(", throwVelocity = 12, hideMesh = \"rock\"");
    // Taking an object also starts `_proc`, which carries it along with the joint from frame to
    // frame.
    a.TakeToThrow();
    CObject* first = a._objTakenToThrow.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(a._proc);
    a.TakeToThrow();
    CObject* second = a._objTakenToThrow.get();
    EXPECT_NE(second, first);
    // Taking again while an object is held kills the first one, so none is left hanging in the
    // world.
    EXPECT_TRUE(first->Killed());

    // Both the field and the entity are moved, then one frame runs, because the carried object
    // follows the joint only when the frame updates it.
    a.Pos = {3, 0, 0};
    w.eng.Entity().SetPosition(a._Entity, a.Pos);
    w.Steps(1);
    const int hand = w.eng.Models().GetJointIndex(a._Entity, "r_l_bark");
    EXPECT_EQ(w.eng.GetPosition(second->_Entity), w.eng.Models().GetJointPos(a._Entity, hand));
    const auto* body = w.eng.Impact().BodyOf(a._Entity);
    ASSERT_NE(body, nullptr);
    EXPECT_THAT(body->hiddenMeshes, ::testing::ElementsAre("rock"));

    a.ThrowTaken({}, true);
    // The carrying must end with the throw, or the next frame would pull the object back to the
    // hand.
    EXPECT_FALSE(a._proc);
    EXPECT_FALSE(a._objTakenToThrow);
    EXPECT_EQ(a.ThrowTaken(), a.angle);  // nothing carried: nothing thrown
}

TEST(Throwing, AHeadingThatIsNotANumberNeverGivesANaNVelocity) {
    for (bool straight : {true, false}) {
        SCOPED_TRACE(straight);
        ThrowWorld w;
        Thrower& a = w.Spawner(", throwVelocity = 12");
        // The heading is NaN and the enemy's point infinite, so both throw modes start from
        // numbers that cannot give a usable direction.
        a.angle = std::numeric_limits<double>::quiet_NaN();
        a.Brain()->_enemyLastSeenPoint = {std::numeric_limits<double>::infinity(), 0, 3};
        a.ThrowImmid({}, straight);
        ASSERT_EQ(a.throws.size(), 1u);
        bool anyStone = false;
        // ThrowImmid leaves the test no reference to the stone, so it is searched for among the
        // session's objects, passing over actors and objects without an entity.
        w.s->GObjects.Elements([&](const CObject& o) {
            if (o._Entity == NoEntity || o.IsActor()) return;
            const Vec3 v = w.eng.Entity().GetVelocity(o._Entity);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            anyStone = true;
        });
        // Without this the test would also pass if no stone had been made, since the checks above
        // would never run.
        EXPECT_TRUE(anyStone);
        EXPECT_TRUE(w.Logged("the object drops"));
    }
}

}  // namespace
}  // namespace grim::test
