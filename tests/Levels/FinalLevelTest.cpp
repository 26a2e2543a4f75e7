// The last level, C5L4_Hell, as shipped: the spawner around the player, the count of kills that
// starts a Lucifer phase, Lucifer's place, the end of a phase with him alive or dead, the
// player's death and a load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Levels/CampaignWorld.h"
#include "Levels/FinalLevel.h"
#include "Main/Game/Game.h"
#include "Templates/Monsters/CryptGhoul/CryptGhoul.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "stock/CLevel.h"
#include "stock/SpawnPoint.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Loads the last level on the headless engine and drives it through its modes: 0 for the hell with
// its spawner, 1 for the Lucifer phase, 2 for finished. Tests either advance frames with Steps,
// thirty to a second, or call the hell:: functions directly, then read the level, the world, the
// sound streams and the call record. ToLucifer opens a phase and Escape closes it, in that order.
// Calls() moves `seen` forward, and the constructor drains the record once so that loading leaves
// nothing in it.
struct Hell : QuarryWorld {
    Hell() : QuarryWorld("C5L4_Hell") { Calls(); }
    CLevel& Lev() { return *s.Lev; }
    CActor* Lucifer() { return Find<CActor>("Lucifer_001"); }
    // The engine's recorded calls since the last Calls().
    std::vector<std::string> Calls() { return CallsSince(eng.CallLog(), seen); }
    // Stands the player at a point of the ground plane and lets a frame place the camera there.
    void StandAt(double x, double z) {
        eng.Entity().SetPosition(s.Player->_Entity, {x, 1.8, z});
        Steps(1);
    }
    Vec3 Ground() const { return {s.Player->_groundx, s.Player->_groundy, s.Player->_groundz}; }
    // Replaces the whole point list, so an empty vector leaves no place to choose from. A failed
    // ASSERT in a helper returns from the helper alone; the calling test runs on.
    void SetLuciferPoints(const std::vector<Vec3>& points) {
        Value list = Value::NewTable();
        for (const Vec3& p : points) {
            Value e = Value::NewTable();
            e.AsTable()->Set("X", p.x);
            e.AsTable()->Set("Y", p.y);
            e.AsTable()->Set("Z", p.z);
            list.AsTable()->list.push_back(e);
        }
        ASSERT_TRUE(s.GObjects.Find("LuciferSpawnPoints")->SetField("Points", list));
    }
    void KillLucifer() {
        DamageCall hit;
        // Far above the boss's 3000 health, so a single hit is enough; the second of frames after
        // it lets the death play out until _enabledRD is set.
        hit.damage = 1e6;
        Lucifer()->OnDamage(hit);
        Steps(30);
        ASSERT_TRUE(Lucifer()->_enabledRD);
    }
    std::uint64_t seen = 0;
};

// The draw of FRand(a, b) that gives v.
double DrawFor(double v, double a, double b) {
    // Inverts a + t * (b - a): for 2.5 between 1 and 4 the draw is 1.5 / 3 = 0.5. The bounds must
    // differ, and v must lie between them for the result to be a valid draw.
    return (v - a) / (b - a);
}

