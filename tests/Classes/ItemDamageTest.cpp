// Item damage and the break: the timer of the break, explosion chains, treasures, death zones,
// breaks by impact with their strengths and sounds, and damage given on the first collision.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/ItemWorld.h"
#include "stock/Explosion.h"

namespace grim::test {
namespace {

// A collision report of a given relative speed, hitting from above.
CollisionReport Hit(double speed, EntityHandle other = NoEntity) {
    return {.at = {},
            .normal = {0, 1, 0},
            .other = other,
            .relVelocity = {0, -speed, 0},
            .relSpeed = speed,
            .ownSpeed = speed,
            .otherSpeed = 0};
}

// A Destroy table for an item that breaks by impact at speed m or faster; an m of 0 or less turns
// that break off. Strength is the full value, of which a hit near m gives only a part.
Value Impact(double m) {
    Value d = Value::NewTable();
    d.AsTable()->Set("MinSpeedOnCollision", m);
    d.AsTable()->Set("Strength", 300);
    return d;
}

// The damage of 30 takes the urn's health of 10 below zero and counts it at once. The break itself
// waits for the timer, so the entity still exists until a step has run.
TEST(ItemDamage, ABreakRunsAtTheNextTimerRunAndCountsOnce) {
    ItemWorld w;
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0});
    const EntityHandle e = urn._Entity;
    urn.OnDamage({.damage = 30, .attackType = AttackTypes::Shotgun});
    EXPECT_EQ(w.Game().PlayerDestroyedItems, 1);
    EXPECT_TRUE(w.eng.Exists(e));
    urn.OnDamage({.damage = 30});  // at 0 or below: no second break
    w.Steps(1);
    EXPECT_TRUE(urn.Killed());
    EXPECT_EQ(w.Game().PlayerDestroyedItems, 1);
    // Two hits, one break: the second found the health already spent and neither counted nor
    // started another.
    EXPECT_EQ(w.eng.ItemBodies().Breaks().size(), 1u);
    EXPECT_EQ(w.eng.ItemBodies().Breaks()[0].pack, "../Data/Items/urn_shards");
}

TEST(ItemDamage, AnExplosionBreaksAfterTheAverageDelay) {
    struct Case {
        std::optional<double> variation;
        double draw;
        int steps;
    };
    // 5 ± 3 draws a whole number of 2 to 8.
    for (const Case c : {Case{std::nullopt, 0, 5}, Case{3, 0.0, 2}, Case{3, 0.99, 8}}) {
        ItemWorld w;
        auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0});
        if (c.variation) urn.Destroy->AverageVariation = c.variation;
        // Scripted after the urn is added, so that nothing drawn while it spawns can use up the
        // value. A draw of 0 gives the shortest delay, 2 steps, and 0.99 the longest, 8.
        w.s->Rng.Script({c.draw});
        urn.OnDamage({.damage = 30, .attackType = AttackTypes::Explosion});
        // Stopping one step short pins the exact step: with a delay of 8 the urn is still whole
        // after 7 steps and gone after the eighth.
        w.Steps(c.steps - 1);
        EXPECT_FALSE(urn.Killed()) << c.steps;
        w.Steps(1);
        EXPECT_TRUE(urn.Killed()) << c.steps;
    }
}

// Damage of the OutOfLevel type kills inside the call, with no step needed, and leaves neither a
// break nor a count. An item with Immortal set loses no health to ordinary damage.
TEST(ItemDamage, OutOfLevelKillsWithoutBreakOrCountAndACustomHookKeepsIt) {
    ItemWorld w;
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0});
    urn.OnDamage({.damage = 99999, .attackType = AttackTypes::OutOfLevel});
    EXPECT_TRUE(urn.Killed());
    EXPECT_EQ(w.Game().PlayerDestroyedItems, 0);
    EXPECT_TRUE(w.eng.ItemBodies().Breaks().empty());
    auto& tough = w.Add("Urn.CItem", "Tough", {0, 0, 0}, {{"Immortal", true}});
    tough.OnDamage({.damage = 99});
    EXPECT_EQ(tough.Health, 10);
}

// Health minus NaN would be NaN, which compares false with every bound, so the urn could never be
// found broken again. Such damage has to be dropped before it reaches the health.
TEST(ItemDamage, DamageThatIsNoFiniteNumberIsIgnored) {
    ItemWorld w;
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0});
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        urn.OnDamage({.damage = d});
    EXPECT_EQ(urn.Health, 10);
}

