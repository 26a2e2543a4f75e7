// The actor's life cycle: health cuts, the entity and pawn, the AI switch and the watchdogs,
// TimeToDelete, Synchronize, the speed draws, OnClone, and the order in which hooks run; and
// the contract monster templates rely on (overridden base operations, named event methods).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/ActorWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A monster template with a module of methods: it notes its hooks and events, gets its brain
// in OnInitTemplate, and overrides base operations that still call the base.
class Ghoul : public Derived<Ghoul, CActor> {
public:
    // Ties slots of CActorHooks to members of this class. FootFX, OnDeathUpdate and
    // RestoreFromSave are not listed because they are virtual overrides and are reached without a
    // slot.
    static void DeclareHooks(HookList<Ghoul>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Ghoul::OnInitTemplate)
            .Add(&CActorHooks::OnCreateEntity, &Ghoul::OnCreateEntity)
            .Add(&CActorHooks::OnApply, &Ghoul::OnApply)
            .Add(&CActorHooks::OnTick, &Ghoul::OnTick)
            .Add(&CActorHooks::CustomUpdate, &Ghoul::CustomUpdate)
            .Add(&CActorHooks::CustomDelete, &Ghoul::CustomDelete)
            .Add(&CActorHooks::OnFinishAnim, &Ghoul::OnFinishAnim)
            .Add(&CActorHooks::CustomOnDamage, &Ghoul::CustomOnDamage);
    }
    // Methods that template data can name as animation events, as the "Note" event does in the
    // tests below.
    static void DeclareMethods(MethodList<Ghoul>& m) {
        m.Add("Note", [](Ghoul& g, std::span<const Value> a) {
            // A missing first argument, or one that is not a string, is noted as "?", so a badly
            // passed argument shows up in the notes instead of passing for an empty string.
            g.notes.push_back(a.empty() || !a[0].IsString() ? std::string("?") : a[0].AsString());
        });
        m.Add("StartAttack", [](Ghoul& g, std::span<const Value>) { g.ForceAnim("attack"); });
    }
    void OnInitTemplate() {
        notes.push_back("OnInitTemplate");
        SetAIBrain();
    }
    void OnCreateEntity() { notes.push_back("OnCreateEntity health=" + FormatNumber(Health)); }
    void OnApply() { notes.push_back("OnApply health=" + FormatNumber(Health)); }
    void OnTick(double) { notes.push_back("OnTick"); }
    void CustomUpdate() { notes.push_back("CustomUpdate"); }
    void CustomDelete() { notes.push_back("CustomDelete entity=" + std::string(_Entity ? "yes" : "no")); }
    void OnFinishAnim(const std::string& a) { notes.push_back("OnFinishAnim " + a); }
    // Damage type 7 sets the skip flag and other types leave it clear; the amount is never
    // replaced, as the second member stays empty.
    DamageOverride CustomOnDamage(int, Vec3, CObject*, double, int type, Vec3) { return {type == 7, std::nullopt}; }
    void FootFX(const std::string& joint, std::optional<double> size) override {
        notes.push_back("FootFX " + joint);
        CActor::FootFX(joint, size);
    }
    void OnDeathUpdate() override { notes.push_back("OnDeathUpdate"); }
    void RestoreFromSave() override {
        // The base goes first, so the note stands after anything the base's restoring may add.
        CActor::RestoreFromSave();
        notes.push_back("RestoreFromSave");
    }
    std::vector<std::string> notes;
};

// A template whose damage hook gives a replacement amount.
struct Golem : Derived<Golem, CActor> {
    static void DeclareHooks(HookList<Golem>& h) { h.Add(&CActorHooks::CustomOnDamage, &Golem::CustomOnDamage); }
    // For a damage of 10 this gives a replacement of 5 and leaves the skip flag clear.
    DamageOverride CustomOnDamage(int, Vec3, CObject*, double damage, int, Vec3) { return {false, damage / 2}; }
};

// Keeps the notes that begin with the prefix, in their order. Searching backwards from position 0
// can match only at the start, so this is a plain test of the beginning.
std::vector<std::string> Only(const std::vector<std::string>& notes, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& n : notes) {
        if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    return out;
}

