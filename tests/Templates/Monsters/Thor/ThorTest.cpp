// Thor in his level: the immune hammer phase and its bar, the recharge and its lightning, the
// blows' throw and far damage in both phases, the drop of the hammer, the death, and bad data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "Templates/Monsters/Thor/Thor.h"
#include "stock/CLevel.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// The ruins as shipped, played until the player stands on the ground; Thor's brain off.
struct RuinsWorld : QuarryWorld {
    RuinsWorld() : QuarryWorld("C3L5_Ruins") {
        thor = Find<Thor>("Thor");
        // Done before the ten steps below, or the brain would already act during that third of a
        // second and move Thor from his place.
        if (thor) thor->AIenabled = false;
        Steps(10);
        // The player's damage as dealt: no difficulty share, no armour.
        s.Game.Difficulty = 2;
        if (CPlayer* p = s.Player.get()) p->Armor = 0;
    }
    AiGoal& Goal(const std::string& name) {
        for (GoalPtr& g : thor->_CustomAiStates)
            if (g->name == name) return *g;
        throw std::runtime_error("no goal " + name);
    }
    CPlayer& P() { return *s.Player.get(); }
    // Stands Thor so that his blow point lies `d` east of the player's ground point.
    void BlowAt(double d) {
        // Works backwards from the blow point. At angle 0 it lies at a distance of reach from
        // Thor, split by sine on x and cosine on z, so taking that offset away puts the point at
        // exactly g.x + d and g.z.
        const Vec3 g{P()._groundx, P()._groundy, P()._groundz};
        thor->angle = 0;
        const double a = thor->hammer.hitAngleDisplace * 3.14 / 180;
        // The reach differs between hammer and fists, so a test must set _ABdone before it calls
        // BlowAt.
        const double reach = thor->_ABdone ? thor->fists.hitPosDisplace : thor->hammer.hitPosDisplace;
        thor->_groundx = g.x + d - std::sin(a) * reach;
        thor->_groundy = g.y;
        thor->_groundz = g.z - std::cos(a) * reach;
    }
    // Searches the log of engine calls, whereas LogHas searches the developer log.
    bool LogCall(const std::string& part) {
        for (const std::string& l : eng.CallLog().Lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    Thor* thor = nullptr;
};

TEST(ThorLevel, LoadsWithHisHammerBoundAndTheBarOnTheHammer) {
    RuinsWorld w;
    ASSERT_TRUE(w.loaded && w.thor);
    ThorMlot* h = w.thor->Hammer();
    ASSERT_NE(h, nullptr);
    // The object found by name and the one Thor holds must be the same, or damage to the one would
    // not reach the other.
    EXPECT_EQ(w.s.GObjects.Find("Thor_Hammer"), h);
    EXPECT_EQ(w.s.Lev->ObjBoss.get(), w.thor);
    EXPECT_FALSE(w.thor->_ABdone);
    EXPECT_EQ(w.s.Game._BossCompassIcon.at(2), "Thor");
    // In the hammer phase the boss bar shows the hammer's health, not Thor's.
    EXPECT_EQ(w.s.Game.MegaBossHealthMax, h->Health);
    EXPECT_TRUE(w.LogCall("EnableCollisionsToAll(true"));
    EXPECT_NE(w.s.Templates.Find("DriverElectro.CWeapon"), nullptr);
}

// One recharge adds HammerRecharge of the maximum, here 0.25 * 400 = 100: a health of 100 becomes
// 200, and 350 would become 450 but stops at 400. A dead hammer must stay at 0 and draw no
// lightning.
TEST(ThorRecharge, RestoresTheHammerByItsShareUpToItsMaximumAndStartsTheLightning) {
    struct Case {
        const char* name;
        double health;
        bool dead;
        double after;
        bool lightning;
    };
    const Case cases[] = {
        {"100 of 400 gains 100", 100, false, 200, true},
        {"350 caps at 400", 350, false, 400, true},
        {"a dead hammer gains nothing", 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuinsWorld w;
        ASSERT_TRUE(w.thor && w.thor->Hammer());
        ThorMlot& h = *w.thor->Hammer();
        // The expected numbers in the table hold only for these two values, so changed data stops
        // the test here with a clear cause.
        ASSERT_EQ(h._HealthMax, 400);
        ASSERT_EQ(w.thor->HammerRecharge, 0.25);
        h.Health = c.health;
        h._died = c.dead;
        w.thor->recharge();
        EXPECT_EQ(h.Health, c.after);
        EXPECT_EQ(w.thor->_drawLighting.has_value(), c.lightning);
        if (c.lightning) {
            EXPECT_EQ(*w.thor->_drawLighting, 2.0);
        }
        w.Steps(1);
        EXPECT_EQ(w.eng.Strips().Rendered().size(), c.lightning ? 3u : 0u);
    }
}

TEST(ThorRecharge, TheBoltFlashesTheStormAndTheAmbientComesBack) {
    RuinsWorld w;
    ASSERT_TRUE(w.thor && w.thor->Hammer());
    w.thor->Hammer()->Health = 100;
    w.thor->recharge();
    w.Steps(1);
    EXPECT_EQ(w.eng.Strips().Rendered().size(), 3u);
    EXPECT_TRUE(w.LogCall("AmbientColor(210,210,255"));
    EXPECT_FALSE(w.thor->_fin);
    w.Steps(6);  // past 0.14 s: the level's own ambient again
    EXPECT_TRUE(w.thor->_fin);
    EXPECT_EQ(w.eng.Strips().Rendered().size(), 0u);
    // These steps add 2 seconds to the 7 already run, which takes the time past the 2.0 that
    // recharge put into _drawLighting.
    w.Steps(60);
    EXPECT_FALSE(w.thor->_drawLighting);
}

// Damage falls off evenly with distance, from which half the range gives half and the full range
// nothing. The upward throw follows the same share, but only in the hammer phase. Both phases use
// the hammer's range and far damage.
TEST(ThorBlows, TheFarBlowThrowsInTheHammerPhaseAndOnlyHurtsInTheFists) {
    struct Case {
        const char* name;
        bool fists;
        double share;  // of DamageRange
        // An upShare of -1 marks the cases where no upward throw is expected at all, as opposed to
        // a throw of 0.
        double damageShare, upShare;
    };
    const Case cases[] = {
        {"hammer phase, half the range", false, 0.5, 0.5, 0.5},
        {"hammer phase, at the range", false, 1.0, 0, 0},
        {"fists phase, half the range", true, 0.5, 0.5, -1},
        {"fists phase, at the range", true, 1.0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuinsWorld w;
        ASSERT_TRUE(w.thor && w.s.Player.get());
        w.thor->_ABdone = c.fists;
        const double range = w.thor->hammer.DamageRange;
        // Keeps the blow outside the direct hit, which would deal the full close damage and hide
        // the falloff.
        ASSERT_GT(range * c.share, w.thor->hammer.directHitDistance);
        w.BlowAt(range * c.share);
        const EntityHandle pawn = w.P()._Entity;
        // Two different sideways speeds, so the checks below show that the blow leaves x and z
        // alone and changes y at most.
        w.eng.Entity().SetVelocity(pawn, {1, 0, 2});
        const double health = w.P().Health;
        w.thor->boom();
        const auto* body = w.eng.Impact().BodyOf(pawn);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->flyingFor, 0.3);
        const Vec3 v = w.eng.Entity().GetVelocity(pawn);
        EXPECT_EQ(v.x, 1);
        EXPECT_EQ(v.z, 2);
        if (c.upShare < 0) {
            EXPECT_EQ(v.y, 0);  // only the parabolic blast pushes
            EXPECT_TRUE(w.LogCall("ExplosionParabolic("));
        } else {
            EXPECT_NEAR(v.y, w.thor->hammer.PlayerThrowUpMax * c.upShare, 1e-9);
            EXPECT_TRUE(w.LogCall("ExplosionUp("));
        }
        EXPECT_NEAR(health - w.P().Health, *w.thor->hammer.DamageWhenPlayerIsFar * c.damageShare, 1e-9);
    }
}

TEST(ThorBlows, ADirectHitHurtsInFullAndAPlayerInTheAirIsLeftAlone) {
    RuinsWorld w;
    ASSERT_TRUE(w.thor && w.s.Player.get());
    // At a distance of 1 the blow counts as direct, so the whole DamageWhenPlayerIsClose is taken,
    // with no falloff.
    w.BlowAt(1);
    const double health = w.P().Health;
    w.thor->boom();
    EXPECT_EQ(health - w.P().Health, w.thor->hammer.DamageWhenPlayerIsClose);
    const double h2 = w.P().Health;
    w.BlowAt(10);
    // Lifts the pawn by 8 without a step, so he has no time to fall before the blow.
    w.eng.Entity().SetPosition(w.P()._Entity, Add(w.eng.Entity().GetPosition(w.P()._Entity), {0, 8, 0}));
    w.thor->boom();
    EXPECT_EQ(w.P().Health, h2);
}

TEST(ThorHammerPhase, ShotsAtThorTakeNothingAndTheBrokenHammerIsDroppedOnce) {
    RuinsWorld w;
    ASSERT_TRUE(w.thor && w.thor->Hammer());
    const double health = w.thor->Health;
    w.thor->OnDamage({.damage = 300, .attacker = w.s.Player.get(), .attackType = AttackTypes::Shotgun});
    EXPECT_EQ(w.thor->Health, health);
    // A refused shot must not reach the brain either, so no position of the hit is remembered.
    EXPECT_FALSE(w.thor->Brain()->_lastHitByEnemyPosAtHit);
    ThorMlot& h = *w.thor->Hammer();
    h.OnDamage({.damage = 150, .attacker = w.s.Player.get()});
    w.Steps(1);
    // The bar is brought up to date by the step: 400 - 150 leaves 250.
    EXPECT_EQ(w.s.Game.MegaBossHealth, 250);
    h.OnDamage({.damage = 1000, .attacker = w.s.Player.get()});
    EXPECT_TRUE(h._died);
    EXPECT_TRUE(w.thor->_weaponDied.value_or(false));
    AiGoal& drop = w.Goal("dropHammer");
    CAiBrain& b = *w.thor->Brain();
    EXPECT_EQ(drop.Ops().Evaluate(drop, b), 0.9);
    drop.Ops().OnInit(drop, b);
    // Dropping the hammer hands the bar over to Thor, who is still at full health since the first
    // shot took nothing.
    EXPECT_EQ(w.s.Game.MegaBossHealthMax, w.thor->Health);
    EXPECT_FALSE(w.thor->_weaponE.get());
    EXPECT_EQ(w.thor->_forceWalkAnim, "walk_nohammer");
    EXPECT_THAT(w.thor->s_SubClass->Ambients, ::testing::ElementsAre("idle1_nohammer"));
    EXPECT_EQ(w.thor->s_SubClass->rotate90R, "rot90Pnh");
    EXPECT_EQ(w.thor->Animation, "idle2_nohammer");
    // Once the drop is over Thor can be hurt; the bar's maximum does not change again.
    for (int i = 0; i < 200 && drop.active; ++i) {
        // The brain is off, so the test has to update the goal itself after each step; the goal
        // clears active when the drop is done.
        w.Steps(1);
        drop.Ops().OnUpdate(drop, b);
    }
    EXPECT_TRUE(w.thor->_ABdone);
    const double max = *w.s.Game.MegaBossHealthMax;
    w.thor->OnDamage({.damage = 100, .attacker = w.s.Player.get(), .attackType = AttackTypes::Shotgun});
    EXPECT_EQ(w.thor->Health, health - 100);
    w.Steps(1);
    EXPECT_EQ(w.s.Game.MegaBossHealthMax, max);
    EXPECT_EQ(w.s.Game.MegaBossHealth, health - 100);
}

TEST(ThorDeath, TheBodyFliesAwayAndDemonModeStartsAtTheTenthDeathStep) {
    RuinsWorld w;
    ASSERT_TRUE(w.thor);
    // Thor takes damage only once this is set, so without it the killing shot would be refused.
    w.thor->_ABdone = true;
    w.thor->OnDamage({.damage = 1e5, .attacker = w.s.Player.get(), .attackType = AttackTypes::Shotgun});
    ASSERT_TRUE(w.thor->_died);
    const Vec3 v = w.eng.Entity().GetVelocity(w.thor->_Entity);
    const Vec3 away = Sub(w.thor->GetJointPos("root"), w.P().Pos);
    // A positive dot product on x and z means the body moves away from the player, within 90
    // degrees of the line from him to Thor's root joint.
    EXPECT_GT(v.x * away.x + v.z * away.z, 0);
    EXPECT_EQ(w.thor->_timerToDemon, 10);
    int demonAt = -1;
    for (int step = 1; step <= 20; ++step) {
        w.Steps(1);
        EXPECT_FALSE(w.s.Game.MegaBossHealth);
        for (const std::string& slot : w.s.Game._BossCompassIcon) EXPECT_EQ(slot, "");
        if (demonAt < 0 && w.s.Game.IsDemon) demonAt = step;
    }
    EXPECT_EQ(demonAt, 10);
}

// The falloff relates distance to DamageRange, so a range of 0 could give an infinite or undefined
// throw. The blow at 10 is beyond the direct hit and must leave both health and speed untouched.
TEST(ThorData, ADamageRangeOf0IsToldAndABlowBeyondTheDirectHitDoesNothing) {
    RuinsWorld w;
    ASSERT_TRUE(w.thor);
    Table* h = w.thor->HammerData.AsTable();
    ASSERT_TRUE(h);
    h->Set("DamageRange", 0.0);
    w.thor->OnInitTemplate();
    EXPECT_TRUE(w.LogHas("DamageRange must be above 0"));
    w.BlowAt(10);
    const double health = w.P().Health;
    w.thor->boom();
    EXPECT_EQ(w.P().Health, health);
    EXPECT_TRUE(std::isfinite(w.eng.Entity().GetVelocity(w.P()._Entity).y));
}

TEST(ThorData, AHammerThatIsMissingOrCannotReportIsTold) {
    struct Case {
        const char* name;
        bool item;  // the template is an item without the hammer's class, else no item at all
        const char* log;
        bool fists;
    };
    const Case cases[] = {
        {"no hammer item: the fists from the start", false, "no ThorMlot.CItem template", true},
        {"an item that cannot report", true, "cannot report its destruction", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuinsWorld w;
        ASSERT_TRUE(w.thor);
        // Replaces the hammer's template before the second Thor is created: with a plain item that
        // lacks ThorMlot's reporting, or with an object that is no item at all.
        if (c.item) {
            w.s.Templates.Add("ThorMlot.CItem", std::make_unique<CItem>());
        } else {
            w.s.Templates.Add("ThorMlot.CItem", std::make_unique<CLevel>());
        }
        // The level's own Thor already took his hammer on loading, so a new one is needed to meet
        // the changed template.
        auto* t = dynamic_cast<Thor*>(w.s.AddObject("Thor.CActor", 1, {0, 0, 40}, {}, true));
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(w.LogHas(c.log));
        // Without any item Thor starts with his fists. With the plain item he holds it and stays
        // in the hammer phase.
        EXPECT_EQ(t->_ABdone, c.fists);
        EXPECT_EQ(t->_weaponE.get() != nullptr, c.item);
        // The fight runs on: a step with the brain on does not fail.
        w.Steps(3);
    }
}

}  // namespace
}  // namespace grim::test