// The urns stand 2 apart and a blast reaches 3, so A's blast hits B but not C at 4, and C goes off
// only through B. Far, at 40, is out of reach of them all.
TEST(ItemDamage, AChainOfBreakablesGoesOffAFewStepsApart) {
    ItemWorld w;
    Value d = Value::NewTable();
    d.AsTable()->Set("ExplosionStrength", 500);
    d.AsTable()->Set("ExplosionRadius", 3);
    d.AsTable()->Set("AverageDelay", 4);
    auto& a = w.Add("Urn.CItem", "A", {0, 0, 0}, {{"Destroy", d}});
    auto& b = w.Add("Urn.CItem", "B", {2, 0, 0}, {{"Destroy", d}});
    auto& c = w.Add("Urn.CItem", "C", {4, 0, 0}, {{"Destroy", d}});
    auto& far = w.Add("Urn.CItem", "Far", {40, 0, 0}, {{"Destroy", d}});
    // Plain damage breaks A at the next step; AverageDelay holds back only the urns hit by an
    // explosion.
    a.OnDamage({.damage = 20});
    w.Steps(1);
    EXPECT_TRUE(a.Killed());
    EXPECT_LE(b.Health, 0);
    EXPECT_FALSE(b.Killed());
    // B's delay of 4 steps runs from A's break in step 1, so B goes in step 5 and C, hit by B, in
    // step 9.
    w.Steps(4);
    EXPECT_TRUE(b.Killed());
    w.Steps(4);
    EXPECT_TRUE(c.Killed());
    EXPECT_FALSE(far.Killed());
    EXPECT_EQ(w.Game().PlayerDestroyedItems, 3);
    EXPECT_EQ(w.eng.ItemBodies().Blasts().size(), 3u);
}

TEST(ItemDamage, AnExplosionDamagesEachObjectOnceAndAbsurdOnesNothing) {
    ItemWorld w;
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"Health", 1000}});
    // The last argument is the damage given: 1000 - 40 = 960.
    Explosion(*w.s, {0, 0, 0}, 100, 5, nullptr, AttackTypes::Explosion, 40);
    EXPECT_EQ(urn.Health, 960);
    // Each bad value is tried once as the strength and once as the radius. These eight calls take
    // nothing, so the final 920 is the first blast and the huge but finite one, 40 each.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), -1.0, 0.0, std::numeric_limits<double>::infinity()}) {
        Explosion(*w.s, {0, 0, 0}, bad, 5, nullptr, AttackTypes::Explosion, 40);
        Explosion(*w.s, {0, 0, 0}, 100, bad, nullptr, AttackTypes::Explosion, 40);
    }
    Explosion(*w.s, {0, 0, 0}, 1e300, 1e300, nullptr, AttackTypes::Explosion, 40);  // capped radius
    EXPECT_EQ(urn.Health, 920);
}

TEST(ItemDamage, TreasuresDropAsMoneyItemsAndAreThrownOnce) {
    ItemWorld w;
    // Both money templates must be registered before the break, because the dropped items are made
    // from them.
    w.s->Templates.Add("TreasureGold.CItem", std::make_unique<TestPickup>());
    w.s->Templates.Add("TreasureSilver.CItem", std::make_unique<TestPickup>());
    Value d = Value::NewTable();
    d.AsTable()->Set("Treasures", Value::List({Value::List({2, "g"}), Value::List({1, "s"}), Value::List({1e9, "x"})}));
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"Destroy", d}});
    const std::size_t before = w.s->GObjects.LiveCount();
    urn.OnDamage({.damage = 20});
    w.Steps(1);
    // The urn leaves (-1) and two "g" and one "s" arrive (+3). The kind "x" drops nothing,
    // whatever its count of 1e9.
    EXPECT_EQ(w.s->GObjects.LiveCount(), before - 1 + 3);
}

// With a RespawnTime the break takes away the entity but does not kill the object. It waits with
// Place 1 and no entity, then returns to Place 0 with a new entity and full health.
TEST(ItemDamage, ABrokenItemWithARespawnTimeComesBackWithItsEntity) {
    ItemWorld w;
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"RespawnTime", 1}});
    urn.OnDamage({.damage = 20});
    w.Steps(1);
    EXPECT_FALSE(urn.Killed());
    EXPECT_EQ(urn._Entity, NoEntity);
    EXPECT_EQ(urn.Place, 1);
    // A second is 30 steps; one more lets the respawn run.
    w.Steps(31);
    EXPECT_EQ(urn.Place, 0);
    EXPECT_NE(urn._Entity, NoEntity);
    EXPECT_EQ(urn.Health, 10);
}