TEST(ActorApply, HealthCutsOfTheFearCardAndTheEasiestDifficulty) {
    struct Case {
        int difficulty;
        bool fear;
        double health, bonus;
    };
    // Health starts at 100. The fear card leaves 90, and difficulty 0 then takes a quarter: 90
    // becomes 67.5 and the 22.5 taken is the expected bonus. Without the card 100 becomes 75 with
    // a bonus of 25.
    const Case cases[] = {{0, true, 67.5, 22.5}, {0, false, 75, 25}, {1, true, 90, 0}, {1, false, 100, 0}};
    for (const Case& c : cases) {
        ActorWorld w;
        // Both settings must be in place before Spawn, because the cuts are already made when it
        // returns.
        w.Game().Difficulty = c.difficulty;
        w.Game().FearCard = c.fear;
        Ghoul& g = w.Spawn<Ghoul>("ghoul1", GhoulData("o.enableGibWhenHPBelow = 10\n"));
        EXPECT_DOUBLE_EQ(g.Health, c.health) << c.difficulty << c.fear;
        EXPECT_EQ(g._HealthMax, c.health);
        EXPECT_EQ(g._HealthAfterDeath, 0.0);
        // The bonus is compared only at difficulty 0; the zeros in the other rows are not checked.
        if (c.difficulty == 0) {
            EXPECT_EQ(g._enableGibWhenHPBonusHP, c.bonus);
        }
        // The fear card's cut comes after OnCreateEntity, the difficulty's before OnApply.
        EXPECT_THAT(Only(g.notes, "On"), ElementsAre("OnInitTemplate", "OnCreateEntity health=100",
                                                     "OnApply health=" + FormatNumber(c.health)));
        // A second Apply with the same model and scale cuts nothing again.
        g.Apply(&g);
        EXPECT_DOUBLE_EQ(g.Health, c.health);
    }
}

TEST(ActorApply, MakesTheEntityAndPawnAndKeepsThemOnASecondApplyWithTheSameModel) {
    ActorWorld w;
    CActor& a = w.Spawn("Ghoul_01", GhoulData("o.CreatePO = true\no.Scale = 2\no.Pos = {1, 0, 2}\n"));
    const headless::EntityState* e = w.eng.FindEntity(a._Entity);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->resource, "ghoul");
    // The entity's scale is a tenth of the actor's: 2 gives 0.2.
    EXPECT_DOUBLE_EQ(e->scale, 0.2);
    EXPECT_TRUE(w.eng.IsInWorld(a._Entity));
    EXPECT_EQ(w.s->EntityToObject.Find(a._Entity), &a);
    EXPECT_TRUE(w.eng.engine().entity->PO_Exist(a._Entity));
    // The size is optional, so its presence is asserted before the lines below dereference it.
    ASSERT_TRUE(a._SphereSize);
    EXPECT_GT(*a._SphereSize, 0);
    EXPECT_DOUBLE_EQ(a._checkRadius, *a._SphereSize / 2);
    EXPECT_EQ(a._SoundDirectory, "actor/ghoul/");
    EXPECT_EQ(a.Animation, "idle");
    EXPECT_TRUE(a._isAnimating.value_or(false));
    const EntityHandle first = a._Entity;
    // Moves the animation on, so that a time of 0 after the second Apply shows a restart.
    w.Steps(10);
    a.Apply(&a);
    EXPECT_EQ(a._Entity, first);
    EXPECT_DOUBLE_EQ(w.eng.engine().mdl->GetAnimTime(a._Entity, a._CurAnimIndex), 0);  // restarted
    // Another model makes a new entity; the old one is released.
    CActor old = a;
    // Only the copy changes. Apply is then given a previous state whose model differs, while the
    // actor itself keeps "ghoul".
    old.Model = "raven";
    a.Apply(&old);
    EXPECT_NE(a._Entity, first);
    EXPECT_FALSE(w.eng.Exists(first));

    CActor& plain = w.Spawn("Plain_01", "o.Model = \"ghoul\"\n");
    // Without CreatePO there is no pawn, and the sphere size is a fixed 0.8; the check radius is
    // half of it here too.
    EXPECT_EQ(plain._SphereSize, 0.8);
    EXPECT_DOUBLE_EQ(plain._checkRadius, 0.4);
    EXPECT_FALSE(w.eng.engine().entity->PO_Exist(plain._Entity));
}

