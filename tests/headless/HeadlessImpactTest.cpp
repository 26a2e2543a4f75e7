// The headless engine's attack calls: the trace that also strikes the players' bodies and the
// entities' boxes, water, pushes on pawns, and records dropped with their entity.
#include <gtest/gtest.h>

#include <limits>

#include "HeadlessTestSupport.h"

namespace grim::test {
namespace {

// A player, a crate and a map box stand in a row along +z, and traces from different starting
// points show which of them the attack trace meets first. The same line through the plain trace
// then has to reach the map box, since it ignores the other two. The second test pushes a pawn,
// gives it further records and releases it, to see that those records go too.
TEST(HeadlessImpactTrace, StrikesThePlayersBodyOutsideTheTracerAndTheNearestSurface) {
    MapEngine m("box -1 -1 20 1 1 21\n");
    const EntityHandle player = m.eng.CreatePlayer("player", false);
    m.eng.Entity().SetPosition(player, {0, 0, 10});
    m.eng.World().AddEntity(player);
    // This takes the player's body out of the plain trace; without it the last check would stop at
    // the player and not at the map box.
    m.eng.Entity().RemoveFromIntersectionSolver(player);
    const EntityHandle crate = m.eng.Create(ETypes::Model, "crate");
    m.eng.World().AddEntity(crate);
    m.eng.Entity().SetPosition(crate, {0, 0, 15});
    ASSERT_TRUE(m.eng.Impact().SetBox(crate, {1, 1, 1}));

    struct Case {
        const char* name;
        Vec3 from, to;
        bool hit;
        EntityHandle entity;
        double distance;
    };
    const double ray = m.eng.Entity().PO_GetMaxSphereRay(player);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The crate's box reaches 1 to each side of its centre at z 15, so from z 12 its face at 14 is
    // 2 away. A start at 17 is already past its far face at 16 and meets the map box at 20 after
    // 3.
    const Case cases[] = {
        {"the player's body first", {0, 0, 0}, {0, 0, 30}, true, player, 10 - ray},
        {"the crate's box from behind the player", {0, 0, 12}, {0, 0, 30}, true, crate, 2},
        {"the map's box beyond the crate", {0, 0, 17}, {0, 0, 30}, true, NoEntity, 3},
        {"a start that is not finite", {nan, 0, 0}, {0, 0, 30}, false, NoEntity, 0},
        {"nothing to the side", {5, 0, 0}, {5, 0, 30}, false, NoEntity, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WORLD::TraceHit h = m.eng.Impact().LineTraceHitPlayerBalls(c.from, c.to);
        EXPECT_EQ(h.hit, c.hit);
        if (!c.hit) continue;
        EXPECT_EQ(h.entity, c.entity);
        EXPECT_NEAR(h.distance, c.distance, 1e-9);
    }
    // The plain trace passes the player's body outside the tracer, and entities' boxes.
    const WORLD::TraceHit plain = m.eng.World().LineTrace({0, 0, 0}, {0, 0, 30});
    EXPECT_EQ(plain.entity, NoEntity);
    EXPECT_NEAR(plain.distance, 20, 1e-9);
}

TEST(HeadlessImpactBodies, PushesMoveAPawnByItsMassAndRecordsGoWithTheEntity) {
    MapEngine m("");
    const EntityHandle e = m.Pawn({0, 5, 0});
    m.eng.Entity().PO_SetMass(e, 4);
    m.eng.Impact().PO_Hit(e, {0, 5, 0}, {8, 0, 0});
    m.eng.Impact().PO_Hit(e, {0, 5, 0}, {std::numeric_limits<double>::infinity(), 0, 0});
    ASSERT_EQ(m.eng.Impact().Pushes().size(), 1u);
    // The push of 8 divided by the mass of 4 gives 2. The infinite push was dropped before it was
    // recorded or added, or the speed would not be finite.
    EXPECT_EQ(m.eng.Entity().Pawn(e)->bodyVelocity.x, 2);
    // One side of 0 is enough for the box to be refused.
    EXPECT_FALSE(m.eng.Impact().SetBox(e, {0, 1, 1}));
    m.eng.Impact().SetWater(e, true);
    m.eng.Impact().SetMeshVisibility(e, "rock", false);
    EXPECT_TRUE(m.eng.Impact().IsWater(e));
    m.eng.Entity().Release(e);
    EXPECT_FALSE(m.eng.Impact().IsWater(e));
    EXPECT_EQ(m.eng.Impact().BodyOf(e), nullptr);
}

}  // namespace
}  // namespace grim::test
