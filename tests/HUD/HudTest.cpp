// The HUD's data and level release: materials from the settings, the console's message style,
// and what Clear lets go of.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestWorld.h"

namespace grim::test {
namespace {

TEST(HudLoadData, CrosshairAndStyleComeFromTheSettings) {
    struct Case {
        Value crosshair;
        const char* texture;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, "HUD/crosshair1"},
        {1, "HUD/crosshair1"},
        {4, "HUD/crosshair4"},
        {4.75, "HUD/crosshair4"},
        // Numbers that name no crosshair, some beyond any integer, give the first.
        {-3, "HUD/crosshair1"},
        {1e308, "HUD/crosshair1"},
        {-1e308, "HUD/crosshair1"},
        {2147483648.0, "HUD/crosshair1"},
        {inf, "HUD/crosshair1"},
        {-inf, "HUD/crosshair1"},
        {std::nan(""), "HUD/crosshair1"},
        {"3", "HUD/crosshair1"},
    };
    for (const Case& c : cases) {
        World w;
        w.s->Cfg.Set("Crosshair", c.crosshair);
        w.s->Cfg.Set("CrosshairSize", 2.5);
        w.s->Cfg.Set("HUDTransparency", 60);
        w.s->Hud.LoadData();
        EXPECT_EQ(w.s->Hud._matCrosshair, w.eng.GetMaterial(c.texture)) << FormatValue(c.crosshair);
        EXPECT_EQ(w.s->Hud._crosshairScale, 2.5);
        EXPECT_EQ(w.s->Hud._transparency, 60);
        EXPECT_EQ(w.eng.MPMsgColor(), std::make_tuple(255, 186, 122));
        EXPECT_EQ(w.eng.MPMsgPosition(), std::make_pair(0, 0));
        EXPECT_EQ(w.eng.MPMsgFont(), std::make_pair(std::string("courbd"), 20));
    }
}

TEST(HudClear, ReleasesTheShotgunModelAndForgetsTheLevel) {
    World w;
    CObject enemy;
    w.s->Hud._ShotGun = w.eng.Create(ETypes::Model, "shotgun");
    const EntityHandle gun = w.s->Hud._ShotGun;
    w.s->Hud.r_closestEnemy = &enemy;
    w.s->Hud._nearestCheckPoint = &enemy;
    w.s->Hud._lastTime = 12;
    w.s->Hud.Clear();
    EXPECT_FALSE(w.eng.Exists(gun));
    EXPECT_EQ(w.s->Hud._ShotGun, NoEntity);
    EXPECT_EQ(w.s->Hud.r_closestEnemy, nullptr);
    EXPECT_EQ(w.s->Hud._nearestCheckPoint, nullptr);
    EXPECT_EQ(w.s->Hud._lastTime, 0);
}

}  // namespace
}  // namespace grim::test