TEST(ActorApply, AModelTheEngineCannotMakeLeavesTheActorWithoutAnEntity) {
    ActorWorld w;
    CActor& a = w.Spawn(
        "Void_01",
        "o.Model = \"\"\no.CreatePO = true\no.s_SubClass = {BindLight = {template = \"No.CLight\", joint = \"x\"}}\n");
    // The headless engine makes an entity of any model name, so the state that a refused model
    // leaves is set here: no entity. The frames then reach the engine with nothing of it.
    a._Entity = NoEntity;
    // Counts every entity in the engine's store, so one made for the light or for the actor would
    // show.
    auto count = [&] {
        std::size_t n = 0;
        w.eng.Store().ForEach([&](EntityHandle, const headless::EntityState&) { ++n; });
        return n;
    };
    // Taken after the spawn, so whatever the spawn itself made is in both counts.
    const std::size_t before = count();
    w.Steps(3);
    EXPECT_EQ(a._Entity, NoEntity);
    EXPECT_EQ(count(), before) << "no entity is made for the actor in its frames";
}

TEST(ActorUpdate, TheAISwitchesOnInStepNPlusOneAndTheSensorsRunFromTheNextStep) {
    // With 2 the AI is off in steps 1 and 2, on in step 3, and the sensors first run in step 4.
    // With 0 the same happens in steps 1 and 2.
    for (int n : {0, 2}) {
        ActorWorld w;
        Ghoul& g = w.Spawn<Ghoul>("g", GhoulData("o.AIenabled = false\no.enableAIin = " + std::to_string(n) + "\n"));
        std::vector<int> switchedAt;
        for (int step = 1; step <= n + 2; ++step) {
            // Emptied before each step, so that the log holds the calls of that step alone.
            w.brainLog.clear();
            w.Steps(1);
            // Only the first step that finds the AI on is kept; without the second condition later
            // steps would be added too.
            if (g.AIenabled && switchedAt.empty()) switchedAt.push_back(step);
            if (step == n + 1) {
                // The switch comes first in its step, so the brain's update runs in it; its
                // sensors, which run before the switch, first in the next.
                EXPECT_THAT(w.brainLog, ElementsAre("OnUpdate"));
            }
            if (step == n + 2) {
                EXPECT_THAT(w.brainLog, ElementsAre("PreUpdate", "OnUpdate"));
            }
        }
        EXPECT_THAT(switchedAt, ElementsAre(n + 1));
        EXPECT_FALSE(g.enableAIin);
    }
}

// With 3 the actor outlives three steps and is gone after the fourth; with 0 no step runs before
// the first check, and the first step kills it.
TEST(ActorUpdate, TimeToDeleteKillsInStepNPlusOne) {
    for (int n : {0, 3}) {
        ActorWorld w;
        CActor& a = w.Spawn("FX_01", "o.Model = \"ghoul\"\no.TimeToDelete = " + std::to_string(n) + "\n");
        // The plain reference dangles once the actor is deleted, so its life is followed through a
        // Ref, which then tests false.
        const Ref<CObject> r(&a);
        w.Steps(n);
        EXPECT_TRUE(r) << n;
        w.Steps(1);
        EXPECT_FALSE(r) << n;
    }
}

TEST(ActorUpdate, AnActorWithoutAiParamsOnlyAnimatesAndCountsDown) {
    ActorWorld w;
    Ghoul& g = w.Spawn<Ghoul>("FX_splash",
                              "o.Model = \"ghoul\"\no.Animation = \"attack\"\no.AnimationLoop = true\n"
                              "o.s_SubClass = {Animations = {attack = {1.0, false, {{0.0, \"Note\", \"event\"}}}}}\n");
    // Drops the notes made during the spawn, leaving only what the steps add.
    g.notes.clear();
    w.Steps(45);  // past the end of the 1.2 s attack
    // The whole list must match, so a single OnTick or CustomUpdate note would fail: those hooks
    // do not run for an actor without AiParams.
    EXPECT_THAT(g.notes, ElementsAre("OnFinishAnim attack"));
    EXPECT_FALSE(g._isAnimating);
}

