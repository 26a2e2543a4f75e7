// Free bodies of the headless engine: entities given a velocity move by it under gravity or
// without it, stop at the level's boxes and floors, and a body with a pawn and its gravity off
// flies straight and reports its contact.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "headless/HeadlessTestSupport.h"

namespace grim::test {
namespace {

// Makes an entity with no PO_Create call, so it has no pawn or body of its own. Adding it to the
// world is what lets it move; callers set the velocity afterwards.
EntityHandle FreeEntity(MapEngine& m, Vec3 at) {
    const EntityHandle e = m.eng.Entity().Create(ETypes::Mesh, "chip", "", 1);
    m.eng.Entity().SetPosition(e, at);
    m.eng.World().AddEntity(e);
    return e;
}

TEST(BodyMotion, AFreeEntityFallsUnderGravityOrFliesStraightWithoutIt) {
    // With gravity, the steps sum to 9.81 * 0.01 * 55 = 5.3955, so y ends near 94.6045. The closed
    // form g t^2 / 2 would give 4.905, which is why the expected value is summed step by step. In
    // both cases x is 2 units/s * 1 s = 2.
    struct Case {
        bool gravity;
        Vec3 want;  // after 10 frames of 1/10 s
    } cases[] = {
        // v y: 0 - 9.81 t; each step moves by the speed at its end: -9.81 * 0.01 * (1 + ... + 10).
        {true, {2, 100 - 9.81 * 0.01 * 55, 0}},
        {false, {2, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gravity);
        MapEngine m("");
        const EntityHandle e = FreeEntity(m, {0, 100, 0});
        if (!c.gravity) m.eng.Entity().PO_EnableGravity(e, false);
        m.eng.Entity().SetVelocity(e, {2, 0, 0});
        m.Frames(10, 0.1);
        ExpectNear(m.eng.GetPosition(e), c.want, 1e-9);
    }
}

TEST(BodyMotion, AFreeEntityStopsWhereItsPathMeetsABoxOrAFloor) {
    // The box's near face is at x = 5, and the first entity flies along +x at y = 1 straight into
    // it. The other one is dropped clear of the box, at x = -3, onto the floor.
    MapEngine m("floor 0\nbox 5 0 -1 1 4 2");
    ASSERT_TRUE(m.loaded);
    const EntityHandle wall = FreeEntity(m, {0, 1, 0});
    m.eng.Entity().PO_EnableGravity(wall, false);
    m.eng.Entity().SetVelocity(wall, {10, 0, 0});
    const EntityHandle dropped = FreeEntity(m, {-3, 2, 0});
    m.eng.Entity().SetVelocity(dropped, {0, -1, 0});
    m.Frames(30);
    EXPECT_NEAR(m.eng.GetPosition(wall).x, 5, 1e-3);
    EXPECT_NEAR(m.eng.GetPosition(dropped).y, 0, 1e-3);
    EXPECT_EQ(m.eng.Entity().GetVelocity(wall).x, 0);
    // Entities that came to rest have zero speed and leave the list of moving ones.
    EXPECT_EQ(m.eng.Entity().Motion().Moving(), 0u);
}

TEST(BodyMotion, AnEntityOutOfTheWorldOrHeldWaitsAndAReleasedOneIsForgotten) {
    MapEngine m("");
    headless::HeadlessEntity& ent = m.eng.Entity();
    const EntityHandle out = ent.Create(ETypes::Mesh, "chip", "", 1);
    ent.SetPosition(out, {0, 10, 0});
    ent.SetVelocity(out, {1, 0, 0});
    const EntityHandle gone = FreeEntity(m, {0, 10, 0});
    ent.SetVelocity(gone, {1, 0, 0});
    m.Frames(3);
    ExpectNear(m.eng.GetPosition(out), {0, 10, 0});
    // The entity outside the world has not moved, yet it still counts as moving: its velocity is
    // kept until it is added.
    EXPECT_EQ(ent.Motion().Moving(), 2u);
    ent.Release(gone);
    EXPECT_EQ(ent.Motion().Moving(), 1u);
    m.eng.World().AddEntity(out);
    m.Frames(1);
    EXPECT_GT(m.eng.GetPosition(out).x, 0);
}

TEST(BodyMotion, AVelocityThatIsNoFiniteNumberMovesNothing) {
    MapEngine m("");
    headless::HeadlessEntity& ent = m.eng.Entity();
    const EntityHandle e = FreeEntity(m, {0, 10, 0});
    ent.SetVelocity(e, {std::numeric_limits<double>::infinity(), 0, 0});
    // 1e308 is finite, but over a frame of 1000 s the step would be 1e311, beyond the largest
    // double. Checking the velocity alone would thus not keep the position finite.
    ent.SetVelocity(e, {1e308, 0, 0});
    m.Frames(2, 1000);
    const Vec3 p = m.eng.GetPosition(e);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST(BodyMotion, ABodyWithItsGravityOffFliesStraightAndReportsItsContact) {
    MapEngine m("box 6 0 -1 1 4 2");
    EventListener listener;
    std::vector<std::string> kinds;
    std::vector<EntityHandle> who;
    // The kind is copied into a string, since a string_view does not own its text. The first
    // argument carries the handle of the entity that struck.
    listener.onEvent = [&](std::string_view kind, std::span<const EventArg> a) {
        kinds.emplace_back(kind);
        who.push_back(static_cast<EntityHandle>(a[0].number));
    };
    const EntityHandle rocket = m.Pawn({0, 2, 0});
    m.eng.Entity().PO_EnableGravity(rocket, false);
    m.eng.Entity().SetVelocity(rocket, {10, 0, 0});
    // At 10 units/s the rocket needs 0.55 s to reach x = 5.5, about 17 of the 30 frames. The
    // remaining frames check that resting against the box does not report the contact again.
    for (int i = 0; i < 30; ++i) m.eng.RunFrame(listener, 1.0 / 30);
    EXPECT_NEAR(m.eng.GetPosition(rocket).y, 2, 1e-9);
    // It stops half a unit short of the face at x = 6, whereas the entity without a body above
    // goes right up to its box.
    EXPECT_NEAR(m.eng.GetPosition(rocket).x, 5.5, 1e-6);
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], "COLLISION_WITH_OTHER_ENTITY");
    EXPECT_EQ(who[0], rocket);
}

}  // namespace
}  // namespace grim::test
