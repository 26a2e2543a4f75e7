// The entity store's slots and index: a slot freed by a removal serves a new entity while the old
// handle stays refused, and the level's grid of boxes finds every box that a rectangle meets and
// gives every trace the answer of all boxes tried in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessTestSupport.h"
#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"
#include "platform/Codes.h"

namespace grim::test {
namespace {

TEST(EntityStoreIndex, AStaleHandleIsRefusedOnceItsSlotServesAnotherEntity) {
    headless::EntityStore store;
    const EntityHandle keep = store.Add(ETypes::Model, "keep").handle;
    const EntityHandle old = store.Add(ETypes::Sound, "old").handle;
    const headless::EntityState* oldState = store.Find(old);
    store.Remove(old);
    const auto fresh = store.Add(ETypes::ParticleFX, "fresh");
    // The freed slot is taken again: the same state, under a new handle.
    ASSERT_EQ(&fresh.state, oldState);
    EXPECT_NE(fresh.handle, old);
    EXPECT_EQ(store.Find(old), nullptr);
    EXPECT_FALSE(store.Contains(old));
    // Removing the stale handle must not reach the entity that holds its slot now.
    store.Remove(old);
    ASSERT_NE(store.Find(fresh.handle), nullptr);
    EXPECT_EQ(store.Find(fresh.handle)->resource, "fresh");
    EXPECT_EQ(store.Find(keep)->resource, "keep");
    EXPECT_EQ(store.Count(), 2u);
    EXPECT_EQ(store.Find(NoEntity), nullptr);
    EXPECT_EQ(store.Find(fresh.handle + 1000), nullptr);  // never given
}

// Entities come and go in a fixed pattern that leaves long-lived ones among thousands of short
// ones, so that the index grows, wraps and closes the gaps of its removals many times over: every
// live handle finds its own state, at the address it had, and every removed one finds nothing.
TEST(EntityStoreIndex, ChurnKeepsEveryLiveHandleAndNoRemovedOne) {
    headless::EntityStore store;
    std::map<EntityHandle, const headless::EntityState*> live;
    std::vector<EntityHandle> removed;
    std::uint32_t seed = 7;
    auto draw = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 20000; ++round) {
        if (live.size() < 50 || draw(100) < 55) {
            const auto added = store.Add(ETypes::Model, "e" + std::to_string(round));
            live[added.handle] = &added.state;
        } else {
            auto it = live.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(draw(static_cast<std::uint32_t>(live.size()))));
            store.Remove(it->first);
            removed.push_back(it->first);
            live.erase(it);
        }
        if (round % 997 != 0) continue;
        ASSERT_EQ(store.Count(), live.size()) << "round " << round;
        for (const auto& [e, state] : live) ASSERT_EQ(store.Find(e), state) << "handle " << e;
        for (EntityHandle e : removed) ASSERT_EQ(store.Find(e), nullptr) << "removed handle " << e;
    }
    std::size_t walked = 0;
    store.ForEach([&](EntityHandle e, const headless::EntityState& s) {
        ++walked;
        EXPECT_EQ(live.count(e), 1u);
        EXPECT_EQ(&s, live[e]);
    });
    EXPECT_EQ(walked, live.size());
}

// A handle names its slot and when it was given: one that names a live entity's slot with
// another count, or a slot never used, finds nothing. Handles grow in the order entities are
// made (events sort by them) and stay exact in a script's number, however many were given.
TEST(EntityStoreIndex, AHandleFindsOnlyTheEntityItWasGivenTo) {
    headless::EntityStore store;
    const EntityHandle a = store.Add(ETypes::Model, "a").handle;
    const EntityHandle slotBit = EntityHandle{1} << headless::EntityStore::kSlotBits;
    for (const EntityHandle forged : {a + slotBit, a - slotBit, a + 1, a + slotBit * 1000, EntityHandle{1},
                                      std::numeric_limits<EntityHandle>::max()}) {
        EXPECT_EQ(store.Find(forged), nullptr) << forged;
        store.Remove(forged);
        store.List(forged, headless::WorkList::Bodies, true);
    }
    EXPECT_NE(store.Find(a), nullptr);
    EXPECT_TRUE(store.Listed(headless::WorkList::Bodies).empty());
    EntityHandle last = a;
    for (int i = 0; i < 50000; ++i) {
        const EntityHandle e = store.Add(ETypes::Sound, "s").handle;
        ASSERT_GT(e, last);
        last = e;
        store.Remove(e);
    }
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_LT(last, std::uint64_t{1} << 53);
}