TEST(ActorUpdate, TheNoAnimationWatchdogIdlesTheActorInTheThirdStepOrMarksIt) {
    for (bool mark : {false, true}) {
        ActorWorld w;
        // The data names an animation that does not start, which the next check confirms; that is
        // the state the watchdog looks for.
        Ghoul& a = w.Spawn<Ghoul>("g", GhoulData(std::string("o.Animation = \"missing\"\n") +
                                                 (mark ? "o.disableNoAnimDetection = true\n" : "")));
        EXPECT_FALSE(a._isAnimating.value_or(false));
        // Two steps without an animation are still tolerated; the third one below brings the
        // reaction.
        w.Steps(2);
        EXPECT_NE(a.Animation, "idle");
        w.Steps(1);
        if (mark) {
            EXPECT_EQ(a._state, "NOANIM");
        } else {
            EXPECT_EQ(a.Animation, "idle");
            EXPECT_TRUE(a._isAnimating.value_or(false));
        }
    }
}

TEST(ActorSynchronize, RotWinsOverAngleWithoutAPawnAndAPawnIsOnlyRead) {
    ActorWorld w;
    // Both angle and Rot are given, and the entity must end up with the quaternion of Rot.
    CActor& a = w.Spawn("a", "o.Model = \"ghoul\"\no.angle = 1\no.Rot = {0, 0, 1, 0}\n");
    ENTITY& ent = *w.eng.engine().entity;
    EXPECT_EQ(ent.GetQuaternion(a._Entity), (Quat{0, 0, 1, 0}));
    CActor& b = w.Spawn("b", "o.Model = \"ghoul\"\no.angle = 1\no.CreatePO = true\no.Pos = {3, 0, 4}\n");
    // The entity and the actor are set to different places. After Synchronize the actor has the
    // entity's, which shows that with a pawn the position is read from the engine and not written
    // to it.
    ent.SetPosition(b._Entity, {5, 0, 6});
    b.Pos = {0, 0, 0};
    b.Synchronize();
    EXPECT_EQ(b.Pos, (Vec3{5, 0, 6}));
}

TEST(ActorBrain, SpeedsAreDrawnOnceInTheirOrderAndASecondBrainKeepsThem) {
    ActorWorld w;
    // The draws go to fly, walk, run and rotate in turn. A draw r gives the factor 0.85 + 0.3 * r:
    // 0.0 gives 0.85, 1.0 gives 1.15, 0.5 gives 1 and 0.25 gives 0.925.
    w.s->Rng.Script({0.0, 1.0, 0.5, 0.25, 0.75});
    CActor a;
    // The actor is built without Spawn, so it needs its context by hand before SetAIBrain, which
    // draws from that context's Rng.
    a.SetContext(w.s.get());
    a.FlySpeed = 2;
    a.WalkSpeed = 1;
    a.RunSpeed = 3;
    a.RotateSpeed = 10;
    a.SetAIBrain();
    ASSERT_TRUE(a._randomizedParams.WalkSpeed);
    EXPECT_DOUBLE_EQ(*a._randomizedParams.FlySpeed, 2 * 0.85);
    EXPECT_NEAR(*a._randomizedParams.WalkSpeed, 1.15, 1e-9);
    EXPECT_DOUBLE_EQ(*a._randomizedParams.RunSpeed, 3);
    EXPECT_NEAR(*a._randomizedParams.RotateSpeed, 10 * 0.925, 1e-9);
    CAiBrain* first = a._AIBrain.get();
    a.SetAIBrain();
    EXPECT_NE(a._AIBrain.get(), first);
    // The brain is a new one but the speed is the one drawn first, so making a brain again does
    // not change how fast an actor moves.
    EXPECT_NEAR(*a._randomizedParams.WalkSpeed, 1.15, 1e-9);
    // Without a flying speed nothing is drawn for it; a spread of 0 draws the values themselves.
    CActor b;
    b.SetContext(w.s.get());
    // With no spread the results are exactly the default speeds, 1 and 10.
    b.randomizeWalks = 0;
    b.SetAIBrain();
    EXPECT_FALSE(b._randomizedParams.FlySpeed);
    EXPECT_DOUBLE_EQ(*b._randomizedParams.WalkSpeed, 1);
    EXPECT_DOUBLE_EQ(*b._randomizedParams.RotateSpeed, 10);
}

