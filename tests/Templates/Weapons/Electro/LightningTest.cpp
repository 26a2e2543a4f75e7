// The lightning strip and the beam's picture: the curve meets both ends, fewer than two parts
// draw nothing, a free beam's four strips, when nothing is drawn, wall scorches at most every
// 0.03 s, and the lock loops.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "Templates/Weapons/Electro/ElectroWorld.h"
#include "Templates/Weapons/Lightning.h"

namespace grim::test {
namespace {

using W = ElectroWorld;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::span<const headless::HeadlessStrips::Strip> Strips(W& w) {
    return w.eng.Strips().Rendered();
}

// A beam held by the hero, as its start leaves it.
DriverElectro& Beam(W& w, double electro = 50) {
    DriverElectro& g = w.Electro();
    w.SetAmmo("Electro", electro);
    w.Hold(Actions::AltFire);
    g.InterpretAction();
    return g;
}

TEST(LightningStrip, SamplesRunFromTheFirstControlPointToTheLast) {
    W w;
    const Vec3 points[] = {{0, 0, 0}, {1, 3, 2}, {4, -1, 5}, {6, 2, 9}};
    ASSERT_TRUE(DrawBezierLine(*w.s, points, 15, 11, 0.5, PackRGB(10, 20, 30), 0));
    ASSERT_EQ(Strips(w).size(), 1u);
    const auto& strip = Strips(w)[0];
    ASSERT_EQ(strip.points.size(), 15u);
    EXPECT_EQ(strip.points.front(), points[0]);
    EXPECT_NEAR(strip.points.back().x, 6, 1e-12);
    EXPECT_NEAR(strip.points.back().y, 2, 1e-12);
    EXPECT_NEAR(strip.points.back().z, 9, 1e-12);
    EXPECT_EQ(strip.material, "particles/spaw");
    EXPECT_EQ(strip.mode, 11);
    EXPECT_EQ(strip.width, 0.5);
    EXPECT_EQ(strip.color, 0x0A141Eu);
    // The curve is shaped by the inner points but stays within their hull: no sample past the end.
    for (const Vec3& p : strip.points) {
        EXPECT_GE(p.z, 0);
        EXPECT_LE(p.z, 9);
    }
    // With two points and the default jitter the strip is the segment, moved at most 0.05.
    const Vec3 two[] = {{0, 0, 0}, {0, 0, 10}};
    ASSERT_TRUE(DrawBezierLine(*w.s, two, 11, 12, 0.1, 0));
    const auto& seg = Strips(w)[1];
    EXPECT_EQ(seg.points[0], two[0]);
    for (std::size_t i = 1; i < seg.points.size(); ++i) {
        EXPECT_LE(std::fabs(seg.points[i].x), 0.05);
        EXPECT_LE(std::fabs(seg.points[i].z - static_cast<double>(i)), 0.05);
    }
}

TEST(LightningStrip, BadArgumentsDrawNothing) {
    const Vec3 good[] = {{0, 0, 0}, {0, 0, 5}};
    const Vec3 nan[] = {{0, 0, 0}, {kNaN, 0, 5}};
    const Vec3 one[] = {{0, 0, 0}};
    struct Case {
        const char* what;
        std::span<const Vec3> points;
        int parts;
        double size;
    } cases[] = {{"parts 1", good, 1, 0.1},     {"parts 0", good, 0, 0.1},
                 {"parts -5", good, -5, 0.1},   {"parts INT_MIN", good, INT_MIN, 0.1},
                 {"one point", one, 15, 0.1},   {"NaN point", nan, 15, 0.1},
                 {"NaN width", good, 15, kNaN}, {"zero width", good, 15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W w;
        EXPECT_FALSE(DrawBezierLine(*w.s, c.points, c.parts, 11, c.size, 0));
        EXPECT_TRUE(Strips(w).empty());
    }
    // A huge count is held to the engine's bound and a huge or NaN jitter stays finite.
    W w;
    EXPECT_TRUE(DrawBezierLine(*w.s, good, INT_MAX, 11, 0.1, 0, kNaN));
    EXPECT_EQ(Strips(w)[0].points.size(), static_cast<std::size_t>(kMaxBezierParts));
    EXPECT_TRUE(DrawBezierLine(*w.s, good, 3, 11, 0.1, 0, 1e300));
    for (const Vec3& p : Strips(w)[1].points) EXPECT_TRUE(Finite(p));
}

TEST(LightningBeam, AFreeSingleGameBeamDrawsFourStripsOfFifteenPoints) {
    W w;
    DriverElectro& g = Beam(w);
    ASSERT_EQ(g._ActionState, "AltFire");
    g.Render(1.0 / 30);
    const auto strips = Strips(w);
    ASSERT_EQ(strips.size(), 4u);
    int mode11 = 0, mode12 = 0;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const auto& s = strips[i];
        mode11 += s.mode == 11;
        mode12 += s.mode == 12;
        EXPECT_EQ(s.points.size(), 15u);
        EXPECT_EQ(s.material, "particles/spaw");
        const bool outer = i < 2;
        EXPECT_GE(s.width, outer ? 0.08 : 0.03) << i;
        EXPECT_LE(s.width, outer ? 0.1 : 0.05) << i;
        const int r = static_cast<int>(s.color >> 16), gr = static_cast<int>((s.color >> 8) & 0xFF),
                  b = static_cast<int>(s.color & 0xFF);
        EXPECT_TRUE(r >= 65 && r <= 90 && gr >= 75 && gr <= 115 && b >= 200 && b <= 250) << i;
    }
    EXPECT_EQ(mode11, 2);
    EXPECT_EQ(mode12, 2);
    // The free tip sways about the end point, never more than 0.8 + 0.1 off it in height.
    for (int f = 0; f < 60; ++f) g.Render(1.0 / 30);
    const Vec3 end{w.Head().x, w.Head().y, w.Head().z + W::kLength};
    EXPECT_LE(std::fabs(g.TipPoint.y - end.y), 0.9 + 1e-9);
    EXPECT_NEAR(g.TipPoint.z, end.z, 1e-9);
    // The tip has its light.
    ASSERT_NE(g._light, NoLight);
    const auto* light = w.eng.Strips().FindLight(g._light);
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(light->at.y, g.TipPoint.y + 0.5, 1e-9);
    EXPECT_EQ(light->b, 255);
}

TEST(LightningBeam, NothingIsDrawnInThirdPersonOutsideTheBeamOrWithoutElectro) {
    enum What { Tpp, Idle, Empty, Remote };
    for (const What what : {Tpp, Idle, Empty}) {
        SCOPED_TRACE(what);
        W w;
        DriverElectro& g = Beam(w);
        if (what == Tpp) w.s->Game.TPP = true;
        if (what == Idle) g._ActionState = "Idle";
        if (what == Empty) w.SetAmmo("Electro", 0);
        g.Render(1.0 / 30);
        EXPECT_TRUE(Strips(w).empty());
    }
}

TEST(LightningBeam, AWallIsScorchedOnEverySecondFrameOfTwoHundredthsAndNeverOnWater) {
    for (const bool water : {false, true}) {
        SCOPED_TRACE(water);
        W w;
        DriverElectro& g = Beam(w);
        // Water is a body of its own that the trace strikes; the wall is the level's geometry.
        EntityHandle pool = NoEntity;
        if (water) {
            pool = w.Target(5)._Entity;
            w.eng.Impact().SetWater(pool, true);
        } else {
            w.Wall(5);
        }
        const Vec3 h = w.Head();
        const WORLD::TraceHit hit = w.P().TraceToPoint({h.x, h.y, h.z + W::kLength});
        ASSERT_TRUE(hit.hit);
        EXPECT_EQ(hit.entity, pool);
        std::vector<int> scorched;
        for (int frame = 1; frame <= 8; ++frame) {
            const std::size_t before = w.eng.Impact().Decals().size();
            g.Render(0.02);
            if (w.eng.Impact().Decals().size() != before) scorched.push_back(frame);
        }
        EXPECT_EQ(scorched, water ? std::vector<int>{} : (std::vector<int>{2, 4, 6, 8}));
        if (!water) {
            EXPECT_EQ(w.eng.Impact().Decals().back().name, "electro");
        }
        EXPECT_EQ(g._oldmode, 3);
        EXPECT_NEAR(g.TipPoint.z, hit.point.z - 0.1, 1e-9);
        EXPECT_TRUE(w.eng.Sound2D().Find(g._sndGeoFry)->playing);
    }
}

TEST(LightningBeam, ALockFromAMonsterToAThingStartsTheLockLoopAndLeavesTheFryLoopOn) {
    W w;
    DriverElectro& g = Beam(w);
    CActor& ghoul = w.Target(6, "o.Health = 100\n");
    g._lockedEntity = ghoul._Entity;
    g.Render(1.0 / 30);
    const auto& sounds = w.eng.Sound2D();
    EXPECT_TRUE(sounds.Find(g._sndFry)->playing);
    EXPECT_FALSE(sounds.Find(g._sndLock)->playing);
    // In a single game the tip sits on the monster.
    EXPECT_NEAR(g.TipPoint.z, w.eng.GetPosition(ghoul._Entity).z - 0.3, 0.31);
    // A thing that is no actor: the lock loop joins the fry loop, which goes on.
    const EntityHandle crate = w.eng.Entity().Create(ETypes::Mesh, "crate", "", 1);
    g._lockedEntity = crate;
    g.Render(1.0 / 30);
    EXPECT_TRUE(sounds.Find(g._sndLock)->playing);
    EXPECT_TRUE(sounds.Find(g._sndFry)->playing);
    // No lock: both stop.
    g._lockedEntity = NoEntity;
    g.Render(1.0 / 30);
    EXPECT_FALSE(sounds.Find(g._sndLock)->playing);
    EXPECT_FALSE(sounds.Find(g._sndFry)->playing);
}

TEST(LightningBeam, AHeldMonsterWhoseEntityIsGoneLetsTheTipGoFreeNotToTheOrigin) {
    W w;
    DriverElectro& g = Beam(w);
    CActor& ghoul = w.Target(6, "o.Health = 100\n");
    g.HitTest(nullptr);
    ASSERT_EQ(g._lockedEntity, ghoul._Entity);
    g.Render(1.0 / 30);
    w.eng.Entity().Release(ghoul._Entity);
    g.Render(1.0 / 30);
    EXPECT_EQ(g._lockedEntity, NoEntity);
    EXPECT_GT(g.TipPoint.z, w.Head().z + 1);
    EXPECT_FALSE(w.eng.Sound2D().Find(g._sndFry)->playing);
}

}  // namespace
}  // namespace grim::test
