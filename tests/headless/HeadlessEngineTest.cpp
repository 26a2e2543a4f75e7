// The headless engine: input latched per frame, handles never reused, the clocks, files kept
// inside their folders, and libraries that share one entity store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// Drives a HeadlessEngine through its frame runner, its libraries and its file layer, and checks
// what a caller can observe afterwards. NullGame records the delta of each Game_Tick and ignores
// the other callbacks, so frames run without game logic. The input and clock tests set keys,
// actions or the multiplier first and then call RunFrame, since the effect shows only once a frame
// has run. The remaining tests call the libraries without running frames, on temporary folders
// where files are involved. Every test builds its own engine, so nothing carries over between
// them.
struct NullGame : FrameCallbacks {
    void Game_Tick(double d) override { deltas.push_back(d); }
    void Game_Tick2(double) override {}
    void Game_Tick3(double) override {}
    void Game_Render(double) override {}
    void Game_PostRender(double) override {}
    void Game_GC() override {}
    std::vector<double> deltas;
};

TEST(HeadlessInput, KeysReportOneThenTwoAndActionsCanBeWithdrawn) {
    headless::HeadlessEngine eng;
    NullGame g;
    eng.PressKey(Keys::F5);
    eng.RunFrame(g, 0.1);
    EXPECT_EQ(eng.Input().Key(Keys::F5), 1);
    eng.RunFrame(g, 0.1);
    EXPECT_EQ(eng.Input().Key(Keys::F5), 2);
    eng.ReleaseKey(Keys::F5);
    eng.RunFrame(g, 0.1);
    EXPECT_EQ(eng.Input().Key(Keys::F5), 0);

    // Both actions travel as bits of one value. They are never released here, so each later frame
    // latches them again.
    eng.PressAction(Actions::Fire | Actions::SelectBestWeapon2);
    eng.RunFrame(g, 0.1);
    EXPECT_TRUE(eng.Action(Actions::SelectBestWeapon2));
    // RemoveAction edits only what this frame latched, not what is held, which is why the next
    // RunFrame brings Fire back.
    eng.Input().RemoveAction(Actions::Fire);
    EXPECT_FALSE(eng.Action(Actions::Fire));
    eng.RunFrame(g, 0.1);
    EXPECT_TRUE(eng.Action(Actions::Fire));  // withdrawn for that frame only
}

TEST(HeadlessClock, FrameTimeIsRealTimeTimesTheMultiplier) {
    headless::HeadlessEngine eng;
    NullGame g;
    eng.RunFrame(g, 0.5);
    eng.SetTimeMultiplier(0.25);
    eng.RunFrame(g, 0.5);
    // The first frame passes 0.5 on unchanged, the second 0.5 * 0.25 = 0.125. GetTime below adds
    // up the unscaled frames, 0.5 + 0.5 = 1.0; a scaled clock would read 0.625.
    EXPECT_THAT(g.deltas, ElementsAre(0.5, 0.125));
    EXPECT_DOUBLE_EQ(eng.Input().GetTime(), 1.0);
}

TEST(HeadlessEntities, HandlesAreNeverReused) {
    headless::HeadlessEngine eng;
    const EntityHandle a = eng.Create(ETypes::Model, "a");
    eng.Entity().Release(a);
    eng.Entity().Release(a);  // twice, and an absent one: no harm
    eng.Entity().Release(NoEntity);
    const EntityHandle b = eng.Create(ETypes::Model, "b");
    EXPECT_NE(a, b);
    EXPECT_FALSE(eng.Exists(a));
    // If b had taken over a's handle, this call would move b to (1,1,1), so b still being at the
    // origin shows that the handle was dropped.
    eng.Entity().SetPosition(a, {1, 1, 1});  // a stale handle reaches nothing
    EXPECT_EQ(eng.GetPosition(b), (Vec3{}));
    EXPECT_EQ(eng.LiveEntityCount(), 1u);
}

