// The headless BODY library: the floor test after the physics step, the sight test with its
// cone, all-round distance and occlusion by the map's boxes, gib models, joint velocities and
// the entity's end after its time to die.
#include <gtest/gtest.h>

#include <cmath>

#include "headless/HeadlessEngine.h"
#include "headless/HeadlessTestSupport.h"

namespace grim::test {
namespace {

// A floor at 0 and a wall box from x -1 to 1, z 5 to 6, 3 high.
constexpr const char* kMap = "floor 0\nbox -1 0 5 2 3 1\n";

TEST(HeadlessBodies, APawnIsOnTheFloorOnlyOnceAStepHasPutItThere) {
    MapEngine m(kMap);
    ASSERT_TRUE(m.loaded);
    const EntityHandle e = m.Pawn({0, 3, 0});
    BODY& body = m.eng.Bodies();
    // The pawn starts at height 3 over a floor at 0, so the test must fail until the frames below
    // have let it fall and land.
    EXPECT_FALSE(body.PO_IsOnFloor(e).onFloor);
    m.Frames(60);
    const BODY::FloorTest t = body.PO_IsOnFloor(e);
    EXPECT_TRUE(t.onFloor);
    ExpectNear(t.normal, {0, 1, 0});
    EXPECT_FALSE(body.PO_IsOnFloor(m.eng.Entity().Create(ETypes::Model, "m")).onFloor) << "no pawn, no floor";
}

TEST(HeadlessBodies, SightReachesAlongTheConeOrAllRoundAndStopsAtBoxes) {
    MapEngine m(kMap);
    ASSERT_TRUE(m.loaded);
    const EntityHandle eye = m.Pawn({-10, 0.5, 0});
    m.eng.Entity().SetOrientation(eye, 0);  // facing +z
    // The cases below pin these numbers down: sight reaches 20, anything within 3 is seen in
    // whatever direction, and 90 is the whole cone, so 45 degrees to each side of the facing.
    m.eng.Entity().PO_SetSightParams(eye, 20, 3, 90, 0);
    struct Case {
        const char* what;
        Vec3 at;
        bool seen;
    };
    // With the eye at x -10, no line of sight here crosses the wall, which starts at x -1, so
    // distance and angle alone decide. 0.7 rad is about 40 degrees and inside the half cone, 1.05
    // rad about 60 and outside. Behind the eye, 2 is within the all-round 3 and 5 is not.
    const Case cases[] = {
        {"ahead", {-10, 0.5, 15}, true},
        {"at 40 degrees, far", {-10 + 10 * std::sin(0.7), 0.5, 10 * std::cos(0.7)}, true},
        {"at 60 degrees, far", {-10 + 10 * std::sin(1.05), 0.5, 10 * std::cos(1.05)}, false},
        {"behind, near", {-10, 0.5, -2}, true},
        {"behind, far", {-10, 0.5, -5}, false},
        {"beyond the distance", {-10, 0.5, 25}, false},
    };
    for (const Case& c : cases) {
        const EntityHandle t = m.Pawn(c.at);
        EXPECT_EQ(m.eng.Bodies().SeesEntity(eye, t), c.seen) << c.what;
    }
    // No orientation is set here, so the target at z 4, beyond the all-round 3, is seen only if a
    // new pawn faces +z. The one at z 10 is well within 20, which leaves the wall at z 5 to 6 as
    // the reason it is hidden.
    const EntityHandle viewer = m.Pawn({0, 0.5, 0});
    m.eng.Entity().PO_SetSightParams(viewer, 20, 3, 90, 0);
    EXPECT_FALSE(m.eng.Bodies().SeesEntity(viewer, m.Pawn({0, 0.5, 10}))) << "behind the wall";
    EXPECT_TRUE(m.eng.Bodies().SeesEntity(viewer, m.Pawn({0, 0.5, 4}))) << "before the wall";
    EXPECT_FALSE(m.eng.Bodies().SeesEntity(m.Pawn({3, 0.5, 0}), viewer)) << "no sight parameters";
}

TEST(HeadlessBodies, AGibIsANewRagdollWithTheSameJointsAndCanBeRefused) {
    MapEngine m(kMap);
    // Joints are numbered from 0 in the order listed, so k_head is 1, and the 7 and 9 used below
    // name no joint.
    Write(m.data.path() / "Models/body.model", "m.Joints = {{\"root\", {0, 1, 0}}, {\"k_head\", {0, 2, 0}}}\n");
    const EntityHandle e = m.eng.Entity().Create(ETypes::Model, "body");
    m.eng.Entity().SetPosition(e, {1, 2, 3});
    BODY& body = m.eng.Bodies();
    const EntityHandle gib = body.MakeGib(e, ECollisionGroups::RagdollNonColliding, std::nullopt);
    ASSERT_NE(gib, NoEntity);
    ASSERT_NE(gib, e);
    EXPECT_TRUE(body.IsRagdoll(gib));
    ExpectNear(m.eng.GetPosition(gib), {1, 2, 3});
    EXPECT_EQ(body.GetJointName(gib, 1), "k_head");
    EXPECT_EQ(body.GetJointName(gib, 7), "");
    body.ApplyVelocitiesToJoint(gib, 1, {0, 2, 0});
    // Asserted, not expected, because the next line dereferences the result.
    ASSERT_TRUE(body.GetVelocitiesFromJoint(gib, 1));
    EXPECT_EQ(body.GetVelocitiesFromJoint(gib, 1)->y, 2);
    EXPECT_FALSE(body.GetVelocitiesFromJoint(gib, 9)) << "a joint the model lacks";
    // Making the gib leaves the source entity as it was, without a ragdoll of its own.
    EXPECT_FALSE(body.GetVelocitiesFromJoint(e, 1)) << "no ragdoll";
    m.eng.Bodies().SetGibsFail(true);
    EXPECT_EQ(body.MakeGib(e, ECollisionGroups::RagdollNonColliding, std::nullopt), NoEntity);
}

TEST(HeadlessBodies, AnEntityGivenATimeToDieIsReleasedWhenItRuns) {
    MapEngine m(kMap);
    const EntityHandle e = m.eng.Entity().Create(ETypes::Model, "m");
    m.eng.Bodies().SetTimeToDie(e, 0.25);
    // Seven frames must stay under 0.25 s and eight must reach it: at 1/30 s a frame that is 0.233
    // and 0.267.
    m.Frames(7);
    EXPECT_TRUE(m.eng.Exists(e));
    m.Frames(1);
    EXPECT_FALSE(m.eng.Exists(e));
    EXPECT_FALSE(m.eng.Bodies().Ragdoll(e));
}

}  // namespace
// The record of explosions keeps the newest ones, oldest first, in the room it took at the start.
TEST(HeadlessBodies, TheBlastRecordKeepsTheNewestWithinItsRoom) {
    MapEngine m(kMap);
    ASSERT_TRUE(m.loaded);
    auto& bodies = m.eng.ItemBodies();
    constexpr std::size_t kKept = headless::HeadlessItemBodies::kKeptBlasts;
    // Read before the first blast, so the last check proves that recording never had to grow the
    // storage.
    const std::size_t room = bodies.Blasts().capacity();
    for (std::size_t i = 0; i < 3 * kKept + 7; ++i) {
        // The strength doubles as a serial number, which lets the checks tell which blasts were
        // kept and in what order.
        bodies.Explosion({0, 0, 0}, static_cast<double>(i), 2);
        const auto& b = bodies.Blasts();
        ASSERT_LE(b.size(), kKept);
        ASSERT_EQ(b.back().strength, static_cast<double>(i));
        if (i < kKept) {
            ASSERT_EQ(b.size(), i + 1);
        }
    }
    const auto& b = bodies.Blasts();
    // A full record may drop several old blasts at once, so anything from half to all of kKept is
    // accepted.
    EXPECT_GE(b.size(), kKept / 2);
    // Steps of exactly one show that the kept blasts are an unbroken run, oldest first.
    for (std::size_t i = 1; i < b.size(); ++i) ASSERT_EQ(b[i].strength, b[i - 1].strength + 1) << i;
    EXPECT_EQ(bodies.Blasts().capacity(), room);
}

}  // namespace grim::test
