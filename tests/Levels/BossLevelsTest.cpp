// The boss arenas, storms and collapsing structures as shipped: the tower of C4L4_Alastor (outer
// parts, music, meteors, debris), the platforms and golems of C6L10_Shadowland, the storm of
// C3L5_Ruins and C6L4_City, the boss stones of C3L5_Ruins and the tower and columns of
// C4L1_Oriental_Castle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Classes/CPlayer/CPlayer.h"
#include "Levels/BossLevels.h"
#include "Main/Game/Game.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "platform/HUD.h"
#include "stock/CLevel.h"

namespace grim::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A recorded engine call split into its name and its arguments (texts without their quotes).
struct Call {
    std::string name;
    std::vector<std::string> args;
    // A missing argument gives NaN rather than reading past the end, and NaN fails each comparison
    // the tests make with it. Text that is no number reads as 0.
    double Num(std::size_t i) const { return i < args.size() ? std::strtod(args[i].c_str(), nullptr) : kNaN; }
};
// Splits at every comma and drops quotes and spaces, so it suits only flat argument lists whose
// texts contain none of these. A call such as Add(0, 9.9) becomes the name Add with the arguments
// 0 and 9.9.
Call Parse(const std::string& line) {
    Call c;
    const std::size_t open = line.find('(');
    c.name = line.substr(0, open);
    // Without a bracket the substring above has already taken the whole line as the name.
    if (open == std::string::npos) return c;
    std::string arg;
    // The bound i + 1 leaves out the last character, the closing bracket.
    for (std::size_t i = open + 1; i + 1 < line.size(); ++i) {
        if (line[i] == ',') {
            c.args.push_back(arg);
            arg.clear();
        } else if (line[i] != '"' && line[i] != ' ') {
            arg += line[i];
        }
    }
    // The last argument has no comma behind it and is added here. For a call with empty brackets
    // the line ends at open + 2, so no empty argument is added.
    if (open + 2 < line.size()) c.args.push_back(arg);
    return c;
}

