// Animations of actors: starts and restarts, the events of a pass in time order, the clock's
// wrap and end, time scales, events that start animations, and the walk-animation ramp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/ActorWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An actor class that logs its animation hooks and the events it receives is driven through whole
// frames or direct calls, and the tests compare those logs with the event times in the template
// data. Frames last 1/30 s, so a time in seconds becomes a frame count. Event lines name a method,
// which the actor looks up among those declared here; `notes` holds these calls and `hooks` holds
// the starts and finishes. Starting an animation writes to `hooks` too, so tests clear a log
// before the part they check.
class Noter : public Derived<Noter, CActor> {
public:
    static void DeclareHooks(HookList<Noter>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Noter::OnInitTemplate)
            .Add(&CActorHooks::OnSetAnim, &Noter::OnSetAnim)
            .Add(&CActorHooks::OnStartAnim, &Noter::OnStartAnim)
            .Add(&CActorHooks::OnFinishAnim, &Noter::OnFinishAnim);
    }
    static void DeclareMethods(MethodList<Noter>& m) {
        // A missing or non-string first argument is noted as "?", so a badly passed argument shows
        // up in the comparison instead of failing inside the call.
        m.Add("Note", [](Noter& n, std::span<const Value> a) {
            n.notes.push_back(a.empty() || !a[0].IsString() ? std::string("?") : a[0].AsString());
        });
        // Starts another animation from inside an event, while the pass over the old animation's
        // events is still under way.
        m.Add("Restart", [](Noter& n, std::span<const Value>) {
            n.notes.push_back("Restart");
            n.ForceAnim("attack");
        });
    }
    // The brain is requested in the template hook; a plain CActor without AI parameters has none,
    // which the last test relies on.
    void OnInitTemplate() { SetAIBrain(); }
    void OnSetAnim(const std::string& a) { hooks.push_back("OnSetAnim " + a); }
    void OnStartAnim(const std::string& previous) { hooks.push_back("OnStartAnim " + previous); }
    void OnFinishAnim(const std::string& a) { hooks.push_back("OnFinishAnim " + a); }
    std::vector<std::string> notes, hooks;
};

struct AnimWorld : ActorWorld {
    AnimWorld() {
        // No spread of the brain's playing speed: the draws sit at the middle (1.0).
        s->Rng.Script(std::vector<double>(4000, 0.5));
    }
    Noter& Make(const std::string& extra = "") { return Spawn<Noter>("n", GhoulData(extra)); }
};

TEST(SetAnim, ThePlayingAnimationWithTheSameLoopIsKeptAndAnotherLoopRestartsIt) {
    AnimWorld w;
    Noter& n = w.Make();
    ASSERT_TRUE(n.ForceAnim("attack", false));
    // ForceAnim has just logged its own hooks; without the clear, the kept animation could not be
    // told from a restarted one.
    n.hooks.clear();
    EXPECT_TRUE(n.SetAnim("attack", false));
    EXPECT_THAT(n.hooks, IsEmpty());
    EXPECT_TRUE(n.SetAnim("attack"));  // absent differs from false
    EXPECT_THAT(n.hooks, ElementsAre("OnSetAnim attack", "OnStartAnim attack"));
}

TEST(SetAnim, AMissingAnimationLeavesTheNameAndStopsNothingButTheIndex) {
    AnimWorld w;
    Noter& n = w.Make();
    ASSERT_TRUE(n.ForceAnim("attack", true));
    // SetAnim and ForceAnim fail differently: after SetAnim the actor still counts as animating,
    // with index -1 and time 0, while a failed ForceAnim also ends `_isAnimating`.
    EXPECT_FALSE(n.SetAnim("no_such"));
    EXPECT_EQ(n.Animation, "attack");
    EXPECT_EQ(n._CurAnimIndex, -1);
    EXPECT_EQ(n._CurAnimTime, 0);
    EXPECT_TRUE(n._isAnimating.value_or(false));
    EXPECT_FALSE(n.SetAnim(""));
    EXPECT_FALSE(n.ForceAnim("no_such"));
    EXPECT_FALSE(n._isAnimating.value_or(false));
}

