// The level's fixed geometry in the headless engine: the map's box and floor lines, what a bad one
// logs, and line traces against boxes, floors and pawn spheres.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "HeadlessTestSupport.h"
#include "headless/Geometry.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;
using headless::operator+;

// Map text goes through the engine's loader, and the results are read back from three places: the
// stored geometry, the log, and the hits that line traces return. The first test writes good and
// bad lines together and matches each refusal to its line number. The second runs one table
// through both trace calls, so that a pawn's sphere counts in one and not in the other. The last
// loads the cemetery map from the source tree, lets bodies settle on it, and then checks its
// waypoint links and one route with the same traces.
TEST(HeadlessMapGeometry, BoxAndFloorLinesLoadAndBadOnesAreLoggedWithTheirLine) {
    MapEngine m(
        "Gate 1 2 3\n"                                                 // 1: a world entity, as before
        "box 0 0 0 1 2 3  # a crate\n"                                 // 2
        "floor -1.5\n"                                                 // 3
        "box 0 0 0 -1 2 3\n"                                           // 4: a negative size
        "box 0 0 0 1 0 3\n"                                            // 5: a flat one
        "box 0 nan 0 1 1 1\n"                                          // 6
        "box 1e999 0 0 1 1 1\n"                                        // 7: past the largest number
        "box 1 2 3\n"                                                  // 8: too few values
        "floor inf\n"                                                  // 9
        "floor\n"                                                      // 10
        "floor up\n"                                                   // 11
        "Tower nan 0 0\n"                                              // 12
        "box 1.7976931348623157e308 0 0 1.7976931348623157e308 1 1\n"  // 13: its far corner is not finite
        "box +2 0 0 1 1 1\n");                                         // 14: a leading plus is a number
    ASSERT_TRUE(m.loaded);
    // The reference is taken once and read again after two more LoadMap calls below, so the engine
    // has to refill this same geometry object rather than put another in its place.
    const headless::LevelGeometry& g = m.eng.Geometry();
    ASSERT_EQ(g.Boxes().size(), 2u);
    EXPECT_EQ(g.Boxes()[0].min, (Vec3{0, 0, 0}));
    EXPECT_EQ(g.Boxes()[0].max, (Vec3{1, 2, 3}));
    EXPECT_EQ(g.Boxes()[1].min, (Vec3{2, 0, 0}));
    EXPECT_THAT(g.Floors(), ::testing::ElementsAre(-1.5));
    EXPECT_NE(m.eng.FindEntityByName("Gate"), NoEntity);
    EXPECT_EQ(m.eng.FindEntityByName("Tower"), NoEntity);
    const std::string log = m.Log();
    EXPECT_THAT(log, HasSubstr("test.map:4: box sizes must be above 0; left out"));
    EXPECT_THAT(log, HasSubstr("test.map:5: box sizes must be above 0; left out"));
    EXPECT_THAT(log, HasSubstr("test.map:6: box values must be finite numbers; left out"));
    EXPECT_THAT(log, HasSubstr("test.map:7: box values must be finite numbers; left out"));
    EXPECT_THAT(log, HasSubstr("test.map:8: not a line \"box x y z width height depth\""));
    EXPECT_THAT(log, HasSubstr("test.map:9: floor height must be a finite number; left out"));
    EXPECT_THAT(log, HasSubstr("test.map:10: not a line \"floor height\""));
    EXPECT_THAT(log, HasSubstr("test.map:11: not a line \"floor height\""));
    EXPECT_THAT(log, HasSubstr("test.map:12: map entity Tower is not at a finite point; left out"));
    EXPECT_THAT(log, HasSubstr("test.map:13: box values must be finite numbers; left out"));
    EXPECT_EQ(m.eng.LogLines().size(), 10u);

    // The next map replaces the geometry; a map that cannot be read leaves none.
    Write(m.data.path() / "Maps/other.map", "floor 3\n");
    ASSERT_TRUE(m.eng.World().LoadMap("../Data/Maps/other.map"));
    EXPECT_TRUE(g.Boxes().empty());
    EXPECT_THAT(g.Floors(), ::testing::ElementsAre(3));
    EXPECT_FALSE(m.eng.World().LoadMap("../Data/Maps/none.map"));
    EXPECT_TRUE(g.Floors().empty());
}

