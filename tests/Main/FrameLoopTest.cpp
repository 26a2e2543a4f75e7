// The game's frame: the logic clock, the order of work by mode and mouse lock, the golden-card
// countdown, the requests, the souls that start demon mode, and what a frame draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// UpdateTimer turns frame time into whole logic steps at 30 a second: it leaves the count in Loops
// and keeps the remainder in TPart. Each case feeds one World a run of frame times, so a remainder
// from one call shows in the next.
TEST(LogicClock, StepsOwedByFrameTime) {
    struct Case {
        const char* name;
        std::vector<double> deltas;
        std::vector<int> loops;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // At 60 fps a frame is worth 1/60 * 30 = 0.5 step, so the first call gives 0 and the second
    // completes a step. A day-long stall is cut to 10 s, which is 300 steps, and the excess is
    // dropped: the 1/30 after it runs 1 step, not another 300. 1e308 times 30 would overflow a
    // double to infinity, so the bound has to apply before the multiplication. An infinite frame
    // time, unlike a huge finite one, counts as bad and runs no step.
    const Case cases[] = {
        {"60 fps alternates 0 and 1 steps", {1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60}, {0, 1, 0, 1}},
        {"a tenth of a second runs 3", {0.1}, {3}},
        {"a one-second hitch runs 30", {1.0}, {30}},
        {"a negative frame time runs none", {-1.0, 1.0 / 30}, {0, 1}},
        {"a frame time that is not a number runs none", {nan, inf, 1.0 / 30}, {0, 0, 1}},
        {"a stall catches up ten seconds at most", {86400, 1.0 / 30}, {300, 1}},
        {"the largest frame time neither overflows nor stops the clock", {1e308, 1e308, 1.0 / 30}, {300, 300, 1}},
    };
    for (const Case& c : cases) {
        World w;
        std::vector<int> loops;
        for (double d : c.deltas) {
            w.s->Game.UpdateTimer(d);
            loops.push_back(w.s->Game.Loops);
        }
        EXPECT_EQ(loops, c.loops) << c.name;
        // The remainder stays in [0, 1) even after bad or huge input. A NaN in TPart would fail
        // both of these comparisons.
        EXPECT_GE(w.s->Game.TPart, 0) << c.name;
        EXPECT_LT(w.s->Game.TPart, 1) << c.name;
    }
}

// Goes through whole frames instead of calling UpdateTimer alone, so currentTime moves too; it
// advances by the steps run only while Active is set. 60 frames of half a step make 30 steps.
TEST(LogicClock, SixtyFramesASecondRunThirtyStepsWithTheFractionCarried) {
    World w;
    w.s->Game.Active = true;
    std::vector<double> parts;
    for (int i = 0; i < 60; ++i) {
        w.Frame(1.0 / 60);
        // The remainders are read after the frame: 0.5 is carried, then 0.5 + 0.5 makes a step and
        // leaves about 0. They come from repeated floating-point sums, so they are compared with a
        // tolerance.
        if (i < 4) parts.push_back(w.s->Game.TPart);
    }
    EXPECT_EQ(w.s->Game.currentTime, 30);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_NEAR(parts[0], 0.5, 1e-9);
    EXPECT_NEAR(parts[1], 0.0, 1e-9);
    EXPECT_NEAR(parts[2], 0.5, 1e-9);
}

// LevelTime sums the frame times themselves, not the steps. One NaN added to it would make the sum
// NaN for good, so bad times must be dropped before the addition; the later 0.25 shows that the
// sum still works.
TEST(LogicClock, BadFrameTimeAddsNoLevelTime) {
    World w;
    w.s->Game.LevelStarted = true;
    w.s->Game.UpdateTimer(-0.5);
    w.s->Game.UpdateTimer(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(w.s->Game.LevelTime, 0);
    w.s->Game.UpdateTimer(0.25);
    EXPECT_DOUBLE_EQ(w.s->Game.LevelTime, 0.25);
}

// Counter goes up once per UpdateTimer call, even when the frame time is 0 and no step is owed.
// 30000 is itself a valid value, so the cycle has 30001 values: 29999, 30000, 0, 1.
TEST(LogicClock, CounterWrapsAfter30000) {
    World w;
    w.s->Game.Counter = 29999;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        w.s->Game.UpdateTimer(0);
        seen.push_back(w.s->Game.Counter);
    }
    EXPECT_THAT(seen, ElementsAre(30000, 0, 1));
}

TEST(LogicClock, TimeMultiplierSlowsStepsAndLevelTimeButNotTheGoldenCountdown) {
    World w;
    w.s->Game.Active = true;
    w.s->Game.LevelStarted = true;
    w.s->Game.GoldenEnabled = true;
    w.s->Game.GoldenEnabledLeft = 10;
    w.eng.SetTimeMultiplier(0.25);
    for (int i = 0; i < 60; ++i) w.Frame(1.0 / 30);  // two real seconds
    EXPECT_EQ(w.s->Game.currentTime, 15);            // 7.5 steps a real second
    EXPECT_NEAR(w.s->Game.LevelTime, 0.5, 1e-9);
    EXPECT_NEAR(w.s->Game.GoldenEnabledLeft, 8, 1e-9);
}

TEST(LogicClock, ZeroTimeMultiplierStillEndsAGoldenCardUse) {
    World w;
    w.s->Game.GoldenEnabled = true;
    w.s->Game.GoldenEnabledLeft = 1;
    w.eng.SetTimeMultiplier(0);
    // One second is left, so about 30 frames should end the use. The limit of 60 keeps the loop
    // from running forever if the countdown stood still with the logic clock.
    for (int i = 0; i < 60 && w.s->Game.GoldenEnabled; ++i) w.Frame(1.0 / 30);
    EXPECT_FALSE(w.s->Game.GoldenEnabled);
    EXPECT_EQ(w.s->Game.currentTime, 0);
    EXPECT_THAT(w.Only("Reset"), ElementsAre("ResetGoldenCardsVars"));
}

// Fixes the full call order of a frame. Code in a later stage may rely on what an earlier one has
// set, so moving a stage means changing this list on purpose.
TEST(FrameOrder, SingleGameWithMouseLocked) {
    World w;
    w.s->Game.Active = true;
    w.AddLocalPlayer();
    w.AddObject("obj");
    w.Frame(2.0 / 30);  // two steps
    // Tick runs once per frame, but the PreUpdate and Update pair runs once per owed step, here
    // twice. Tick2 follows the view update, Tick3 follows the message queue, and the drawing calls
    // come last.
    EXPECT_THAT(w.log,
                ElementsAre("local.ClientTick", "local.ServerTick", "obj.Tick", "obj.PreUpdate", "obj.Update",
                            "obj.PreUpdate", "obj.Update", "UpdateViewFromPlayer", "obj.Tick2", "local.ClientTick2",
                            "ExecMsgQueue", "obj.Tick3", "obj.Render", "obj.PostRender", "local.ClientRender"));
    EXPECT_EQ(w.s->Game.currentTime, 2);
}

// With the mouse locked, the local player gets its client tick, and server ticks go to the players
// in all modes but the client. With it unlocked, the local player gets neither tick, while the
// remote player still gets its server tick. The multiplayer hooks come after the players: the
// server hook needs a server, the client hook is left out on a dedicated one, and the common hook
// comes last.
TEST(FrameOrder, PlayersByModeAndMouseLock) {
    struct Case {
        const char* name;
        int mode;
        bool locked;
        bool server;
        Log expected;
    };
    const Case cases[] = {
        {"single, locked",
         GModes::SingleGame,
         true,
         false,
         {"local.ClientTick", "local.ServerTick", "remote.ServerTick"}},
        {"server, locked",
         GModes::MultiplayerServer,
         true,
         true,
         {"local.ClientTick", "local.ServerTick", "remote.ServerTick", "OnMultiplayerServerTick",
          "OnMultiplayerClientTick", "OnMultiplayerCommonTick"}},
        {"client, locked: nobody's server tick",
         GModes::MultiplayerClient,
         true,
         false,
         {"local.ClientTick", "OnMultiplayerClientTick", "OnMultiplayerCommonTick"}},
        {"client, unlocked: remote players still get theirs",
         GModes::MultiplayerClient,
         false,
         false,
         {"remote.ServerTick", "OnMultiplayerClientTick", "OnMultiplayerCommonTick"}},
        {"dedicated",
         GModes::DedicatedServer,
         true,
         true,
         {"local.ClientTick", "local.ServerTick", "remote.ServerTick", "OnMultiplayerServerTick",
          "OnMultiplayerCommonTick"}},
    };
    for (const Case& c : cases) {
        World w;
        w.s->Game.GMode = c.mode;
        w.s->Game.Active = true;
        w.game->isServer = c.server;
        w.AddLocalPlayer();
        w.AddRemotePlayer("remote");
        w.eng.Lock(c.locked);
        // Game.Tick is called directly, so the log holds no view, after-physics or drawing
        // entries. 1/60 s is half a step and owes no update.
        w.s->Game.Tick(1.0 / 60);
        EXPECT_EQ(w.log, c.expected) << c.name;
    }
}

// While WaitForServer is set, the whole Tick is skipped: no steps, no Counter, no mouse reading
// and no pending statement. The after-physics and message-queue stages still run.
TEST(FrameOrder, WaitingForTheServerSkipsTickAndDrawingButNotTheAfterPhysicsTick) {
    World w;
    w.s->Game.GMode = GModes::MultiplayerClient;
    w.s->Game.Active = true;
    w.s->Game.WaitForServer = true;
    w.AddLocalPlayer();
    w.AddObject("obj");
    w.eng.SetMousePos(5, 7);
    // The statement stays pending for the length of the wait, so Difficulty is still 1 after the
    // frame.
    w.s->StringToDo = [](Session& s) { s.Game.Difficulty = 3; };
    w.Frame(1.0);
    EXPECT_EQ(w.s->Game.currentTime, 0);
    EXPECT_EQ(w.s->Game.Counter, 0);
    EXPECT_EQ(w.s->MX, 0);
    EXPECT_EQ(w.s->Game.Difficulty, 1);
    EXPECT_THAT(w.log,
                ElementsAre("UpdateViewFromPlayer", "obj.Tick2", "local.ClientTick2", "ExecMsgQueue", "obj.Tick3"));
    EXPECT_THAT(w.eng.FrameDrawCalls(), IsEmpty());
    // Once the server lets it in, the frames owe nothing for the skipped time.
    w.s->Game.WaitForServer.reset();
    // The waiting frame was worth 30 steps. Only 1 runs here, because UpdateTimer never saw that
    // second.
    w.Frame(1.0 / 30);
    EXPECT_EQ(w.s->Game.currentTime, 1);
}

// Without Active, currentTime stands still and the object gets no tick or update, yet an object
// marked with ToKill is still deleted and the steps of Game itself still run.
TEST(FrameOrder, WithoutAnActiveLevelObjectsSynchroniseAndKilledOnesGoEveryFrame) {
    World w;
    RecordingObject& a = w.AddObject("a");
    w.AddLocalPlayer().SoulsCount = 0;
    w.s->Game.Demon_Counter = 0;  // every Update of Game starts demon mode: it counts the steps
    w.s->GObjects.ToKill(&a);
    // Two steps are owed. In the first, 0 souls meet a counter of 0 and demon mode starts; that
    // sets the counter to 66, so in the second step 0 souls are too few and DemonMorphCount stays
    // at 1.
    w.Frame(2.0 / 30);
    EXPECT_EQ(w.s->Game.currentTime, 0);
    EXPECT_THAT(w.Only("a."), ElementsAre("a.Delete"));
    EXPECT_EQ(w.Only("EnableDemon").size(), 1u);  // the first step resets the counter to 66
    EXPECT_EQ(w.s->Game.DemonMorphCount, 1);
}

// The player's own body is taken out of the intersection solver after physics and put back once
// drawing is done. Traces made in Tick can hit it; those made in Tick3 or Render can't.
TEST(FrameOrder, LocalPlayerIsOutOfTheTracerFromAfterPhysicsToPostRender) {
    World w;
    w.s->Game.Active = true;
    RecordingPlayer& p = w.AddLocalPlayer();
    // Samples the solver state from three stages of the frame, so the order of the results in seen
    // is the order of the calls.
    struct Probe : Derived<Probe, CObject> {
        void Tick(double) override { seen.push_back(In()); }
        void Tick3(double) override { seen.push_back(In()); }
        void Render(double) override { seen.push_back(In()); }
        bool In() const { return eng->IsInIntersectionSolver(e); }
        headless::HeadlessEngine* eng = nullptr;
        EntityHandle e = NoEntity;
        std::vector<bool> seen;
    };
    auto* probe = static_cast<Probe*>(w.s->GObjects.Add("probe", std::make_unique<Probe>()));
    // In() dereferences eng, so both fields must be set before the first frame. GObjects owns the
    // probe; the raw pointer is good only while the object stays in the list.
    probe->eng = &w.eng;
    probe->e = p._Entity;
    w.Frame(1.0 / 30);
    EXPECT_THAT(probe->seen, ElementsAre(true, false, false));
    EXPECT_TRUE(w.eng.IsInIntersectionSolver(p._Entity));
}

// The number in an entry is the last logic step at which it is live. It is removed once
// currentTime has passed it, not when the two are equal: FIRE with 1 survives step 1 and goes at
// step 2, where STEP with 2 is still kept.
TEST(ActiveSounds, AnEntryLastsThroughItsLastStep) {
    World w;
    w.s->Game.Active = true;
    w.s->ActiveSounds = {{"FIRE", 1}, {"STEP", 2}};
    w.Frame(1.0 / 30);
    ASSERT_EQ(w.s->ActiveSounds.size(), 2u);  // currentTime 1: both still live
    w.Frame(1.0 / 30);
    ASSERT_EQ(w.s->ActiveSounds.size(), 1u);
    EXPECT_EQ(w.s->ActiveSounds[0].kind, "STEP");
}

// Down to 3 s the icons show steadily. Below that they show while the fraction of the remaining
// second is at most 0.5: 2.99 and 2.51 are hidden, 2.5, 2.2 and 2.0 are drawn. The cases sit on
// both sides of each switch because the edges are inclusive.
TEST(GoldenCards, IconsBlinkThroughTheLastThreeSeconds) {
    struct Case {
        double left;
        bool drawn;
    };
    const Case cases[] = {{3.5, true}, {3.0, true},   {2.99, false}, {2.51, false}, {2.5, true},
                          {2.2, true}, {2.0, true},   {1.99, false}, {1.51, false}, {1.5, true},
                          {1.0, true}, {0.99, false}, {0.51, false}, {0.5, true},   {0.1, true}};
    for (const Case& c : cases) {
        World w;
        w.s->Game.GoldenEnabled = true;
        w.s->Game.GoldenEnabledLeft = c.left;
        w.Frame(0);  // no real time passes: the countdown sees exactly this value
        EXPECT_EQ(w.s->Game.GCIconsDraw, c.drawn) << "left " << c.left;
    }
}

TEST(GoldenCards, UseEndsWithTheTimeoutSound) {
    World w;
    w.s->Game.GoldenEnabled = true;
    w.s->Game.GoldenEnabledStart = 5;
    w.s->Game.GCIconsDraw = true;
    // 0.02 s is less than one frame of 1/30 s (about 0.033), so the countdown passes zero in this
    // frame and the use ends at once.
    w.s->Game.GoldenEnabledLeft = 0.02;
    w.Frame(1.0 / 30);
    EXPECT_FALSE(w.s->Game.GoldenEnabled);
    // The start value must go back to 0, since a nonzero one blocks the next use of the cards.
    EXPECT_EQ(w.s->Game.GoldenEnabledStart, 0);
    EXPECT_FALSE(w.s->Game.GCIconsDraw);
    ASSERT_EQ(w.eng.Sounds().size(), 1u);
    EXPECT_EQ(w.eng.Sounds()[0].name, "items/item-quad-timeout");
    EXPECT_EQ(w.eng.Sounds()[0].volume, 100);
}

// A use needs a difficulty above 0, no demon mode and a GoldenEnabledStart of 0. A refused press
// has no effect: no icons appear and the action stays visible to the rest of the frame.
TEST(GoldenCards, UseCardsStartsAUseOnlyWhenAllowed) {
    struct Case {
        const char* name;
        int difficulty;
        bool demon;
        double start;
        bool starts;
    };
    const Case cases[] = {{"allowed", 1, false, 0, true},
                          {"not on the easiest difficulty", 0, false, 0, false},
                          {"not in demon mode", 2, true, 0, false},
                          {"not while the last use shows", 2, false, 3, false}};
    for (const Case& c : cases) {
        World w;
        w.s->Game.Difficulty = c.difficulty;
        w.s->Game.IsDemon = c.demon;
        w.s->Game.GoldenEnabledStart = c.start;
        w.eng.PressAction(Actions::UseCards);
        w.Frame(1.0 / 30);
        EXPECT_EQ(!w.Only("EnableGoldenCards").empty(), c.starts) << c.name;
        EXPECT_EQ(w.s->Game.GCIconsDraw, c.starts) << c.name;
        // A started use withdraws the action for the rest of the frame.
        EXPECT_EQ(w.eng.Action(Actions::UseCards), !c.starts) << c.name;
    }
}

// GoldenEnabled is off here, so the countdown serves the notice alone. 0.05 less 1/30 leaves about
// 0.017 and the icons stay; the second frame would take it below zero, so it is set to 0 and the
// notice is cleared.
TEST(GoldenCards, TheNoUseLeftNoticeEndsWhenItsTimeRunsOut) {
    World w;
    w.s->Game.GCIconsDraw = true;
    w.s->Game.GoldenEnabledStart = 4;
    w.s->Game.GoldenEnabledLeft = 0.05;
    w.Frame(1.0 / 30);
    EXPECT_TRUE(w.s->Game.GCIconsDraw);
    w.Frame(1.0 / 30);
    EXPECT_FALSE(w.s->Game.GCIconsDraw);
    EXPECT_EQ(w.s->Game.GoldenEnabledStart, 0);
    EXPECT_EQ(w.s->Game.GoldenEnabledLeft, 0);
}

// The souls are checked in a logic step, not per frame, and reaching the count exactly is enough.
// Starting demon mode spends the souls, which keeps the next step from starting it again.
TEST(Souls, EnoughSoulsStartDemonModeAtTheNextStep) {
    World w;
    CPlayer& p = w.AddLocalPlayer();
    w.s->Game.Demon_Counter = 66;
    p.SoulsCount = 66;
    w.Frame(1.0 / 60);  // owes no step yet
    EXPECT_THAT(w.Only("EnableDemon"), IsEmpty());
    w.Frame(1.0 / 60);
    EXPECT_THAT(w.Only("EnableDemon"), ElementsAre("EnableDemon on"));
    EXPECT_EQ(p.SoulsCount, 0);
    EXPECT_EQ(w.s->Game.Demon_Counter, 66);
    EXPECT_EQ(w.s->Game.DemonMorphCount, 1);
}

TEST(Souls, TheFinalBossOnTheLevelKeepsDemonModeOff) {
    World w;
    CPlayer& p = w.AddLocalPlayer();
    // A plain CObject under this name is enough to hold demon mode back, so the check goes by the
    // object's name and not by its class.
    w.s->GObjects.Add("Lucifer_001", std::make_unique<CObject>());
    p.SoulsCount = 100;
    w.Frame(1.0 / 30);
    EXPECT_THAT(w.Only("EnableDemon"), IsEmpty());
}

// The flash fires at one or two souls below the count: 64 and 65 against 66. Three steps are owed,
// yet it fires once, because firing clears FlashDemon.
TEST(Souls, FlashDemonFiresOnceJustBelowTheCount) {
    for (int souls : {64, 65}) {
        World w;
        CPlayer& p = w.AddLocalPlayer();
        w.s->Game.Demon_Counter = 66;
        w.s->Game.FlashDemon = true;
        p.SoulsCount = souls;
        w.Frame(3.0 / 30);
        EXPECT_THAT(w.Only("EnableDemon"), ElementsAre("EnableDemon on time=0.7 fade=0.2 dontCount")) << souls;
        EXPECT_FALSE(w.s->Game.FlashDemon);
    }
    // 63 is three below the count, just outside the range, so nothing fires and FlashDemon stays
    // set for a later step.
    World w;
    w.AddLocalPlayer().SoulsCount = 63;
    w.s->Game.Demon_Counter = 66;
    w.s->Game.FlashDemon = true;
    w.Frame(1.0 / 30);
    EXPECT_THAT(w.Only("EnableDemon"), IsEmpty());
    EXPECT_TRUE(w.s->Game.FlashDemon);
}

// Gives the request tests a World with a home folder of its own, so that saves are written to disk
// and read back without touching those of another test.
class Requests : public ::testing::Test {
protected:
    // Must be declared before the World: members are built in this order and destroyed in reverse,
    // so the folder exists before the World takes its path and outlives it.
    TempDir home;
    World w{{}, home.path()};
};

// The first frame only raises the box, so that it can be drawn before the save; the request stays
// pending. The second frame saves, lowers the box and clears the request.
TEST_F(Requests, SaveRequestShowsTheCheckPointBoxForOneTickFirst) {
    w.s->SaveRequest = SaveRequestT{"3", "CheckPoint", false};
    w.Frame(1.0 / 30);
    EXPECT_TRUE(w.s->Hud._showCheckPointInfo);
    EXPECT_TRUE(w.s->SaveRequest.has_value());
    EXPECT_TRUE(w.s->Saves.Saves().empty());
    w.Frame(1.0 / 30);
    EXPECT_FALSE(w.s->Hud._showCheckPointInfo);
    EXPECT_FALSE(w.s->SaveRequest.has_value());
    ASSERT_EQ(w.s->Saves.Saves().size(), 1u);
    EXPECT_EQ(w.s->Saves.Saves()[0].type, "CheckPoint");
}

// The raised box is the sign that the waiting frame has passed, whoever raised it, so the save
// happens in the first frame.
TEST_F(Requests, SaveRequestSeenWithTheBoxAlreadyUpIsSavedAtOnce) {
    w.s->Hud._showCheckPointInfo = true;
    w.s->SaveRequest = SaveRequestT{"3", "CheckPoint", false};
    w.Frame(1.0 / 30);
    EXPECT_EQ(w.s->Saves.Saves().size(), 1u);
    EXPECT_FALSE(w.s->SaveRequest.has_value());
}

// Both requests are served in one frame and both fail: writes are refused, and slot 9 holds no
// save. A request left in place would be tried again on the next frame, and the box would stay up.
TEST_F(Requests, AFailedSaveOrLoadStillClearsItsRequest) {
    w.eng.SetWritesFail(true);
    w.s->Hud._showCheckPointInfo = true;
    w.s->SaveRequest = SaveRequestT{"3", "CheckPoint", false};
    w.s->LoadRequest = LoadRequestT{"9", false, false};
    w.Frame(1.0 / 30);
    EXPECT_TRUE(w.s->Saves.Saves().empty());
    EXPECT_FALSE(w.s->SaveRequest.has_value());
    EXPECT_FALSE(w.s->LoadRequest.has_value());
    EXPECT_FALSE(w.s->Hud._showCheckPointInfo);
}

// With the demo flag set, the slot name is passed on as the demo's name. No save of that name
// exists here, and the request is cleared all the same.
TEST_F(Requests, LoadRequestWithDemoPlaysTheDemoOfItsSlot) {
    w.s->LoadRequest = LoadRequestT{"intro", true, true};
    w.Frame(1.0 / 30);
    EXPECT_THAT(w.eng.DemosPlayed(), ElementsAre("intro"));
    EXPECT_FALSE(w.s->LoadRequest.has_value());
}

TEST_F(Requests, StatementRunsOnceAndOneItSetsIsDropped) {
    int runs = 0;
    w.s->StringToDo = [&runs](Session& s) {
        ++runs;
        // The slot is emptied after the statement has run, which discards whatever the statement
        // put there. If this one ran in the second frame, runs would be 101.
        s.StringToDo = [&runs](Session&) { runs += 100; };
    };
    w.Frame(1.0 / 30);
    w.Frame(1.0 / 30);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(static_cast<bool>(w.s->StringToDo));
}

// Requests are served after the logic steps of a tick, so a statement set in Update doesn't wait
// for the next frame.
TEST_F(Requests, StatementSetByAnObjectsStepIsServedInTheSameTick) {
    struct Setter : Derived<Setter, CObject> {
        void Update() override {
            static_cast<Session&>(Ctx()).StringToDo = [](Session& s) { s.Game.CheckPoint = 7; };
        }
    };
    w.s->Game.Active = true;
    w.s->GObjects.Add("setter", std::make_unique<Setter>());
    w.Frame(1.0 / 30);
    EXPECT_EQ(w.s->Game.CheckPoint, 7);
}

TEST_F(Requests, QuickSaveByDifficultyAndPlayerState) {
    struct Case {
        const char* name;
        bool player;
        bool dead;
        int difficulty;
        std::size_t saves;
        std::size_t messages;
    };
    const Case cases[] = {{"saves", true, false, 2, 1, 0},
                          {"refused on Trauma with text 684", true, false, 3, 0, 1},
                          {"silently refused while dead", true, true, 1, 0, 0},
                          {"silently refused without a player", false, false, 1, 0, 0}};
    for (const Case& c : cases) {
        TempDir dir;
        // Each case has its own folder and World, because a save left by an earlier case would
        // change the count of saves.
        World v{{}, dir.path()};
        v.s->Languages.Texts[684] = "No quick saves on this difficulty";
        if (c.player) v.AddLocalPlayer()._died = c.dead;
        v.s->Game.Difficulty = c.difficulty;
        v.eng.PressUIAction(UIActions::QuickSave);
        v.Frame(1.0 / 30);
        EXPECT_EQ(v.s->Saves.Saves().size(), c.saves) << c.name;
        EXPECT_EQ(v.eng.ConsoleMessages().size(), c.messages) << c.name;
        // The count check above doesn't stop the test when it fails, and the cases without a save
        // have no first element to read, so the index is guarded.
        if (c.saves) {
            EXPECT_EQ(v.s->Saves.Saves()[0].slot, "0") << c.name;
        }
        if (c.messages) {
            EXPECT_EQ(v.eng.ConsoleMessages()[0], "No quick saves on this difficulty") << c.name;
        }
    }
}

// The key stays pressed in the headless engine, so one press covers both frames. The first finds
// no quick save and does nothing; the second loads slot 0.
TEST_F(Requests, QuickLoadLoadsTheNewestQuickSave) {
    w.eng.PressUIAction(UIActions::QuickLoad);
    w.Frame(1.0 / 30);  // nothing saved: nothing happens
    EXPECT_FALSE(w.s->Saves.LastLoaded().has_value());
    ASSERT_TRUE(w.s->Saves.Save("0", "Quick", Value(), false));
    w.Frame(1.0 / 30);
    EXPECT_EQ(w.s->Saves.LastLoaded(), "0");
}

// The key is still down in the second frame, so it toggles the console open and then shut. The
// vote time goes from 0.05 to about 0.017, then stops at 0 instead of going negative, and the
// votes are checked only at that point.
TEST(ChatAndVote, MultiplayerKeysToggleTheConsoleAndTheVoteRunsOut) {
    World w;
    w.s->Game.GMode = GModes::MultiplayerServer;
    w.s->Game._voteTimeLeft = 0.05;
    w.eng.PressUIAction(UIActions::SayToTeam);
    w.Frame(1.0 / 30);
    EXPECT_TRUE(w.eng.IsActive());
    EXPECT_EQ(w.eng.ConsoleMode(), ConsoleMode::SayTeam);
    EXPECT_THAT(w.Only("CheckVoting"), IsEmpty());
    w.Frame(1.0 / 30);
    EXPECT_FALSE(w.eng.IsActive());
    EXPECT_THAT(w.Only("CheckVoting"), ElementsAre("CheckVotingStatus"));
    EXPECT_EQ(w.s->Game._voteTimeLeft, 0);
}

TEST(FrameMisc, ListenerFollowsTheCameraAndScreenSizeIsRead) {
    World w;
    w.eng.SetPos({1, 2, 3});
    w.eng.SetForwardVector({0, 0, -1});
    w.eng.SetScreenSize(640, 480);
    w.Frame(1.0 / 30);
    EXPECT_EQ(w.eng.ListenerPos(), (Vec3{1, 2, 3}));
    EXPECT_EQ(w.eng.ListenerForward(), (Vec3{0, 0, -1}));
    EXPECT_EQ(w.s->SCREEN_WIDTH, 640);
    EXPECT_EQ(w.s->SCREEN_HEIGHT, 480);
}

// In a multiplayer game the same key leaves the single-player statistics flag off.
TEST(FrameMisc, StatisticsFlagFollowsTheScoreboardInSingleGameOnly) {
    for (int mode : {GModes::SingleGame, GModes::MultiplayerServer}) {
        World w;
        w.s->Game.GMode = mode;
        w.eng.PressUIAction(UIActions::Scoreboard);
        w.Frame(1.0 / 30);
        EXPECT_EQ(w.s->Hud._showSPStats, mode == GModes::SingleGame);
    }
}

TEST(FrameMisc, ScreenshotIsTakenAndLogged) {
    World w;
    // Editor output is silent in a final build, so the logged line needs this. Its 0.00 is the
    // logic time, which hasn't moved since no level is active.
    w.eng.SetFinalBuild(false);
    w.eng.PressUIAction(UIActions::Screenshot);
    w.Frame(1.0 / 30);
    EXPECT_EQ(w.eng.Screenshots(), 1);
    EXPECT_THAT(w.eng.EditorOutput(), ElementsAre("0.00: screenshot saved in Data/Screenshots"));
}

// Game_GC picks the threshold by mode: 30000 for a single game and a dedicated server, 15000 for
// the other three modes listed.
TEST(FrameMisc, MemoryThresholdByMode) {
    const std::pair<int, int> cases[] = {{GModes::SingleGame, 30000},
                                         {GModes::DedicatedServer, 30000},
                                         {GModes::MultiplayerServer, 15000},
                                         {GModes::MultiplayerClient, 15000},
                                         {GModes::StartupMenu, 15000}};
    for (auto [mode, kb] : cases) {
        World w;
        w.s->Game.GMode = mode;
        w.s->Game_GC();
        EXPECT_EQ(w.eng.CollectThreshold(), kb) << mode;
    }
}

TEST(FrameMisc, PrintHeadsTheLineWithTheLogicTimeAndIsSilentInAFinalBuild) {
    World w;
    w.s->Game.currentTime = 45;
    w.s->Game.Print("quiet");
    EXPECT_THAT(w.eng.EditorOutput(), IsEmpty());
    w.eng.SetFinalBuild(false);
    w.s->Game.Print("hello");
    // The heading is currentTime over 30 steps a second, with two decimals: 45 / 30 = 1.50.
    EXPECT_THAT(w.eng.EditorOutput(), ElementsAre("1.50: hello"));
}

// Draw calls of a frame, for reading what the post-render drew.
std::vector<headless::DrawCall> Frame(World& w) {
    // A frame time of 0 draws without moving a countdown, so the values a test sets are the ones
    // that get drawn.
    w.Frame(0);
    return w.eng.FrameDrawCalls();
}

TEST(PostRender, WarmUpBanner) {
    World w;
    w.eng.SetScreenSize(2048, 1536);
    w.s->MPCfg.GameState = GameStates::WarmUp;
    // The box has to come before its text in the list, as later calls paint over earlier ones. The
    // coordinates expected below belong to the screen size set above.
    auto calls = Frame(w);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, headless::DrawCall::Border);
    EXPECT_EQ(calls[0].x, 664);
    EXPECT_EQ(calls[0].y, 40);
    EXPECT_EQ(calls[0].w, 760);
    EXPECT_EQ(calls[0].h, 120);
    EXPECT_EQ(calls[1].text, "Warm Up");
    EXPECT_EQ(calls[1].x, -1);
    EXPECT_EQ(calls[1].y, 80);
    EXPECT_EQ(calls[1].font, "timesbd");
    EXPECT_EQ(std::tie(calls[1].r, calls[1].g, calls[1].b, calls[1].size), std::make_tuple(230, 161, 97, 26));
}

