// The hit delay that holds an actor's brain: any number holds it, 0 and below too (for the step
// in which it ends), and only none (absent or false) lets the brain run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/ActorWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Thinker : Derived<Thinker, CActor> {
    static void DeclareHooks(HookList<Thinker>& h) { h.Add(&ObjectHooks::OnInitTemplate, &Thinker::OnInitTemplate); }
    void OnInitTemplate() { SetAIBrain(); }
};

TEST(ActorHitDelay, AnyNumberHoldsTheBrainAndOnlyNoneLetsItRun) {
    struct Case {
        const char* what;
        Value delay;  // as the field is set; nil leaves it absent
        bool held;
        std::optional<double> after;  // the delay after the held step
    };
    const Case cases[] = {
        {"absent", Value(), false, std::nullopt},
        {"false", Value(false), false, std::nullopt},
        {"0 holds the step it ends in", Value(0), true, std::nullopt},
        {"below 0 too", Value(-1), true, std::nullopt},
        {"1 ends after its step", Value(1), true, std::nullopt},
        {"3 counts down", Value(3), true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorWorld w;
        Thinker& a = w.Spawn<Thinker>("thinker", GhoulData());
        // The hit animation still plays: only the count ends the delay.
        a._lastHitAnim = a.Animation;
        a._hitDelay = 7;
        ASSERT_TRUE(a.SetField("_hitDelay", c.delay));
        w.brainLog.clear();
        w.Steps(1);
        if (c.held) {
            EXPECT_THAT(w.brainLog, IsEmpty());
        } else {
            EXPECT_THAT(w.brainLog, ElementsAre("PreUpdate", "OnUpdate"));
        }
        EXPECT_EQ(a._hitDelay, c.after);
        if (!c.after) {
            w.brainLog.clear();
            w.Steps(1);
            EXPECT_THAT(w.brainLog, ElementsAre("PreUpdate", "OnUpdate")) << "the next step runs the brain";
        }
    }
}

TEST(ActorHitDelay, AHitWithinADelayOf0PlaysItsHitAnimationAgain) {
    ActorWorld w;
    Thinker& a = w.Spawn<Thinker>("thinker", GhoulData("o.s_SubClass = {Animations = {idle = {1.0, false, {}}, "
                                                       "attack = {1.0, false, {}}}, Hits = {\"attack\"}}\n"));
    a._hitDelay = 0;
    a._lastHitAnim = "idle";
    DamageCall hit;
    hit.damage = 1;
    a.OnDamage(hit);
    EXPECT_EQ(a.Animation, "attack") << "a delay at 0 is no hit stun";
    EXPECT_EQ(a._lastHitAnim, "attack");
    EXPECT_EQ(a._hitDelay, 4);
}

}  // namespace
}  // namespace grim::test
