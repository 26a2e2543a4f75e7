// The boss levels' services as shipped: the tower floors and music of C4L4_Alastor, the storm's
// sky of C3L5_Ruins and the platforms and golems of C6L10_Shadowland.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Classes/CPlayer/CPlayer.h"
#include "Levels/BossLevels.h"
#include "Main/Game/Game.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "stock/CLevel.h"

namespace grim::test {
namespace {

void PlacePlayer(QuarryWorld& q, Vec3 at) {
    q.eng.Entity().SetPosition(q.s.Player->_Entity, at);
    q.Steps(1);
}

TEST(TowerFloors, TheOuterGroupsOfTheFloorShowBeyond44FromTheAxisAndHideWhenThePlayerIsBack) {
    QuarryWorld q("C4L4_Alastor");
    ASSERT_TRUE(q.loaded && q.s.Player);
    const headless::HeadlessWorld& world = q.eng.World();
    EXPECT_EQ(q.s.Lev->_floorNo, 1);
    for (int g : {5, 6, 8, 9, 10, 12, 16, 18}) {
        EXPECT_FALSE(world.MeshGroupDrawn(g)) << g;
    }
    EXPECT_TRUE(world.MeshGroupDrawn(11));
    EXPECT_TRUE(world.StaticMeshGroupOn(14));
    EXPECT_FALSE(world.StaticMeshGroupOn(5));
    for (int g = 2; g <= 18; ++g) {
        EXPECT_FALSE(world.ActiveMeshGroupOn(g)) << g;
    }

    struct Case {
        const char* name;
        int floor;
        double distance;
        std::vector<int> shown, hidden;
    };
    const Case cases[] = {
        {"floor 1 at 40: hidden", 1, 40, {}, {5, 6, 16, 18}},
        {"floor 1 at 45: shown", 1, 45, {5, 6, 16, 18}, {8, 9, 10, 12}},
        {"floor 1 back at 44: hidden again", 1, 44, {}, {5, 6, 16, 18}},
        {"floor 2 at 45: only 18", 2, 45, {18}, {5, 6, 16}},
        {"floor 2 at 30: hidden", 2, 30, {}, {18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.s.Lev->_floorNo = c.floor;
        PlacePlayer(q, {c.distance, 1.8, 0});
        for (int g : c.shown) {
            EXPECT_TRUE(world.MeshGroupDrawn(g)) << g;
        }
        for (int g : c.hidden) {
            EXPECT_FALSE(world.MeshGroupDrawn(g)) << g;
        }
    }
    // On floor 3 nothing changes: no group is switched however the player moves.
    q.s.Lev->_floorNo = 3;
    const std::size_t calls = world.Calls().size();
    PlacePlayer(q, {40, 1.8, 0});
    PlacePlayer(q, {45, 1.8, 0});
    PlacePlayer(q, {44, 1.8, 0});
    EXPECT_EQ(world.Calls().size(), calls);
}

TEST(TowerMusic, TheFirstPlayLoadsBothPhasesAndPlaysOnlyTheFirstAtTheAmbientVolume) {
    QuarryWorld q("C4L4_Alastor");
    ASSERT_TRUE(q.loaded);
    const headless::HeadlessSound& sound = q.eng.Sound();
    const Value ambient = q.s.Cfg.Get("AmbientVolume");
    const auto* first = sound.Streams().Find(0);
    const auto* second = sound.Streams().Find(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "alastor_fight1");
    EXPECT_TRUE(first->playing);
    EXPECT_EQ(first->volume, ambient.IsNumber() ? ambient.AsNumber() : 100);
    EXPECT_EQ(second->name, "alastor_fight2");
    EXPECT_FALSE(second->playing);
    EXPECT_EQ(sound.StreamGetVolume(1), 0);
}

TEST(TowerMusic, AStreamNameThatIsNoPlainRelativePathIsLoggedAndNotLoaded) {
    for (const char* bad : {"../../etc/passwd", "/abs/music", "music//x", "music/\x01", "", "music\\x"}) {
        SCOPED_TRACE(bad);
        QuarryWorld q("C4L4_Alastor");
        ASSERT_TRUE(q.loaded);
        q.s.Lev->Music1stPhase = bad;
        q.s.Lev->Music2ndPhase.reset();
        const std::size_t calls = q.eng.Sound().Calls().size();
        AlastorTowerFirstPlay(*q.s.Lev);
        for (std::size_t i = calls; i < q.eng.Sound().Calls().size(); ++i) {
            EXPECT_EQ(q.eng.Sound().Calls()[i].find("StreamLoad"), std::string::npos) << q.eng.Sound().Calls()[i];
        }
        EXPECT_TRUE(q.LogHas("Music1stPhase is no plain music name"));
    }
}

TEST(RuinsSky, WhileAFlashIsLitTheSkyStepsThroughItsFourFramesAtMost24TimesASecond) {
    QuarryWorld q("C3L5_Ruins");
    ASSERT_TRUE(q.loaded);
    CLevel& lev = *q.s.Lev;
    EXPECT_EQ(lev._skyTex, 0);
    EXPECT_FALSE(lev._skyTwo);
    const headless::HeadlessWorld& world = q.eng.World();
    // Dark: the time grows, the sky stays.
    lev.flash = false;
    lev._fps = 0;
    RuinsTick(lev, 0.1);
    EXPECT_EQ(world.SkyFlashFrame(), std::nullopt);
    // Lit after a dark spell: the sky moves on at the first frame, then every third of 1/60 s.
    lev.flash = true;
    std::vector<int> frames;
    for (int i = 0; i < 13; ++i) {
        RuinsTick(lev, 1.0 / 60);
        frames.push_back(world.SkyFlashFrame().value_or(-1));
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1}));
    // The second set shows frames 4 to 7.
    lev._skyTwo = true;
    lev._fps = 1;
    RuinsTick(lev, 0);
    EXPECT_EQ(world.SkyFlashFrame(), 6);
    // A bad frame time changes nothing.
    RuinsTick(lev, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(lev._fps, 0);
}

TEST(RuinsSky, AFlashThatGoesOutEndsTheSkysFlashAndAboutEveryThirdStepSwitchesTheFrameSet) {
    QuarryWorld q("C3L5_Ruins");
    ASSERT_TRUE(q.loaded);
    CLevel& lev = *q.s.Lev;
    int switches = 0, darks = 0;
    for (int i = 0; i < 300; ++i) {
        const bool before = lev._skyTwo;
        lev._fps = 1;
        RuinsTick(lev, 0);  // shows a frame while the last step left a flash lit
        RuinsFlash(lev);
        switches += lev._skyTwo != before;
        if (!lev.flash) {
            ++darks;
            EXPECT_EQ(q.eng.World().SkyFlashFrame(), std::nullopt);
        }
    }
    EXPECT_GT(darks, 100);
    EXPECT_GT(switches, 60);
    EXPECT_LT(switches, 140);
}

struct Shadowland : QuarryWorld {
    Shadowland() : QuarryWorld("C6L10_Shadowland") {}
    int Awake() {
        int n = 0;
        for (const char* g : {"Golem_001", "Golem_002"}) {
            const auto* golem = Find<CActor>(g);
            n += golem && golem->AIenabled;
        }
        return n;
    }
    void HurtAt(Vec3 at) {
        eng.Entity().SetPosition(s.Player->_Entity, at);
        s.Player->_lastTimeHit = s.Game.currentTime;
        Steps(1);
    }
};

TEST(ShadowlandPlatforms, AHurtPlayerOnALitPlatformWakesOneGolemAndPutsItOutFor900Steps) {
    Shadowland w;
    ASSERT_TRUE(w.loaded && w.s.Player);
    ASSERT_EQ(w.Awake(), 0);
    ASSERT_EQ(w.s.Lev->_platformPoints.size(), 3u);
    EXPECT_EQ(w.Effects("shadow_platform_flame"), 3);
    w.HurtAt({12, 1.8, 11});  // within 4 of the platform at (10, 0, 10)
    EXPECT_EQ(w.Awake(), 1);
    EXPECT_EQ(w.Effects("shadow_platform_flame"), 2);
    const std::int64_t darkUntil = w.s.Lev->_platformDarkUntil[0];
    EXPECT_EQ(darkUntil, w.s.Game.currentTime + 900);
    // Hurt again on the dark platform: no golem wakes.
    w.HurtAt({12, 1.8, 11});
    EXPECT_EQ(w.Awake(), 1);
    // Away from every platform, whatever the woken golem does to the player, until the flame is back.
    w.eng.Entity().SetPosition(w.s.Player->_Entity, {0, 1.8, 40});
    while (w.s.Game.currentTime < darkUntil - 1) w.Steps(1);
    EXPECT_NE(w.s.Lev->_platformDarkUntil[0], 0);
    w.Steps(1);
    EXPECT_EQ(w.s.Lev->_platformDarkUntil[0], 0);  // lit again, with a new flame
    EXPECT_NE(w.s.Lev->_platformFX[0], NoEntity);
}

TEST(ShadowlandPlatforms, RespawnAddsAGolemAtThePointAndRefusesOneThatIsNoNumber) {
    Shadowland w;
    const int before = w.Count("StoneGolem.CActor");
    const Value at[] = {3.0, 0.0, 4.0};
    EXPECT_TRUE(w.s.Lev->CallMethod("Respawn", at));
    EXPECT_EQ(w.Count("StoneGolem.CActor"), before + 1);
    const Value bad[] = {3.0, Value("up"), 4.0};
    w.s.Lev->CallMethod("Respawn", bad);
    EXPECT_EQ(w.Count("StoneGolem.CActor"), before + 1);
}

TEST(LevelPoints, EntriesWithoutFiniteCoordinatesAreLeftOut) {
    CObject area;
    Value points = Value::NewTable();
    auto point = [](Value x, Value y, Value z) {
        Value p = Value::NewTable();
        p.AsTable()->Set("X", x);
        p.AsTable()->Set("Y", y);
        p.AsTable()->Set("Z", z);
        return p;
    };
    points.AsTable()->list = {point(1, 2, 3), point(1, Value("two"), 3),
                              point(std::numeric_limits<double>::infinity(), 0, 0), Value("stray"), point(4, 5, 6)};
    area.SetField("Points", points);
    const std::vector<LevelPoint> got = PointsOf(area);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].at, (Vec3{4, 5, 6}));
}

}  // namespace
}  // namespace grim::test
