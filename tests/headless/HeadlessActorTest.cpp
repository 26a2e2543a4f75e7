// The headless engine's services for actors: animation clocks stepped between Game_Tick and
// Game_Tick2, the model catalogue, orientation in three forms, children bound to joints, pawns,
// sounds that end, and line traces against pawns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "HeadlessTestSupport.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Reads one entity's animation clock in the callbacks on either side of the physics step.
struct ClockGame : FrameCallbacks {
    // Keeps a reference to the models, which must outlive this object. The index is set
    // afterwards, because a test makes the game first and learns the index from SetAnim.
    ClockGame(MDL& m, EntityHandle e) : mdl(m), entity(e) {}
    // One time is recorded here and one in Game_Tick2, so after n frames both vectors hold n
    // entries, and entry i of each belongs to the same frame.
    void Game_Tick(double) override { beforeStep.push_back(Time()); }
    void Game_Tick2(double) override { afterStep.push_back(Time()); }
    void Game_Tick3(double) override {}
    void Game_Render(double) override {}
    void Game_PostRender(double) override {}
    void Game_GC() override {}
    // With no index set yet the time is 0, and the engine is not asked about animation -1.
    double Time() const { return index < 0 ? 0 : mdl.GetAnimTime(entity, index); }
    MDL& mdl;
    EntityHandle entity;
    int index = -1;
    std::vector<double> beforeStep, afterStep;
};

// Joints keep their listed places: root 0, hand 1, k_head 2. Animations are numbered by name,
// which here gives the listed order too: idle 0, strike 1, walk 2. The tests below use these
// numbers directly, so a new entry can shift them.
const char* const kTestModel =
    "m.Joints = {{\"root\", {0, 0, 0}, ragdoll = true}, {\"hand\", {1, 2, 0}}, {\"k_head\", {0, 10, 0}}}\n"
    "m.Animations = {idle = {length = 2}, strike = {length = 1.5}, walk = {length = 1, velocity = {0, 0, 15}}}\n"
    "m.Materials = {\"skin\", \"eyes\"}\n";

// An engine on a data folder that holds one model, "beast".
struct ActorEngine {
    // The engine member is already built when this body runs, so the files are written after it
    // has been given the folder. That works because the engine reads models and sound lengths
    // later than its constructor.
    ActorEngine() {
        Write(data.path() / "Models/beast.model", kTestModel);
        Write(data.path() / "Sounds/lengths.txt", "beast/roar 0.5\nbeast/bad -1\n# a comment\nbeast/loop 2 extra\n");
    }
    EntityHandle Beast(double scale = 1) { return eng.Entity().Create(ETypes::Model, "beast", "Beast:Script", scale); }
    void Frames(FrameCallbacks& g, int n, double delta) {
        for (int i = 0; i < n; ++i) eng.RunFrame(g, delta);
    }
    std::string Log() const { return LogText(eng); }
    // Must stay above eng: members are built in order and destroyed in reverse, so the folder
    // exists when the engine is given its path and outlives it.
    TempDir data;
    headless::HeadlessEngine eng{data.path()};
};

TEST(HeadlessAnimation, TheClockRunsInThePhysicsStepByTheTimeScale) {
    struct Case {
        const char* what;
        const char* anim;
        bool loop;
        double scale;
        int frames;
        double delta;
        double time;  // after the frames
    };
    // A loop takes the remainder: 5 frames of 0.5 make 2.5, which in a length of 2 leaves 0.5;
    // backwards, -2.5 leaves -0.5, and adding the length gives 1.5. A clock played once is held at
    // the end instead: 5 frames of 0.4 make 2.0, cut to strike's 1.5, and backwards from 0 it
    // stays at 0.
    const Case cases[] = {
        {"a loop wraps at its length", "idle", true, 1, 5, 0.5, 0.5},
        {"a loop at twice the speed", "idle", true, 2, 3, 0.25, 1.5},
        {"played once it stops at exactly its length", "strike", false, 1, 5, 0.4, 1.5},
        {"a loop backwards wraps at 0", "idle", true, -1, 1, 0.5, 1.5},
        {"backwards twice round", "idle", true, -1, 5, 0.5, 1.5},
        {"played once backwards it stops at 0", "strike", false, -1, 3, 0.5, 0},
        {"a paused clock stands", "idle", true, 0, 3, 0.5, 0},
    };
    for (const Case& c : cases) {
        ActorEngine a;
        const EntityHandle e = a.Beast();
        ClockGame g(*a.eng.engine().mdl, e);
        // The animation is started through the engine's MDL interface, while the checks below read
        // Models(), so the two must share one clock.
        g.index = a.eng.engine().mdl->SetAnim(e, c.anim, c.loop, c.scale, 0.2, {}, {});
        ASSERT_GE(g.index, 0) << c.what;
        a.Frames(g, c.frames, c.delta);
        EXPECT_DOUBLE_EQ(a.eng.Models().GetAnimTime(e, g.index), c.time) << c.what;
        // The time seen in the last Game_Tick2 equals the time after the frame, so nothing later
        // in the frame moves the clock.
        EXPECT_EQ(g.afterStep.back(), a.eng.Models().GetAnimTime(e, g.index)) << c.what;
    }
}

TEST(HeadlessAnimation, GameTickSeesTheClockBeforeTheStepAndTick2After) {
    ActorEngine a;
    const EntityHandle e = a.Beast();
    ClockGame g(a.eng.Models(), e);
    g.index = a.eng.Models().SetAnim(e, "walk", true);
    a.eng.SetTimeMultiplier(0.5);
    a.Frames(g, 3, 0.2);
    // A frame moves the clock by 0.2 * 0.5 = 0.1. The value before a step is the one left by the
    // step before it, so the first list is the second one frame late, starting at 0.
    EXPECT_THAT(g.beforeStep, ElementsAre(0, DoubleEq(0.1), DoubleEq(0.2)));
    EXPECT_THAT(g.afterStep, ElementsAre(DoubleEq(0.1), DoubleEq(0.2), DoubleEq(0.3)));
    // A huge time scale leaves a loop's clock inside its length.
    a.eng.Models().SetAnimTimeScale(e, g.index, 1e308);
    a.Frames(g, 2, 10);
    const double t = a.eng.Models().GetAnimTime(e, g.index);
    // 1e308 times a span of 10 * 0.5 is beyond the largest double, about 1.8e308, and the
    // remainder of an infinite step is NaN. Both comparisons are false for NaN, so this check
    // fails for it as well as for a time outside the length.
    EXPECT_TRUE(t >= 0 && t < 1) << t;
}