TEST(PostRender, GoldenCardIconStrip) {
    World w;
    w.s->Game.GCIconsDraw = true;
    w.s->Game.GCCount = 2;
    w.s->Game.GCIcons = {11, 12, NoMaterial};
    w.s->Game.GCIconsColor = {10, 20, 30};
    // Well above 3 s, so the blinking can't switch the icons off in the frame under test.
    w.s->Game.GoldenEnabledLeft = 10;
    w.s->Game.GoldenEnabled = true;
    auto calls = Frame(w);
    ASSERT_EQ(calls.size(), 2u);  // the third has no material
    EXPECT_EQ(calls[0].material, 11u);
    EXPECT_EQ(calls[0].x, 452);
    EXPECT_EQ(calls[0].y, 672);
    EXPECT_EQ(calls[0].w, 55);
    EXPECT_EQ(calls[0].h, 92);
    // Icons stand 60 apart and are 55 wide, which leaves a gap of 5: the first starts at 452, the
    // second at 512. The alpha of 180 isn't part of GCIconsColor, which has only three components.
    EXPECT_EQ(calls[1].x, 512);
    EXPECT_EQ(std::tie(calls[1].r, calls[1].g, calls[1].b, calls[1].a), std::make_tuple(10, 20, 30, 180));
}

// The engine's dedicated flag alone stops the drawing; GMode isn't touched. The warm-up banner and
// the pause notice would otherwise both be due.
TEST(PostRender, NothingOnADedicatedServer) {
    World w;
    w.eng.SetDedicatedServer(true);
    w.s->MPCfg.GameState = GameStates::WarmUp;
    w.s->Game.Paused = true;
    EXPECT_THAT(Frame(w), IsEmpty());
}

