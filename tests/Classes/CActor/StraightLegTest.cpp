// The frame in which a walk reaches its last waypoint and takes the straight leg: the actor
// heads for the destination in that very frame, not for the waypoint it stands on.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/WalkWorld.h"

namespace grim::test {
namespace {

TEST(WalkStraightLeg, TheFrameThatTakesTheStraightLegMovesTowardTheDestination) {
    struct Case {
        const char* what;
        Vec3 arrive;  // where the actor stands when the frame runs
    };
    // The waypoint lies 2 ahead; the destination 3 to the side of it, too far to skip it.
    const Case cases[] = {
        {"on the waypoint", {0, 0, 2}},
        {"within the leg's last 0.05", {0, 0, 1.96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkWorld w;
        Walker& a = w.Make();
        w.NextPath({{0, 0, 2}});
        ASSERT_TRUE(a.WalkTo(3, 0, 2));
        ASSERT_EQ(a._Point, (Vec3{0, 0, 2}));
        ASSERT_FALSE(a._forceMove);
        w.MoveEntity(a, c.arrive);
        const Vec3 before = a.Pos;
        w.Steps(1);
        ASSERT_EQ(a._forceMove, true);
        ASSERT_EQ(a._isWalking, true);
        const Vec3 move{a.Pos.x - before.x, a.Pos.y - before.y, a.Pos.z - before.z};
        const Vec3 toGoal{3 - c.arrive.x, 0, 2 - c.arrive.z};
        const double len = std::hypot(toGoal.x, toGoal.z);
        // One frame at the drawn speed of 1 along the way to the destination.
        EXPECT_NEAR(move.x, toGoal.x / len / 30, 1e-9);
        EXPECT_NEAR(move.z, toGoal.z / len / 30, 1e-9);
    }
}

}  // namespace
}  // namespace grim::test