// The clock and look of an entity go with it: a new entity in the slot it left starts with none,
// answers for no animation, and its joints stand at rest, while the clocks of others run on.
TEST(HeadlessAnimation, AReleasedEntitysClockNeverReachesTheNextInItsSlot) {
    ActorEngine a;
    headless::HeadlessModels& mdl = a.eng.Models();
    headless::HeadlessEntity& ent = a.eng.Entity();
    NullCallbacks g;
    const EntityHandle other = a.Beast();
    // This clock starts first and is released last, so it runs on beside the clock that goes away
    // and the one that comes in its stead.
    ASSERT_EQ(mdl.SetAnim(other, "idle", true), 0);
    const EntityHandle old = a.Beast();
    ASSERT_EQ(mdl.SetAnim(old, "walk", true, 3, 0, {}, {}), 2);
    mdl.SetTexture(old, "skin", "skin_burnt");
    a.Frames(g, 3, 0.1);
    // Taken before the release, since the old handle finds nothing afterwards. The pointer is only
    // compared, not read through.
    const headless::EntityState* oldState = a.eng.FindEntity(old);
    ent.Release(old);
    const EntityHandle fresh = a.Beast();
    ASSERT_EQ(a.eng.FindEntity(fresh), oldState);  // the same slot, under a new handle
    // Both handles are asked: the old one must be refused, and the new one must not inherit what
    // the slot held. A clock left behind would show walk, index 2, at time 0.9 (3 frames of 0.1 at
    // speed 3) and scale 3.
    for (const EntityHandle e : {old, fresh}) {
        SCOPED_TRACE(e);
        EXPECT_EQ(mdl.Clock(e), nullptr);
        EXPECT_EQ(mdl.LastStart(e), nullptr);
        EXPECT_EQ(mdl.Look(e), nullptr);
        EXPECT_EQ(mdl.GetAnimTime(e, 2), 0);
        EXPECT_EQ(mdl.GetAnimTimeScale(e, 2), 0);
        EXPECT_EQ(mdl.GetAnimMovement(e, 1), (Vec3{}));
    }
    mdl.SetAnimTimeScale(fresh, 2, 5);  // no clock: nothing to scale
    EXPECT_EQ(mdl.Clock(fresh), nullptr);
    ExpectNear(mdl.GetJointPos(fresh, mdl.GetJointIndex(fresh, "hand")), {1, 2, 0});
    // The new entity's own clock starts at 0; the other's ran on through it all.
    ASSERT_EQ(mdl.SetAnim(fresh, "strike", false), 1);
    a.Frames(g, 2, 0.25);
    EXPECT_DOUBLE_EQ(mdl.GetAnimTime(fresh, 1), 0.5);
    // 3 frames of 0.1 before the release and 2 of 0.25 after it make 0.8, so the other clock
    // missed no step and took none twice.
    EXPECT_DOUBLE_EQ(mdl.GetAnimTime(other, 0), 0.8);
    // With the older clock gone, the remaining one may change its place in storage; it must still
    // be found by its entity and go on from 0.5 to 0.75.
    ent.Release(other);
    a.Frames(g, 1, 0.25);
    EXPECT_DOUBLE_EQ(mdl.GetAnimTime(fresh, 1), 0.75);
}

// A looping clock's step takes the remainder without fmod where it can: over a table of time
// scales and frame times, the clock agrees to the bit with the remainder fmod gives.
TEST(HeadlessAnimation, ALoopingClockAgreesWithFmodToTheBit) {
    // The reference for one step. The step is reduced first, so a huge one does not swallow the
    // time, and a negative remainder is lifted by one length. The last test is for rounding:
    // -1e-20 + 2 is exactly 2 in a double, which must become 0 to keep the time below the length.
    auto plain = [](double time, double step, double length) {
        double t = std::fmod(time + std::fmod(step, length), length);
        if (t < 0) t += length;
        if (t >= length) t = 0;
        return t;
    };
    // The steps range from far below one length to many lengths in both directions: -13 * 0.7 =
    // -9.1 goes back more than four lengths of 2, 1e6 runs round thousands of times in a frame,
    // and 0 stands still.
    const double scales[] = {1, 2, -1, 0.3, -0.7, 7.5, -13, 1e6, 1e-300, 0};
    const double deltas[] = {1.0 / 30, 0.1, 0.7, 0.999999};
    for (const double scale : scales) {
        for (const double delta : deltas) {
            ActorEngine a;
            const EntityHandle e = a.Beast();
            const int index = a.eng.Models().SetAnim(e, "idle", true, scale, 0, {}, {});
            ASSERT_EQ(index, 0);
            NullCallbacks g;
            double expected = 0;
            for (int frame = 0; frame < 40; ++frame) {
                a.eng.RunFrame(g, delta);
                // The expected time is carried from its own last value, so a difference in one
                // rounding would stay or grow over the 40 frames. That is why the comparison is
                // exact and not a near one.
                expected = plain(expected, delta * scale, 2);
                ASSERT_EQ(a.eng.Models().GetAnimTime(e, index), expected)
                    << "scale " << scale << ", delta " << delta << ", frame " << frame;
            }
        }
    }
}