// Even the pause notice is left out, and the local player's ClientRender isn't called.
TEST(PostRender, UnlockedMouseDrawsTheEditorInsteadOfTheHud) {
    World w;
    w.AddLocalPlayer();
    w.s->Game.Paused = true;
    w.eng.Lock(false);
    EXPECT_THAT(Frame(w), IsEmpty());
    EXPECT_THAT(w.Only("local.ClientRender"), IsEmpty());
}

TEST(HudRender, PauseNoticeCheckPointBoxAndDemoView) {
    World w;
    w.s->Languages.Texts = {{647, "Saving"}, {648, "Please wait"}, {709, "Paused"}};
    w.s->Hud.LoadData();
    w.s->Game.Paused = true;
    // The boxes come after the HUD's frames (the three bottom and top frame pictures).
    auto boxes = [&w] {
        auto all = Frame(w);
        // Takes the last three calls. The minimum keeps the iterator from going before the start
        // when fewer were drawn; the size check that follows then reports it.
        return std::vector<headless::DrawCall>(all.end() - std::min<std::ptrdiff_t>(3, std::ssize(all)), all.end());
    };
    auto calls = boxes();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, headless::DrawCall::Quad);
    EXPECT_EQ(std::tie(calls[0].w, calls[0].h), std::make_tuple(1024.0, 768.0));
    EXPECT_EQ(std::tie(calls[0].r, calls[0].g, calls[0].b, calls[0].a), std::make_tuple(0, 0, 0, 90));
    // The notice is centred on the 1024 wide screen: (1024 - 360) / 2 = 332. The dark quad over
    // the whole screen comes first, so the notice lies on top of it.
    EXPECT_EQ(std::tie(calls[1].x, calls[1].y, calls[1].w, calls[1].h), std::make_tuple(332.0, 220.0, 360.0, 100.0));
    EXPECT_EQ(calls[2].text, "Paused");
    EXPECT_EQ(calls[2].y, 260);

    w.s->Game.Paused = false;
    w.s->Hud._showCheckPointInfo = true;
    w.s->Game.GMode = GModes::SingleGame;
    calls = boxes();
    // The save request served this frame clears the flag only with a request present.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, headless::DrawCall::Border);
    EXPECT_EQ(calls[1].text, "Saving");
    // The dots are added to text 648 when it is drawn; text 647 appears as it is.
    EXPECT_EQ(calls[2].text, "Please wait...");

    // The pause and the check point flag are both still set, so a demo hides the two boxes and the
    // HUD's frames, and only the frame-rate line is left.
    w.eng.SetDemoPlaying(true);
    w.s->Game.Paused = true;
    w.s->Hud._showFPS = true;
    calls = Frame(w);
    ASSERT_EQ(calls.size(), 3u);  // the frame-rate line alone: its font, its dark copy and itself
    EXPECT_EQ(calls[2].kind, headless::DrawCall::Text);
    EXPECT_EQ(calls[2].text, "FPS: 30");
}