TEST(ActorClone, FromTheClassRecordOrFromAnObject) {
    ActorWorld w;
    w.s->EditorHooks->OppositeToCamera = {7, 1, 7};
    w.eng.engine().cam->SetAng(180, 0, 0);
    CActor a;
    a.SetContext(w.s.get());
    // A stray handle, put here to show that OnClone resets it and the copy does not take over
    // another object's entity.
    a._Entity = 99;
    // With no source object the position comes from the editor hooks and the direction from the
    // camera.
    a.OnClone(nullptr);
    EXPECT_EQ(a.Pos, (Vec3{7, 1, 7}));
    // The camera's 180 degrees become exactly -3.14; a more precise pi would fail this comparison.
    EXPECT_EQ(a.angle, -3.14);
    EXPECT_EQ(a._angleDest, -3.14);
    EXPECT_EQ(a._lastAngle, -3.14);
    EXPECT_EQ(a._Entity, NoEntity);
    CActor b;
    b.SetContext(w.s.get());
    a.Pos = {1, 2, 3};
    b.OnClone(&a);
    // Cloned from an object, the copy stands half a unit lower in X and Z at the same height: 1
    // and 3 become 0.5 and 2.5.
    EXPECT_EQ(b.Pos, (Vec3{0.5, 2, 2.5}));
}

TEST(ActorDelete, RunsTheTemplatesHookFirstAndReleasesWhatTheActorOwns) {
    ActorWorld w;
    w.Write("LScripts/Templates/Lamp.CLight", "o.Range = 3\n");
    // Registered before the spawn, because the ghoul's BindLight names this template and the light
    // is bound by the time Spawn returns.
    w.s->Templates.Add("Lamp.CLight", std::make_unique<CObject>());
    Ghoul& g =
        w.Spawn<Ghoul>("g", GhoulData("o.s_SubClass = {BindLight = {template = \"Lamp.CLight\", joint = \"k_head\"}, "
                                      "Trails = {{name = \"slash\", joints = {\"k_head\", \"root\"}}}}\n"));
    ASSERT_TRUE(g._boundLight);
    // The light, trail and body are noted now, since g must not be touched after the step that
    // deletes it.
    const Ref<CObject> light = g._boundLight;
    ASSERT_EQ(g._trails.size(), 1u);
    const EntityHandle trail = g._trails[0], body = g._Entity;
    // The kill is only requested here; the step that follows carries it out.
    w.s->GObjects.ToKill(&g);
    w.Steps(1);
    EXPECT_FALSE(w.eng.Exists(trail));
    EXPECT_FALSE(w.eng.Exists(body));
    EXPECT_FALSE(light);
}

TEST(ActorTemplates, OverridesCallTheBaseAndEventsReachNamedMethods) {
    ActorWorld w;
    Ghoul& g = w.Spawn<Ghoul>("g", GhoulData());
    g.notes.clear();
    // An event naming the base's FootFX reaches the template's override, which calls the base.
    const Method* foot = g.Info().FindMethod("FootFX");
    ASSERT_TRUE(foot);
    const Value args[] = {Value("k_l_foot")};
    (*foot)(g, args);
    // One note exactly: the base's FootFX, called from the override, does not come back into it.
    EXPECT_THAT(g.notes, ElementsAre("FootFX k_l_foot"));
    g.RestoreFromSave();
    EXPECT_EQ(g.notes.back(), "RestoreFromSave");
    // CustomOnDamage: a flag, or a replacement amount.
    auto onDamage = g.ActorHooks().CustomOnDamage;
    // The slot may be empty, so it is asserted before the calls.
    ASSERT_TRUE(onDamage);
    EXPECT_TRUE(onDamage(g, 0, {}, nullptr, 10, 7, {}).skip);
    EXPECT_FALSE(onDamage(g, 0, {}, nullptr, 10, 1, {}).skip);
    // A bare object will do, with no world or context: the hook is taken from it and called with
    // the object itself as the first argument.
    Golem golem;
    const DamageOverride half = golem.ActorHooks().CustomOnDamage(golem, 0, {}, nullptr, 10, 1, {});
    EXPECT_FALSE(half.skip);
    EXPECT_EQ(half.damage, 5.0);
    // A plain CActor leaves the slot null, so code that runs this hook has to test it first.
    EXPECT_EQ(CActor().ActorHooks().CustomOnDamage, nullptr);
    // Death hands every step to the template's OnDeathUpdate.
    g._died = true;
    g.notes.clear();
    w.Steps(1);
    // OnTick and CustomUpdate are absent: once the actor has died, its step no longer runs them.
    EXPECT_THAT(g.notes, ElementsAre("OnDeathUpdate"));
}

