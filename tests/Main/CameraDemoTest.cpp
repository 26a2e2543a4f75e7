// The camera at the player's eyes, the switch between body and free camera, and the layer's side
// of demos: the recorded players' codes, the level name and the load of a recording's level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "Classes/PlayerWorld.h"

namespace grim::test {
namespace {

using ::testing::Contains;

// Drives the view, the body switch and the demo hooks of the game through a test world and reads
// the outcome back from its engine, w.eng. The view tests set angles, a position or a mouse
// movement first and then call UpdateViewFromPlayer, which turns them into the camera's new pose.
// The switch tests follow one entity as its body goes off and on, and the demo tests take back the
// record or the level that a call left. Table tests build a new world for each row, so no row sees
// what another one did.
struct CameraCase {
    const char* name;
    double h, v, dx, dy;
    bool invert;
    double wantH, wantV;
};

TEST(Camera, TheMouseTurnsTheViewWithinItsLimits) {
    // One unit of mouse movement turns one degree here. The vertical angle stops at a limit, 80 +
    // 5 giving 80, while the horizontal one wraps and keeps its sign: 350 + 20 = 370 gives 10, and
    // -350 - 20 = -370 gives -10.
    const CameraCase cases[] = {
        {"85 degrees up clamps to 80", 0, 80, 0, 5, false, 0, 80},
        {"85 degrees down clamps to -80", 0, -80, 0, -5, false, 0, -80},
        {"350 plus 20 is 10", 350, 0, 20, 0, false, 10, 0},
        {"-350 minus 20 is -10", -350, 0, -20, 0, false, -10, 0},
        {"inverted mouse turns the other way", 0, 0, 0, 10, true, 0, -10},
        {"a pointer that reports no number moves nothing", 30, 20, std::numeric_limits<double>::quiet_NaN(),
         std::numeric_limits<double>::infinity(), false, 30, 20},
    };
    for (const CameraCase& c : cases) {
        PlayerWorld w;
        w.s->Cfg.Set("InvertMouse", c.invert);
        // The start angle has to be in place before the update, which adds the movement to the
        // angle the camera already has.
        w.eng.Camera().SetAng(c.h, c.v, 0);
        w.eng.Mouse().MoveBy(c.dx, c.dy);
        w.Game().UpdateViewFromPlayer();
        // NaN equals nothing, so a NaN that got into the angle would fail here.
        EXPECT_DOUBLE_EQ(w.eng.Camera().GetAng().x, c.wantH) << c.name;
        EXPECT_DOUBLE_EQ(w.eng.Camera().GetAng().y, c.wantV) << c.name;
        EXPECT_EQ(w.eng.Camera().GetAng().z, 0) << c.name;
    }
}

TEST(Camera, SitsAtThePawnsHeadLoweredByTheCameraFix) {
    PlayerWorld w;
    w.eng.Entity().PO_SetPawnHeadPos(w.P()._Entity, {0, 1.7, 0});
    w.eng.Player().SetCameraFix(0.2);
    w.Game().UpdateViewFromPlayer();
    // The head at 1.7 less the fix of 0.2 gives 1.5; the tolerance covers the rounding of those
    // decimals in binary.
    EXPECT_NEAR(w.eng.Camera().GetPos().y, 1.5, 1e-12);
    EXPECT_EQ(w.eng.Camera().GetPos().x, 0);
    // With the body off the camera stands at the entity's own position.
    w.eng.Entity().PO_Enable(w.P()._Entity, false);
    w.eng.Entity().SetPosition(w.P()._Entity, {4, 5, 6});
    w.Game().UpdateViewFromPlayer();
    // The height stays exactly 5, so the camera fix of 0.2 is not taken off without a body.
    EXPECT_EQ(w.eng.Camera().GetPos(), (Vec3{4, 5, 6}));
}

TEST(Camera, ADemoOrRecordingThatPlaysLeavesTheCameraAlone) {
    PlayerWorld w;
    w.eng.Camera().SetAng(10, 0, 0);
    w.eng.Camera().SetPos({7, 7, 7});
    w.eng.SetDemoPlaying(true);
    // Were the update to run, this movement would turn the view from 10 to 30.
    w.eng.Mouse().MoveBy(20, 0);
    w.Game().UpdateViewFromPlayer();
    // The first flag is cleared before the second is set, so each update is held back by one flag
    // alone.
    w.eng.SetDemoPlaying(false);
    w.eng.Net().SetPlayingRecording(true);
    w.Game().UpdateViewFromPlayer();
    EXPECT_EQ(w.eng.Camera().GetAng().x, 10);
    EXPECT_EQ(w.eng.Camera().GetPos(), (Vec3{7, 7, 7}));
}

TEST(SwitchPlayerToPhysics, LeavesAndEntersTheBody) {
    PlayerWorld w;
    const EntityHandle e = w.P()._Entity;
    w.Game().SwitchPlayerToPhysics(true);  // the body is on: nothing
    EXPECT_TRUE(w.eng.Entity().PO_IsEnabled(e));
    EXPECT_TRUE(w.eng.Mouse().IsLocked());

    w.Game().SwitchPlayerToPhysics();
    EXPECT_FALSE(w.eng.Entity().PO_IsEnabled(e));
    // The body left behind is parked 400 below the origin, the session's PY agrees, and its
    // death-zone test stays off until the body is entered again.
    EXPECT_EQ(w.eng.GetPosition(e), (Vec3{0, -400, 0}));
    EXPECT_EQ(w.s->PY, -400);
    EXPECT_FALSE(w.eng.FindEntity(e)->deathZoneTest);
    EXPECT_FALSE(w.eng.Mouse().IsLocked());

    // With the camera at 2.7 and the head 1.7 above the entity's origin, the body has to come back
    // at height 1.
    w.eng.Camera().SetPos({1, 2.7, 3});
    w.Game().SwitchPlayerToPhysics();
    EXPECT_TRUE(w.eng.Entity().PO_IsEnabled(e));
    EXPECT_NEAR(w.eng.GetPosition(e).y, 1, 1e-12);  // the head at the camera
    EXPECT_EQ(w.P().Pos.x, 1);
    EXPECT_TRUE(w.eng.FindEntity(e)->deathZoneTest);
    EXPECT_TRUE(w.eng.Mouse().IsLocked());
    // Leaving the body adds false and entering it adds true; the first call, which changed
    // nothing, adds no entry.
    EXPECT_EQ(w.eng.Input().Reinits(), (std::vector<bool>{false, true}));
}

TEST(SwitchPlayerToPhysics, ADeadPlayerWithoutBodyIsParkedWithItsBodyOn) {
    PlayerWorld w;
    const EntityHandle e = w.P()._Entity;
    w.eng.Entity().PO_Enable(e, false);
    w.P()._died = true;
    // Unlocked beforehand, so that the lock found at the end must come from the switch.
    w.eng.Mouse().Lock(false);
    w.Game().SwitchPlayerToPhysics();
    EXPECT_EQ(w.eng.GetPosition(e), (Vec3{0, -400, 0}));
    EXPECT_TRUE(w.eng.Entity().PO_IsEnabled(e));
    EXPECT_TRUE(w.eng.Mouse().IsLocked());
}

TEST(SwitchPlayerToPhysics, WithoutAPlayerOutsideSingleGameOnlyTogglesTheMouse) {
    LevelWorld w({.mode = GModes::MultiplayerServer});
    // With no body to switch, the first call unlocks the mouse and the second locks it again.
    w.Game().SwitchPlayerToPhysics();
    EXPECT_FALSE(w.eng.Mouse().IsLocked());
    EXPECT_FALSE(w.s->Player);
    w.Game().SwitchPlayerToPhysics();
    EXPECT_TRUE(w.eng.Mouse().IsLocked());
}

// The code is (yaw + pi/2) / pi * 65535. For pi/4 that is 0.75 * 65535 = 49151.25, and the kept
// fraction shows that no rounding takes place.
TEST(RecordPlayers, TheVerticalAngleIsCodedOverAHalfTurnUnrounded) {
    const struct {
        double yaw, code;
    } cases[] = {
        {0, 32767.5}, {-std::numbers::pi / 2, 0}, {std::numbers::pi / 2, 65535}, {std::numbers::pi / 4, 49151.25}};
    for (const auto& c : cases) {
        PlayerWorld w;
        w.P()._yaw = c.yaw;
        w.P().Health = 77;
        w.P().Armor = 12;
        w.Game().RecordPlayers();
        const auto r = w.eng.Console().TakeDemoRecord();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->entity, static_cast<std::int64_t>(w.P()._Entity));
        EXPECT_NEAR(r->angleCode, c.code, 1e-9) << c.yaw;
        EXPECT_EQ(r->health, 77);
        EXPECT_EQ(r->armor, 12);
    }
}

TEST(RecordPlayers, NoPlayerIsRecordedAsMinusOneWithZeros) {
    LevelWorld w;
    w.Game().RecordPlayers();
    const auto r = w.eng.Console().TakeDemoRecord();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entity, -1);
    EXPECT_EQ(r->angleCode, 0);
    EXPECT_EQ(r->health, 0);
}