// The engine calls recorded since the fixture's last Mark, by name.
struct Recorded : QuarryWorld {
    using QuarryWorld::QuarryWorld;
    // Clears the call log, so that Calls reports just what happened afterwards. The world's own
    // call list is separate and not touched by this.
    void Mark() { eng.CallLog().Clear(); }
    std::vector<Call> Calls(const std::string& name) {
        std::vector<Call> out;
        for (const std::string& l : eng.CallLog().Lines()) {
            Call c = Parse(l);
            // The whole name must match: a search for Add, the call of a quake, does not pick up
            // AddPFX.
            if (c.name == name) out.push_back(std::move(c));
        }
        return out;
    }
    // The world's mesh-group calls since `from`.
    std::vector<std::string> WorldCallsSince(std::size_t from) {
        // The world's list keeps growing, so tests note its length before a step and read from
        // there. The min keeps a start beyond the end from forming an invalid range and gives an
        // empty list instead.
        const auto& all = eng.World().Calls();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    CLevel& Lev() { return *s.Lev; }
};

// ---- C4L4_Alastor ----

struct Tower : Recorded {
    Tower() : Recorded("C4L4_Alastor") {}
    // The player's ground point at a distance from the axis; the frame's distance test.
    void StandAt(double distance) {
        // With z at 0 the distance from the tower's axis is the x coordinate itself. The distance
        // test is then run by hand, so each move stands for one frame.
        s.Player->_groundx = distance;
        s.Player->_groundz = 0;
        AlastorTowerDistanceTest(Lev());
    }
};

TEST(TowerFloors, FirstPlayLeavesTheTowerAsItsFightBegins) {
    Tower t;
    ASSERT_TRUE(t.loaded && t.s.Player);
    const headless::HeadlessWorld& world = t.eng.World();
    EXPECT_EQ(t.Lev()._floorNo, 1);
    EXPECT_EQ(t.Lev().GetField("_wallsNotVisible"), Value(true));
    // A group can be drawn and can be static, two separate switches, so both are checked for the
    // hidden parts.
    for (int g : {5, 6, 8, 9, 10, 12, 16, 18}) {
        EXPECT_FALSE(world.MeshGroupDrawn(g)) << g;
        EXPECT_FALSE(world.StaticMeshGroupOn(g)) << g;
    }
    EXPECT_TRUE(world.MeshGroupDrawn(11));
    EXPECT_TRUE(world.StaticMeshGroupOn(11));
    EXPECT_TRUE(world.StaticMeshGroupOn(14));
    for (int g = 2; g <= 18; ++g) {
        EXPECT_FALSE(world.ActiveMeshGroupOn(g)) << g;
    }
}

TEST(TowerFloors, TheOuterPartsSwitchOnceOnEachCrossingOf44ForTheCurrentFloorOnly) {
    Tower t;
    ASSERT_TRUE(t.loaded && t.s.Player);
    struct Case {
        const char* name;
        int floor;
        double distance;
        std::vector<std::string> calls;  // the world's calls of that move
    };
    // The cases share one tower and build on each other: whether a move crosses the limit depends
    // on where the one before ended, so their order matters. The switch is at more than 44, with
    // 44 itself still near. A crossing on floor 1 switches the groups 5, 18, 16 and 6, eight calls
    // in all, and on floor 2 just group 18. Floor 3 has nothing to switch, but its crossing still
    // counts, or floor 4 would not be a move outward.
    const Case cases[] = {
        {"floor 1, near: nothing", 1, 30, {}},
        {"exactly 44 counts as near", 1, 44, {}},
        {"floor 1 goes out",
         1,
         44.01,
         {"SetMeshGroupDrawn(5, true)", "SetStaticMeshGroup(5, true)", "SetMeshGroupDrawn(18, true)",
          "SetStaticMeshGroup(18, true)", "SetMeshGroupDrawn(16, true)", "SetStaticMeshGroup(16, true)",
          "SetMeshGroupDrawn(6, true)", "SetStaticMeshGroup(6, true)"}},
        {"still out: no second switch", 1, 80, {}},
        // The floor changes while the parts show: they stay until the next crossing, which
        // switches the new floor's groups only.
        {"floor 2, still out", 2, 60, {}},
        {"floor 2 comes back", 2, 44, {"SetMeshGroupDrawn(18, false)", "SetStaticMeshGroup(18, false)"}},
        {"floor 2, 50 out", 2, 50, {"SetMeshGroupDrawn(18, true)", "SetStaticMeshGroup(18, true)"}},
        {"floor 3 comes back: nothing to switch", 3, 10, {}},
        {"floor 4 goes out: nothing to switch", 4, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.Lev()._floorNo = c.floor;
        // The length before the move marks where this case's calls begin.
        const std::size_t from = t.eng.World().Calls().size();
        t.StandAt(c.distance);
        EXPECT_EQ(t.WorldCallsSince(from), c.calls);
    }
    // A ground point that is no number switches nothing.
    t.Lev()._floorNo = 1;
    const std::size_t from = t.eng.World().Calls().size();
    t.StandAt(kNaN);
    EXPECT_TRUE(t.WorldCallsSince(from).empty());
}

TEST(TowerFloors, ChangeVisibilityIsAMethodOfTheLevel) {
    Tower t;
    t.Lev()._floorNo = 2;
    const std::size_t from = t.eng.World().Calls().size();
    const Value on[] = {true};
    // The method is called by its name with a list of values, and must reach the same switching by
    // floor: on floor 2 that is group 18 alone.
    EXPECT_TRUE(t.Lev().CallMethod("ChangeVisibility", on));
    EXPECT_EQ(t.WorldCallsSince(from),
              (std::vector<std::string>{"SetMeshGroupDrawn(18, true)", "SetStaticMeshGroup(18, true)"}));
}

TEST(TowerMusic, TheFirstPlayLoadsBothPhasesAndPlaysOnlyTheFirstAtTheAmbientVolume) {
    Tower t;
    ASSERT_TRUE(t.loaded);
    const headless::HeadlessSound& sound = t.eng.Sound();
    const Value ambient = t.s.Cfg.Get("AmbientVolume");
    const auto* first = sound.Streams().Find(0);
    const auto* second = sound.Streams().Find(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "alastor_fight1");
    EXPECT_TRUE(first->playing);
    // A setting that is no number falls back to the volume 100.
    EXPECT_EQ(first->volume, ambient.IsNumber() ? ambient.AsNumber() : 100);
    EXPECT_EQ(second->name, "alastor_fight2");
    EXPECT_FALSE(second->playing);
    // The second phase is loaded beforehand but stays silent, with its volume at 0 and not
    // playing.
    EXPECT_EQ(sound.StreamGetVolume(1), 0);
}

TEST(TowerMusic, AStreamNameThatIsNoPlainRelativePathIsLoggedAndNotLoaded) {
    // One name for each rule: no step to a parent folder, no absolute path, no empty part, no
    // control character, no empty name and no backslash.
    for (const char* bad : {"../../etc/passwd", "/abs/music", "music//x", "music/\x01", "", "music\\x"}) {
        SCOPED_TRACE(bad);
        QuarryWorld q("C4L4_Alastor");
        ASSERT_TRUE(q.loaded);
        q.s.Lev->Music1stPhase = bad;
        // Without a second phase, a StreamLoad found below could only come from the bad first
        // name.
        q.s.Lev->Music2ndPhase.reset();
        // Loading the level has already made sound calls, so the search starts behind them.
        const std::size_t calls = q.eng.Sound().Calls().size();
        AlastorTowerFirstPlay(*q.s.Lev);
        for (std::size_t i = calls; i < q.eng.Sound().Calls().size(); ++i) {
            EXPECT_EQ(q.eng.Sound().Calls()[i].find("StreamLoad"), std::string::npos) << q.eng.Sound().Calls()[i];
        }
        EXPECT_TRUE(q.LogHas("Music1stPhase is no plain music name"));
    }
}

TEST(TowerMeteors, StonesFallFromTheSkyEvery07To15TimesTheMeanInterval) {
    Tower t;
    ASSERT_TRUE(t.loaded);
    CLevel& lev = t.Lev();
    lev.SetField("meteorFREQ", 2);
    lev.SetField("meteorScale", 1.5);
    // The first play is run again because the interval is drawn there: with a mean of 2 it lies
    // between 2 * 0.7 = 1.4 and 2 * 1.5 = 3.0 seconds.
    AlastorTowerFirstPlay(lev);
    EXPECT_GE(lev.GetField("_meteorFreq").AsNumber(), 1.4);
    EXPECT_LE(lev.GetField("_meteorFreq").AsNumber(), 3.0);
    EXPECT_EQ(lev.GetField("_lastTimeMeteor"), Value(0));
    t.Mark();
    // 60 s of frames: between 60 / 3 and 60 / 1.4 meteors, each from the sky over the tower.
    double waited = 0, shortest = 1e9, longest = 0;
    int meteors = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        const int before = t.Count("GStone.CItem");
        // A meteor is noticed by the item count growing over one tick, so the waiting time is
        // added up from the frame times themselves.
        AlastorTowerTick(lev, 1.0 / 30);
        waited += 1.0 / 30;
        if (t.Count("GStone.CItem") == before) continue;
        ++meteors;
        // The wait before the first meteor is left out; shortest and longest measure gaps between
        // two meteors.
        if (meteors > 1) shortest = std::min(shortest, waited), longest = std::max(longest, waited);
        waited = 0;
    }
    EXPECT_GE(meteors, 20);
    // 60 / 1.4 is 42.9, rounded up to 43.
    EXPECT_LE(meteors, 43);
    EXPECT_GE(shortest, 1.4 - 1e-9);
    // A stone can fall only on a tick, so it may come up to one frame after its interval has
    // ended; the 1e-9 allows for rounding in the sums.
    EXPECT_LE(longest, 3.0 + 1.0 / 30 + 1e-9);
    int checked = 0;
    t.s.GObjects.Elements([&](CObject& o) {
        if (o.BaseObj != "GStone.CItem" && o._Class != "GStone.CItem") return;
        ++checked;
        Vec3 at;
        ASSERT_TRUE(FromValue(o.GetField("Pos"), at));
        EXPECT_GE(at.x, -50);
        EXPECT_LE(at.x, 50);
        EXPECT_EQ(at.y, 420);
        EXPECT_GE(at.z, -50);
        EXPECT_LE(at.z, 50);
        const double scale = o.GetField("Scale").AsNumber();
        // Each stone varies the level's scale by a factor of 0.8 to 1.4, here from 1.2 to 2.1.
        EXPECT_GE(scale, 1.5 * 0.8);
        EXPECT_LE(scale, 1.5 * 1.4);
        EXPECT_EQ(o.GetField("heig"), Value(360));
        EXPECT_EQ(o.GetField("soundBindPosY"), Value(280));
        EXPECT_EQ(o.GetField("mode"), Value(4));
    });
    // Equal numbers show that the checks above reached every meteor counted in the loop.
    EXPECT_EQ(checked, meteors);
}

TEST(TowerMeteors, ABadMeanIntervalDropsNothingAndIsLoggedOnceABadScaleTakes1) {
    for (double bad : {0.0, -3.0, kNaN, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        Tower t;
        t.Lev().SetField("meteorFREQ", bad);
        AlastorTowerFirstPlay(t.Lev());
        const int before = t.Count("GStone.CItem");
        // 300 frames are ten seconds, long enough for a log line written on each tick to show up
        // as more than one.
        for (int i = 0; i < 300; ++i) AlastorTowerTick(t.Lev(), 1.0 / 30);
        EXPECT_EQ(t.Count("GStone.CItem"), before);
        int lines = 0;
        for (const std::string& l : t.eng.LogLines())
            lines += l.find("meteorFREQ is no number above 0") != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
    Tower t;
    t.Lev().SetField("meteorFREQ", 0.001);  // at most one stone a frame, however short the interval
    t.Lev().SetField("meteorScale", kNaN);
    AlastorTowerFirstPlay(t.Lev());
    const int before = t.Count("GStone.CItem");
    for (int i = 0; i < 10; ++i) AlastorTowerTick(t.Lev(), 1.0 / 30);
    // At a mean of 0.001 the interval is at most 0.0015 seconds, far shorter than a frame of 1/30,
    // yet ten frames drop ten stones and no backlog is made up.
    EXPECT_EQ(t.Count("GStone.CItem"), before + 10);
    EXPECT_TRUE(t.LogHas("meteorScale is no number above 0"));
    // Frame times that are no time add nothing.
    for (double delta : {kNaN, -1.0}) AlastorTowerTick(t.Lev(), delta);
    EXPECT_EQ(t.Count("GStone.CItem"), before + 10);
}

TEST(TowerDebris, OnceABossHasRegisteredAPieceRaisesDustAndAStoneSound) {
    Tower t;
    ASSERT_TRUE(t.loaded);
    CLevel& lev = t.Lev();
    // With no boss registered there is nothing to take the stone settings from, so a collision
    // leaves no trace.
    lev.ObjBoss = Ref<CObject>();
    t.Mark();
    AlastorTowerCollision(lev, {1, 2, 3});
    EXPECT_TRUE(t.Calls("AddPFX").empty());
    EXPECT_TRUE(t.Calls("PlaySound3D").empty());

    CObject* boss = t.s.GObjects.Find("Golem_001");
    if (!boss) {
        // If there is no golem of that name, the first object found will do: the test needs just
        // something that can carry StoneParams.
        t.s.GObjects.Elements([&](CObject& o) { boss = boss ? boss : &o; });
    }
    ASSERT_TRUE(boss);
    Value stones = Value::NewTable();
    stones.AsTable()->Set("particlesOnCollision", Value("stone_dust"));
    boss->SetField("StoneParams", stones);
    lev.ObjBoss = Ref<CObject>(boss);
    // Forty collisions, because sample, size and range are picked at random: at least four of the
    // six samples must turn up, and the picked numbers must stay within their limits.
    for (int i = 0; i < 40; ++i) AlastorTowerCollision(lev, {1, 2, 3});
    const auto dust = t.Calls("AddPFX");
    const auto sounds = t.Calls("PlaySound3D");
    ASSERT_EQ(dust.size(), 40u);
    ASSERT_EQ(sounds.size(), 40u);
    std::set<std::string> samples;
    for (const Call& d : dust) {
        EXPECT_EQ(d.args[0], "stone_dust");
        EXPECT_GE(d.Num(1), 0.7);
        EXPECT_LE(d.Num(1), 0.9);
    }
    for (const Call& s : sounds) {
        samples.insert(s.args[0]);
        EXPECT_EQ(s.Num(4), 40);
        // The range varies by a tenth around 260, from 234 to 286.
        EXPECT_GE(s.Num(5), 234);
        EXPECT_LE(s.Num(5), 286);
    }
    for (const std::string& n : samples) EXPECT_THAT(n, testing::MatchesRegex("impacts/stonebig-impact[1-6]"));
    EXPECT_GE(samples.size(), 4u);
    // Quakes are logged as Add; the ruins' stones cause them, these pieces do not.
    EXPECT_TRUE(t.Calls("Add").empty());  // no quake
}

// ---- C6L10_Shadowland ----

struct Shadowland : Recorded {
    Shadowland() : Recorded("C6L10_Shadowland") {}
    std::vector<CActor*> Golems() {
        std::vector<CActor*> out;
        s.GObjects.Actors([&](CObject& o) {
            auto* a = dynamic_cast<CActor*>(&o);
            if (a && a->Model == "stonegolem") out.push_back(a);
        });
        return out;
    }
    int Awake() {
        int n = 0;
        // AIenabled counts as 1 for a golem that is awake.
        for (CActor* g : Golems()) n += g->AIenabled;
        return n;
    }
    // The platform's steps left until it is armed again; nothing while it is armed.
    std::optional<double> EnableIn(std::size_t i) {
        const Table* t = Lev().GetField("_enableIn").AsTable();
        // The level's table counts from 1, so platform 0 is entry 1. A nil entry means armed; a
        // number, 0 included, means the platform is still dark.
        const Value& v = t ? t->At(i + 1) : NilValue();
        return v.IsNumber() ? std::optional<double>(v.AsNumber()) : std::nullopt;
    }
    bool Alive(EntityHandle e) { return e != NoEntity && eng.Store().Contains(e); }
    // One logic step of the level with the player at a point, hurt `hurtAgo` steps before it.
    void StepAt(Vec3 at, std::optional<double> hurtAgo) {
        // The clock moves first and the hurt is dated back from the new time, so hurtAgo 0 is a
        // hurt in this very step. Without a value the hurt is set to -100, long past.
        s.Game.currentTime += 1;
        s.PX = at.x, s.PY = at.y, s.PZ = at.z;
        s.Player->_lastTimeHit = hurtAgo ? s.Game.currentTime - *hurtAgo : -100;
        ShadowlandStep(Lev());
    }
};

TEST(ShadowlandPlatforms, FirstPlayMarksEachPlatformWithTheLevelsEffect) {
    Shadowland w;
    ASSERT_TRUE(w.loaded && w.s.Player);
    ASSERT_EQ(w.Lev()._platformPoints.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(w.EnableIn(i), std::nullopt);
    EXPECT_EQ(w.Lev()._platformPoints[1], (Vec3{-10, 0, 10}));
    for (EntityHandle e : w.Lev()._platformFX) EXPECT_TRUE(w.Alive(e));
    EXPECT_EQ(w.Effects("shadow_platform_flame"), 3);
}

TEST(ShadowlandPlatforms, AHurtPlayerOnAnArmedPlatformWakesOneGolemAndDarkensItFor900Steps) {
    Shadowland w;
    ASSERT_TRUE(w.loaded && w.s.Player);
    // Two golems are needed because two platforms fire below, and all must sleep at first or the
    // count of the awake would prove nothing.
    ASSERT_GE(w.Golems().size(), 2u);
    ASSERT_EQ(w.Awake(), 0);
    const Vec3 onFirst{12, 1.8, 11};  // within 4 of (10, 0, 10) in plane and height
    struct Case {
        const char* name;
        Vec3 at;
        std::optional<double> hurtAgo;
    };
    // Near misses, run while the platform is armed so that they must leave it so. Height and plane
    // distance must both be less than 4, and a hurt counts when it is 0 or 1 steps old, not 2. The
    // valid point is 2.24 away in plane and 1.8 up.
    const Case nothing[] = {
        {"a hurt 2 steps old", onFirst, 2},          {"never hurt", onFirst, std::nullopt},
        {"4 above the platform", {10, 4, 10}, 0},    {"4 away in plane", {14, 0, 10}, 1},
        {"hurt, off every platform", {0, 0, 40}, 0},
    };
    for (const Case& c : nothing) {
        SCOPED_TRACE(c.name);
        w.StepAt(c.at, c.hurtAgo);
        EXPECT_EQ(w.Awake(), 0);
        EXPECT_EQ(w.EnableIn(0), std::nullopt);
    }
    // The handle is kept because the level's own entry is reset once the platform goes dark.
    const EntityHandle marker = w.Lev()._platformFX[0];
    ASSERT_TRUE(w.Alive(marker));
    w.StepAt(onFirst, 1);
    EXPECT_EQ(w.Awake(), 1);
    EXPECT_EQ(w.EnableIn(0), 900);
    EXPECT_FALSE(w.Alive(marker));
    // Dark: further hurts on it wake nothing, while another platform still fires.
    w.StepAt(onFirst, 0);
    EXPECT_EQ(w.Awake(), 1);
    // The second platform stands at (-10, 0, 10). Each platform counts for itself, so it fires
    // while the first is dark.
    w.StepAt({-10, 1, 10}, 0);
    EXPECT_EQ(w.Awake(), 2);
    EXPECT_EQ(w.EnableIn(1), 900);
}

TEST(ShadowlandPlatforms, WithNoSleepingGolemThePlatformStillGoesDarkAndIsArmedOnThe901stStep) {
    Shadowland w;
    ASSERT_TRUE(w.loaded && w.s.Player);
    // Awake, dead or busy golems are never chosen.
    const auto golems = w.Golems();
    // The golems are split in turn into awake, dead and busy, so that none is left that could be
    // chosen.
    for (std::size_t i = 0; i < golems.size(); ++i) {
        if (i % 3 == 0) golems[i]->AIenabled = true;
        if (i % 3 == 1) golems[i]->Health = 0;
        if (i % 3 == 2) golems[i]->SetField("_ABdo", Value("attack"));
    }
    int wakes = 0;
    for (CActor* g : golems) {
        // WakeUp is replaced by a counter, so that even a call that would change nothing visible
        // is noticed.
        g->ReplaceFunction("WakeUp", [&wakes](CObject&, std::span<const Value>) { ++wakes; });
    }
    const EntityHandle marker = w.Lev()._platformFX[0];
    w.Mark();
    w.StepAt({10, 0, 10}, 0);
    EXPECT_EQ(wakes, 0);
    EXPECT_FALSE(w.Alive(marker));
    const auto died = w.Calls("PARTICLE.Die");
    ASSERT_EQ(died.size(), 1u);
    // The effect is ended through its own handle, so another platform's flame cannot be the one
    // that dies.
    EXPECT_EQ(died[0].Num(0), static_cast<double>(marker));
    EXPECT_EQ(w.EnableIn(0), 900);
    EXPECT_EQ(w.Lev()._platformFX[0], NoEntity);
    // The player stands far off and unhurt, so nothing but the countdown runs. It falls from 900
    // to 0 in 900 steps, and 0 still counts as dark; the step after it arms the platform and
    // lights a new flame.
    for (int i = 1; i <= 900; ++i) w.StepAt({0, 0, 40}, std::nullopt);
    EXPECT_EQ(w.EnableIn(0), 0);
    EXPECT_TRUE(w.Calls("AddPFX").empty());
    w.StepAt({0, 0, 40}, std::nullopt);  // the 901st step
    EXPECT_EQ(w.EnableIn(0), std::nullopt);
    ASSERT_EQ(w.Calls("AddPFX").size(), 1u);
    EXPECT_EQ(w.Calls("AddPFX")[0].args[0], "shadow_platform_flame");
    EXPECT_NE(w.Lev()._platformFX[0], NoEntity);
}

TEST(ShadowlandPlatforms, APlatformObjectWithoutPointsOrALevelWithoutPfxIsLoggedAndHarmless) {
    Shadowland w;
    ASSERT_TRUE(w.loaded);
    CObject* platform = w.s.GObjects.Find("Platform");
    ASSERT_TRUE(platform);
    // A text takes the place of the list of points. The first play, run again, must then empty the
    // points found when the level was loaded, not keep them.
    platform->SetField("Points", Value("nowhere"));
    ShadowlandFirstPlay(w.Lev());
    EXPECT_TRUE(w.Lev()._platformPoints.empty());
    EXPECT_TRUE(w.LogHas("Platform has no Points list"));
    w.StepAt({10, 0, 10}, 0);  // nothing to check, nothing breaks
    EXPECT_EQ(w.Awake(), 0);

    Shadowland v;
    // A single text instead of a pair costs the flames but not the platforms, whose three points
    // are still read.
    v.Lev().SetField("pfx", Value("flame"));
    ShadowlandFirstPlay(v.Lev());
    EXPECT_EQ(v.Lev()._platformPoints.size(), 3u);
    EXPECT_TRUE(v.LogHas("pfx is no pair"));
}

TEST(ShadowlandPlatforms, RespawnAddsAGolemAtThePointAndRefusesOneThatIsNoNumber) {
    Shadowland w;
    const int before = w.Count("StoneGolem.CActor");
    const Value at[] = {3.0, 0.0, 4.0};
    EXPECT_TRUE(w.Lev().CallMethod("Respawn", at));
    EXPECT_EQ(w.Count("StoneGolem.CActor"), before + 1);
    // A text, a NaN and a finite number far too large for a place in the world: each must be
    // refused without adding a golem.
    const Value bad[][3] = {{3.0, Value("up"), 4.0}, {kNaN, 0.0, 0.0}, {1e300, 0.0, 0.0}};
    for (const auto& b : bad) w.Lev().CallMethod("Respawn", b);
    EXPECT_EQ(w.Count("StoneGolem.CActor"), before + 1);
}

// ---- the storm ----

struct Storm : Recorded {
    explicit Storm(const char* level) : Recorded(level) {}
    // Logic steps of the level alone until its storm takes its next step (a call named `call`).
    int StepsToNext(const std::string& call) {
        // The log is cleared first, so the step that was just taken is not found again.
        Mark();
        for (int i = 1; i <= 200; ++i) {
            Lev().Update();
            if (!Calls(call).empty()) return i;
        }
        // No call within 200 steps; -1 then fails the lower bounds of the tests.
        return -1;
    }
};

TEST(Storm, ARuinsStepIsLitOrDarkAndPicksItsNextStepsDelay) {
    Storm r("C3L5_Ruins");
    ASSERT_TRUE(r.loaded);
    CLevel& lev = r.Lev();
    int lit = 0, dark = 0;
    // Lit or dark is decided at random, so the loop takes many steps and checks each one by the
    // state it left in flash.
    for (int i = 0; i < 40; ++i) {
        r.Mark();
        StormFlash(lev, StormKind::Ruins);
        SCOPED_TRACE(i);
        const auto ambient = r.Calls("AmbientColor");
        const auto dir = r.Calls("WORLD.SetDirLight");
        ASSERT_EQ(ambient.size(), 1u);
        ASSERT_EQ(dir.size(), 1u);
        EXPECT_EQ(dir[0].Num(0), 0.3);
        EXPECT_EQ(dir[0].Num(1), -1);
        EXPECT_EQ(dir[0].Num(2), 0.2);
        if (lev.flash) {
            ++lit;
            const double g = ambient[0].Num(0);
            // The lit ambient is a whole grey from 40 to 60, the same in all three channels.
            EXPECT_EQ(g, std::floor(g));
            EXPECT_GE(g, 40);
            EXPECT_LE(g, 60);
            EXPECT_EQ(ambient[0].Num(1), g);
            EXPECT_EQ(ambient[0].Num(2), g);
            const auto sound = r.Calls("SOUND.Play2D");
            ASSERT_EQ(sound.size(), 1u);
            EXPECT_THAT(sound[0].args[0], testing::MatchesRegex("impacts/lightning_[12]"));
            const auto c = static_cast<std::uint32_t>(dir[0].Num(3));
            // The lowest byte is taken as the grey; the comparison with RGB of that grey then
            // shows that the other two channels are equal to it.
            const std::uint32_t grey = c & 0xff;
            EXPECT_EQ(c, RGB(grey, grey, grey));
            EXPECT_GE(grey, 200u);
            EXPECT_EQ(dir[0].Num(4), 3);
            EXPECT_TRUE(r.Calls("WORLD.FlashSkyTexture").empty());
            // A flash is short: the next step comes after 3 to 6 logic steps, against 30 to 90
            // after a dark one.
            const int steps = r.StepsToNext("AmbientColor");
            EXPECT_GE(steps, 3);
            EXPECT_LE(steps, 6);
        } else {
            ++dark;
            EXPECT_EQ(ambient[0].args, (std::vector<std::string>{"60", "60", "70", "1"}));
            EXPECT_EQ(static_cast<std::uint32_t>(dir[0].Num(3)), RGB(140, 140, 160));
            EXPECT_EQ(dir[0].Num(4), 1);
            EXPECT_TRUE(r.Calls("SOUND.Play2D").empty());
            ASSERT_EQ(r.Calls("WORLD.FlashSkyTexture").size(), 1u);
            EXPECT_EQ(r.Calls("WORLD.FlashSkyTexture")[0].args, (std::vector<std::string>{"0", "0"}));
            const int steps = r.StepsToNext("AmbientColor");
            EXPECT_GE(steps, 30);
            EXPECT_LE(steps, 90);
        }
    }
    // Both branches must have been reached, or their checks above would have passed without
    // running.
    EXPECT_GT(lit, 5);
    EXPECT_GT(dark, 5);
}

TEST(Storm, AFlashFromOutsideReplacesTheWaitingStepAndAboutOneStepInThreeFlipsTheSkySet) {
    Storm r("C3L5_Ruins");
    CLevel& lev = r.Lev();
    int flips = 0;
    // One flip in three gives about 100 in 300 calls; the limits of 60 and 140 leave room for
    // chance.
    for (int i = 0; i < 300; ++i) {
        const bool before = lev._skyTwo;
        StormFlash(lev, StormKind::Ruins);
        flips += lev._skyTwo != before;
    }
    EXPECT_GT(flips, 60);
    EXPECT_LT(flips, 140);
    // However many calls came from outside, one step waits: the next comes once.
    r.Mark();
    int steps = 0;
    for (int i = 0; i < 6; ++i) {
        lev.Update();
        steps += static_cast<int>(r.Calls("AmbientColor").size());
        // Cleared after each update, so that a call is not counted again in the next round.
        r.Mark();
    }
    EXPECT_LE(steps, 1);
}

TEST(Storm, TheCityLightsItsPointLightUnlessDisabledAndDarkensItWithoutTheWorldsLight) {
    Storm c("C6L4_City");
    ASSERT_TRUE(c.loaded);
    CLevel& lev = c.Lev();
    // Loading the level has already run its storm's first play, and the city must not have touched
    // the world's ambient light by then.
    EXPECT_TRUE(c.Calls("AmbientColor").empty());
    const EntityHandle light = c.eng.World().FindEntityByName("Point_White_001");
    ASSERT_NE(light, NoEntity);
    for (bool disabled : {false, true}) {
        // The switch stops the lighting up, not the darkening: with it set, a lit step gives a
        // sound alone, while a dark step still turns the light to 0. A lamp that was lit before
        // cannot stay on.
        lev.SetField("_disableStormLighting", disabled);
        for (int i = 0; i < 30; ++i) {
            c.Mark();
            StormFlash(lev, StormKind::City);
            EXPECT_TRUE(c.Calls("AmbientColor").empty());
            EXPECT_TRUE(c.Calls("WORLD.SetDirLight").empty());
            const auto intensity = c.Calls("LIGHT.SetIntensity");
            if (lev.flash) {
                EXPECT_EQ(c.Calls("SOUND.Play2D").size(), 1u);
                if (disabled) {
                    EXPECT_TRUE(intensity.empty());
                } else {
                    ASSERT_EQ(intensity.size(), 1u);
                    EXPECT_EQ(intensity[0].Num(1), 1);
                }
            } else {
                ASSERT_EQ(intensity.size(), 1u);
                EXPECT_EQ(intensity[0].Num(0), static_cast<double>(light));
                EXPECT_EQ(intensity[0].Num(1), 0);
                EXPECT_EQ(c.Calls("WORLD.FlashSkyTexture").size(), 1u);
                const int steps = c.StepsToNext("LIGHT.SetIntensity");
                // The next step lights or darkens the light, or (disabled and lit) sounds only.
                if (!disabled) {
                    EXPECT_GE(steps, 30);
                    EXPECT_LE(steps, 90);
                }
            }
        }
    }
}

TEST(Storm, FirstPlaySetsTheSkysFrameSetByLevel) {
    Storm r("C3L5_Ruins");
    Storm c("C6L4_City");
    EXPECT_FALSE(r.Lev()._skyTwo);
    // The city starts on the second set of sky frames, the ruins on the first.
    EXPECT_TRUE(c.Lev()._skyTwo);
    for (Storm* s : {&r, &c}) {
        EXPECT_EQ(s->Lev()._skyTex, 0);
        EXPECT_EQ(s->Lev()._fps, 0);
    }
}

TEST(Storm, WhileAFlashIsLitTheSkyStepsThroughItsFourFramesAtMost24TimesASecond) {
    Storm r("C3L5_Ruins");
    ASSERT_TRUE(r.loaded);
    CLevel& lev = r.Lev();
    lev._skyTex = 0;
    lev._skyTwo = false;
    const headless::HeadlessWorld& world = r.eng.World();
    // Dark: the time grows, the sky stays.
    lev.flash = false;
    lev._fps = 0;
    r.Mark();
    // The 0.1 seconds are gathered in _fps although the sky stays still, and they are more than
    // 1/24 second. That is why the first lit frame below changes the sky at once.
    StormTick(lev, 0.1);
    EXPECT_TRUE(r.Calls("WORLD.FlashSkyTexture").empty());
    // Lit after a dark spell: the sky moves on at the first frame, then every third of 1/60 s.
    lev.flash = true;
    std::vector<int> frames;
    for (int i = 0; i < 13; ++i) {
        StormTick(lev, 1.0 / 60);
        frames.push_back(world.SkyFlashFrame().value_or(-1));
    }
    // Three frames of 1/60 make 0.05 seconds, the first sum to pass 1/24, or about 0.042; two
    // frames make just 0.033. After frame 3 the sky returns to 0.
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1}));
    EXPECT_EQ(r.Calls("WORLD.FlashSkyTexture")[0].args, (std::vector<std::string>{"10", "1"}));
    // The second set shows frames 4 to 7.
    lev._skyTwo = true;
    // A full second is waiting, so even a frame time of 0 moves the sky on. The frame number goes
    // from 1 to 2, and the second set adds 4, which shows frame 6; the waiting time is then set
    // back to 0.
    lev._fps = 1;
    StormTick(lev, 0);
    EXPECT_EQ(world.SkyFlashFrame(), 6);
    EXPECT_EQ(lev._fps, 0);
    // A bad frame time changes nothing.
    for (double bad : {kNaN, -1.0, std::numeric_limits<double>::infinity()}) StormTick(lev, bad);
    EXPECT_EQ(lev._fps, 0);
}

// ---- C3L5_Ruins: the boss stones ----

struct Stones : Recorded {
    Stones() : Recorded("C3L5_Ruins") {
        s.GObjects.Elements([&](CObject& o) {
            // The first object that can take damage, other than the player, stands in as the boss.
            // If there is none the pointers stay null, which the tests check before using them.
            if (!boss && o.TakesDamage() && &o != s.Player.get()) boss = &o;
        });
        if (!boss) return;
        Value p = Value::NewTable();
        Table& t = *p.AsTable();
        t.Set("minYwhenPFXandSound", 10.0);
        t.Set("eqMinDelay", 20.0);
        t.Set("eqTimeOut", 30.0);
        t.Set("eqRange", 100.0);
        t.Set("eqCameraMov", 0.3);
        t.Set("eqCameraRot", 0.2);
        t.Set("particlesOnCollision", Value("stone_dust"));
        t.Set("_lastTimeQuake", 0.0);
        boss->SetField("StoneParams", p);
        // The boss's field and this pointer share one table, so a test can change the settings
        // through it and read back what the level wrote there.
        params = p.AsTable();
        Lev().ObjBoss = Ref<CObject>(boss);
    }
    CObject* boss = nullptr;
    Table* params = nullptr;
};

TEST(RuinsStones, BelowTheirHeightStonesHurtShakeRaiseDustAndCrashOneQuakePerDelay) {
    Stones w;
    ASSERT_TRUE(w.loaded && w.boss && w.s.Player);
    // The last quake is set to time 0 and the delay to 20, so at 100 a quake is due.
    w.s.Game.currentTime = 100;
    CPlayer& player = *w.s.Player.get();
    const double health = player.Health;
    w.Mark();
    // A stone must be below the height of 10, so at exactly 10 it neither hurts nor makes an
    // effect.
    RuinsStoneCollision(w.Lev(), {0, 10, 0}, player._Entity);  // exactly at the height: nothing
    EXPECT_EQ(player.Health, health);
    EXPECT_TRUE(w.Calls("AddPFX").empty() && w.Calls("PlaySound3D").empty() && w.Calls("Add").empty());

    RuinsStoneCollision(w.Lev(), {0, 9.9, 0}, player._Entity);
    w.s.Game.currentTime = 110;  // within eqMinDelay: no second quake
    // The second stone hits no one and comes 10 after the quake, too early for another, but dust
    // and sound have no such delay.
    RuinsStoneCollision(w.Lev(), {1, 5, 0}, NoEntity);
    EXPECT_LT(player.Health, health);
    const auto quakes = w.Calls("Add");
    ASSERT_EQ(quakes.size(), 1u);
    EXPECT_EQ(quakes[0].args, (std::vector<std::string>{"0", "9.9", "0", "30", "100", "0.3", "0.2", "1"}));
    // The time of the quake is written back into the boss's settings; the next delay is measured
    // from there.
    EXPECT_EQ(w.params->Get("_lastTimeQuake"), Value(100));
    EXPECT_EQ(w.Calls("AddPFX").size(), 2u);
    const auto sounds = w.Calls("PlaySound3D");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[1].Num(4), 40);
    EXPECT_EQ(sounds[1].Num(5), 260);
    // 21 after the last quake, just past the delay of 20. The count below is 2 because the log
    // still holds the first.
    w.s.Game.currentTime = 121;
    RuinsStoneCollision(w.Lev(), {1, 5, 0}, NoEntity);
    EXPECT_EQ(w.Calls("Add").size(), 2u);
}