TEST(ActorData, BadTemplateDataIsLoggedAndTheRestLoads) {
    ActorWorld w;
    w.Write("LScripts/Templates/Bad.CActor",
            "o.Model = \"ghoul\"\n"
            "o.s_SubClass = {Animations = {idle = {\"fast\", false, {{-1, \"Note\"}, {0.5}, {0.2, \"Nowhere\"}}}, "
            "walk = 5}, SoundsDefinitions = {hurt = {samples = {\"a\", 7}}}}\n"
            "o.Health = \"lots\"\n"
            "o.AiParams = 12\n");
    // Nothing was added under this key, so Find loads the template from the file, which therefore
    // has to be written first.
    CObject* t = w.s->Templates.Find("Bad.CActor");
    ASSERT_TRUE(t);
    auto& bad = static_cast<CActor&>(*t);
    // "idle" stays although its speed is text; "walk" is out because 5 is not a table.
    ASSERT_EQ(bad.s_SubClass->Animations.size(), 1u);
    EXPECT_EQ(bad.s_SubClass->Animations.at("idle").events.size(), 2u);  // the one without a time is out
    // The number 7 among the samples is dropped and the string beside it kept.
    EXPECT_EQ(bad.s_SubClass->SoundsDefinitions.at("hurt").samples, (std::vector<std::string>{"a"}));
    // The text "lots" is not taken, and the field keeps its default.
    EXPECT_EQ(bad.Health, 100);
    EXPECT_FALSE(bad.AiParams);
    std::string log;
    // The lines are joined so that each check below can find its text wherever it was logged.
    for (const std::string& l : w.eng.LogLines()) log += l + "\n";
    EXPECT_THAT(log, HasSubstr("Bad.CActor:2"));
    EXPECT_THAT(log, HasSubstr("Bad.CActor:3: Health"));
    // An event method that the template's class does not have is told at load, with the animation.
    EXPECT_THAT(log, HasSubstr("Bad.CActor:2: s_SubClass: animation idle: the event method Nowhere exists nowhere"));
    // Copies share the template's records.
    auto copy = w.s->Templates.CloneTemplate("Bad.CActor");
    // The pointers are compared, not the contents: a change to the record through a copy would
    // reach the template and its other copies.
    EXPECT_EQ(static_cast<CActor&>(*copy).s_SubClass.get(), bad.s_SubClass.get());
}

TEST(ActorBrain, GoalNamesAreCheckedAndASavedGoalWithoutAClassStaysInert) {
    ActorWorld w;
    w.eng.SetFinalBuild(false);
    // Registered before the spawn, in which the brain makes its goals by name.
    AiGoalClasses().Add("FixtureIdle", [] { return std::make_unique<AiGoal>(); });
    Ghoul& g = w.Spawn<Ghoul>("g", GhoulData("o.AiParams = {aiGoals = {\"FixtureIdle\", \"../../etc\", \"Nope\"}}\n"));
    ASSERT_TRUE(g._AIBrain);
    // Of the three names only "FixtureIdle" has a class, so the other two give no goal.
    ASSERT_EQ(g._AIBrain->_goals.size(), 1u);
    EXPECT_EQ(g._AIBrain->_goals[0]->name, "FixtureIdle");
    EXPECT_THAT(w.eng.EditorOutput(), testing::Contains(HasSubstr("../../etc state not found")));
    // Built by hand as a saved goal whose class is gone: it has a name that is not registered and
    // is already marked inert.
    auto lost = std::make_unique<AiGoal>();
    lost->name = "Vanished";
    lost->inert = true;
    g._AIBrain->_goals.emplace_back(std::move(lost));
    g.RestoreFromSave();
    EXPECT_THAT(w.Boxes(), testing::Contains("g rfs%ERROR: no goal Vanished"));
    // The goal stays in the list after restoring, still inert, besides being reported by name.
    EXPECT_TRUE(g._AIBrain->_goals.back()->inert);
}

}  // namespace
}  // namespace grim::test