TEST(AnimEvents, FireOncePerPassInTimeOrderAndEqualTimesInTheSameStep) {
    AnimWorld w;
    Noter& n = w.Make();
    ASSERT_TRUE(n.ForceAnim("attack", true));  // looping 1.2 s
    std::vector<std::vector<std::string>> steps;
    // 40 frames are 1.33 s, just past the wrap at 1.2 s, so the second "swing" is seen but no
    // second "hit". Notes are grouped by frame to show that equal times fire together.
    for (int i = 0; i < 40; ++i) {
        n.notes.clear();
        w.Steps(1);
        if (!n.notes.empty()) steps.push_back(n.notes);
    }
    // swing at 0 in the first walk; hit and hit2 together at 0.5; end at 1.0; never (5.0) never;
    // after the wrap at 1.2 s the pass starts again.
    ASSERT_GE(steps.size(), 4u);
    EXPECT_THAT(steps[0], ElementsAre("swing"));
    EXPECT_THAT(steps[1], ElementsAre("hit", "hit2"));
    EXPECT_THAT(steps[2], ElementsAre("end"));
    EXPECT_THAT(steps[3], ElementsAre("swing"));
    EXPECT_THAT(n.hooks, testing::Contains("OnFinishAnim attack"));
}

TEST(AnimEvents, NoneFireAtATimeScaleOfZeroOrBelowNorAfterDeath) {
    for (const char* what : {"paused", "backwards", "dead"}) {
        AnimWorld w;
        Noter& n = w.Make();
        ASSERT_TRUE(n.ForceAnim("attack", true));
        // Uses up "swing" at 0.0. The 40 frames that follow would at normal speed bring "hit",
        // "hit2", "end" and a new "swing", so an empty log means that events are really held back.
        w.Steps(1);
        n.notes.clear();
        if (std::string(what) == "paused") n.SetAnimSpeed(0);
        if (std::string(what) == "backwards") n.SetAnimSpeed(-1);
        if (std::string(what) == "dead") n._died = true;
        w.Steps(40);
        EXPECT_THAT(n.notes, IsEmpty()) << what;
    }
}

TEST(AnimEvents, APlayOnceAnimationEndsAndStopsAnimating) {
    AnimWorld w;
    Noter& n = w.Make();
    ASSERT_TRUE(n.ForceAnim("attack", false));
    int steps = 0;
    // The limit of 60 frames keeps an animation that never ends from hanging the test. The clock
    // needs 36 frames for 1.2 s, and the next one notices the end.
    while (n._isAnimating && steps < 60) {
        w.Steps(1);
        ++steps;
    }
    EXPECT_EQ(steps, 37);  // 1.2 s of clock: the frame that reads the end
    EXPECT_EQ(n._state, "IDLE");
    EXPECT_THAT(n.notes, ElementsAre("swing", "hit", "hit2", "end"));
    EXPECT_EQ(std::count(n.hooks.begin(), n.hooks.end(), "OnFinishAnim attack"), 1);
    // With its AI running, the no-animation watchdog then idles the actor.
    w.Steps(3);
    EXPECT_EQ(n.Animation, "idle");
}

TEST(AnimEvents, AnEventThatStartsAnAnimationLetsTheNewOnesRunFromTheirStart) {
    AnimWorld w;
    Noter& n = w.Make(
        "o.s_SubClass = {Animations = {idle = {1.0, false, {{0.0, \"Restart\"}, {0.0, \"Note\", \"stale\"}}}, "
        "attack = {1.0, false, {{0.0, \"Note\", \"swing\"}}}}}\n");
    // "stale" has the same time as "Restart" and stands after it in the idle list. It must be
    // dropped once the list changes, while "swing" at 0.0 of the new animation must still fire.
    ASSERT_TRUE(n.ForceAnim("idle", true));
    w.Steps(2);
    EXPECT_THAT(n.notes, ElementsAre("Restart", "swing"));
}