TEST(HellFirstPlay, TheHellWorldStandsAndTheFirstSpawnsComeAfterTwelveSeconds) {
    Hell h;
    ASSERT_TRUE(h.loaded && h.s.Player && h.Lucifer());
    const headless::HeadlessWorld& world = h.eng.World();
    EXPECT_TRUE(world.MeshGroupDrawn(0) && world.StaticMeshGroupOn(0));
    EXPECT_FALSE(world.MeshGroupDrawn(1) || world.StaticMeshGroupOn(1));
    EXPECT_EQ(h.eng.WorldState().ghostsFX, 1);
    EXPECT_EQ(h.Lev()._mode, 0);
    EXPECT_FALSE(h.Lucifer()->AIenabled);
    EXPECT_FALSE(h.eng.Entity().IsDrawEnabled(h.Lucifer()->_Entity));
    EXPECT_FALSE(h.eng.Entity().IsDrawEnabled(world.FindEntityByName("hell_myst_001")));
    // The three streams exist from the start and are told apart by index: 0 for the hell, 1 for
    // the Lucifer phase, 2 for the end. Later tests rely on these numbers.
    const auto* hell = h.eng.Sound().Streams().Find(0);
    const auto* lucifer = h.eng.Sound().Streams().Find(1);
    const auto* end = h.eng.Sound().Streams().Find(2);
    ASSERT_TRUE(hell && lucifer && end);
    EXPECT_TRUE(hell->playing);
    EXPECT_EQ(hell->name, "hell_phase1");
    EXPECT_FALSE(lucifer->playing || end->playing);
    EXPECT_EQ(lucifer->volume, 0);
    EXPECT_EQ(h.s.GObjects.Find("end_level_light")->GetField("_oldIntensity"), Value(2.5));

    // 358 frames, two short of twelve seconds, so the list must still be empty.
    h.Steps(12 * 30 - 2);
    EXPECT_TRUE(h.Lev()._monsters.empty());
    h.Steps(4);  // the delay runs out in the first of these, the spawning begins in the next
    EXPECT_FALSE(h.Lev()._timer);
    EXPECT_EQ(h.Lev()._monsters.size(), 6u);
    // Full: no seventh; one that is marked for deletion frees its place for the next frame.
    h.Steps(1);
    EXPECT_EQ(h.Lev()._monsters.size(), 6u);
    CObject* first = h.Lev()._monsters.front().get();
    h.s.GObjects.ToKill(first);
    h.Steps(1);
    EXPECT_EQ(h.Lev()._monsters.size(), 6u);
    // _mcounter counts spawns made, not monsters standing: the first six and the one that took the
    // freed place.
    EXPECT_EQ(h.Lev()._mcounter, 7);
}

TEST(HellSpawner, ASpawnPointStandsOnTheNearestWaypointRaisedAndMakesOneMonsterThenGoes) {
    Hell h;
    h.StandAt(0, 0);
    const double px = h.s.PX, pz = h.s.PZ;
    // The draw lands at (5, y, 5), nearest the waypoint there; Monster01; a start delay of 2.5.
    h.s.Rng.Script({DrawFor(5 - px, -23, 23), DrawFor(5 - pz, -23, 23), 0.2, DrawFor(2.5, 1, 4)});
    ASSERT_TRUE(hell::SpawnRandomMonster(h.Lev()));
    ASSERT_EQ(h.Lev()._monsters.size(), 1u);
    auto* sp = dynamic_cast<CSpawnPoint*>(h.Lev()._monsters[0].get());
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->BaseObj, "Spawn.CSpawnPoint");
    EXPECT_EQ((sp->Pos), (Vec3{5, 3.5, 5}));
    EXPECT_EQ(sp->SpawnTemplate, "Monster01.CActor");
    EXPECT_EQ(sp->SpawnFX, "MonsterSpawn.CAction");
    EXPECT_DOUBLE_EQ(sp->StartDelay, 2.5);
    EXPECT_EQ(sp->GroupDelay, -1);
    EXPECT_EQ(sp->GroupCount, 1);
    EXPECT_EQ(sp->GroupSize, 1);
    EXPECT_TRUE(sp->_EnableDemonic);
    EXPECT_TRUE(sp->_launched);
    EXPECT_EQ(h.Lev()._mcounter, 1);

    // The monster comes after the delay, with its flame; the point waits for its death.
    h.Steps(2 * 30);
    EXPECT_EQ(h.Count("Monster01.CActor"), 0);
    h.Steps(20);
    ASSERT_EQ(h.Count("Monster01.CActor"), 1);
    EXPECT_EQ(h.Effects("monster_spawn_fire"), 1);
    CActor* monster = nullptr;
    h.s.GObjects.Actors([&](CObject& o) {
        if (o.BaseObj == "Monster01.CActor") monster = static_cast<CActor*>(&o);
    });
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->_Class, "CActor");
    EXPECT_GT(monster->Health, 0);
    h.Steps(30);
    EXPECT_EQ(h.Count("Monster01.CActor"), 1);  // one monster only
    EXPECT_FALSE(sp->Killed());
    DamageCall hit;
    hit.damage = 1e6;
    monster->OnDamage(hit);
    h.Steps(2);
    // An entry that was removed and a handle that no longer resolves both count as gone. This test
    // has stepped 113 frames by now, well inside the twelve second start delay, so the level's own
    // spawner has not refilled the list.
    EXPECT_TRUE(h.Lev()._monsters.empty() || !h.Lev()._monsters[0]);
}

