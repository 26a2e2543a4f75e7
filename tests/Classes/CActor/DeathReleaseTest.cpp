// What the death and the removal of an actor let go of: the carried throwable falls, the bound
// process's target entity is released at removal, and a damage that the card multipliers carry
// past what a number holds still kills.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/BrainWorld.h"
#include "Main/Definitions.h"

namespace grim::test {
namespace {

// Adding or multiplying past this gives infinity, which the damage code has to bring back to this
// value.
constexpr double kMax = std::numeric_limits<double>::max();

// The attacker decides which multipliers apply; with none given, the hit comes from no object.
DamageCall Hit(double damage, CObject* attacker = nullptr) {
    DamageCall h;
    h.damage = damage;
    h.attacker = attacker;
    h.attackType = AttackTypes::Shotgun;
    return h;
}

// A throwable with a physics body of its own, made where its `Pos` says.
class Rock : public Derived<Rock, CObject> {
public:
    void Apply() override {
        // A second Apply must not create another entity, as the first would then have no owner.
        if (_Entity != NoEntity) return;
        ENTITY& ent = *Ctx().E.entity;
        _Entity = ent.Create(ETypes::Model, "rock");
        Ctx().E.world->AddEntity(_Entity);
        ent.PO_Create(_Entity, BodyTypes::Sphere, 1, 0);
    }
};

struct CarryWorld : BrainWorld {
    // The name must match the carrier's ThrowableItem below, as the template is looked up by it.
    CarryWorld() { s->Templates.Add("Rock.CItem", std::make_unique<Rock>()); }
    Brute& Carrier() {
        return Make("carrier",
                    "o.AiParams = {aiGoals = {}, ThrowableItem = \"Rock.CItem\", throwItemBindTo = \"r_l_bark\"}\n");
    }
    double Height(const CObject& o) { return eng.engine().entity->GetPosition(o._Entity).y; }
};

TEST(ActorDeathRelease, TheCarriedThrowableGetsItsBodyBackAndFallsWhenTheCarrierDies) {
    CarryWorld w;
    Brute& a = w.Carrier();
    a.TakeToThrow();
    // The test keeps its own reference, because the actor clears its field on death and the rock
    // must still be reachable afterwards.
    const Ref<CObject> rock = a._objTakenToThrow;
    ASSERT_TRUE(rock);
    w.Steps(10);
    const double held = w.Height(*rock.get());
    EXPECT_FALSE(w.eng.engine().entity->PO_IsEnabled(rock->_Entity)) << "carried at the hand, its body off";
    EXPECT_NEAR(held, w.eng.Models().GetJointPos(a._Entity, w.eng.Models().GetJointIndex(a._Entity, "r_l_bark")).y,
                1e-9);

    a.OnDamage(Hit(500));
    ASSERT_TRUE(a._died);
    EXPECT_FALSE(a._objTakenToThrow) << "the dead actor forgets it";
    ASSERT_TRUE(rock) << "the throwable stays in the world";
    EXPECT_TRUE(w.eng.engine().entity->PO_IsEnabled(rock->_Entity));
    // Ten steps are a third of a second. At 9.8 units/s² a free fall covers about 0.54 units in
    // that time, well past the 0.3 asked for, while a rock still held would stay near its old
    // height.
    w.Steps(10);
    EXPECT_LT(w.Height(*rock.get()), held - 0.3) << "a third of a second of free fall";
}

// The process stores its target as a plain number, so the removal has to check that it is a whole
// handle and that no world object owns the entity before releasing it.
TEST(ActorDeathRelease, RemovalReleasesTheBoundProcesssTargetEntityAndLeavesTheProcess) {
    struct Case {
        const char* what;
        double part;    // added to the handle
        bool ofObject;  // the entity is another world object's
        bool released;
    };
    const Case cases[] = {
        {"the target entity", 0, false, true},
        {"a handle that is no whole number names none", 0.5, false, false},
        {"another object's entity is that object's", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarryWorld w;
        Brute& a = w.Make("binder");
        EntityHandle target = w.eng.engine().entity->Create(ETypes::Model, "chain");
        // The bystander's entity takes the place of the chain as the target, so releasing it would
        // take the body from a living object.
        if (c.ofObject) target = w.Make("bystander")._Entity;
        CObject* proc = w.s->GObjects.Add("binding", std::make_unique<CObject>());
        proc->SetField("_targetEntity", static_cast<double>(target) + c.part);
        a._procBind = Ref<CObject>(proc);
        // This reference would become empty if the process were removed, which is what the
        // assertion below relies on.
        const Ref<CObject> process(proc);
        w.s->GObjects.ToKill(&a);
        w.Steps(1);
        EXPECT_EQ(w.eng.Exists(target), !c.released);
        ASSERT_TRUE(process) << "the process itself is not killed";
        EXPECT_FALSE(process->Killed());
    }
}

// With a factor of 2, a hit of 1.5e308 would be 3e308, past the largest double of about 1.8e308,
// and is held at that largest value. The healing is held at its negative in the same way, and
// 1e308 times four is also past the limit.
TEST(ActorDeathRelease, ADamageThatTheCardsCarryPastTheLargestNumberIsTheLargestAmount) {
    struct Case {
        const char* what;
        double damage;
        bool fromPlayer, frozen, confusedAttacker;
        bool dies;
    };
    const Case cases[] = {
        {"double damage of a huge hit kills", 1.5e308, true, false, false, true},
        {"a huge healing stays finite", -1.5e308, true, false, false, false},
        {"four times from the confused attacker kills", 1e308, false, false, true, true},
        {"three times a huge health kills the frozen", 1, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrainWorld w;
        w.s->Game.DamageFactor = 2;
        Brute& a = w.Make();
        CObject* attacker = nullptr;
        if (c.fromPlayer) attacker = &w.P();
        if (c.confusedAttacker) {
            Brute& other = w.Make("other");
            // The fourfold damage needs both the attacker's lock on this victim and the
            // ConfuseEnemies switch.
            other.Brain()->_lockedEnemy = Ref<CActor>(&a);
            w.s->Game.ConfuseEnemies = true;
            attacker = &other;
        }
        if (c.frozen) {
            // Three times this health overflows and is held at the largest number, which equals
            // the health, so the result is exactly 0 and the actor dies from a hit of 1.
            a.Health = kMax;
            a._frozen = true;
        }
        a.OnDamage(Hit(c.damage, attacker));
        EXPECT_EQ(a._died, c.dies);
        // An infinite amount would leave the health infinite or NaN, and no later damage could
        // then bring it back to a usable number.
        EXPECT_TRUE(std::isfinite(a.Health));
        if (c.dies) {
            EXPECT_EQ(a.Health, 0);
            EXPECT_FALSE(a.Brain()->_lastHitAmount) << "no hit reaction";
        } else {
            EXPECT_GT(a.Health, 100);
            ASSERT_TRUE(a.Brain()->_lastHitAmount);
            // The brain is given the limited amount, not the raw product, so it never sees an
            // infinity.
            EXPECT_EQ(*a.Brain()->_lastHitAmount, -kMax);
        }
    }
}

}  // namespace
}  // namespace grim::test