TEST(HeadlessEntities, DrawingWithChildrenReachesEveryEntityBoundBelowAndOnlyThen) {
    headless::HeadlessEngine eng;
    ENTITY& ent = eng.Entity();
    const EntityHandle lamp = eng.Create(ETypes::Model, "lamp");
    const EntityHandle flame = eng.Create(ETypes::Model, "flame");
    const EntityHandle spark = eng.Create(ETypes::Model, "spark");
    const EntityHandle other = eng.Create(ETypes::Model, "other");
    ent.RegisterChild(lamp, flame, false, -1);
    ent.RegisterChild(flame, spark, false, -1);
    // All four start out drawn, so whatever is off later was switched off by the calls on lamp.
    for (EntityHandle e : {lamp, flame, spark, other}) ent.EnableDraw(e, true);
    ent.EnableDraw(lamp, false, false);
    EXPECT_FALSE(ent.IsDrawEnabled(lamp));
    EXPECT_TRUE(ent.IsDrawEnabled(flame) && ent.IsDrawEnabled(spark));
    // With the last argument true the change runs down the whole chain, lamp to flame to spark,
    // two bindings deep; with false, above, it stopped at lamp.
    ent.EnableDraw(lamp, false, true);
    EXPECT_FALSE(ent.IsDrawEnabled(flame) || ent.IsDrawEnabled(spark));
    EXPECT_TRUE(ent.IsDrawEnabled(other));
    ent.EnableDraw(NoEntity, true, true);  // nothing to reach: no harm
}

TEST(HeadlessWorld, ScriptedFixedGeometryTracesAnswerInTheirOrderThenTheGeometryAgain) {
    headless::HeadlessEngine eng;
    WORLD& world = eng.World();
    WORLD::TraceHit first;
    first.hit = true;
    first.point = {1, 2, 3};
    eng.World().ScriptFixedGeomTrace(first);
    // A default TraceHit is a scripted miss. It takes its own place in the queue, so the second
    // trace consumes it before the geometry is asked again.
    eng.World().ScriptFixedGeomTrace({});
    // The ray runs straight down at x = 0 and z = 0 and cannot pass through (1,2,3), so this point
    // can only come from the script.
    EXPECT_EQ((world.LineTraceFixedGeom({0, 10, 0}, {0, -5, 0}).point), (Vec3{1, 2, 3}));
    EXPECT_FALSE(world.LineTraceFixedGeom({0, 10, 0}, {0, -5, 0}).hit);
    // The scripted answers are used up: the (empty) map answers.
    EXPECT_FALSE(world.LineTraceFixedGeom({0, 10, 0}, {0, -5, 0}).hit);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < eng.CallLog().Size(); ++i) lines.push_back(eng.CallLog().Line(i));
    // The log line holds the six coordinates and then the result: true for the scripted hit, false
    // for a miss.
    EXPECT_THAT(lines, ::testing::Contains("WORLD.LineTraceFixedGeom(0,10,0,0,-5,0,true)"));
    EXPECT_THAT(lines, ::testing::Contains("WORLD.LineTraceFixedGeom(0,10,0,0,-5,0,false)"));
}

TEST(HeadlessFiles, PathsStayInsideTheirFolders) {
    TempDir data, home;
    headless::HeadlessEngine eng(data.path(), home.path());
    ASSERT_TRUE(eng.Files().WriteFile("config.ini", "Cfg.A = 1\n"));
    EXPECT_EQ(eng.Files().ReadFile("config.ini"), "Cfg.A = 1\n");
    // The leading "../Data/" selects the data folder rather than climbing on the disk, while the
    // plain name above lands in the home folder.
    ASSERT_TRUE(eng.Files().WriteFile("../Data/Levels/L1/L1.CLevel", "x"));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "Levels/L1/L1.CLevel"));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "config.ini"));
    // Steps are counted along the path: "a/../../b" enters one folder and leaves two, so it ends
    // above its start and is refused like the plainer climbs.
    for (const char* bad : {"../Data/../secret", "../../etc/passwd", "a/../../b", "/etc/passwd", ""}) {
        EXPECT_FALSE(eng.Files().WriteFile(bad, "x")) << bad;
        EXPECT_FALSE(eng.Files().ReadFile(bad).has_value()) << bad;
    }
}

TEST(HeadlessFiles, AFailedWriteLeavesTheOldFile) {
    TempDir home;
    headless::HeadlessEngine eng({}, home.path());
    ASSERT_TRUE(eng.Files().WriteFile("config.ini", "old"));
    eng.SetWritesFail(true);
    EXPECT_FALSE(eng.Files().WriteFile("config.ini", "new"));
    EXPECT_EQ(eng.Files().ReadFile("config.ini"), "old");
    eng.SetWritesFail(false);
    // Here the refusal comes from the file's own permissions instead of the switch. The read bit
    // stays on so that the old text can still be read back.
    std::filesystem::permissions(home.path() / "config.ini", std::filesystem::perms::owner_read);
    EXPECT_FALSE(eng.Files().WriteFile("config.ini", "new"));
    EXPECT_EQ(eng.Files().ReadFile("config.ini"), "old");
}