// The clocks lie side by side and a released entity's place goes to the last clock: whichever
// entities go, and in whatever order, the others' clocks run as in an engine where none went.
TEST(HeadlessAnimation, ReleasingEntitiesLeavesTheOthersClocksAsTheyWere) {
    struct Start {
        const char* anim;
        bool loop;
        double scale;
    };
    // The five clocks differ in animation, looping or speed, so one that was swapped with another
    // or lost its settings shows up below.
    const Start starts[] = {
        {"idle", true, 1}, {"walk", true, 2}, {"strike", false, 0.5}, {"idle", true, -1}, {"walk", true, 0.75}};
    // The cases release the first clock, the last one, which has no other to take its place, and
    // then several in mixed order, so that a clock already moved can move again. The last case
    // leaves only entity 4.
    const std::vector<std::vector<int>> releases = {{0}, {4}, {1, 0}, {2, 4, 0}, {3, 1, 2, 0}};
    for (const std::vector<int>& gone : releases) {
        SCOPED_TRACE(::testing::PrintToString(gone));
        // The twin gets the same starts and the same frames but no releases, so its clocks are the
        // expected values.
        ActorEngine a, twin;
        std::vector<EntityHandle> mine, theirs;
        for (const Start& s : starts) {
            mine.push_back(a.Beast());
            theirs.push_back(twin.Beast());
            ASSERT_GE(a.eng.Models().SetAnim(mine.back(), s.anim, s.loop, s.scale, 0, {}, {}), 0);
            ASSERT_GE(twin.eng.Models().SetAnim(theirs.back(), s.anim, s.loop, s.scale, 0, {}, {}), 0);
        }
        NullCallbacks g;
        // Two frames run before each release, so the clocks stand at different times when one
        // goes. The twin must run the same number of frames, or the comparison means nothing.
        for (int released : gone) {
            a.Frames(g, 2, 0.3);
            twin.Frames(g, 2, 0.3);
            a.eng.Entity().Release(mine[static_cast<std::size_t>(released)]);
        }
        a.Frames(g, 3, 0.3);
        twin.Frames(g, 3, 0.3);
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const bool released = std::find(gone.begin(), gone.end(), static_cast<int>(i)) != gone.end();
            // Clocks are looked up only after the last release, since an earlier pointer could
            // name a place that has gone to another clock. The values are compared exactly,
            // because both engines do the same sums.
            const headless::AnimClock* c = a.eng.Models().Clock(mine[i]);
            if (released) {
                EXPECT_EQ(c, nullptr) << i;
                continue;
            }
            const headless::AnimClock* t = twin.eng.Models().Clock(theirs[i]);
            ASSERT_TRUE(c && t) << i;
            EXPECT_EQ(c->index, t->index) << i;
            EXPECT_EQ(c->time, t->time) << i;
            EXPECT_EQ(c->scale, t->scale) << i;
            EXPECT_EQ(c->loop, t->loop) << i;
            // The lookup by entity and index must reach the very clock that Clock gives, also
            // after it has moved.
            EXPECT_EQ(a.eng.Models().GetAnimTime(mine[i], c->index), c->time) << i;
        }
    }
}

TEST(HeadlessAnimation, IndicesTheModelLacksAnswerNothing) {
    ActorEngine a;
    headless::HeadlessModels& mdl = a.eng.Models();
    const EntityHandle e = a.Beast();
    const EntityHandle unknown = a.eng.Entity().Create(ETypes::Model, "no_such_model", "x", 1);
    // Indices are the animations' places in byte order of their names.
    EXPECT_EQ(mdl.SetAnim(e, "idle", true), 0);
    // An entity has one clock, so this start replaces idle. LastStart keeps the arguments of the
    // start, which is how the next two lines read them back.
    EXPECT_EQ(mdl.SetAnim(e, "walk", true, 2, 0.1, 4, "ROOOT"), 2);
    EXPECT_EQ(mdl.LastStart(e)->rotationMarker, "ROOOT");
    EXPECT_EQ(mdl.LastStart(e)->movingCurve, 4);
    EXPECT_EQ(mdl.SetAnim(e, "fly", true), -1);
    EXPECT_EQ(mdl.SetAnim(unknown, "idle", true), -1);
    EXPECT_EQ(mdl.SetAnim(NoEntity, "idle", true), -1);
    EXPECT_EQ(mdl.SetAnim(e, "", true), -1);
    // The failed starts left the walk playing, at its speed.
    EXPECT_EQ(mdl.GetAnimTimeScale(e, 2), 2);
    NullCallbacks g;
    a.eng.RunFrame(g, 0.25);
    // One frame of 0.25 at speed 2 gives 0.5; had a failed start reset the clock or its speed,
    // this would differ.
    EXPECT_DOUBLE_EQ(mdl.GetAnimTime(e, 2), 0.5);

    struct Case {
        EntityHandle entity;
        int index;
        double length, time, scale;
    };
    // A length is answered for any animation in the model, but time and scale only for the one
    // playing. The model has indices 0 to 2, so -1, 3 and 1 << 30 lie outside, and an entity
    // without a model or no entity at all answers 0 as well.
    const Case cases[] = {
        {e, 2, 1, 0.5, 2},  // the playing one
        {e, 1, 1.5, 0, 0},  // in the model, not playing
        {e, -1, 0, 0, 0},  {e, 3, 0, 0, 0}, {e, 1 << 30, 0, 0, 0}, {unknown, 0, 0, 0, 0}, {NoEntity, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mdl.GetAnimLength(c.entity, c.index), c.length) << c.index;
        EXPECT_EQ(mdl.GetAnimTime(c.entity, c.index), c.time) << c.index;
        EXPECT_EQ(mdl.GetAnimTimeScale(c.entity, c.index), c.scale) << c.index;
    }
    mdl.SetAnimTimeScale(e, 1, 5);  // not the playing one: nothing
    // A scale that is no number is refused and leaves the old 2 in place; stored, it would turn
    // the clock's time into NaN at the next step.
    mdl.SetAnimTimeScale(e, 2, std::nan(""));
    EXPECT_EQ(mdl.GetAnimTimeScale(e, 2), 2);
    mdl.SetAnim(e, "strike", false, 1, 0.2, {}, {});
    EXPECT_EQ(mdl.GetAnimTime(e, 1), 0);  // a start restarts the clock
    EXPECT_EQ(mdl.GetAnimTime(e, 2), 0);
}