TEST(LevelBoxGrid, FindsEveryBoxThatARectangleMeetsInOrderAndOnce) {
    headless::LevelGeometry g;
    std::vector<headless::Box> boxes;
    std::uint32_t seed = 11;
    auto uniform = [&](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 150; ++i) {
        const double x = uniform(-50, 50), z = uniform(-50, 50), w = uniform(0.1, i % 10 == 0 ? 40 : 3);
        boxes.push_back({{x, 0, z}, {x + w, 2, z + uniform(0.1, 3)}});
    }
    boxes.push_back({{-200, -1, -200}, {200, 0, 200}});  // a ground slab under everything
    boxes.push_back({{10, 0, 10}, {12, 1, 12}});         // faces on round numbers, touched exactly below
    for (const headless::Box& b : boxes) g.AddBox(b);

    struct Rect {
        double loX, loZ, hiX, hiZ;
    };
    std::vector<Rect> rects = {
        {12, 12, 13, 13},                  // touches a corner only
        {8, 11, 10, 11.5},                 // touches a face only
        {-1e300, -1e300, -1e300, -1e300},  // far outside
        {1e300, 1e300, 1e300, 1e300},
        {-300, -300, 300, 300},  // everything
        {0, 0, 0, 0},            // a point
    };
    for (int i = 0; i < 300; ++i) {
        const double x = uniform(-80, 80), z = uniform(-80, 80);
        rects.push_back({x, z, x + uniform(0, i % 7 == 0 ? 30 : 2), z + uniform(0, 2)});
    }
    std::vector<std::uint32_t> out;
    for (const Rect& r : rects) {
        g.BoxesNear(r.loX, r.loZ, r.hiX, r.hiZ, out);
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
        EXPECT_EQ(std::adjacent_find(out.begin(), out.end()), out.end()) << "a box given twice";
        for (std::uint32_t k = 0; k < boxes.size(); ++k) {
            const headless::Box& b = boxes[k];
            const bool meets = b.min.x <= r.hiX && r.loX <= b.max.x && b.min.z <= r.hiZ && r.loZ <= b.max.z;
            if (meets) {
                EXPECT_TRUE(std::binary_search(out.begin(), out.end(), k))
                    << "box " << k << " missed by " << r.loX << " " << r.loZ << " " << r.hiX << " " << r.hiZ;
            }
        }
    }
    // A box added later is found, and a cleared level has none.
    g.AddBox({{500, 0, 500}, {501, 1, 501}});
    g.BoxesNear(500.5, 500.5, 500.5, 500.5, out);
    EXPECT_TRUE(std::binary_search(out.begin(), out.end(), static_cast<std::uint32_t>(boxes.size())));
    g.Clear();
    g.BoxesNear(-300, -300, 300, 300, out);
    EXPECT_TRUE(out.empty());
    // Boxes spread wider than the doubles reach across: still found.
    g.AddBox({{-1e308, 0, -1e308}, {-1e308 + 1e293, 1, -1e308 + 1e293}});
    g.AddBox({{1e308 - 1e293, 0, 1e308 - 1e293}, {1e308, 1, 1e308}});
    g.BoxesNear(1e308, 1e308, 1e308, 1e308, out);
    EXPECT_TRUE(std::binary_search(out.begin(), out.end(), 1u));
    const WORLD::TraceHit down = g.Trace({1e308 - 5e292, 5, 1e308 - 5e292}, {1e308 - 5e292, 0.5, 1e308 - 5e292});
    EXPECT_TRUE(down.hit);
    EXPECT_EQ(down.distance, 4);
}

// Every box tried in list order, the nearest entry winning and the first listed on a tie.
WORLD::TraceHit EveryBox(const std::vector<headless::Box>& boxes, Vec3 from, Vec3 to) {
    WORLD::TraceHit best;
    const Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    double bestT = 2;
    for (const headless::Box& b : boxes) {
        headless::BoxEntry e;
        if (headless::EnterBox(b, from, d, e) && e.t < bestT) {
            bestT = e.t;
            best = {true, e.t * len, {from.x + d.x * e.t, from.y + d.y * e.t, from.z + d.z * e.t}, e.normal, NoEntity};
        }
    }
    return best;
}

TEST(LevelBoxGrid, TraceAgreesWithEveryBoxTriedInTurn) {
    std::uint32_t seed = 5;
    auto uniform = [&](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    std::vector<headless::Box> boxes;
    for (int i = 0; i < 200; ++i) {
        const double x = std::round(uniform(-40, 40)), z = std::round(uniform(-40, 40));
        const double w = i % 15 == 0 ? 25 : std::round(uniform(1, 4));
        boxes.push_back({{x, 0, z}, {x + w, uniform(0.5, 3), z + std::round(uniform(1, 4))}});
    }
    boxes.push_back(boxes[7]);  // the same box twice: the first listed is hit
    headless::LevelGeometry g;
    for (const headless::Box& b : boxes) g.AddBox(b);

    std::vector<std::pair<Vec3, Vec3>> segments = {
        {{-100, 1, -100}, {100, 1, 100}},                             // across the whole level
        {{-100, 1, 0}, {100, 1, 0}},                                  // along a line of cell edges
        {{0, 1, -100}, {0, 1, 100}},      {{3, 10, 3}, {3, -10, 3}},  // straight down
        {{-1e6, 1, 5}, {1e6, 1, 5}},                                  // from far outside the grid
        {{200, 1, 200}, {300, 1, 250}},                               // wholly outside it
        {{0, 1, 0}, {0.001, 1, 0.001}},                               // very short
    };
    for (int i = 0; i < 1500; ++i) {
        const Vec3 from{uniform(-60, 60), uniform(-1, 4), uniform(-60, 60)};
        const double reach = i % 3 == 0 ? 80 : 6;
        segments.push_back({from, {from.x + uniform(-reach, reach), uniform(-1, 4), from.z + uniform(-reach, reach)}});
    }
    int hits = 0;
    for (const auto& [from, to] : segments) {
        const WORLD::TraceHit want = EveryBox(boxes, from, to), got = g.Trace(from, to);
        ASSERT_EQ(got.hit, want.hit) << from.x << " " << from.z << " -> " << to.x << " " << to.z;
        if (!want.hit) continue;
        ++hits;
        EXPECT_EQ(got.distance, want.distance);
        EXPECT_EQ(got.point.x, want.point.x);
        EXPECT_EQ(got.point.z, want.point.z);
        EXPECT_EQ(got.normal.x, want.normal.x);
        EXPECT_EQ(got.normal.y, want.normal.y);
        EXPECT_EQ(got.normal.z, want.normal.z);
    }
    EXPECT_GT(hits, 300);  // the table strikes boxes often enough to mean something
}

}  // namespace
}  // namespace grim::test