TEST(RuinsStones, StoneParamsMissingAFieldIsLoggedOnceAndTheRestStillWorks) {
    struct Case {
        const char* field;
        const char* logged;
        bool effects;  // dust and sound still follow
    };
    // Without the height nothing can be decided, so dust and sound are left out too. A missing
    // delay costs just the quakes, a missing particle name just the dust, and the sound follows in
    // both cases.
    const Case cases[] = {
        {"minYwhenPFXandSound", "minYwhenPFXandSound is no number", false},
        {"eqMinDelay", "no quakes", true},
        {"particlesOnCollision", "particlesOnCollision is no text", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Stones w;
        ASSERT_TRUE(w.boss);
        w.params->fields.erase(c.field);
        w.s.Game.currentTime = 100;
        w.Mark();
        // Five collisions with the same gap in the settings must give one log entry, not five.
        for (int i = 0; i < 5; ++i) RuinsStoneCollision(w.Lev(), {0, 0, 0}, NoEntity);
        int lines = 0;
        for (const std::string& l : w.eng.LogLines()) lines += l.find(c.logged) != std::string::npos;
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(w.Calls("PlaySound3D").size(), c.effects ? 5u : 0u);
    }
    // Before a boss registers, nothing happens.
    Stones w;
    w.Lev().ObjBoss = Ref<CObject>();
    w.Mark();
    RuinsStoneCollision(w.Lev(), {0, 0, 0}, NoEntity);
    EXPECT_TRUE(w.Calls("PlaySound3D").empty());
}

// ---- C4L1_Oriental_Castle ----

TEST(CastleTower, EveryPlayArmsTheTowerThenTheColumnsWithTheShareAsAPercentage) {
    Recorded w("C4L1_Oriental_Castle");
    ASSERT_TRUE(w.loaded);
    // The first play has already armed the groups while loading; clearing the log leaves the three
    // calls of the play below.
    w.Mark();
    const auto kitBefore = w.s.Player ? w.s.Player->Health : 0;
    w.s.Game.OnPlay(false);
    const auto armed = w.Calls("ActiveMeshGroupSetActivationParams");
    ASSERT_EQ(armed.size(), 3u);
    // Group 33 is the tower, 66 and 67 are the columns. The seventh argument is the share in
    // percent: 50 for the tower and 40 for a column.
    EXPECT_EQ(armed[0].args, (std::vector<std::string>{"33", "true", "1.2", "3", "30", "50000", "50", "12", "4"}));
    EXPECT_EQ(armed[1].args, (std::vector<std::string>{"66", "true", "1", "2.5", "20", "20000", "40", "10", "3"}));
    EXPECT_EQ(armed[2].args[0], "67");
    EXPECT_EQ(armed[2].args[6], "40");
    if (w.s.Player) {
        EXPECT_EQ(w.s.Player->Health, kitBefore);  // no kit on a later play
    }
    // The tower's dust is precached.
    Precache cache;
    CastlePrecache(w.Lev(), cache);
    EXPECT_EQ(cache.ParticleFX, (std::vector<std::string>{"butk"}));
}

TEST(CastleTower, FallingPiecesHurt30To40AtAnyHeightAndSoundAboutHalfTheTime) {
    Recorded w("C4L1_Oriental_Castle");
    ASSERT_TRUE(w.loaded && w.s.Player);
    CPlayer& player = *w.s.Player.get();
    // 400 blows of up to 40 take at most 16000, so the player survives the whole loop. Without
    // armour the loss of health is the blow itself.
    player.Health = 1e6;
    player.Armor = 0;
    w.s.Game.Difficulty = 2;  // the blow as dealt, neither halved nor raised
    w.s.Game.PlayerDamageFactor = 1;
    // The clock is not moved again, so all 400 collisions fall within one delay and may give a
    // single quake.
    w.s.Game.currentTime = 1000;
    w.Mark();
    const int n = 400;
    double lowest = 1e9, highest = 0;
    for (int i = 0; i < n; ++i) {
        const double before = player.Health;
        // The pieces alternate between 500 above and 500 below, since the castle has no height
        // limit like that of the ruins' stones.
        CastleCollision(w.Lev(), {0, 500.0 * (i % 2 ? 1 : -1), 0}, player._Entity);
        lowest = std::min(lowest, before - player.Health);
        highest = std::max(highest, before - player.Health);
    }
    EXPECT_GE(lowest, 30);
    EXPECT_LE(highest, 40);
    EXPECT_GT(highest, lowest);
    EXPECT_EQ(w.Calls("AddPFX").size(), static_cast<std::size_t>(n));
    EXPECT_EQ(w.Calls("Add").size(), 1u);  // one quake within eqMinDelay
    const auto sounds = w.Calls("PlaySound3D");
    // One sound in two gives about 200 for 400 pieces; the limits leave 50 either way for chance.
    EXPECT_GT(sounds.size(), 150u);
    EXPECT_LT(sounds.size(), 250u);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].Num(4), 160);
    EXPECT_EQ(sounds[0].Num(5), 320);
}