TEST(HeadlessModelCatalogue, BadEntriesAreLoggedAndTheRestLoads) {
    TempDir data;
    // The log names the line on which an assignment starts, so the faults in the second lines of
    // Joints and Animations are reported at 2 and 4. Adding or joining lines in this text shifts
    // the numbers expected below.
    Write(data.path() / "Models/odd.model",
          "-- a model with faults\n"
          "m.Joints = {{\"root\", {0, 0, 0}}, {\"arm\", {1, 2}}, {\"root\", {1, 1, 1}},\n"
          "    {\"tail\", {0, 1, -3}, ragdoll = true}, {\"fin\", {0, 0, 0}, ragdol = true}, 7}\n"
          "m.Animations = {swim = {length = 3}, sink = {length = 0}, dive = {length = -1},\n"
          "    turn = {length = 1, loop = true}, float = {length = 2, velocity = {0, 1, 0}}}\n"
          "m.Materials = {\"scales\", 4, \"scales\", \"fins\"}\n"
          "m.Bones = {}\n"
          "o.Joints = {}\n"
          "m.Materials = \"skin\"\n"
          "m.Joints = {{\"broken\"\n");
    headless::HeadlessEngine eng(data.path());
    const headless::ModelInfo& m = eng.Models().Catalogue().Find("odd");
    // Only root and tail are left: arm has two coordinates, the second root is a repeat, fin has
    // an unknown key and 7 is no table. The broken assignment on the last line does not take away
    // the joints already read.
    ASSERT_EQ(m.joints.size(), 2u);
    EXPECT_EQ(m.joints[0].name, "root");
    EXPECT_EQ(m.joints[1].name, "tail");
    EXPECT_TRUE(m.joints[1].ragdoll);
    // float and swim remain, in order of name and not as listed. A length must be above 0, which
    // drops sink and dive, and turn goes because of its unknown field.
    ASSERT_EQ(m.animations.size(), 2u);
    EXPECT_EQ(m.animations[0].name, "float");
    EXPECT_EQ(m.animations[0].velocity, (Vec3{0, 1, 0}));
    EXPECT_EQ(m.animations[1].name, "swim");
    // The later assignment of a plain string to m.Materials is refused whole, so the names read
    // before it stand.
    EXPECT_THAT(m.materials, ElementsAre("scales", "fins"));

    std::string log;
    for (const auto& l : eng.LogLines()) log += l + "\n";
    // Places in these messages count from 1, unlike the indices of the calls: arm is joint 2 and
    // fin joint 5. Each text is looked for by itself, so the order of the log is not checked.
    const char* const expected[] = {
        "odd.model:2: joint 2 is not",
        "odd.model:2: joint \"root\" given twice",
        "odd.model:2: joint 5 is not",
        "odd.model:2: joint 6 is not",
        "odd.model:4: animation dive is not",
        "odd.model:4: animation sink is not",
        "odd.model:4: animation turn is not",
        "odd.model:6: material 2 is not a name",
        "odd.model:6: material \"scales\" given twice",
        "odd.model:7: no model field Bones",
        "odd.model:8: only fields of m",
        "odd.model:9: m.Materials is not a table",
        "odd.model:10:",
    };
    for (const char* line : expected) EXPECT_THAT(log, HasSubstr(line));

    // Indices and ragdoll joints through MDL.
    const EntityHandle e = eng.Entity().Create(ETypes::Model, "odd", "o", 1);
    // With true as the last argument only ragdoll joints are found, so root gives -1. The index of
    // tail is still its place among all joints, 1, and not its place among the ragdoll ones.
    EXPECT_EQ(eng.Models().GetJointIndex(e, "tail"), 1);
    EXPECT_EQ(eng.Models().GetJointIndex(e, "tail", true), 1);
    EXPECT_EQ(eng.Models().GetJointIndex(e, "root", true), -1);
    EXPECT_EQ(eng.Models().GetJointIndex(e, "arm"), -1);
    // Names that are no plain file name, and models without a file, have nothing.
    for (const char* name : {"../Models/odd", "Models/odd", "", "none"}) {
        EXPECT_TRUE(eng.Models().Catalogue().Find(name).joints.empty()) << name;
    }
}