TEST(HellSpawner, TheTemplatePairRisesEvery51SpawnPointsUpToMonster10And11) {
    Hell h;
    // The leading 0 is a filler that lets spawn point n be read at index n.
    std::vector<int> number{0};  // the template number of spawn point n, from 1
    for (int n = 1; n <= 530; ++n) {
        // Called directly, the spawn is not held to the six places that the frame update keeps, so
        // all 530 succeed without a kill.
        ASSERT_TRUE(hell::SpawnRandomMonster(h.Lev()));
        const auto* sp = dynamic_cast<const CSpawnPoint*>(h.Lev()._monsters.back().get());
        ASSERT_NE(sp, nullptr);
        int k = 0;
        ASSERT_EQ(std::sscanf(sp->SpawnTemplate.c_str(), "Monster%2d.CActor", &k), 1) << sp->SpawnTemplate;
        number.push_back(k);
    }
    struct Case {
        int spawnPoint, base;
    };
    // The base is (n - 1) / 51 in whole numbers, held at 9: 51 gives 0, 52 gives 1, 459 gives 8
    // and 460 gives 9. Spawn point 530 would give 10, so it proves the upper limit.
    for (const Case c :
         {Case{1, 0}, Case{51, 0}, Case{52, 1}, Case{102, 1}, Case{103, 2}, Case{459, 8}, Case{460, 9}, Case{530, 9}}) {
        SCOPED_TRACE(c.spawnPoint);
        const int k = number[static_cast<std::size_t>(c.spawnPoint)];
        // Which of the two templates comes is a random draw, left unscripted here, so either is
        // accepted.
        EXPECT_TRUE(k == c.base + 1 || k == c.base + 2) << k;
    }
    EXPECT_EQ(h.Lev()._mstart, 9);
}