TEST(ItemDeathZone, ABrokenItemFallingIntoADeathZoneIsNotCountedTwice) {
    ItemWorld w;
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"NotCountable", true}});
    urn.InDeathZone({0, 0, 0}, "pit");
    EXPECT_TRUE(urn.Killed());
    EXPECT_EQ(w.Game().PlayerDestroyedItems, 1);  // counted even when not countable
    auto& broken = w.Add("Urn.CItem", "Broken", {0, 0, 0});
    broken.OnDamage({.damage = 20});
    EXPECT_EQ(w.Game().PlayerDestroyedItems, 2);
    // The damage has already counted this urn, so the zone must leave the count at 2 although the
    // break has not run yet.
    broken.InDeathZone({0, 0, 0}, "water_pit");
    EXPECT_EQ(w.Game().PlayerDestroyedItems, 2);
    // An item with this DestroyPack is killed by the zone like the others but is not counted.
    auto& scrap = w.Add("Urn.CItem", "Scrap", {0, 0, 0}, {{"DestroyPack", "kolek_zlom.dat"}});
    scrap.InDeathZone({0, 0, 0}, "pit");
    EXPECT_TRUE(scrap.Killed());
    EXPECT_EQ(w.Game().PlayerDestroyedItems, 2);
}

// An urn that its template's own damage rule keeps whole.
class KeptUrn : public Derived<KeptUrn, CItem> {
public:
    // Puts the member in the item's CustomOnDamage hook. Its answer of true means the damage has
    // been dealt with, so the usual handling, which would kill or break the urn, does not follow.
    static void DeclareHooks(HookList<KeptUrn>& h) { h.Add(&CItemHooks::CustomOnDamage, &KeptUrn::CustomOnDamage); }
    bool CustomOnDamage(const DamageCall&) { return true; }
};

TEST(ItemDeathZone, AnItemKeptByItsOwnRuleOrAlreadyBrokenIsNotKilledByTheZone) {
    ItemWorld w;
    auto keeper = std::make_unique<KeptUrn>();
    keeper->Model = "urn";
    keeper->Health = 10;
    keeper->DestroyPack = "urn_shards";
    w.s->Templates.Add("KeptUrn.CItem", std::move(keeper));
    auto& urn = w.Add<KeptUrn>("KeptUrn.CItem", "Kept", {0, 0, 0});
    urn.InDeathZone({0, 0, 0}, "pit");
    EXPECT_FALSE(urn.Killed());
    // A broken urn waits for its break, which then runs as it would and kills it.
    auto& broken = w.Add("Urn.CItem", "Broken", {0, 0, 0});
    broken.OnDamage({.damage = 20});
    broken.InDeathZone({0, 0, 0}, "pit");
    EXPECT_FALSE(broken.Killed());
    w.Steps(1);
    EXPECT_TRUE(broken.Killed());
    // A break on record shows that the timer killed the urn and not the zone, which would have
    // left no shards.
    EXPECT_FALSE(w.eng.ItemBodies().Breaks().empty());
}

// The speed compared is the reported speed times the time multiplier: 10 at 0.25 counts as 2.5 and
// misses the minimum of 10. A hit gives a tenth of the Strength, 30 of 300, near the minimum and
// all of it from twice the minimum. Health 100 outlasts each hit, so the loss can be read.
TEST(ItemCollision, ABreakByImpactFromExactlyTheMinimumAndNoneInBulletTimeBelowIt) {
    struct Case {
        double speed, multiplier;
        bool hit;
        double strength;
    };
    for (const Case c : {Case{10, 1, true, 30}, Case{10.5, 1, true, 30}, Case{20, 1, true, 300}, Case{30, 1, true, 300},
                         Case{10, 0.25, false, 0}, Case{9.99, 1, false, 0}}) {
        ItemWorld w;
        w.eng.SetTimeMultiplier(c.multiplier);
        auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"Destroy", Impact(10)}, {"Health", 100}});
        ASSERT_TRUE(w.eng.ItemBodies().CollisionsEnabled(urn._Entity));
        urn.OnCollision(Hit(c.speed));
        // The collision damage is the speed × 0.3.
        EXPECT_NEAR(urn.Health, c.hit ? 100 - c.speed * c.multiplier * 0.3 : 100, 1e-9)
            << c.speed << " x" << c.multiplier;
        if (c.hit) {
            // Read only after a hit; the cases without one expect no strength to have been set.
            EXPECT_NEAR(*urn.Destroy->_Strength, c.strength, 1e-9) << c.speed;
        }
    }
}

// Taken as an ordinary minimum, 0 would let the slightest touch break the item. Even a speed of
// 1000 must leave the health at 10.
TEST(ItemCollision, AMinimumOfZeroOrLessNeverBreaksByImpact) {
    for (double m : {0.0, -5.0}) {
        ItemWorld w;
        auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"Destroy", Impact(m)}});
        urn.OnCollision(Hit(1000));
        EXPECT_EQ(urn.Health, 10) << m;
    }
}

