// The headless engine's struck bodies and billboards: a life-bound child goes with its parent but
// moves by itself, a removed body no longer moves, a non-colliding body flies through the level's
// boxes, a loose joint's body leaves the tracer, and the distance to a stretch is measured.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "headless/HeadlessEngine.h"
#include "platform/Codes.h"

namespace grim::test {
namespace {

// Two effects are kept apart here: a life child's place is its own, moved by its own velocity,
// while its life ends with the parent's. Neither call in the test moves the parent, and the child
// alone has a body.
TEST(HeadlessRigid, ALifeChildGoesWithItsParentButFliesByItself) {
    headless::HeadlessEngine eng;
    const EntityHandle parent = eng.Entity().Create(ETypes::Model, "p", "", 1);
    const EntityHandle child = eng.Entity().Create(ETypes::Model, "c", "", 1);
    eng.World().AddEntity(parent);
    eng.World().AddEntity(child);
    eng.Entity().PO_Create(child, BodyTypes::Simple, 0.01, ECollisionGroups::Noncolliding);
    eng.Entity().PO_EnableGravity(child, false);
    eng.Entity().SetVelocity(child, {0, 0, 10});
    eng.Rigid().RegisterLifeChild(parent, child);
    // A parent named as its own life child must not trip Release further down, which has to end
    // with the real child gone.
    eng.Rigid().RegisterLifeChild(parent, parent);
    headless::NoGame none;
    eng.RunFrame(none, 0.1);
    // Speed 10 for one frame of 0.1 s is 1 along z.
    EXPECT_NEAR(eng.GetPosition(child).z, 1, 1e-9);
    eng.Entity().Release(parent);
    EXPECT_FALSE(eng.Exists(child));
}

TEST(HeadlessRigid, ANonCollidingBodyPassesABoxAndARemovedBodyStays) {
    headless::HeadlessEngine eng;
    // Both rounds share one engine, so the first body is still in the world while the second is
    // tested.
    for (const bool removed : {false, true}) {
        const EntityHandle e = eng.Entity().Create(ETypes::Model, "h", "", 1);
        eng.World().AddEntity(e);
        eng.Entity().PO_Create(e, BodyTypes::Simple, 0.01, ECollisionGroups::Noncolliding);
        eng.Entity().PO_EnableGravity(e, false);
        eng.Entity().SetPosition(e, {0, 1, 0});
        eng.Entity().SetVelocity(e, {0, 0, 30});
        // Removal comes after the velocity is set, so a speed already given must not carry the
        // body on.
        if (removed) eng.Rigid().PO_Remove(e);
        EXPECT_EQ(eng.Entity().PO_IsEnabled(e), !removed);
        EXPECT_EQ(eng.Rigid().PO_GetCollisionGroup(e).has_value(), !removed);
        headless::NoGame none;
        for (int i = 0; i < 10; ++i) eng.RunFrame(none, 0.1);
        // Ten frames of 0.1 s at speed 30 make 30; the removed body stays at z 0.
        EXPECT_NEAR(eng.GetPosition(e).z, removed ? 0 : 30, 1e-9) << removed;
    }
}

TEST(HeadlessRigid, ALooseJointsBodyLeavesTheTracerAndComesBack) {
    headless::HeadlessEngine eng;
    const EntityHandle e = eng.Entity().Create(ETypes::Model, "m", "", 1);
    // The struck joint decides which body GetHitBody reports, so it is set before the body is
    // asked for; the joint read back from that body must be 2 again.
    eng.Rigid().SetStruckJoint(e, 2);
    eng.Rigid().SetLooseJoint(e, 2);
    const int body = eng.Rigid().GetHitBody(e, {});
    ASSERT_GT(body, 0);
    EXPECT_EQ(eng.Bodies().GetJointFromHavokBody(e, body), 2);
    // Loosening joint 2 cuts its link to joint 0, while joint 1, which was not loosened, stays
    // linked.
    EXPECT_FALSE(eng.Rigid().JointsLinked(e, 0, 2));
    EXPECT_TRUE(eng.Rigid().JointsLinked(e, 0, 1));
    eng.Rigid().RemoveBodyFromIntersectionSolver(body);
    EXPECT_FALSE(eng.IsInIntersectionSolver(e));
    eng.Rigid().AddBodyToIntersectionSolver(body);
    EXPECT_TRUE(eng.IsInIntersectionSolver(e));
    // A body that is not a loose part leaves the tracer only with its entity.
    eng.Rigid().SetStruckJoint(e, 0);
    // Joint 0 was not loosened, so taking its body out must leave the entity in the tracer.
    eng.Rigid().RemoveBodyFromIntersectionSolver(eng.Rigid().GetHitBody(e, {}));
    EXPECT_TRUE(eng.IsInIntersectionSolver(e));
    EXPECT_EQ(eng.Rigid().GetHitBody(NoEntity, {}), 0);
}

TEST(HeadlessBillboards, TheDistanceIsToTheStretchAndNeverANumberForBadPoints) {
    headless::HeadlessEngine eng;
    BILLBOARD& b = *eng.engine().billboard;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The stretch runs along z from 0 to 10. Points beyond an end measure to that end: z 14 gives
    // 4 and z -3 gives 3. Beside it the distance is across: (3, 4, 2) gives 5. A NaN point gives
    // infinity, which compares as farther than any finite limit.
    struct Case {
        Vec3 p;
        double d;
    } cases[] = {{{0, 1, 5}, 1}, {{0, 0, -3}, 3}, {{0, 0, 14}, 4}, {{3, 4, 2}, 5}, {{nan, 0, 0}, INFINITY}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(b.DistToLine(c.p, {0, 0, 0}, {0, 0, 10}), c.d);
    // Both ends are the same point, so a division by the stretch's length would be by zero; the
    // answer is the plain distance over the differences -1, 2 and 3.
    EXPECT_DOUBLE_EQ(b.DistToLine({0, 3, 4}, {1, 1, 1}, {1, 1, 1}), std::sqrt(1 + 4 + 9.0));
}

}  // namespace
}  // namespace grim::test