TEST(HeadlessFiles, SearchIsSortedAndFollowsThePatternRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // "*.*" also takes names without a dot, case is ignored, and a pattern must cover the whole
    // name, so ".bak" at the end fails. In "a*b*c" the stars take "xx" and "yy" from "axxbyyc";
    // "axxbyy" lacks the final c.
    const Case cases[] = {{"*.*", "noext", true},
                          {"*.CLevel", "C1L4.CLevel", true},
                          {"*.CLevel", "C1L4.clevel", true},
                          {"*.CLevel", "C1L4.CLevel.bak", false},
                          {"C*", "Cemetery", true},
                          {"C*", "cave", true},
                          {"C*", "Ghoul", false},
                          {"?oul", "Soul", true},
                          {"a*b*c", "axxbyyc", true},
                          {"a*b*c", "axxbyy", false}};
    for (const Case& c : cases)
        EXPECT_EQ(headless::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;

    TempDir data;
    for (const char* n : {"b.CItem", "a.CActor", "c.txt"}) std::ofstream(data.path() / n) << "x";
    std::filesystem::create_directory(data.path() / "Templates");
    headless::HeadlessEngine eng(data.path(), {});
    // The files were created with b first, so this order comes from sorting. The last argument
    // picks files (false) or folders (true), never both.
    EXPECT_THAT(eng.Files().FindFiles("../Data/", "*.C*", false), ElementsAre("a.CActor", "b.CItem"));
    EXPECT_THAT(eng.Files().FindFiles("../Data/", "*.*", true), ElementsAre("Templates"));
}

TEST(HeadlessComposition, TheLibrariesShareOneEntityStore) {
    TempDir data;
    std::filesystem::create_directories(data.path() / "Maps");
    std::ofstream(data.path() / "Maps/m.map") << "Gate 1 2 3\n";
    headless::HeadlessEngine eng(data.path());
    Engine& e = eng.engine();
    // The library pointers have different types; casting them to const void* lets one list hold
    // them all.
    for (const void* lib :
         {static_cast<const void*>(e.entity), static_cast<const void*>(e.world), static_cast<const void*>(e.inp),
          static_cast<const void*>(e.mouse), static_cast<const void*>(e.cam), static_cast<const void*>(e.sound),
          static_cast<const void*>(e.r3d), static_cast<const void*>(e.hud), static_cast<const void*>(e.console),
          static_cast<const void*>(e.editor), static_cast<const void*>(e.fs), static_cast<const void*>(e.sys),
          static_cast<const void*>(e.mdl), static_cast<const void*>(e.physics), static_cast<const void*>(e.gmenu),
          static_cast<const void*>(e.mpstats), static_cast<const void*>(e.particle), static_cast<const void*>(e.path)})
        EXPECT_NE(lib, nullptr);

    const EntityHandle pawn = e.sys->CreatePlayer("knight", true);
    e.world->AddEntity(pawn);
    EXPECT_EQ(e.mdl->SetAnim(pawn, "walk", true), -1);  // "knight" has no model file: no animations
    EXPECT_TRUE(e.entity->Exists(pawn));
    EXPECT_TRUE(eng.FindEntity(pawn)->inWorld);
    // SetAnim returned -1 but still stored the requested name, so a script can be followed without
    // model files.
    EXPECT_EQ(eng.FindEntity(pawn)->anim, "walk");

    // A map entity released through ENTITY is gone from the world's names too.
    ASSERT_TRUE(e.world->LoadMap("../Data/Maps/m.map"));
    const EntityHandle gate = e.world->FindEntityByName("Gate");
    e.entity->Release(gate);
    EXPECT_EQ(e.world->FindEntityByName("Gate"), NoEntity);
    EXPECT_EQ(eng.MapEntityCount(), 0u);
    // Only the pawn is left: releasing the gate took it out of both the map's count and the live
    // count.
    EXPECT_EQ(eng.LiveEntityCount(), 1u);
}

}  // namespace
}  // namespace grim::test