TEST(DemoLevel, TheNameOfTheLevelAndTheLoadForPlayback) {
    EXPECT_EQ(Game_DemoGetMapName(*LevelWorld({.init = false}).s), "");  // before any level
    LevelWorld w;
    w.WriteLevel("Crypt", "o.Pos = {1, 2, 3}\no.Ang = {90, 10, 0}\n");
    ASSERT_TRUE(Game_DemoLoadLevel(*w.s, "Crypt"));
    EXPECT_EQ(Game_DemoGetMapName(*w.s), "Crypt");
    EXPECT_TRUE(w.Game().Active);
    // The camera keeps the pose that the level's own script gave it, since it does not follow a
    // player.
    EXPECT_FALSE(w.Game().CameraFromPlayer);
    EXPECT_EQ(w.eng.Camera().GetPos(), (Vec3{1, 2, 3}));
    EXPECT_EQ(w.eng.Camera().GetAng().x, 90);
    EXPECT_FALSE(w.eng.LoadingScreen().active);
    EXPECT_TRUE(w.eng.Mouse().IsLocked());
    // Playback blocks the start of play: no player is made.
    w.Game().OnPlay(true);
    EXPECT_FALSE(w.s->Player);
}

TEST(DemoLevel, ALevelNameThatNamesNoLevelFolderChangesNothing) {
    LevelWorld w;
    w.WriteLevel("Crypt");
    ASSERT_TRUE(Game_DemoLoadLevel(*w.s, "Crypt"));
    // A load that succeeds sets Active, so clearing it first lets a refused name show that it left
    // the flag alone.
    w.Game().Active = false;
    const auto* before = w.s->Lev.get();
    // Both names with slashes end in the existing Crypt and are still refused: a name must be a
    // plain folder name, not a path that happens to lead to a level.
    for (const char* name : {"Missing", "", ".", "..", "../Levels/Crypt", "Crypt/../Crypt", "a\nb"}) {
        EXPECT_FALSE(Game_DemoLoadLevel(*w.s, name)) << name;
        EXPECT_THAT(w.Console(), Contains(std::string("Level '") + name + "' not found!!!"));
        EXPECT_EQ(w.s->Lev.get(), before) << name;
        EXPECT_FALSE(w.Game().Active) << name;
        EXPECT_FALSE(w.eng.LoadingScreen().active) << name;
    }
}

}  // namespace
}  // namespace grim::test