// Loads the model from the project's own data folder, so it guards the shipped file and not only
// the loader. The empty log means that no entry was dropped on the way.
TEST(HeadlessModelCatalogue, TheShippedGhoulLoadsWhole) {
    headless::HeadlessEngine eng(std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data");
    const headless::ModelInfo& m = eng.Models().Catalogue().Find("crypt_ghoul");
    EXPECT_EQ(m.joints.size(), 7u);
    // The true asks for ragdoll joints only, so at least these five of the seven must carry that
    // mark.
    for (const char* j : {"root", "k_head", "r_l_bark", "r_p_bark", "k_szyja"})
        EXPECT_GE(m.JointIndex(j, true), 0) << j;
    for (const char* a : {"idle", "walk", "attack", "death", "rotate45L", "rotate45R", "rotate90L", "rotate90R"})
        EXPECT_GE(m.AnimationIndex(a), 0) << a;
    EXPECT_FALSE(m.materials.empty());
    EXPECT_THAT(eng.LogLines(), ::testing::IsEmpty());
}

TEST(HeadlessJoints, JointsTurnWithTheHeadingAndScaleWithTheEntity) {
    ActorEngine a;
    headless::HeadlessModels& mdl = a.eng.Models();
    const EntityHandle e = a.Beast(0.5);
    a.eng.Entity().SetPosition(e, {10, 0, 10});
    a.eng.Entity().SetOrientation(e, std::numbers::pi / 2);  // facing +x: the model's +z turns to +x
    const int hand = mdl.GetJointIndex(e, "hand");
    // The hand rests at (1, 2, 0), which scale 0.5 makes (0.5, 1, 0). The quarter turn takes +x to
    // -z, giving (0, 1, -0.5), and the position (10, 0, 10) is added last: (10, 1, 9.5). Turning
    // after adding the position would swing the joint round the world's origin.
    ExpectNear(mdl.GetJointPos(e, hand), {10, 1, 9.5});
    // A point given relative to a joint is scaled and turned as well: (0, 0, 2) becomes one unit
    // along +x from the hand.
    ExpectNear(mdl.TransformPointByJoint(e, hand, {0, 0, 2}), {11, 1, 9.5});
    // An index that names no joint, below or above the range, gives the entity's own position.
    ExpectNear(mdl.GetJointPos(e, -1), {10, 0, 10});
    ExpectNear(mdl.GetJointPos(e, 99), {10, 0, 10});

    mdl.SetMaterialSpecular(e, "skin", {1, 2, 3, 4});
    mdl.SetMaterialSpecular(e, "fur", {1, 2, 3, 4});  // not a material of the model
    mdl.SetMaterialRefractFresnel(e, "eyes", 0.5, 0.25, {1, 0, 0}, {0, 1, 0});
    mdl.ApplyJointRotation(e, hand, {0.1, 0.2, 0});
    const headless::ModelLook* look = mdl.Look(e);
    ASSERT_TRUE(look);
    // Two specular calls leave one entry, since fur is not among the model's materials and is not
    // kept.
    EXPECT_EQ(look->specular.size(), 1u);
    EXPECT_EQ(look->refractFresnel.at("eyes").fresnel, 0.25);
    EXPECT_EQ(look->jointRotations.at(hand), (Vec3{0.1, 0.2, 0}));
    mdl.ResetMaterialSpecular(e);
    EXPECT_TRUE(mdl.Look(e)->specular.empty());
    a.eng.Entity().Release(e);
    EXPECT_EQ(mdl.Look(e), nullptr);
}

TEST(HeadlessOrientation, YawQuaternionAndEulerAnglesStayInStep) {
    headless::HeadlessEngine eng;
    ENTITY& ent = eng.Entity();
    const EntityHandle e = ent.Create(ETypes::Model, "m", "m", 1);
    for (double yaw : {0.0, 0.7, -2.5, 3.0, 5.5}) {
        ent.SetOrientation(e, yaw);
        // The heading comes back as it was set: 5.5 stays 5.5 although it is the same direction as
        // about -0.78. A quaternion holds half the angle, hence yaw / 2 in the checks below.
        EXPECT_EQ(ent.GetOrientation(e), yaw);  // as given, not reduced
        const Quat q = ent.GetQuaternion(e);
        EXPECT_NEAR(q.w, std::cos(yaw / 2), 1e-12);
        EXPECT_NEAR(q.y, std::sin(yaw / 2), 1e-12);
        EXPECT_EQ(q.x, 0);
        EXPECT_EQ(q.z, 0);
        EXPECT_EQ(ent.GetRotation(e), (Vec3{0, yaw, 0}));
    }
    // A quaternion about +y by 2.5 radians; one given unnormalised; then one that also pitches.
    ent.SetQuaternion(e, {std::cos(1.25), 0, std::sin(1.25), 0});
    EXPECT_NEAR(ent.GetOrientation(e), 2.5, 1e-12);
    // Twice a unit quaternion for 2 * 0.3 = 0.6 radians. It is brought to unit length when stored,
    // so the heading is right and GetQuaternion gives w without the factor 2.
    ent.SetQuaternion(e, {2 * std::cos(0.3), 0, 2 * std::sin(0.3), 0});
    EXPECT_NEAR(ent.GetOrientation(e), 0.6, 1e-12);
    EXPECT_NEAR(ent.GetQuaternion(e).w, std::cos(0.3), 1e-12);
    ent.SetRotation(e, {0.4, -1.0, 0.2});
    EXPECT_NEAR(ent.GetOrientation(e), -1.0, 1e-12);
    // Feeding back the entity's own quaternion makes the angles be worked out anew from it, and
    // they must come out as the three that were set.
    ent.SetQuaternion(e, ent.GetQuaternion(e));
    ExpectNear(ent.GetRotation(e), {0.4, -1.0, 0.2});
    // Looking straight down, the heading comes from the right side.
    ent.SetRotation(e, {std::numbers::pi / 2, 1.2, 0});
    EXPECT_NEAR(ent.GetOrientation(e), 1.2, 1e-9);
    // What is no orientation is refused.
    ent.SetQuaternion(e, {0, 0, 0, 0});
    ent.SetQuaternion(e, {std::nan(""), 0, 1, 0});
    ent.SetOrientation(e, INFINITY);
    // The value still comes from the last SetRotation, so none of the three refused calls changed
    // the orientation in part.
    EXPECT_NEAR(ent.GetOrientation(e), 1.2, 1e-9);
}

TEST(HeadlessChildren, ChildrenFollowTheirParentsJointAndGoWithIt) {
    ActorEngine a;
    headless::HeadlessEntity& ent = a.eng.Entity();
    headless::HeadlessModels& mdl = a.eng.Models();
    NullCallbacks g;
    const EntityHandle beast = a.Beast(0.5);
    ent.SetPosition(beast, {0, 0, 0});
    const int head = mdl.GetJointIndex(beast, "k_head");
    const EntityHandle hat = ent.Create(ETypes::Mesh, "hat");
    const EntityHandle feather = ent.Create(ETypes::Mesh, "feather");
    const EntityHandle lamp = ent.Create(ETypes::Light, "lamp");
    ent.SetPosition(hat, {7, 7, 7});
    // The offset from the hat's place at (7, 7, 7) is worked out here, but the registration passes
    // false for `keep`, so it must have no effect: the hat goes to the head at 10 * 0.5 = 5.
    ent.ComputeChildMatrix(hat, beast, head);
    ent.RegisterChild(beast, hat, false, head);
    ExpectNear(ent.GetPosition(hat), {0, 5, 0});  // without `keep` at the joint itself, at once
    // The lamp keeps where it stands against the hand: one ahead of it.
    ent.SetPosition(lamp, {0.5, 1, 1});
    // For a child that keeps its place the offset must be computed before it is registered. The
    // hand, joint 1, stands at (0.5, 1, 0), so the lamp's offset is one unit along +z.
    ent.ComputeChildMatrix(lamp, beast, 1);
    ent.RegisterChild(beast, lamp, true, 1);
    ent.RegisterChild(hat, feather, false, -1);
    ent.RegisterChild(feather, beast, false, -1);  // a parent cannot become its child's child
    ent.RegisterChild(hat, hat, false, -1);

    ent.SetPosition(beast, {10, 0, 0});
    ent.SetOrientation(beast, std::numbers::pi);  // facing -z
    a.eng.RunFrame(g, 0.1);
    ExpectNear(ent.GetPosition(hat), {10, 5, 0});
    ExpectNear(ent.GetPosition(feather), {10, 5, 0});
    // Half a turn takes the hand's (0.5, 1, 0) to (-0.5, 1, 0) and the lamp's one unit ahead to
    // -z, so with the beast at x = 10 the lamp stands at (9.5, 1, -1).
    ExpectNear(ent.GetPosition(lamp), {9.5, 1, -1});
    // The beast is still the top of its chain, so the attempt to hang it under the feather was
    // refused. A ring of parents would have no end for a walk up or down it.
    EXPECT_EQ(a.eng.FindEntity(beast)->parent, NoEntity);

    ent.UnregisterChild(beast, lamp);
    ent.SetPosition(beast, {20, 0, 0});
    a.eng.RunFrame(g, 0.1);
    ExpectNear(ent.GetPosition(lamp), {9.5, 1, -1});  // released from the joint, it stays
    ExpectNear(ent.GetPosition(feather), {20, 5, 0});

    // The release goes down the chain: the hat is the beast's child and the feather the hat's. The
    // lamp was unregistered before, so it stays.
    ent.Release(beast);
    EXPECT_FALSE(ent.Exists(hat));
    EXPECT_FALSE(ent.Exists(feather));
    EXPECT_TRUE(ent.Exists(lamp));
}

TEST(HeadlessChildren, TheWorldPositionOfAChildIsWhereItsParentsStandNow) {
    ActorEngine a;
    headless::HeadlessEntity& ent = a.eng.Entity();
    const EntityHandle beast = a.Beast();
    const EntityHandle sword = ent.Create(ETypes::Mesh, "sword");
    const EntityHandle gem = ent.Create(ETypes::Mesh, "gem");
    ent.RegisterChild(beast, sword, false, a.eng.Models().GetJointIndex(beast, "hand"));  // hand at (1, 2, 0)
    ent.SetPosition(gem, {1, 2.5, 0});
    // Taken while the sword is already at the hand, so the offset is (0, 0.5, 0); computed before
    // the sword was registered, it would be measured from another place.
    ent.ComputeChildMatrix(gem, sword, -1);
    ent.RegisterChild(sword, gem, true, -1);  // half a unit above the sword
    ExpectNear(ent.GetWorldPosition(gem), {1, 2.5, 0});

    // Moved and turned between steps: the positions lag, the world positions do not.
    ent.SetPosition(beast, {10, 0, 0});
    ent.SetOrientation(beast, std::numbers::pi / 2);  // the model's +x turns to -z
    ExpectNear(ent.GetPosition(sword), {1, 2, 0});
    // GetPosition gives what the last step or registration stored, while GetWorldPosition works up
    // through the parents as they stand. The hand's (1, 2, 0) turns to (0, 2, -1), plus (10, 0, 0)
    // gives (10, 2, -1), and the gem lies 0.5 above that.
    ExpectNear(ent.GetWorldPosition(sword), {10, 2, -1});
    ExpectNear(ent.GetWorldPosition(gem), {10, 2.5, -1});
    EXPECT_EQ(ent.GetWorldPosition(beast), (Vec3{10, 0, 0}));
    NullCallbacks g;
    a.eng.RunFrame(g, 0.1);
    // The step brings the stored position up to date, so the two calls agree again.
    ExpectNear(ent.GetPosition(gem), ent.GetWorldPosition(gem));
    EXPECT_EQ(ent.GetWorldPosition(12345), (Vec3{}));
}

TEST(HeadlessRootMotion, AnAnimationMovesByItsRootVelocityTimesTheSpanAndItsTimeScale) {
    // "walk" moves 15 forward a second, "idle" not at all.
    struct Case {
        const char* what;
        const char* anim;
        bool loop;
        double speed, span, scale, runFor;
        Vec3 movement;
    };
    // The movement is velocity * span * speed: 15 * 0.1 * 2 = 3. A loop goes on moving past its
    // length, but a walk of length 1 played once gives nothing after 1.5 seconds. A scale of 3 on
    // the entity leaves 1.5 as it is, so a caller must not expect the distance to grow with the
    // model.
    const Case cases[] = {
        {"a looping walk", "walk", true, 1, 0.1, 1, 0, {0, 0, 1.5}},
        {"at twice the speed", "walk", true, 2, 0.1, 1, 0, {0, 0, 3}},
        {"backwards", "walk", true, -1, 0.1, 1, 0, {0, 0, -1.5}},
        {"the entity's scale does not count", "walk", true, 1, 0.1, 3, 0, {0, 0, 1.5}},
        {"a looping walk after its length", "walk", true, 1, 0.2, 1, 2.5, {0, 0, 3}},
        {"a walk played once, running", "walk", false, 1, 0.2, 1, 0.5, {0, 0, 3}},
        {"a walk played once, at its end", "walk", false, 1, 0.2, 1, 1.5, {}},
        {"an animation without root motion", "idle", true, 1, 0.1, 1, 0, {}},
        {"an animation the model lacks", "fly", true, 1, 0.1, 1, 0, {}},
        {"a span that is not finite", "walk", true, 1, std::nan(""), 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorEngine a;
        const EntityHandle e = a.Beast(c.scale);
        a.eng.Models().SetAnim(e, c.anim, c.loop, c.speed, 0, {}, {});
        NullCallbacks g;
        // The time passes in one frame of that length. At 0 no frame runs, and the movement is
        // asked for directly after the start.
        if (c.runFor > 0) a.eng.RunFrame(g, c.runFor);
        ExpectNear(a.eng.Models().GetAnimMovement(e, c.span), c.movement);
    }
    ActorEngine a;
    const EntityHandle e = a.Beast();
    EXPECT_EQ(a.eng.Models().GetAnimMovement(e, 0.1), (Vec3{}));  // nothing plays yet
    const int walk = a.eng.Models().SetAnim(e, "walk", true);
    // The current time scale counts, not the one given at the start: 15 * 0.1 * 0.5 = 0.75.
    a.eng.Models().SetAnimTimeScale(e, walk, 0.5);
    ExpectNear(a.eng.Models().GetAnimMovement(e, 0.1), {0, 0, 0.75});
    EXPECT_EQ(a.eng.Models().GetAnimMovement(12345, 0.1), (Vec3{}));
}

TEST(HeadlessChildren, ALongChainOfChildrenIsReleasedWhole) {
    headless::HeadlessEngine eng;
    headless::HeadlessEntity& ent = eng.Entity();
    // Built from the bottom up: each new entity becomes the parent of the chain so far.
    const EntityHandle last = ent.Create(ETypes::Mesh, "link");
    EntityHandle root = last;
    // A chain this long would exhaust the stack if a call were made for every link, so the step,
    // the world position and the release have to go through it by loops.
    for (int i = 0; i < 100000; ++i) {
        const EntityHandle p = ent.Create(ETypes::Mesh, "link");
        ent.RegisterChild(p, root, false, -1);
        root = p;
    }
    NullCallbacks g;
    ent.SetPosition(root, {1, 2, 3});
    eng.RunFrame(g, 0.1);
    // The bottom link was made first and its parents after it. One frame must still bring it the
    // root's new position, so parents are placed before their children whatever the order they
    // were created in.
    EXPECT_EQ(ent.GetPosition(last), (Vec3{1, 2, 3}));
    ent.SetPosition(root, {4, 5, 6});
    EXPECT_EQ(ent.GetWorldPosition(last), (Vec3{4, 5, 6}));  // walked up the chain, not recursed
    ent.Release(root);
    EXPECT_EQ(eng.LiveEntityCount(), 0u);
}

TEST(HeadlessPawns, TheRayComesFromTheShapeAndTheFloorIsAtItsFoot) {
    struct Case {
        int bodyType;
        double scale, ray;
    };
    // The ray is the body type's own size times the scale: Fatter is 0.8, so scale 2 gives 1.6. An
    // unknown type is sized as Default, 0.6, and a scale that is negative or no number counts as
    // 1.
    const Case cases[] = {
        {BodyTypes::Simple, 1, 0.5},
        {BodyTypes::Fatter, 2, 1.6},
        {BodyTypes::Default, 1, 0.6},
        {BodyTypes::Player, 1, 0.9},
        {12345, 1, 0.6},
        {BodyTypes::Fatter, -3, 0.8},
        {BodyTypes::Fatter, std::nan(""), 0.8},
    };
    for (const Case& c : cases) {
        headless::HeadlessEngine eng;
        headless::HeadlessEntity& ent = eng.Entity();
        const EntityHandle e = ent.Create(ETypes::Model, "m", "m", 1);
        ent.SetPosition(e, {1, 5, 2});
        EXPECT_FALSE(ent.PO_Exist(e));
        // Without a pawn the ray is 0 and the floor position is the entity's own; with one it lies
        // a ray lower, for Fatter at scale 2 at 5 - 1.6 = 3.4.
        EXPECT_EQ(ent.PO_GetMaxSphereRay(e), 0);
        EXPECT_EQ(ent.PO_GetPawnFloorPos(e), (Vec3{1, 5, 2}));
        ent.PO_Move(e, {1, 0, 0});  // no pawn: nothing to move
        ent.PO_Create(e, c.bodyType, c.scale, ECollisionGroups::Normal);
        EXPECT_TRUE(ent.PO_Exist(e));
        EXPECT_DOUBLE_EQ(ent.PO_GetMaxSphereRay(e), c.ray) << c.bodyType;
        EXPECT_DOUBLE_EQ(ent.PO_GetPawnFloorPos(e).y, 5 - c.ray) << c.bodyType;
        // The move ordered before the pawn existed was dropped, not saved up for it.
        EXPECT_EQ(ent.Pawn(e)->velocity, (Vec3{}));
    }
    headless::HeadlessEngine eng;
    headless::HeadlessEntity& ent = eng.Entity();
    const EntityHandle e = ent.Create(ETypes::Model, "m", "m", 1);
    ent.PO_Create(e, BodyTypes::Fatter, 1, ECollisionGroups::Normal);
    ent.PO_Move(e, {0, 0, 2});
    ent.PO_Move(e, {NAN, 0, 0});  // refused: the last velocity stays
    ent.PO_SetSightParams(e, 30, 10, 120, 45);
    EXPECT_EQ(ent.Pawn(e)->velocity, (Vec3{0, 0, 2}));
    EXPECT_EQ(ent.Pawn(e)->sight->angle, 120);
    // A player has its pawn from the start, without a call to PO_Create.
    EXPECT_TRUE(eng.FindEntity(eng.CreatePlayer("player_box", false))->po.has_value());
}

TEST(HeadlessSound, ASoundPlaysForItsSamplesLengthOrUntilAFadeToZeroEnds) {
    struct Case {
        const char* what;
        const char* sample;
        double fadeTo, fadeSeconds;  // a negative fadeTo: no fade
        int framesPlaying;           // frames of 0.1 s after which it still plays
    };
    const Case cases[] = {
        {"a listed sample", "beast/roar", -1, 0, 4},
        {"an unlisted sample lasts a second", "beast/other", -1, 0, 9},
        {"a line with a bad length is left out", "beast/bad", -1, 0, 9},
        {"a fade to 0 stops it at the fade's end", "beast/other", 0, 0.3, 2},
        {"a fade to a lower volume does not", "beast/other", 40, 0.3, 9},
        {"a volume of 0 at once stops it at once", "beast/other", 0, 0, -1},
    };
    for (const Case& c : cases) {
        ActorEngine a;
        headless::HeadlessSound& snd = a.eng.Sound();
        NullCallbacks g;
        const SoundHandle h = snd.Play3D(c.sample, {1, 2, 3}, 5, 20);
        ASSERT_NE(h, NoSound);
        if (c.fadeTo >= 0) snd.SetVolume(h, c.fadeTo, c.fadeSeconds);
        int frames = 0;
        // Counts the frames run until the sound has ended. The last of them is the one that ended
        // it, so it played on after frames - 1: a sample of 0.5 seconds ends in the fifth frame
        // and gives 4. A sound stopped at once runs no frame and gives -1. The limit of 100 keeps
        // a sound that does not end from hanging the test.
        for (; snd.IsPlaying(h) && frames < 100; ++frames) a.eng.RunFrame(g, 0.1);
        EXPECT_EQ(frames - 1, c.framesPlaying) << c.what;
    }
    ActorEngine a;
    headless::HeadlessSound& snd = a.eng.Sound();
    NullCallbacks g;
    const SoundHandle h = snd.Play3D("beast/other", {}, 5, 20);
    snd.SetVolume(h, 0, 0.4);
    a.eng.RunFrame(g, 0.1);
    // A quarter of the 0.4 second fade has passed, so the volume is 100 - 25 = 75. The sound
    // started at full volume, which the fade's record shows as its start.
    EXPECT_DOUBLE_EQ(*snd.Volume(h), 75);
    EXPECT_EQ(snd.Fades().back().from, 100);
    EXPECT_EQ(snd.Play3D("", {}, 5, 20), NoSound);
    EXPECT_NE(snd.Play3D("beast/other", {}, 5, 20), h);
    EXPECT_EQ(a.eng.Sounds().size(), 3u);  // every call is in the record
    EXPECT_THAT(a.Log(), HasSubstr("lengths.txt:2: not a line"));
    EXPECT_THAT(a.Log(), HasSubstr("lengths.txt:4: not a line"));
}

TEST(HeadlessSound, ABoundSoundPlaysAtItsParentsJointAndAnAutoDeletedOneReleasesItsEntity) {
    ActorEngine a;
    headless::HeadlessSound& snd = a.eng.Sound();
    headless::HeadlessEntity& ent = a.eng.Entity();
    NullCallbacks g;
    const EntityHandle beast = a.Beast(0.5);
    // Joint 2 is k_head, so this sound plays at 10 * 0.5 = 5 above the beast. The last argument is
    // autoDelete: it is true here and for the hum, and false for the second sound.
    const EntityHandle roar = snd.BindSound(beast, "beast/roar", 5, 20, false, 2, false, true);
    const EntityHandle kept = snd.BindSound(beast, "beast/roar", 5, 20, false, -1, true, false);
    const EntityHandle hum = snd.BindSound(beast, "beast/hum", 5, 20, true, -1, false, true);
    ASSERT_NE(roar, NoEntity);
    EXPECT_EQ(a.eng.FindEntity(roar)->type, ETypes::Sound);
    EXPECT_EQ(a.eng.FindEntity(roar)->parent, beast);
    ent.SetPosition(beast, {3, 0, 0});
    a.eng.RunFrame(g, 0.25);
    ExpectNear(ent.GetPosition(roar), {3, 5, 0});  // at the head
    EXPECT_TRUE(snd.IsBoundPlaying(roar));
    // The second step brings the time to 0.5, the listed length of beast/roar, so both roars end
    // in it and only the fate of their entities differs.
    a.eng.RunFrame(g, 0.25);
    EXPECT_FALSE(snd.IsBoundPlaying(roar));
    EXPECT_FALSE(ent.Exists(roar));
    EXPECT_FALSE(snd.IsBoundPlaying(kept));
    EXPECT_TRUE(ent.Exists(kept));  // without autoDelete the entity is the caller's
    // 5 seconds in all, well past the one second that an unlisted sample lasts, so only the
    // looping keeps the hum alive.
    for (int i = 0; i < 20; ++i) a.eng.RunFrame(g, 0.25);
    EXPECT_TRUE(snd.IsBoundPlaying(hum));  // a loop plays until it is released
    ent.Release(beast);
    EXPECT_FALSE(snd.IsBoundPlaying(hum));
    // The bound sounds' entities are children of the beast, so its release takes the hum and also
    // the one kept without autoDelete.
    EXPECT_EQ(a.eng.LiveEntityCount(), 0u);
    // The parent is gone, so no entity is made and the call is not recorded: the count below stays
    // at 3. Play3D differs, as its record also keeps a call that gave no sound.
    EXPECT_EQ(snd.BindSound(beast, "beast/roar", 5, 20, false, -1, false, true), NoEntity);
    EXPECT_EQ(snd.BoundSounds().size(), 3u);
}

TEST(HeadlessSound, SoundsEndedBetweenStepsLeaveTheOthersPlaying) {
    // Sounds stopped at once, or taken with their released entity, between two steps; the rest
    // keep their volume and end at their own time.
    ActorEngine a;
    headless::HeadlessSound& snd = a.eng.Sound();
    headless::HeadlessEntity& ent = a.eng.Entity();
    NullCallbacks g;
    std::vector<SoundHandle> sounds;
    std::vector<EntityHandle> bound;
    std::vector<bool> halved(40);
    for (int i = 0; i < 40; ++i) {
        sounds.push_back(snd.Play3D(i % 2 ? "beast/roar" : "beast/other", {}, 5, 20));
        bound.push_back(snd.BindSound(a.Beast(), "beast/roar", 5, 20, false, -1, false, false));
        // A volume of 0 without a fade ends the sound at once. Stops, releases and new sounds
        // alternate in this loop, so places freed early are available while later sounds are
        // added.
        if (i % 3 == 0) snd.SetVolume(sounds.back(), 0, 0);
        if (i % 4 == 0) ent.Release(bound.back());
        if (i % 5 == 0) {
            // i / 2 is at most i, so the sound already exists. Some of these were stopped before,
            // such as 0 and 12, and a new volume must not start them again.
            snd.SetVolume(sounds[static_cast<std::size_t>(i / 2)], 50, 0);
            halved[static_cast<std::size_t>(i / 2)] = true;
        }
    }
    const auto expectPlaying = [&](double elapsed) {
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const double length = i % 2 ? 0.5 : 1.0;
            // The allowance makes a sound count as ended when the elapsed time reaches its length,
            // so a roar of 0.5 seconds is over at 0.5 and not one step later.
            const bool playing = i % 3 != 0 && elapsed < length - 1e-9;
            EXPECT_EQ(snd.IsPlaying(sounds[i]), playing) << i << " at " << elapsed;
            // The volume is read only while the sound plays, since the result is dereferenced and
            // an ended sound may have none.
            if (playing) {
                EXPECT_EQ(*snd.Volume(sounds[i]), halved[i] ? 50 : 100) << i;
            }
            EXPECT_EQ(snd.IsBoundPlaying(bound[i]), i % 4 != 0 && elapsed < 0.5 - 1e-9) << i << " at " << elapsed;
        }
    };
    expectPlaying(0);
    a.eng.RunFrame(g, 0.25);
    expectPlaying(0.25);
    a.eng.RunFrame(g, 0.25);
    expectPlaying(0.5);
    a.eng.RunFrame(g, 0.5);
    expectPlaying(1.0);
}

TEST(HeadlessTrace, ALineTraceHitsTheNearestPawnInTheSolver) {
    headless::HeadlessEngine eng;
    headless::HeadlessEntity& ent = eng.Entity();
    // The pawn is given its place and its shape before it is added to the world, because a trace
    // finds only what has been added. At ray 0.5 its surface is half a unit from the position.
    auto pawn = [&](Vec3 at) {
        const EntityHandle e = ent.Create(ETypes::Model, "m", "m", 1);
        ent.SetPosition(e, at);
        ent.PO_Create(e, BodyTypes::Simple, 1, ECollisionGroups::Normal);  // ray 0.5
        eng.World().AddEntity(e);
        return e;
    };
    const EntityHandle near = pawn({0, 0, 5});
    const EntityHandle far = pawn({0, 0, 10});
    const EntityHandle beside = pawn({3, 0, 2});
    const EntityHandle hidden = pawn({0, 0, 2});
    eng.World().RemoveEntity(hidden);
    const EntityHandle plain = ent.Create(ETypes::Model, "m", "m", 1);  // no pawn
    ent.SetPosition(plain, {0, 0, 3});
    eng.World().AddEntity(plain);

    WORLD::TraceHit hit = eng.World().LineTrace({0, 0, 0}, {0, 0, 20});
    ASSERT_TRUE(hit.hit);
    // Two entities stand nearer on this line but do not count: hidden at z = 2 was removed from
    // the world, and plain at z = 3 has no pawn. The third, beside, is 3 to the side. The hit is
    // therefore at 5 - 0.5 = 4.5.
    EXPECT_EQ(hit.entity, near);
    EXPECT_NEAR(hit.distance, 4.5, 1e-12);
    ExpectNear(hit.point, {0, 0, 4.5});
    ExpectNear(hit.normal, {0, 0, -1});
    // Takes the pawn out of traces without releasing its entity, so the same line now reaches the
    // next one.
    ent.RemoveRagdollFromIntersectionSolver(near);
    EXPECT_EQ(eng.World().LineTrace({0, 0, 0}, {0, 0, 20}).entity, far);
    EXPECT_FALSE(eng.World().LineTrace({0, 0, 0}, {0, 0, 9}).hit);    // ends short of it
    EXPECT_FALSE(eng.World().LineTrace({0, 0, 10}, {0, 0, 20}).hit);  // starts inside it
    EXPECT_EQ(eng.World().LineTrace({0, 0, 2}, {6, 0, 2}).entity, beside);
    EXPECT_FALSE(eng.World().LineTrace({0, 0, 0}, {0, 0, 0}).hit);
    // A line without length and one with an end that is no number have no direction to follow and
    // give no hit.
    EXPECT_FALSE(eng.World().LineTrace({0, 0, 0}, {NAN, 0, 20}).hit);
    // The pawn called far still stands on this line, but a trace of the fixed geometry ignores
    // pawns, and no level has been loaded here.
    EXPECT_FALSE(eng.World().LineTraceFixedGeom({0, 0, 0}, {0, 0, 20}).hit);
    eng.World().AddEntity(plain, true);
    EXPECT_TRUE(eng.FindEntity(plain)->addFlag);  // recorded; drawing is EnableDraw's
    EXPECT_TRUE(eng.IsDrawEnabled(plain));
}

}  // namespace
}  // namespace grim::test