TEST(HeadlessMapGeometry, TracesHitBoxesFloorsAndSpheresAtTheNearestPoint) {
    // A floor at 0, one below at -10, a box from (2, 0, -1) to (4, 2, 1), and a pawn of ray 0.5
    // at (0, 1, 6) behind nothing, with one more at (8, 1, 0) behind the box.
    MapEngine m("floor 0\nfloor -10\nbox 2 0 -1 2 2 2\n");
    // The centre is at z 6 and the ray is 0.5, so a trace along +z from z 0 meets the sphere at
    // 5.5.
    const EntityHandle ball = m.Pawn({0, 1, 6});
    const EntityHandle hidden = m.Pawn({8, 1, 0});
    (void)hidden;
    struct Case {
        const char* what;
        Vec3 from, to;
        // Fixed geometry means boxes and floors only. The same line from (0, 1, 0) to (0, 1, 10)
        // is in the table twice: it misses with false and hits the ball with true.
        bool all;  // LineTrace; otherwise LineTraceFixedGeom
        bool hit;
        double distance;
        Vec3 point, normal;
        EntityHandle entity;
    };
    // A floor stops a line only from above, and a box only from outside: going up through the
    // floor or out of the box is no hit. A start exactly on the floor going down hits at distance
    // 0. The slanting line falls 4 while x grows by 6. At x 2 it is at y 2.67, still over the
    // box's top at 2, and it reaches y 2 at x 3, half of its length of sqrt(52). Lines of no
    // length or with a NaN end are misses, not errors.
    const Case cases[] = {
        {"down onto the floor", {0, 5, -5}, {0, -5, -5}, false, true, 5, {0, 0, -5}, {0, 1, 0}, NoEntity},
        {"up through the floor from below", {0, -5, -5}, {0, 5, -5}, false, false, 0, {}, {}, NoEntity},
        {"from below the floor down to the next",
         {0, -5, -5},
         {0, -15, -5},
         false,
         true,
         5,
         {0, -10, -5},
         {0, 1, 0},
         NoEntity},
        {"starting on the floor, going down", {1, 0, 1}, {1, -1, 1}, false, true, 0, {1, 0, 1}, {0, 1, 0}, NoEntity},
        {"along the floor, just above it", {0, 0.1, -5}, {0, 0.1, -9}, false, false, 0, {}, {}, NoEntity},
        {"into the box's side", {0, 1, 0}, {10, 1, 0}, false, true, 2, {2, 1, 0}, {-1, 0, 0}, NoEntity},
        {"into the box's far side", {10, 1, 0.5}, {0, 1, 0.5}, false, true, 6, {4, 1, 0.5}, {1, 0, 0}, NoEntity},
        {"down onto the box's top", {3, 5, 0}, {3, -5, 0}, false, true, 3, {3, 2, 0}, {0, 1, 0}, NoEntity},
        {"slanting over the box's side onto its top",
         {0, 4, 0},
         {6, 0, 0},
         false,
         true,
         std::sqrt(52.0) / 2,
         {3, 2, 0},
         {0, 1, 0},
         NoEntity},
        {"out of the box from inside", {3, 1, 0}, {3, 1, 10}, false, false, 0, {}, {}, NoEntity},
        {"short of the box", {0, 1, 0}, {1.5, 1, 0}, false, false, 0, {}, {}, NoEntity},
        {"past the box's edge", {0, 2.5, 0}, {10, 2.5, 0}, false, false, 0, {}, {}, NoEntity},
        {"a sphere is not fixed geometry", {0, 1, 0}, {0, 1, 10}, false, false, 0, {}, {}, NoEntity},
        {"a sphere", {0, 1, 0}, {0, 1, 10}, true, true, 5.5, {0, 1, 5.5}, {0, 0, -1}, ball},
        {"the box in front of a sphere", {0, 1, 0}, {10, 1, 0}, true, true, 2, {2, 1, 0}, {-1, 0, 0}, NoEntity},
        {"a sphere above the floor", {0, 3, 6}, {0, -3, 6}, true, true, 1.5, {0, 1.5, 6}, {0, 1, 0}, ball},
        {"no length", {0, 5, 0}, {0, 5, 0}, true, false, 0, {}, {}, NoEntity},
        {"not finite", {0, 5, 0}, {0, std::nan(""), 0}, true, false, 0, {}, {}, NoEntity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WORLD::TraceHit h =
            c.all ? m.eng.World().LineTrace(c.from, c.to) : m.eng.World().LineTraceFixedGeom(c.from, c.to);
        ASSERT_EQ(h.hit, c.hit);
        // On a miss the distance, point, normal and entity are not compared; the zeros in those
        // rows of the table only fill the fields.
        if (!c.hit) continue;
        EXPECT_NEAR(h.distance, c.distance, 1e-9);
        ExpectNear(h.point, c.point);
        ExpectNear(h.normal, c.normal);
        // Boxes and floors report NoEntity, so this also tells a sphere's hit from one on the
        // level itself.
        EXPECT_EQ(h.entity, c.entity);
    }
}

// This test depends on the map in the source tree, so moving a wall, a floor height or a waypoint
// there can fail it with no change to the code.
TEST(HeadlessMapGeometry, TheShippedCemeteryMapStandsItsMonstersAndLinksItsWaypointsClearOfWalls) {
    headless::HeadlessEngine eng(std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data");
    ASSERT_TRUE(eng.World().LoadMap("../Data/Maps/C1L4_Cemetery.map"));
    // An empty log means that the reader refused no line of the map.
    EXPECT_THAT(eng.LogLines(), ::testing::IsEmpty());
    EXPECT_FALSE(eng.Geometry().Boxes().empty());
    EXPECT_NE(eng.FindEntityByName("Chapel_Door"), NoEntity);

    // Monsters of the level's shape (ray 0.8) where the level puts them: a ghoul in the yard
    // stands up on the ground, the hanged one on the scaffold, the hound on the crypt's floor.
    struct Stand {
        const char* who;
        Vec3 at;
        double foot;
    };
    // The foot is the centre less the ray of 0.8: the hanged ghoul at 2.5 stands at 1.7 and the
    // hound at -4 stands at -4.8. The ghouls given at y 0 start sunk into the ground and have to
    // be lifted, while the player at 1.8 has to drop by 1.
    const Stand stands[] = {
        {"Ghoul_Gate", {4, 0, -18}, 0},     {"Ghoul_Chapel", {-6, 0, 12}, 0}, {"Ghoul_Hanged", {-12, 2.5, -6}, 1.7},
        {"Hound_Crypt", {2, -4, 30}, -4.8}, {"the player", {0, 1.8, -32}, 0},
    };
    NullCallbacks g;
    std::vector<EntityHandle> pawns;
    for (const Stand& s : stands) {
        const EntityHandle e = eng.Entity().Create(ETypes::Model, "m", s.who, 1);
        eng.Entity().SetPosition(e, s.at);
        eng.Entity().PO_Create(e, BodyTypes::Fatter, 1, ECollisionGroups::Normal);
        eng.World().AddEntity(e);
        pawns.push_back(e);
    }
    // Two seconds of frames give every body time to rise or fall to its floor before it is
    // measured.
    for (int i = 0; i < 60; ++i) eng.RunFrame(g, 1.0 / 30);
    for (std::size_t i = 0; i < pawns.size(); ++i) {
        SCOPED_TRACE(stands[i].who);
        EXPECT_DOUBLE_EQ(eng.Entity().PO_GetPawnFloorPos(pawns[i]).y, stands[i].foot);
        // Unchanged x and z show that settling moved the body only up or down, so no wall pushed
        // it aside.
        EXPECT_DOUBLE_EQ(eng.GetPosition(pawns[i]).x, stands[i].at.x);
        EXPECT_DOUBLE_EQ(eng.GetPosition(pawns[i]).z, stands[i].at.z);
    }

    // Every link is clear of the walls and graves at knee height, also a monster's half width
    // to either side.
    const headless::WaypointGraph& w = eng.Waypoints();
    // Without this lower bound an empty graph would pass the loops below with nothing checked.
    ASSERT_GE(w.Size(), 10u);
    for (int a = 0; a < static_cast<int>(w.Size()); ++a) {
        for (const auto& e : w.Edges(a)) {
            const Vec3 p = w.Position(a), q = w.Position(e.to);
            const double dx = q.x - p.x, dz = q.z - p.z, len = std::hypot(dx, dz);
            for (double side : {-0.8, 0.0, 0.8}) {
                // (-dz, dx) divided by the length is the unit vector across the link, so side
                // moves both ends by the same amount and the traced line stays parallel to it. For
                // a link along +z, dx is 0 and a side of 0.8 gives an x offset of -0.8. The 0.5
                // lifts the line above the ground.
                const Vec3 off{-dz / len * side, 0.5, dx / len * side};
                EXPECT_FALSE(eng.World().LineTraceFixedGeom(p + off, q + off).hit)
                    << w.Name(a) << " - " << w.Name(e.to) << " at " << side;
            }
        }
    }
    const PathHandle path = eng.Paths().Create();
    eng.Paths().GetShortest(path, {0, 0.8, -27}, {0, 0.8, 19.5}, std::nullopt, std::nullopt);
    const std::vector<Vec3> route = *eng.Paths().Remaining(path);
    // The checks below read the first, the last and the last but one point, which a shorter route
    // would not have as separate points.
    ASSERT_GE(route.size(), 3u);
    // The route holds waypoints, not the two points asked for: it begins at z -25 although the
    // search starts at z -27, and ends at z 19 rather than 19.5.
    EXPECT_EQ(route.front(), (Vec3{0, 0, -25}));            // the gate
    EXPECT_EQ(route[route.size() - 2], (Vec3{-6, 0, 17}));  // in by the chapel's door
    EXPECT_EQ(route.back(), (Vec3{0, 0, 19}));              // before the altar
}

}  // namespace
}  // namespace grim::test