// Half a second times 10 gives a TickCount of 5, whatever number of logic steps the frame owes.
TEST(HudTick, AnimationClockRunsAtTenTimesFrameTime) {
    World w;
    w.Frame(0.5);
    EXPECT_DOUBLE_EQ(w.s->Hud.TickCount, 5);
}

TEST(Players, FoundByClientId) {
    World w;
    CPlayer& local = w.AddLocalPlayer();
    CPlayer& remote = w.AddRemotePlayer("remote");
    remote.ClientID = 3;
    EXPECT_EQ(w.s->Game.FindPlayerByClientID(255), &local);
    EXPECT_EQ(w.s->Game.FindPlayerByClientID(3), &remote);
    // An id that no player has gives a null pointer, so callers must check the result.
    EXPECT_EQ(w.s->Game.FindPlayerByClientID(250), nullptr);
}

// Both worlds are alive at the same time. If the step count or the carried fraction were shared
// between sessions, the 30 steps of the first would show up in the second, which must count only
// its own 3.
TEST(Sessions, TwoSessionsRunSideBySide) {
    World a, b;
    a.s->Game.Active = true;
    b.s->Game.Active = true;
    a.Frame(1.0);
    b.Frame(0.1);
    EXPECT_EQ(a.s->Game.currentTime, 30);
    EXPECT_EQ(b.s->Game.currentTime, 3);
}

}  // namespace
}  // namespace grim::test
