// The headless engine's pawns in the physics step: PO_Move's velocity held and integrated, walls
// that stop a pawn at contact and let it slide, gravity that brings it to rest on the highest
// surface below, flying bodies, and what is not moved or refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "HeadlessTestSupport.h"
#include "headless/Geometry.h"

namespace grim::test {
namespace {

TEST(HeadlessPawnMotion, TheVelocityHoldsUntilTheNextCallAndWallsStopThePawnAtContact) {
    // The pawn (ray 0.5) stands on the floor at y 0 and walks for three seconds.
    struct Case {
        const char* what;
        const char* map;
        Vec3 start, velocity, end;
    };
    const Case cases[] = {
        {"free floor", "floor 0", {0, 0.5, 0}, {2, 0, 1}, {6, 0.5, 3}},
        {"wall ahead on +x", "floor 0\nbox 3 -1 -5 1 4 10", {0, 0.5, 0}, {2, 0, 0}, {2.5, 0.5, 0}},
        {"wall ahead on -x", "floor 0\nbox -4 -1 -5 1 4 10", {0, 0.5, 0}, {-2, 0, 0}, {-2.5, 0.5, 0}},
        {"wall ahead on +z", "floor 0\nbox -5 -1 3 10 4 1", {0, 0.5, 0}, {0, 0, 2}, {0, 0.5, 2.5}},
        {"slides along a wall", "floor 0\nbox 3 -1 -5 1 4 10", {0, 0.5, 0}, {2, 0, 1}, {2.5, 0.5, 3}},
        {"a grave lower than its centre blocks too",
         "floor 0\nbox 3 0 -5 1 0.3 10",
         {0, 0.5, 0},
         {2, 0, 0},
         {2.5, 0.5, 0}},
        {"walks over the top of a box", "floor 0\nbox -10 0 -10 20 1 20", {0, 1.5, 0}, {2, 0, 0}, {6, 1.5, 0}},
        {"walks out of a box it stands in", "floor 0\nbox -1 -1 -1 2 10 2", {0, 0.5, 0}, {2, 0, 0}, {6, 0.5, 0}},
        {"walks off a ledge and falls to the floor", "floor 0\nbox -1 0 -1 2 2 2", {0, 2.5, 0}, {2, 0, 0}, {6, 0.5, 0}},
        {"a wall past the box's end does not hold it",
         "floor 0\nbox 3 -1 2 1 4 10",
         {0, 0.5, 0},
         {2, 0, 0},
         {6, 0.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapEngine m(c.map);
        ASSERT_TRUE(m.loaded);
        const EntityHandle e = m.Pawn(c.start);
        m.eng.Entity().PO_Move(e, c.velocity);
        m.Frames(90);
        ExpectNear(m.eng.GetPosition(e), c.end);
        EXPECT_TRUE(m.eng.Entity().Pawn(e)->grounded);
    }
}

TEST(HeadlessPawnMotion, AStoppedPawnReportsNoSpeedAlongTheBlockedAxisAndAZeroVelocityStandsIt) {
    MapEngine m("floor 0\nbox 3 -1 -5 1 4 10");
    headless::HeadlessEntity& ent = m.eng.Entity();
    const EntityHandle e = m.Pawn({0, 0.5, 0});
    ent.PO_Move(e, {2, 0, 1});
    m.Frames(15);
    ExpectNear(ent.GetVelocity(e), {2, 0, 1});  // what it moved at in the last step
    m.Frames(45);
    ExpectNear(ent.GetVelocity(e), {0, 0, 1});  // at the wall: only the free axis moves
    ent.PO_Move(e, {});
    m.Frames(10);
    const Vec3 at = ent.GetPosition(e);
    m.Frames(10);
    EXPECT_EQ(ent.GetPosition(e), at);
    EXPECT_EQ(ent.GetVelocity(e), (Vec3{}));
}

TEST(HeadlessPawnGravity, APawnComesToRestOnTheHighestSurfaceBelowItsCentre) {
    struct Case {
        const char* what;
        const char* map;
        Vec3 start;
        double foot;
    };
    const Case cases[] = {
        {"the floor below", "floor 0\nfloor -5", {0, 10, 0}, 0},
        {"a box on the floor", "floor 0\nbox -1 0 -1 2 2 2", {0, 10, 0}, 2},
        {"the higher of two stacked boxes", "floor 0\nbox -1 0 -1 2 2 2\nbox -1 3 -1 2 1 2", {0, 10, 0}, 4},
        {"a box beside it holds nothing", "floor 0\nbox 5 0 5 2 2 2", {0, 10, 0}, 0},
        {"a box over its centre is a roof, not a floor", "floor 0\nbox -1 3 -1 2 1 2", {0, 1, 0}, 0},
        {"a floor above it is not its floor", "floor 0\nfloor 5", {0, 3, 0}, 0},
        {"below a floor it falls to the next one", "floor 0\nfloor -10", {0, -3, 0}, -10},
        {"a foot in the floor stands up on it", "floor 0", {0, 0.3, 0}, 0},
        {"a foot in a box's top stands up on it", "box -1 0 -1 2 2 2", {0, 2.2, 0}, 2},
        {"a box under part of its shape holds it", "floor 0\nbox -1 0 -1 2 2 2", {1.4, 5, 0}, 2},
        {"a box it only touches holds nothing", "floor 0\nbox -1 0 -1 2 2 2", {1.5, 5, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapEngine m(c.map);
        const EntityHandle e = m.Pawn(c.start);
        m.Frames(120);
        EXPECT_DOUBLE_EQ(m.eng.Entity().PO_GetPawnFloorPos(e).y, c.foot);
        EXPECT_DOUBLE_EQ(m.eng.GetPosition(e).y, c.foot + 0.5);
        EXPECT_TRUE(m.eng.Entity().Pawn(e)->grounded);
        EXPECT_EQ(m.eng.Entity().GetVelocity(e), (Vec3{}));
    }
}

TEST(HeadlessPawnGravity, WithNothingBelowItFallsAndItsFloorPointStaysAtItsFoot) {
    MapEngine m("floor 20");  // above the pawn: no floor of its
    headless::HeadlessEntity& ent = m.eng.Entity();
    const EntityHandle e = m.Pawn({0, 10, 0});
    EXPECT_EQ(ent.PO_GetPawnFloorPos(e), (Vec3{0, 9.5, 0}));
    m.Frames(30);  // one second of semi-implicit Euler steps: v = g t, y = g t (t + dt) / 2
    EXPECT_NEAR(ent.GetVelocity(e).y, -headless::kGravity, 1e-9);
    EXPECT_NEAR(m.eng.GetPosition(e).y, 10 - headless::kGravity * (1 + 1.0 / 30) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(ent.PO_GetPawnFloorPos(e).y, m.eng.GetPosition(e).y - 0.5);
    EXPECT_FALSE(ent.Pawn(e)->grounded);
}

TEST(HeadlessPawnFlying, AFlyingBodyMovesBySetVelocityIn3DWithoutGravityUntilItLands) {
    MapEngine m("floor 0\nbox -5 6 -5 10 1 10");  // a ceiling from y 6 to 7
    headless::HeadlessEntity& ent = m.eng.Entity();
    const EntityHandle e = m.Pawn({0, 1, 0});
    ent.PO_SetFlying(e, true);
    m.Frames(30);
    EXPECT_EQ(m.eng.GetPosition(e), (Vec3{0, 1, 0}));  // held in the air
    ent.SetVelocity(e, {1, 2, 0});
    m.Frames(30);
    ExpectNear(m.eng.GetPosition(e), {1, 3, 0});
    m.Frames(60);  // up against the ceiling: the top of its cube at 6, still drifting along x
    ExpectNear(m.eng.GetPosition(e), {3, 5.5, 0});
    ExpectNear(ent.GetVelocity(e), {1, 0, 0});

    ent.PO_SetFlying(e, false);
    m.Frames(60);  // falls, lands, and a walking pawn keeps no speed of its own on the ground
    const Vec3 landed = m.eng.GetPosition(e);
    EXPECT_DOUBLE_EQ(landed.y, 0.5);
    m.Frames(10);
    EXPECT_EQ(m.eng.GetPosition(e), landed);

    // SetVelocity gives a walking pawn a leap that gravity bends back to the floor.
    ent.SetVelocity(e, {0, 8, 0});
    m.Frames(15);
    EXPECT_GT(m.eng.GetPosition(e).y, 2);
    m.Frames(60);
    EXPECT_DOUBLE_EQ(m.eng.GetPosition(e).y, 0.5);
}

TEST(HeadlessPawnMotion, OnlyPawnsInTheWorldThatAreNeitherPinnedNorBoundMove) {
    MapEngine m("floor 0");
    headless::HeadlessEntity& ent = m.eng.Entity();
    const EntityHandle plain = ent.Create(ETypes::Model, "m", "m", 1);
    ent.SetPosition(plain, {0, 5, 0});
    m.eng.World().AddEntity(plain);
    ent.SetVelocity(plain, {3, 0, 0});
    ent.PO_Move(plain, {3, 0, 0});
    const EntityHandle outside = m.Pawn({5, 5, 0});
    m.eng.World().RemoveEntity(outside);
    ent.PO_Move(outside, {3, 0, 0});
    const EntityHandle pinned = m.Pawn({10, 5, 0});
    ent.PO_SetPinned(pinned, true);
    ent.PO_Move(pinned, {3, 0, 0});
    const EntityHandle parent = m.Pawn({20, 0.5, 0});
    const EntityHandle child = m.Pawn({20, 5, 0});
    ent.ComputeChildMatrix(child, parent, -1);
    ent.RegisterChild(parent, child, true, -1);
    ent.PO_Move(child, {3, 0, 0});
    m.Frames(30);
    // An entity without a pawn is no pawn: it flies by its own velocity (BodyMotion) and has
    // come down on the floor.
    EXPECT_GT(m.eng.GetPosition(plain).x, 0);
    EXPECT_NEAR(m.eng.GetPosition(plain).y, 0, 1e-3);
    EXPECT_EQ(ent.GetVelocity(plain), (Vec3{0, 0, 0}));
    EXPECT_EQ(m.eng.GetPosition(outside), (Vec3{5, 5, 0}));
    EXPECT_EQ(m.eng.GetPosition(pinned), (Vec3{10, 5, 0}));
    ExpectNear(m.eng.GetPosition(child), {20, 5, 0});  // where its parent holds it
}

TEST(HeadlessPawnMotion, WhatIsNotFiniteIsRefusedAndAMoveOutOfTheNumbersIsNotMade) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(headless::HeadlessEntity&, EntityHandle)> call;
        double delta;
    };
    const Case cases[] = {
        {"a position",
         [](auto& ent, EntityHandle e) {
             ent.SetPosition(e, {std::nan(""), 0, 0});
         },
         1.0 / 30},
        {"a velocity",
         [&](auto& ent, EntityHandle e) {
             ent.SetVelocity(e, {0, inf, 0});
         },
         1.0 / 30},
        {"a walking velocity",
         [](auto& ent, EntityHandle e) {
             ent.PO_Move(e, {std::nan(""), 0, 0});
         },
         1.0 / 30},
        {"a frame time",
         [](auto& ent, EntityHandle e) {
             ent.PO_Move(e, {1, 0, 0});
         },
         std::nan("")},
        {"an endless frame time",
         [](auto& ent, EntityHandle e) {
             ent.PO_Move(e, {1, 0, 0});
         },
         inf},
        {"a move past the largest number",
         [](auto& ent, EntityHandle e) {
             ent.PO_Move(e, {std::numeric_limits<double>::max(), 0, 0});
         },
         1e10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapEngine m("floor 0");
        const EntityHandle e = m.Pawn({1, 0.5, 2});
        c.call(m.eng.Entity(), e);
        for (int i = 0; i < 5; ++i) m.eng.Entity().Step(c.delta);
        EXPECT_EQ(m.eng.GetPosition(e), (Vec3{1, 0.5, 2}));
        EXPECT_TRUE(headless::IsFinite(m.eng.Entity().GetVelocity(e)));
    }
}

// The pawn's place in one call agrees to the bit with the three calls it stands for (taken in
// Tick's order, floor first), over entities in every state, and refuses a released handle even
// once its slot holds another entity. The same for the floor test with the velocity.
TEST(HeadlessPawnPlace, OneCallAnswersAsTheFloorExistAndPositionCalls) {
    MapEngine m("floor 0\nbox 3 -1 -5 1 4 10");
    ASSERT_TRUE(m.loaded);
    headless::HeadlessEntity& ent = m.eng.Entity();
    const EntityHandle walker = m.Pawn({0, 0.5, 0});
    ent.PO_Move(walker, {2, 0, 1});
    const EntityHandle faller = m.Pawn({-5, 12, 2}, BodyTypes::Fatter);
    const EntityHandle plain = ent.Create(ETypes::Model, "m", "plain", 1);
    ent.SetPosition(plain, {1.25, -3, 7});
    const EntityHandle sound = ent.Create(ETypes::Sound, "step");
    ent.SetPosition(sound, {4, 5, 6});
    const EntityHandle released = m.Pawn({8, 0.5, 8});
    ent.Release(released);
    const EntityHandle reused = m.Pawn({9, 0.5, 9});  // takes the released one's slot
    m.Frames(20);
    struct Case {
        const char* what;
        EntityHandle e;
        bool live;
    };
    const Case cases[] = {
        {"a walking pawn", walker, true},
        {"a falling pawn", faller, true},
        {"no pawn", plain, true},
        {"a light sound", sound, true},
        {"a released handle", released, false},
        {"the slot's new entity", reused, true},
        {"no entity", NoEntity, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ENTITY::PawnPlace got = ent.PO_GetPawnPlace(c.e);
        const ENTITY::PawnPlace calls = ent.ENTITY::PO_GetPawnPlace(c.e);  // the calls one by one
        EXPECT_EQ(got.pawn, calls.pawn);
        EXPECT_EQ(got.pos, calls.pos);
        EXPECT_EQ(got.floor, calls.floor);
        EXPECT_EQ(got.pawn, c.live && c.e != plain && c.e != sound);
        if (!c.live) {
            EXPECT_EQ(got.pos, (Vec3{}));
            EXPECT_EQ(got.floor, (Vec3{}));
        }
    }
    // The brain's floor test with the velocity, likewise against the two calls.
    const BODY& body = m.eng.Bodies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BODY::PawnMotion got = body.PO_GetPawnMotion(c.e, ent);
        const BODY::PawnMotion calls = body.BODY::PO_GetPawnMotion(c.e, ent);
        EXPECT_EQ(got.floor.onFloor, calls.floor.onFloor);
        EXPECT_EQ(got.floor.normal, calls.floor.normal);
        EXPECT_EQ(got.velocity, calls.velocity);
        if (!c.live) {
            EXPECT_EQ(got.velocity, (Vec3{}));
        }
    }
    EXPECT_TRUE(body.PO_GetPawnMotion(walker, ent).floor.onFloor);
    EXPECT_FALSE(body.PO_GetPawnMotion(faller, ent).floor.onFloor);
    EXPECT_LT(body.PO_GetPawnMotion(faller, ent).velocity.y, 0);
    // Another engine's ENTITY answers the velocity from its own entities, not from this store.
    MapEngine other("floor 0");
    ASSERT_TRUE(other.loaded);
    EXPECT_EQ(body.PO_GetPawnMotion(faller, other.eng.Entity()).velocity, other.eng.Entity().GetVelocity(faller));
    EXPECT_NE(body.PO_GetPawnMotion(faller, other.eng.Entity()).velocity, ent.GetVelocity(faller));

    EXPECT_NE(ent.PO_GetPawnPlace(faller).pos.y, 12);  // it moved
    EXPECT_EQ(ent.PO_GetPawnPlace(reused).pos, (Vec3{9, 0.5, 9}));
    EXPECT_EQ(ent.PO_GetPawnPlace(walker).floor.y, ent.PO_GetPawnPlace(walker).pos.y - 0.5);
}

}  // namespace
}  // namespace grim::test