TEST(HellSpawner, WithoutAWaypointNothingIsSpawnedAndThePlaceIsTriedAgainWithOneLogLine) {
    Hell h;
    // Far out in NaN: the waypoint search finds nothing.
    h.s.PX = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(hell::SpawnRandomMonster(h.Lev()));
    EXPECT_FALSE(hell::SpawnRandomMonster(h.Lev()));
    EXPECT_TRUE(h.Lev()._monsters.empty());
    // A failed try must not advance the counter, or the template pair would rise without any
    // monster having come.
    EXPECT_EQ(h.Lev()._mcounter, 0);
    int lines = 0;
    for (const std::string& l : h.eng.LogLines())
        lines += l.find("no waypoint near a spawn place") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(HellSpawner, CountsThatASaveLeftOutOfBoundsKeepTheSpawnerWithinItsOwn) {
    Hell h;
    CLevel& lev = h.Lev();
    // Each value is one that a plain comparison or loop would handle badly: a huge count, a start
    // past the last template pair, a negative counter and a NaN timer that would never run out.
    lev.HowManyMonsters = 1000000000;
    lev._mstart = 2000000000;
    lev._mcounter = -5;
    lev._timer = std::numeric_limits<double>::quiet_NaN();
    h.Steps(1);
    ASSERT_TRUE(lev._timer);
    // The NaN is replaced by startTime and the same frame already counts down from it, hence one
    // thirtieth of a second less.
    EXPECT_NEAR(*lev._timer, lev.startTime - 1.0 / 30, 1e-9);  // taken as a fresh start delay
    // Clearing the timer skips the wait, so the next frame spawns at once.
    lev._timer.reset();
    h.Steps(1);
    // The billion asked for is cut to 64, and _mstart to 9, which leaves the last template pair, 9
    // + 1 and 9 + 2.
    EXPECT_EQ(lev._monsters.size(), 64u);
    EXPECT_EQ(lev._mstart, 9);
    const auto* sp = dynamic_cast<const CSpawnPoint*>(lev._monsters.back().get());
    ASSERT_NE(sp, nullptr);
    EXPECT_THAT(sp->SpawnTemplate, ::testing::AnyOf("Monster10.CActor", "Monster11.CActor"));
}

TEST(HellKills, The66thKillStartsOnePhaseAndABodyCountThatJumpsCountsOnFromItsNewValue) {
    Hell h;
    h.Steps(13 * 30);
    ASSERT_EQ(h.Lev()._monsters.size(), 6u);
    std::vector<std::string> points;
    // Names are kept instead of pointers because the phase deletes these objects, and a lookup by
    // name can then show that they are gone.
    for (const auto& r : h.Lev()._monsters) points.push_back(r->_Name);
    const int start = h.Lev()._kills;
    h.s.Game.BodyCountTotal = start + 65;
    h.Steps(1);
    EXPECT_EQ(h.Lev()._mode, 0);
    // The count jumps from 65 past 66 to 70 in one frame. The test for the threshold must
    // therefore be "at least", not "equal".
    h.s.Game.BodyCountTotal = start + 70;
    h.Steps(1);
    EXPECT_EQ(h.Lev()._mode, 1);
    EXPECT_EQ(h.Lev()._kills, start + 70);
    // The monsters and spawn points went, and their going counted no kill.
    EXPECT_EQ(h.s.Game.BodyCountTotal, start + 70);
    EXPECT_TRUE(h.Lev()._monsters.empty());
    for (const std::string& p : points) EXPECT_EQ(h.s.GObjects.Find(p), nullptr) << p;
    int actors = 0;
    // Whatever is neither Lucifer nor a player adds one, so zero means that the monsters were
    // cleared along with their spawn points.
    h.s.GObjects.Actors([&](CObject& o) { actors += o._Name != "Lucifer_001" && o._Class != "CPlayer"; });
    EXPECT_EQ(actors, 0);
    EXPECT_NE(h.s.Player.get(), nullptr);
    hell::Escape(h.Lev());
    // The next phase is counted from 70, where the last one started, not from the threshold of 66.
    // Counted from 66, these 135 kills would already be 69 and start a phase too early.
    h.s.Game.BodyCountTotal = start + 70 + 65;
    h.Steps(1);
    EXPECT_EQ(h.Lev()._mode, 0);
    h.s.Game.BodyCountTotal = start + 70 + 66;
    h.Steps(1);
    EXPECT_EQ(h.Lev()._mode, 1);
}

TEST(HellToLucifer, TheLuciferWorldTheDemonAndTheMusicOfThePhase) {
    Hell h;
    h.StandAt(0, 0);
    // Drops the calls made by placing the player, so that the record read below belongs to
    // ToLucifer alone.
    h.Calls();
    hell::ToLucifer(h.Lev());
    const headless::HeadlessWorld& world = h.eng.World();
    EXPECT_FALSE(world.MeshGroupDrawn(0) || world.StaticMeshGroupOn(0));
    EXPECT_TRUE(world.MeshGroupDrawn(1) && world.StaticMeshGroupOn(1));
    EXPECT_FALSE(world.MeshGroupDrawn(69) || world.StaticMeshGroupOn(69));
    EXPECT_EQ(h.eng.WorldState().ghostsFX, 0);
    EXPECT_TRUE(h.eng.WorldState().superDemonFX);
    EXPECT_FALSE(h.eng.WorldState().occlude || h.eng.WorldState().occludeAntiPortals);
    EXPECT_TRUE(h.eng.Entity().IsDrawEnabled(world.FindEntityByName("hell_myst_001")));
    EXPECT_EQ(h.s.GObjects.Find("hell_glow")->GetField("_oldIntensity"), Value(1.5));
    const std::vector<std::string> calls = h.Calls();
    EXPECT_THAT(calls, Not(Contains(HasSubstr("WORLD.LineTraceFixedGeom"))));  // the geometry answered
    EXPECT_THAT(calls, Contains("WORLD.EnableSuperDemonFX(true)"));
    EXPECT_THAT(calls, Contains("StreamPlay(1)"));
    // The player's body is switched off while the worlds change and comes back with the delayed
    // switchback below.
    EXPECT_FALSE(h.s.Player->_Entity == NoEntity || h.eng.Entity().PO_IsEnabled(h.s.Player->_Entity));
    EXPECT_TRUE(h.s.Game.IsDemon);
    EXPECT_TRUE(h.Lev()._demonfx);
    EXPECT_EQ(h.s.Game.TotalDemonMorphCount, 1);
    CActor* l = h.Lucifer();
    EXPECT_TRUE(l->AIenabled);
    EXPECT_TRUE(h.eng.Entity().PO_IsEnabled(l->_Entity));
    EXPECT_EQ(h.s.Game.MegaBossHealthMax, 3000);
    // switchback, 0.2 s on: the player's body is back, Lucifer drawn, and it runs once.
    h.Steps(7);
    EXPECT_TRUE(h.eng.Entity().PO_IsEnabled(h.s.Player->_Entity));
    EXPECT_TRUE(h.eng.Entity().IsDrawEnabled(l->_Entity));
    EXPECT_FALSE(h.Lev().HasTimers());
    // The music: stream 1 up to the music volume, stream 0 down and paused.
    h.Steps(30 * 12);
    EXPECT_TRUE(h.eng.Sound().Streams().Find(1)->playing);
    EXPECT_FALSE(h.eng.Sound().Streams().Find(0)->playing);
    EXPECT_EQ(h.eng.Sound().Streams().Find(0)->volume, 0);
}

TEST(HellToLucifer, APhaseStartsOnTheGroundTheTraceGivesOrWhereThePlayerStandsWithoutOne) {
    Hell h;
    h.StandAt(0, 0);
    WORLD::TraceHit ground;
    ground.hit = true;
    ground.distance = 12;
    ground.point = {3, -2, 4};
    h.eng.World().ScriptFixedGeomTrace(ground);
    // Copied before the phase moves the player, since the trace has to start 10 above where he
    // stood.
    const Vec3 from = h.s.Player->Pos;
    hell::ToLucifer(h.Lev());
    EXPECT_EQ((h.s.Player->Pos), (Vec3{3, -2, 4}));
    EXPECT_THAT(h.Calls(), Contains(HasSubstr("WORLD.LineTraceFixedGeom(" + FormatNumber(from.x) + "," +
                                              FormatNumber(from.y + 10))));
    hell::Escape(h.Lev());
    const Vec3 before = h.s.Player->Pos;
    // A default TraceHit stands for a trace that found no ground; the player must then keep his
    // position, not be moved to the hit's default point.
    h.eng.World().ScriptFixedGeomTrace({});
    hell::ToLucifer(h.Lev());
    EXPECT_EQ((h.s.Player->Pos), (before));
}

TEST(HellToLucifer, LuciferMovesOnlyWithTwoPointsStrictlyBetween40And160AndIsTurnedAlways) {
    struct Case {
        const char* name;
        std::vector<Vec3> offsets;  // from the player's ground
        bool moved;
    };
    // Two points must qualify, and the limits themselves do not: 40 and 160 fail while 41 and 159
    // pass. A NaN point must not be counted as the second one.
    const Case cases[] = {
        {"exactly 40 and 160", {{40, 0, 0}, {0, 0, 160}}, false},
        {"one in range", {{0, 0, 100}, {200, 0, 0}}, false},
        {"one point in NaN beside one in range",
         {{0, 0, 100}, {std::numeric_limits<double>::quiet_NaN(), 0, 60}},
         false},
        {"none at all", {}, false},
        {"two in range", {{0, 0, 41}, {159, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hell h;
        h.StandAt(0, 0);
        const Vec3 g = h.Ground();
        ASSERT_TRUE(g.x == 0 && g.z == 0);  // so that the distances below are exact
        std::vector<Vec3> points;
        for (const Vec3& o : c.offsets) points.push_back({g.x + o.x, g.y + o.y, g.z + o.z});
        h.SetLuciferPoints(points);
        CActor* l = h.Lucifer();
        const Vec3 before = l->Pos;
        // The point (the first) and its spread when he moves; then every draw (the idle
        // animation's and the yaw) gives a quarter turn.
        if (c.moved) h.s.Rng.Script({0.0, 0.5, 0.5});
        // Sixteen equal draws make the result independent of how many the animation takes before
        // the yaw. A quarter of a full turn is pi / 2, checked below.
        h.s.Rng.Script(std::vector<double>(16, 0.25));
        hell::ToLucifer(h.Lev());
        if (c.moved) {
            EXPECT_EQ((l->Pos), (Vec3{points[0].x, points[0].y + 8, points[0].z}));
        } else {
            EXPECT_EQ((l->Pos), (before));
        }
        EXPECT_NEAR(h.eng.Entity().GetOrientation(l->_Entity), std::numbers::pi / 2, 1e-9);
        EXPECT_EQ(h.s.Game.MegaBossHealthMax, 3000);
        EXPECT_EQ(h.Lev()._mode, 1);
    }
}

TEST(HellEscape, LuciferAliveTheHellComesBackWithoutEndingTheDemonEffect) {
    Hell h;
    h.Steps(13 * 30);  // past the start delay
    hell::ToLucifer(h.Lev());
    h.Steps(10);
    // Taken before Escape clears the level's reference, to show that the effect object itself
    // lives on. No frame runs between here and the last use of the pointer.
    CObject* demon = h.Lev()._demonfx.get();
    ASSERT_NE(demon, nullptr);
    h.Calls();
    hell::Escape(h.Lev());
    CActor* l = h.Lucifer();
    EXPECT_TRUE(l->NotCountable);
    EXPECT_FALSE(l->AIenabled);
    EXPECT_FALSE(h.s.Game.MegaBossHealth || h.s.Game.MegaBossHealthMax);
    EXPECT_EQ(h.Lev()._mode, 0);
    EXPECT_FALSE(h.s.Game.IsDemon);
    EXPECT_FALSE(h.Lev()._demonfx.IsSet());
    EXPECT_FALSE(demon->Killed());  // no EnableDemon(false): it runs out by itself
    const std::vector<std::string> calls = h.Calls();
    EXPECT_THAT(calls, Contains("StreamPlay(0)"));
    EXPECT_THAT(calls, Contains("WORLD.EnableGhostsFX(1)"));
    const headless::HeadlessWorld& world = h.eng.World();
    EXPECT_TRUE(world.MeshGroupDrawn(0) && world.StaticMeshGroupOn(0));
    EXPECT_FALSE(world.MeshGroupDrawn(1) || world.StaticMeshGroupOn(1));
    // Group 69 comes back for its static meshes but stays undrawn, unlike in the phase, where both
    // are off.
    EXPECT_TRUE(!world.MeshGroupDrawn(69) && world.StaticMeshGroupOn(69));
    // The spawner runs at once, without a start delay.
    h.Steps(1);
    // The start delay ran out before the phase began, so one frame fills all six places.
    EXPECT_EQ(h.Lev()._monsters.size(), 6u);
    h.Steps(30 * 12);
    EXPECT_TRUE(h.eng.Sound().Streams().Find(0)->playing);
    EXPECT_EQ(h.eng.Sound().Streams().Find(0)->volume, h.s.Cfg.Get("AmbientVolume").AsNumber());
    EXPECT_FALSE(h.eng.Sound().Streams().Find(1)->playing);
}

TEST(HellEscape, ThePhaseEndsOneSecondBeforeTheDemonEffectAndLuciferDeadFinishesTheGame) {
    Hell h;
    hell::ToLucifer(h.Lev());
    h.KillLucifer();
    // Taken after Lucifer's death, so the comparison at the end shows that finishing the game adds
    // no further body.
    const int bodies = h.s.Game.BodyCountTotal;
    // With the 30 frames spent in KillLucifer this is 58 seconds into the phase, still running.
    // Two seconds more bring it to 60, and by then it must have ended.
    h.Steps(30 * 57);
    EXPECT_EQ(h.Lev()._mode, 1);
    h.Steps(30 * 2);
    EXPECT_EQ(h.Lev()._mode, 2);
    EXPECT_TRUE(h.Find<EndOfGame>("EndOfGame_001")->_shown);
    EXPECT_EQ(h.eng.WorldState().ghostsFX, 0);
    EXPECT_THAT(h.Calls(), Contains("StreamPlay(2)"));
    EXPECT_FALSE(h.s.Game.IsDemon);
    // Longer than the twelve second start delay, so a spawner still active in the finished mode
    // would have filled the list.
    h.Steps(30 * 15);
    EXPECT_TRUE(h.Lev()._monsters.empty());
    EXPECT_EQ(h.Lev()._mode, 2);
    EXPECT_TRUE(h.eng.Sound().Streams().Find(2)->playing);
    EXPECT_EQ(h.s.Game.BodyCountTotal, bodies);
}

TEST(HellEscape, ThePlayersDeathInThePhaseEndsItAndDeathInTheHellChangesNothing) {
    Hell h;
    DamageCall hit;
    hit.damage = 1e6;
    // The first call is made in the hell and must leave the mode alone; the second death goes
    // through real damage in the phase and must reach the same handler.
    hell::CustomOnPlayerDeath(h.Lev());
    EXPECT_EQ(h.Lev()._mode, 0);
    hell::ToLucifer(h.Lev());
    h.s.Player->OnDamage(hit);
    h.Steps(1);
    EXPECT_EQ(h.Lev()._mode, 0);
    EXPECT_FALSE(h.Lev()._demonfx.IsSet());
    EXPECT_TRUE(h.eng.World().MeshGroupDrawn(0));
}

TEST(HellLoad, ASavedModeRebuildsItsWorldAndAModeOutOfRangeIsTheHellPhase) {
    struct Case {
        const char* name;
        int mode;
        bool demonRuns;  // the phase's demon effect stands after the load
        bool lucifer;
        int taken;
    };
    const Case cases[] = {
        {"the Lucifer phase", 1, true, true, 1},
        {"the Lucifer phase without its demon effect: it ends", 1, false, false, 0},
        {"the hell phase", 0, false, false, 0},
        {"finished", 2, false, false, 2},
        {"a mode of 7", 7, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, since ToLucifer and the restore both change the one they
        // run on.
        Hell h;
        if (c.demonRuns) {
            hell::ToLucifer(h.Lev());
            h.Lev()._demonfx.reset();  // as a load leaves it: the game's demon process stands
        }
        // Set directly, as a load would, without running the change of world that normally goes
        // with it. RestoreFromSave has to rebuild the world from this number.
        h.Lev()._mode = c.mode;
        hell::RestoreFromSave(h.Lev());
        const headless::HeadlessWorld& world = h.eng.World();
        EXPECT_EQ(h.Lev()._mode, c.taken);
        // The world follows `lucifer`, not the mode: the finished level stands in the hell
        // geometry just as mode 0 does.
        EXPECT_EQ(world.MeshGroupDrawn(1), c.lucifer);
        EXPECT_EQ(world.MeshGroupDrawn(0), !c.lucifer);
        EXPECT_EQ(world.StaticMeshGroupOn(69), !c.lucifer);
        EXPECT_FALSE(world.MeshGroupDrawn(69));
        EXPECT_EQ(h.eng.WorldState().occlude, !c.lucifer);
        EXPECT_EQ(h.eng.WorldState().ghostsFX, c.lucifer ? 0 : 1);
        EXPECT_EQ(h.Lev()._demonfx.IsSet(), c.lucifer);
        // Compares two truths, so the log line must appear for the mode of 7 and must be absent
        // for the others.
        EXPECT_EQ(h.LogHas("a saved _mode of 7"), c.mode == 7);
    }
}

TEST(HellLoad, ASaveBringsBackOnlySpawnPointsAsTheLevelsMonstersAndOnlyAThingAsLucifersSword) {
    Hell h;
    ASSERT_TRUE(hell::SpawnRandomMonster(h.Lev()));
    const std::string point = h.Lev()._monsters[0]->_Name;
    // A crafted save names the player and Lucifer among the spawn points, which the next phase
    // marks for deletion; and the player as Lucifer's sword, which its end marks so.
    Value names = Value::NewTable();
    for (const std::string& n : {h.s.Player->_Name, std::string("Lucifer_001"), point, std::string("nobody")})
        names.AsTable()->list.emplace_back(n);
    // The list as a whole is accepted, but names that are not spawn points, or that match nothing,
    // are dropped from it. One of the four remains.
    ASSERT_TRUE(h.Lev().SetField("_monsters", names));
    ASSERT_EQ(h.Lev()._monsters.size(), 1u);
    EXPECT_EQ(h.Lev()._monsters[0]->_Name, point);
    EXPECT_FALSE(h.Lucifer()->SetField("_sword", Value(h.s.Player->_Name)));
    // A full phase runs both clean-ups, the one of the monster list at its start and the one of
    // the sword at its end. The two frames after it let marked objects go, so the player and
    // Lucifer would be missing if either had been taken in.
    hell::ToLucifer(h.Lev());
    hell::Escape(h.Lev());
    h.Steps(2);
    EXPECT_NE(h.s.Player.get(), nullptr);
    EXPECT_NE(h.Lucifer(), nullptr);
}

TEST(HellMonsters, TheSpawnersTemplatesAreCopiesOfTheProjectsOwnMonstersWithTheirOwnHealth) {
    Hell h;
    struct Case {
        const char* key;
        bool ghoul;
        double health;
    };
    for (const Case c : {Case{"Monster01.CActor", true, 80}, Case{"Monster03.CActor", true, 140},
                         Case{"Monster02.CActor", false, 60}, Case{"Monster11.CActor", false, 300}}) {
        SCOPED_TRACE(c.key);
        const auto* t = dynamic_cast<const CActor*>(h.s.Templates.Find(c.key));
        ASSERT_NE(t, nullptr);
        // Checked both ways: 01 and 03 must be of the CryptGhoul class, 02 and 11 must not.
        EXPECT_EQ(dynamic_cast<const CryptGhoul*>(t) != nullptr, c.ghoul);
        EXPECT_EQ(t->Health, c.health);
        // The copy carries its own key as BaseObj, not that of the monster it was copied from. The
        // spawner test finds and counts its monster by this name.
        EXPECT_EQ(t->BaseObj, c.key);
    }
}

}  // namespace
}  // namespace grim::test
