// An actor with nothing to do leaves the registry's frame and step lists, and whatever gives it
// work again brings it back, in time for the work to run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/ActorWorld.h"

namespace grim::test {
namespace {

// Whether the actor is on each of the frame and step lists, told by the lists' sizes with and
// without it.
struct Lists {
    std::size_t tick, preUpdate, update;
    bool operator==(const Lists&) const = default;
};
Lists ListSizes(ActorWorld& w) {
    return {w.s->GObjects.WorkListSize(WorkTick), w.s->GObjects.WorkListSize(WorkPreUpdate),
            w.s->GObjects.WorkListSize(WorkUpdate)};
}
Lists Less(Lists l) {
    return {l.tick - 1, l.preUpdate - 1, l.update - 1};
}

// A monster with a brain, and so with its drawn walking and turning speeds.
class Monster : public Derived<Monster, CActor> {
public:
    static void DeclareHooks(HookList<Monster>& h) { h.Add(&ObjectHooks::OnInitTemplate, &Monster::OnInitTemplate); }
    void OnInitTemplate() { SetAIBrain(); }
};

struct Waker {
    std::string what;
    std::function<void(CActor&)> wake;
    // What shows, a second later, that the woken actor ran.
    std::function<bool(const CActor&)> ran;
};

TEST(IdleActor, LeavesTheFrameAndStepListsWhenIdleAndComesBackWhenWoken) {
    const Waker wakers[] = {
        {"an animation", [](CActor& a) { a.ForceAnim("walk", true); },
         [](const CActor& a) { return a._CurAnimTime > 0; }},
        {"the AI switched on by name", [](CActor& a) { a.SetField("AIenabled", true); },
         [](const CActor& a) { return a._isAnimating.value_or(false); }},  // its watchdog set the idle
        // The fixture has no floor to walk on: the walk stays on, and so does the actor.
        {"a walk", [](CActor& a) { a.WalkTo(a.Pos.x + 3, a.Pos.y, a.Pos.z); },
         [](const CActor& a) { return a._isWalking.value_or(false) && !a.Idle(); }},
        {"a turn", [](CActor& a) { a.RotateTo(90); }, [](const CActor& a) { return a.angle != 0; }},
        {"a damage", [](CActor& a) { a.OnDamage({.damage = 500}); }, [](const CActor& a) { return a._died; }},
    };
    for (const Waker& c : wakers) {
        ActorWorld w;
        const Lists without = ListSizes(w);
        // Its idle plays once (the flag asks for no loop), and with the AI off nothing follows.
        CActor& a = w.Spawn<Monster>("a", GhoulData("o.AIenabled = false\no.AnimationLoop = true\n"));
        const Lists with = ListSizes(w);
        ASSERT_EQ(Less(with), without) << c.what << ": a fresh actor plays its animation";
        w.Steps(90);  // the idle of 2 s has ended
        ASSERT_FALSE(a._isAnimating.value_or(false)) << c.what;
        EXPECT_TRUE(a.Idle()) << c.what;
        EXPECT_EQ(ListSizes(w), without) << c.what << ": the idle actor is on no list";
        c.wake(a);
        EXPECT_EQ(ListSizes(w), with) << c.what << ": woken, it is back on every list";
        w.Steps(30);
        EXPECT_TRUE(c.ran(a)) << c.what;
    }
}

TEST(IdleActor, AnActorThatStaysBusyNeverLeaves) {
    ActorWorld w;
    const Lists without = ListSizes(w);
    CActor& a = w.Spawn<Monster>("a", GhoulData("o.AIenabled = false\n"));  // its idle loops
    w.Steps(90);
    EXPECT_TRUE(a._isAnimating.value_or(false));
    EXPECT_EQ(Less(ListSizes(w)), without);
}

}  // namespace
}  // namespace grim::test
