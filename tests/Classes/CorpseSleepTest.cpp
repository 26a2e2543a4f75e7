// A dead body that only waits out its death timer leaves the registry's frame and step lists and
// comes back at the step its timer runs out, ending then as a body kept awake would.
#include <gtest/gtest.h>

#include <string>

#include "Classes/BrainWorld.h"

namespace grim::test {
namespace {

// A brute whose per-step death hook keeps its body on the step list until the end.
struct Watched : Derived<Watched, CActor> {
    static void DeclareHooks(HookList<Watched>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Watched::OnInitTemplate)
            .Add(&CActorHooks::CustomOnDeathUpdate, &Watched::CustomOnDeathUpdate);
    }
    void OnInitTemplate() { SetAIBrain(); }
    void CustomOnDeathUpdate() { ++deathUpdates; }
    int deathUpdates = 0;
};

// A sleeping brute and a watched one, dead at the same step in worlds of their own.
struct Pair {
    BrainWorld sw, aw;
    CActor* sleeper;
    CActor* awake;
    Pair(double deathTimer, std::optional<double> draw) {
        const std::string lines = "o.DeathTimer = " + FormatNumber(deathTimer) + "\n";
        sleeper = &sw.Make("sleeper", lines);
        awake = &aw.Make<Watched>("awake", lines);
        for (BrainWorld* w : {&sw, &aw}) {
            if (draw) w->s->Rng.Script({*draw});
        }
        sleeper->OnDamage({.damage = 500});
        awake->OnDamage({.damage = 500});
    }
};

struct EndCase {
    double deathTimer;
    std::optional<double> draw;  // the timer's draw above 10 steps: a fraction gives a partial step
};

TEST(CorpseSleep, TheSleepingBodyEndsAtTheStepOfAnAwakeOneAndReadsItsCountMeanwhile) {
    const EndCase cases[] = {{5, {}}, {10, {}}, {40, 0.5}, {100, 0.9999}, {0.5, {}}};
    for (const EndCase& c : cases) {
        Pair p(c.deathTimer, c.draw);
        ASSERT_TRUE(p.sleeper->_died && p.awake->_died) << c.deathTimer;
        const Ref<CActor> sleeper(p.sleeper), awake(p.awake);
        const std::size_t awakeList = p.aw.s->GObjects.WorkListSize(WorkUpdate);
        const std::size_t othersUpdate = p.sw.s->GObjects.WorkListSize(WorkUpdate) - 1,
                          othersTick = p.sw.s->GObjects.WorkListSize(WorkTick) - 1;
        int sleeperEnd = 0, awakeEnd = 0, stepsAsleep = 0;
        for (int step = 1; step <= 200 && !(sleeperEnd && awakeEnd); ++step) {
            p.sw.Steps(1);
            p.aw.Steps(1);
            if (!sleeperEnd && !sleeper) sleeperEnd = step;
            if (!awakeEnd && !awake) awakeEnd = step;
            if (sleeperEnd || awakeEnd) continue;
            EXPECT_EQ(p.sleeper->GetField("_deathTimer"), p.awake->GetField("_deathTimer"))
                << c.deathTimer << " at step " << step;
            EXPECT_EQ(p.aw.s->GObjects.WorkListSize(WorkUpdate), awakeList) << "the hook keeps the body awake";
            if (p.sleeper->CorpseAsleep()) {
                ++stepsAsleep;
                EXPECT_EQ(p.sw.s->GObjects.WorkListSize(WorkUpdate), othersUpdate)
                    << c.deathTimer << " at step " << step;
                EXPECT_EQ(p.sw.s->GObjects.WorkListSize(WorkTick), othersTick) << c.deathTimer << " at step " << step;
            }
        }
        EXPECT_GT(awakeEnd, 0) << c.deathTimer;
        EXPECT_EQ(sleeperEnd, awakeEnd) << c.deathTimer;
        if (c.deathTimer > 2) {
            EXPECT_GT(stepsAsleep, 0) << c.deathTimer << ": the body slept";
        }
    }
}

struct WakeCase {
    const char* what;
    void (*wake)(CActor&);
    int stepsToEnd;  // steps after the wake at which the body ends
};

TEST(CorpseSleep, WhatTouchesTheTimerOfASleepingBodyWakesItAndTheTimerCountsFromThere) {
    const WakeCase cases[] = {
        {"a set by name", [](CActor& a) { a.SetField("_deathTimer", 3.0); }, 4},
        {"a death zone",
         [](CActor& a) {
             a.InDeathZone({0, 0, 0}, "lava");
         },
         2},
        {"a damage", [](CActor& a) { a.OnDamage({.damage = 1}); }, 31},
    };
    for (const WakeCase& c : cases) {
        BrainWorld w;
        CActor& a = w.Make("body", "o.DeathTimer = 50\n");
        w.s->Rng.Script({0.0});
        a.OnDamage({.damage = 500});
        const Ref<CActor> body(&a);
        w.Steps(20);
        ASSERT_TRUE(a.CorpseAsleep()) << c.what;
        ASSERT_EQ(a.GetField("_deathTimer"), Value(30.0)) << c.what;
        const std::size_t asleepList = w.s->GObjects.WorkListSize(WorkUpdate);
        c.wake(a);
        EXPECT_FALSE(a.CorpseAsleep()) << c.what;
        EXPECT_EQ(w.s->GObjects.WorkListSize(WorkUpdate), asleepList + 1) << c.what << ": back on the step list";
        w.Steps(c.stepsToEnd - 1);
        EXPECT_TRUE(body) << c.what;
        w.Steps(1);
        EXPECT_FALSE(body) << c.what;
    }
}

}  // namespace
}  // namespace grim::test