TEST(AnimEvents, AnEventAddedToThePlayingListFiresOnTimeOnceTheListIsSorted) {
    AnimWorld w;
    Noter& n = w.Make();
    ASSERT_TRUE(n.ForceAnim("attack", true));
    w.Steps(2);  // swing (0.0) fired; hit (0.5) is next
    auto& list = n._AnimEVENTS.at("attack");
    // Appended behind the event at 5.0, the new one is out of order until SortEvents runs. Two
    // frames have passed, at most 0.067 s, so 0.1 still lies ahead.
    list.push_back({0.1, "Note", n.Info().FindMethod("Note"), {Value("added")}});
    n.SortEvents();
    n.notes.clear();
    std::vector<std::string> firstStep;
    // 20 frames reach 0.67 s, beyond "hit" at 0.5, so a skipped "added" would show up as the wrong
    // first note.
    for (int i = 0; i < 20 && firstStep.empty(); ++i) {
        w.Steps(1);
        firstStep = n.notes;
    }
    EXPECT_THAT(firstStep, ElementsAre("added"));  // at 0.1 s, not with hit at 0.5 s
}

TEST(AnimEvents, AnAnimationWithoutARecordHasNoEvents) {
    AnimWorld w;
    // This second `s_SubClass` replaces the one from GhoulData, so only "attack" keeps a record.
    Noter& n = w.Make("o.s_SubClass = {Animations = {attack = {1.0, false, {{0.0, \"Note\", \"swing\"}}}}}\n");
    ASSERT_TRUE(n.ForceAnim("attack", true));
    w.Steps(1);
    ASSERT_TRUE(n.ForceAnim("walk", true));  // the model has it, the template has no record
    n.notes.clear();
    w.Steps(20);
    EXPECT_THAT(n.notes, IsEmpty());
}

TEST(AnimEvents, LaunchFullAnimEventCallsTheRecordsEventsAtOnceWithThreeArguments) {
    AnimWorld w;
    Noter& n = w.Make();
    // No animation is started and no frame runs, so even "never" at 5.0, beyond the length of 1.2
    // s, is called.
    n.LaunchFullAnimEvent("attack");
    EXPECT_THAT(n.notes, ElementsAre("swing", "hit", "hit2", "end", "never"));
    n.notes.clear();
    n.LaunchFullAnimEvent("nothing");
    EXPECT_THAT(n.notes, IsEmpty());
}

TEST(WalkRamp, ReachesFullSpeedAfterFourteenFramesFromATenth) {
    AnimWorld w;
    Noter& n = w.Make();
    ASSERT_TRUE(n.ForceAnim("walk", true));
    n._walkAnimSpeedMax = 1.0;
    n._walkAnimSpeed = 0.1;
    n._isWalking = true;
    int frames = 0;
    while (*n._walkAnimSpeed < 1.0 && frames < 100) {
        n.UpdateWalkAnimRamp(1.0 / 30);
        ++frames;
    }
    EXPECT_EQ(frames, 14);
    // With walking over and another animation named, the same call ramps down. 100 frames are far
    // more than the way back needs, which shows that 0.1 is a floor.
    n._isWalking.reset();
    n.Animation = "idle";
    for (int i = 0; i < 100; ++i) n.UpdateWalkAnimRamp(1.0 / 30);
    EXPECT_DOUBLE_EQ(*n._walkAnimSpeed, 0.1);
}

TEST(SetAnim, ABrainSpreadsThePlayingSpeedAndAnActorWithoutOnePlaysTheRecordsSpeed) {
    ActorWorld w;
    // Uses ActorWorld directly, since AnimWorld scripts every draw to 0.5. A draw of 1.0 is the
    // top of the spread, a factor of 1.03, so the record's 2.0 plays at 2.06.
    w.s->Rng.Script(std::vector<double>(50, 1.0));
    Noter& n = w.Spawn<Noter>("n", GhoulData("o.s_SubClass = {Animations = {attack = {2.0, false, {}}}}\n"));
    ASSERT_TRUE(n.ForceAnim("attack"));
    EXPECT_NEAR(w.eng.engine().mdl->GetAnimTimeScale(n._Entity, n._CurAnimIndex), 2.0 * 1.03, 1e-9);
    CActor& plain =
        w.Spawn("plain", "o.Model = \"ghoul\"\no.s_SubClass = {Animations = {attack = {2.0, false, {}}}}\n");
    ASSERT_TRUE(plain.ForceAnim("attack"));
    EXPECT_DOUBLE_EQ(w.eng.engine().mdl->GetAnimTimeScale(plain._Entity, plain._CurAnimIndex), 2.0);
}

}  // namespace
}  // namespace grim::test