TEST(CastleTower, AMissingRecordIsLoggedAndArmsNothing) {
    Recorded w("C4L1_Oriental_Castle");
    // One record is removed with an empty value and the other replaced by a number, so both ways
    // of having no record are covered.
    w.Lev().SetField("ColumnsParams", Value());
    w.Lev().SetField("TowerParams", Value(3));
    w.Mark();
    w.s.Game.OnPlay(false);
    EXPECT_TRUE(w.Calls("ActiveMeshGroupSetActivationParams").empty());
    EXPECT_TRUE(w.LogHas("ColumnsParams is missing or no record"));
    EXPECT_TRUE(w.LogHas("TowerParams is missing or no record"));
    CastleCollision(w.Lev(), {0, 0, 0}, NoEntity);  // no dust or quake, no crash
    EXPECT_TRUE(w.Calls("AddPFX").empty());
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
    // The second entry has a text for a coordinate, the third an infinite one and the fourth is no
    // record at all. Just the first and last remain, in their old order, so the last is found at
    // position 1.
    points.AsTable()->list = {point(1, 2, 3), point(1, Value("two"), 3),
                              point(std::numeric_limits<double>::infinity(), 0, 0), Value("stray"), point(4, 5, 6)};
    area.SetField("Points", points);
    const std::vector<LevelPoint> got = PointsOf(area);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].at, (Vec3{4, 5, 6}));
}

}  // namespace
}  // namespace grim::test