TEST(ItemCollision, TheImpactSoundIsQuieterBelowSevenTenthsOfTheMinimum) {
    ItemWorld w;
    Value sounds = Value::NewTable();
    sounds.AsTable()->Set("SoundImpact", "impacts/clay");
    Value sub = Value::NewTable();
    sub.AsTable()->Set("SoundsDefinitions", sounds);
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"Destroy", Impact(10)}, {"s_SubClass", sub}, {"Health", 1000}});
    // 3.5 is below both the minimum of 10 and seven tenths of it, 7: the urn does not break, yet
    // the impact is heard, at the lower volume.
    urn.OnCollision(Hit(3.5));
    ASSERT_FALSE(w.eng.Sounds().empty());
    EXPECT_EQ(w.eng.Sounds().back().name, "impacts/clay");
    EXPECT_NEAR(w.eng.Sound().Volume(urn._lastPlayedImpactSound).value_or(-1), 55, 1e-9);
}

// Reports are switched on per entity, and the respawn makes a new one, so they have to be switched
// on again. A hit at 20 does 20 × 0.3 = 6 damage, enough for the health of 5.
TEST(ItemCollision, ARebuiltBreakableStillGetsItsImpactReports) {
    ItemWorld w;
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"Destroy", Impact(10)}, {"RespawnTime", 1}, {"Health", 5}});
    urn.OnCollision(Hit(20));
    w.Steps(1);
    ASSERT_EQ(urn._Entity, NoEntity);
    w.Steps(31);
    ASSERT_NE(urn._Entity, NoEntity);
    EXPECT_TRUE(w.eng.ItemBodies().CollisionsEnabled(urn._Entity));
    urn.OnCollision(Hit(20));
    EXPECT_LE(urn.Health, 0);  // broken by impact again: the respawn gave back its health of 5
}

TEST(ItemCollision, DamageOnCollisionIsGivenOnceAndKillOnCollisionBreaks) {
    ItemWorld w;
    auto& target = w.Add("Urn.CItem", "Target", {0, 0, 0}, {{"Health", 1000}});
    // The minimum of 1e6 keeps the stone from breaking by impact itself, so only the damage it
    // gives is at work.
    auto& stone = w.Add("Urn.CItem", "Stone", {0, 0, 0}, {{"_giveDamageOnCollision", 100}, {"Destroy", Impact(1e6)}});
    w.s->Rng.Script({1.0 / 3});  // 0.8 + 0.1: 90
    stone.OnCollision(Hit(1, target._Entity));
    // The second contact finds the damage already given: the target stays at 1000 - 90 = 910.
    stone.OnCollision(Hit(1, target._Entity));
    EXPECT_NEAR(target.Health, 910, 1e-9);
    auto& brittle = w.Add("Urn.CItem", "Brittle", {0, 0, 0}, {{"killOnCollision", true}, {"Destroy", Impact(1e6)}});
    // killOnCollision ignores the minimum speed: 0.1 is enough. The reports are then off, so
    // further contacts do not reach the broken item.
    brittle.OnCollision(Hit(0.1));
    EXPECT_LE(brittle.Health, 0);
    EXPECT_FALSE(w.eng.ItemBodies().CollisionsEnabled(brittle._Entity));
}

}  // namespace
}  // namespace grim::test

namespace grim::test {
namespace {

// The creak is looked at by a timer that runs every 6 steps, or 0.2 s, so the quiet second covers
// five runs.
TEST(ItemCreak, ACreakAboveTheSpeedThenQuietForItsDelay) {
    ItemWorld w;
    Value creak = Value::NewTable();
    creak.AsTable()->Set("joint", "root");
    creak.AsTable()->Set("minVel", 2);
    creak.AsTable()->Set("minDelayBetweenSounds", 1);
    Value sounds = Value::NewTable();
    sounds.AsTable()->Set("CreakSound", "wood/creak");
    Value sub = Value::NewTable();
    sub.AsTable()->Set("SoundsDefinitions", sounds);
    auto& gallows = w.Add("Urn.CItem", "Gallows", {0, 0, 0}, {{"RagdollCreakSound", creak}, {"s_SubClass", sub}});
    auto creaks = [&] {
        return std::count_if(w.eng.Sounds().begin(), w.eng.Sounds().end(),
                             [](const headless::PlayedSound& p) { return p.name == "wood/creak"; });
    };
    w.Steps(12);  // two runs of the timer at rest
    EXPECT_EQ(creaks(), 0);
    // A speed of 3 is above minVel, so the next run creaks.
    w.eng.Entity().SetVelocity(gallows._Entity, {3, 0, 0});
    w.Steps(6);
    EXPECT_EQ(creaks(), 1);
    w.eng.Sound().Step(5);  // the creak has ended; the quiet second still runs
    // Four runs are 0.8 s, still inside the delay. The two runs after that pass the full second
    // and give one creak, not two, because the delay starts again with it.
    w.Steps(6 * 4);
    EXPECT_EQ(creaks(), 1);
    w.Steps(6 * 2);
    EXPECT_EQ(creaks(), 2);
}

}  // namespace
}  // namespace grim::test
