// The store's compact copy of the bodies' traced fields: after every kind of change to a body (a
// move by a call or by the physics step, a child following its parent, leaving the world or the
// tracer, a body made again, bodies released out of the middle of the list) the traces read from
// the copy give what a trace over the entities' own states gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "HeadlessTestSupport.h"
#include "headless/EntityStore.h"

namespace grim::test {
namespace {

struct Segment {
    Vec3 from, to;
};

// The nearest sphere that the segment enters, over every entity's own state; equal distances go
// to the older entity. `traced` says which bodies the trace takes.
WORLD::TraceHit BruteTrace(const headless::EntityStore& store, Vec3 from, Vec3 to,
                           const std::function<bool(const headless::EntityState&)>& traced) {
    WORLD::TraceHit best;
    const Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    store.ForEach([&](EntityHandle e, const headless::EntityState& s) {
        if (!s.po || !traced(s)) return;
        const double r = s.po->sphereRay;
        const Vec3 m{from.x - s.pos.x, from.y - s.pos.y, from.z - s.pos.z};
        const double b = m.x * d.x + m.y * d.y + m.z * d.z;
        const double disc = b * b - len2 * (m.x * m.x + m.y * m.y + m.z * m.z - r * r);
        if (disc < 0) return;
        const double t = (-b - std::sqrt(disc)) / len2;
        if (!(t >= 0 && t <= 1)) return;
        const double dist = t * std::sqrt(len2);
        if (best.hit && (dist > best.distance || (dist == best.distance && e > best.entity))) return;
        best.hit = true, best.distance = dist, best.entity = e;
    });
    return best;
}

TEST(BodySpheres, TracesAgreeWithTheStatesThroughEveryChangeOfTheBodies) {
    MapEngine m("");
    headless::HeadlessEngine& eng = m.eng;
    // A row of pawns along z, some of them in a second row higher up, and the player's pawn.
    std::vector<EntityHandle> pawns;
    for (int i = 0; i < 24; ++i) pawns.push_back(m.Pawn({(i % 3) * 0.7 - 0.7, i % 2 ? 3.0 : 0.5, 2.0 * i}));
    const EntityHandle player = eng.CreatePlayer("player", false);
    eng.Entity().SetPosition(player, {0, 0.5, 25});
    eng.World().AddEntity(player);
    const EntityHandle gun = eng.Entity().Create(ETypes::Model, "gun", "gun", 1);
    eng.Entity().PO_Create(gun, BodyTypes::Fatter, 1, ECollisionGroups::Normal);
    eng.World().AddEntity(gun);
    eng.Entity().RegisterChild(pawns[5], gun, false, -1);

    std::vector<Segment> segments;
    for (int k = -1; k <= 1; ++k) {
        segments.push_back({{k * 0.5, 0.5, -5}, {k * 0.5, 0.5, 60}});             // along the low row
        segments.push_back({{k * 0.5, 3, 60}, {k * 0.5, 3, -5}});                 // along the high row, back
        segments.push_back({{-5, 0.5, 8.0 * (k + 2)}, {5, 0.5, 8.0 * (k + 2)}});  // across
        segments.push_back({{0, 10, 2.0 * (k + 6)}, {0, -10, 2.0 * (k + 6)}});    // down
    }
    segments.push_back({{0, 0.5, 25}, {0, 0.5, 30}});  // from inside the player's pawn

    const auto check = [&](const std::string& when) {
        SCOPED_TRACE(when);
        const headless::EntityStore& store = eng.Store();
        for (std::size_t i = 0; i < segments.size(); ++i) {
            SCOPED_TRACE("segment " + std::to_string(i));
            const Segment& sg = segments[i];
            const auto balls = BruteTrace(store, sg.from, sg.to, [](const headless::EntityState& s) {
                return s.inWorld && (s.inTracer || s.pawn);
            });
            const WORLD::TraceHit got = eng.Impact().LineTraceHitPlayerBalls(sg.from, sg.to);
            EXPECT_EQ(got.hit, balls.hit);
            EXPECT_EQ(got.entity, balls.entity);
            if (got.hit && balls.hit) {
                EXPECT_EQ(got.distance, balls.distance);
            }
            const auto plain = BruteTrace(store, sg.from, sg.to,
                                          [](const headless::EntityState& s) { return s.inWorld && s.inTracer; });
            const WORLD::TraceHit line = eng.World().LineTrace(sg.from, sg.to);
            EXPECT_EQ(line.hit, plain.hit);
            EXPECT_EQ(line.entity, plain.entity);
            if (line.hit && plain.hit) {
                EXPECT_EQ(line.distance, plain.distance);
            }
        }
    };
    check("as placed");
    int hits = 0;
    for (const Segment& sg : segments) hits += eng.Impact().LineTraceHitPlayerBalls(sg.from, sg.to).hit;
    ASSERT_GT(hits, 6);  // the table strikes bodies, so that the comparisons mean something

    for (int i = 0; i < 24; i += 4) eng.Entity().PO_Move(pawns[i], {0.5 * (i % 3 - 1), 0, 1.5});
    m.Frames(5);
    check("after the physics step moved some and the gun followed its holder");

    eng.Entity().SetPosition(pawns[1], {0, 0.5, -2});
    eng.Entity().PO_SetPawnHeadPos(pawns[2], {0.2, 4, 30});
    eng.Entity().RemoveFromIntersectionSolver(pawns[3]);
    eng.Entity().RemoveFromIntersectionSolver(player);
    eng.World().RemoveEntity(pawns[7]);
    eng.Entity().PO_Create(pawns[9], BodyTypes::Fatter, 2, ECollisionGroups::Normal);
    check("after moves by calls, leaving the tracer and the world, and a body made again");

    // Released from the front and the middle of the list: the last bodies take their places.
    eng.Entity().Release(pawns[0]);
    eng.Entity().Release(pawns[5]);  // and the gun bound to it
    eng.Entity().Release(pawns[12]);
    eng.Entity().AddToIntersectionSolver(pawns[3]);
    eng.World().AddEntity(pawns[7]);
    check("after releases and coming back");
}

// The grid that the traces (the players' balls' and the world's) walk along the segment gives the
// nearest sphere that a test of every body gives, over random layouts: crowds, sparse spreads, bodies of very different
// sizes, and segments across cells, along cell borders, from inside bodies, straight down, of zero length.
TEST(SphereGrid, TracesAgreeWithATestOfEveryBodyOverRandomLayouts) {
    std::uint64_t seed = 12345;
    const auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    const auto in = [&](double lo, double hi) { return lo + (hi - lo) * next(); };
    struct Layout {
        const char* name;
        int bodies;
        double spread;  // half width of the square they stand in
        bool mixedSizes;
        int hitsIn;  // at least one segment in this many strikes a body, so that the comparisons mean something
    };
    const Layout layouts[] = {
        {"a crowd", 400, 10, false, 20},
        {"a sparse yard", 150, 200, false, 50},
        {"sizes of the giant and the rat", 120, 20, true, 20},
        {"one body", 1, 5, false, 100},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        MapEngine m("");
        headless::HeadlessEngine& eng = m.eng;
        for (int i = 0; i < l.bodies; ++i) {
            const Vec3 at{std::round(in(-l.spread, l.spread) * 4) / 4, std::round(in(0, 3) * 4) / 4,
                          std::round(in(-l.spread, l.spread) * 4) / 4};
            const EntityHandle e = m.Pawn(at, i % 3 == 0 ? BodyTypes::Fatter : BodyTypes::Simple);
            if (l.mixedSizes && i % 7 == 0) eng.Entity().PO_Create(e, BodyTypes::Simple, 60, ECollisionGroups::Normal);
            if (l.mixedSizes && i % 7 == 1)
                eng.Entity().PO_Create(e, BodyTypes::Simple, 0.01, ECollisionGroups::Normal);
        }
        std::vector<Segment> segments;
        const double s = l.spread * 1.2;
        for (int k = 0; k < 300; ++k) {
            segments.push_back({{in(-s, s), in(-1, 4), in(-s, s)}, {in(-s, s), in(-1, 4), in(-s, s)}});
            // Along whole and quarter coordinates, where bodies stand and cell borders fall.
            const double line = std::round(in(-s, s));
            segments.push_back({{line, 1, -s}, {line, 1, s}});
            segments.push_back({{s, 0.5, line + 0.25}, {-s, 0.5, line + 0.25}});
            const Vec3 p{std::round(in(-s, s)), std::round(in(-1, 4)), std::round(in(-s, s))};
            segments.push_back({p, {p.x, p.y - 10, p.z}});
            segments.push_back({p, {p.x + in(-1, 1), p.y, p.z + in(-1, 1)}});  // short, often from inside
        }
        int hits = 0;
        for (const Segment& sg : segments) {
            const auto want = BruteTrace(eng.Store(), sg.from, sg.to, [](const headless::EntityState& st) {
                return st.inWorld && (st.inTracer || st.pawn);
            });
            const WORLD::TraceHit got = eng.Impact().LineTraceHitPlayerBalls(sg.from, sg.to);
            ASSERT_EQ(got.hit, want.hit) << sg.from.x << " " << sg.from.y << " " << sg.from.z << " to " << sg.to.x
                                         << " " << sg.to.y << " " << sg.to.z;
            ASSERT_EQ(got.entity, want.entity);
            if (got.hit) {
                ASSERT_EQ(got.distance, want.distance);
            }
            hits += got.hit;
            const auto plain = BruteTrace(eng.Store(), sg.from, sg.to,
                                          [](const headless::EntityState& st) { return st.inWorld && st.inTracer; });
            const WORLD::TraceHit line = eng.World().LineTrace(sg.from, sg.to);
            ASSERT_EQ(line.hit, plain.hit);
            ASSERT_EQ(line.entity, plain.entity);
            if (line.hit) {
                ASSERT_EQ(line.distance, plain.distance);
            }
        }
        EXPECT_GT(hits, static_cast<int>(segments.size()) / l.hitsIn);
        // A segment of no length, or with an end that is no number, strikes nothing.
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        const Vec3 c = eng.Store().Find(eng.Store().Listed(headless::WorkList::Bodies)[0].handle)->pos;
        for (const Segment& bad :
             {Segment{c, c}, Segment{c, {nan, 0, 0}}, Segment{{-inf, c.y, c.z}, c}, Segment{c, {c.x, c.y, inf}}}) {
            EXPECT_FALSE(eng.Impact().LineTraceHitPlayerBalls(bad.from, bad.to).hit);
            EXPECT_FALSE(eng.World().LineTrace(bad.from, bad.to).hit);
        }
    }
}

// A page of the handle index is handed on once every one of its handles was given and went; a
// handle of it never finds an entity again, while a handle kept alive keeps its own page.
TEST(EntityStoreIndex, APageWhoseHandlesAllWentRefusesThemAndServesNewOnes) {
    headless::EntityStore store;
    std::vector<EntityHandle> first;
    for (int i = 0; i < 3000; ++i) first.push_back(store.Add(ETypes::Sound, "s").handle);
    const EntityHandle kept = first[1500];
    for (EntityHandle e : first) {
        if (e != kept) store.Remove(e);
    }
    std::vector<EntityHandle> second;
    for (int i = 0; i < 3000; ++i) second.push_back(store.Add(ETypes::ParticleFX, "p").handle);
    EXPECT_EQ(store.Count(), 3001u);
    for (EntityHandle e : first) {
        if (e == kept) continue;
        ASSERT_EQ(store.Find(e), nullptr) << "stale handle " << e;
    }
    ASSERT_NE(store.Find(kept), nullptr);
    EXPECT_EQ(store.Find(kept)->type, ETypes::Sound);
    for (EntityHandle e : second) {
        ASSERT_NE(store.Find(e), nullptr) << "handle " << e;
        ASSERT_EQ(store.Find(e)->type, ETypes::ParticleFX);
    }
    EXPECT_EQ(store.Find(second.back() + 1), nullptr);
    EXPECT_EQ(store.Find(~EntityHandle{0}), nullptr);
}

}  // namespace
}  // namespace grim::test
