// The HUD's pictures, its drawing helpers and the weapon panel's place in the drawing pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HudWorld.h"

namespace grim::test {
namespace {

using headless::DrawCall;

// Checks which pictures the HUD loads for its settings, what its drawing helpers pass to the
// engine, and when the weapon panel is drawn. Loading fills the HUD's material fields, and the
// helpers draw by those handles. Helper tests record a few calls through Drawn, while the panel
// tests run the full pass with Draw. Some tests double the screen to 2048 by 1536, which shows
// what is stretched and what is already in pixels.
TEST(HudLoadData, PicturesCrosshairAndStyleComeFromTheSettings) {
    struct Case {
        Value crosshair;
        const char* texture;
        // The setting as it stands after loading; among the cases only 0 is changed, to 1.
        Value writtenBack;
    };
    // From 2 to 32 the digits in the picture's name add up to the setting less one: 11 gives 9 + 1
    // = 10 and 32 gives 9 + 9 + 9 + 4 = 31.
    const Case cases[] = {
        {0, "HUD/crosshair", 1},
        {1, "HUD/crosshair", 1},
        {2, "HUD/crossy/cross1", 2},
        {10, "HUD/crossy/cross9", 10},
        {11, "HUD/crossy/cross91", 11},
        {28, "HUD/crossy/cross999", 28},
        {29, "HUD/crossy/cross9991", 29},
        {32, "HUD/crossy/cross9994", 32},
        // Values the console never gives take the first crosshair, and stay as they are.
        {33, "HUD/crosshair", 33},
        {-5, "HUD/crosshair", -5},
        {7.5, "HUD/crosshair", 7.5},
        {std::nan(""), "HUD/crosshair", std::nan("")},
        {"abc", "HUD/crosshair", "abc"},
        {Value(), "HUD/crosshair", Value()},
    };
    for (const Case& c : cases) {
        HudWorld w;
        w.s->Cfg.Set("Crosshair", c.crosshair);
        w.s->Cfg.Set("CrosshairSize", 2.5);
        w.s->Cfg.Set("HUDTransparency", 60);
        // HudWorld already has its pictures, so this loads them again with the settings of the
        // case.
        w.hud().LoadData();
        const std::string label = FormatValue(c.crosshair);
        EXPECT_EQ(w.eng.Hud().TexturePath(w.hud()._matCrosshair), c.texture) << label;
        EXPECT_EQ(w.hud()._lastCross, c.texture) << label;
        // Compared as text, because NaN is not equal to itself and would fail a direct comparison.
        EXPECT_EQ(FormatValue(w.s->Cfg.Get("Crosshair")), FormatValue(c.writtenBack)) << label;
        EXPECT_EQ(w.hud().CrossScale, 2.5);
        EXPECT_EQ(w.eng.Hud().TransparencyPercent(), 60);
        EXPECT_EQ(w.eng.MPMsgColor(), std::make_tuple(255, 186, 122));
        EXPECT_EQ(w.eng.MPMsgPosition(), std::make_pair(0, 0));
        EXPECT_EQ(w.eng.MPMsgFont(), std::make_pair(std::string("courbd"), 20));
        EXPECT_EQ(w.eng.Console().MPMsgFontTexture(), "");
    }
}

TEST(HudLoadData, EveryPictureIsMadeWithoutDetailLevelsAndTheOnyxSetReplacesTheFrames) {
    HudWorld w;
    const headless::HeadlessHud& h = w.eng.Hud();
    EXPECT_EQ(h.TexturePath(w.hud()._matHUDLeft), "HUD/hud_left");
    EXPECT_EQ(h.TexturePath(w.hud()._matDigitsRed[7]), "HUD/numbers/7_cz");
    EXPECT_EQ(h.TexturePath(w.hud()._matCompassDownOn), "HUD/kompas/wsk_dol_wl");
    EXPECT_EQ(w.hud()._matArmor, w.hud()._matArmorNormal);
    for (MaterialHandle m : {w.hud()._matHealth, w.hud()._matCrosshair, w.hud()._matHUDTop, w.hud()._matGameOver}) {
        EXPECT_EQ(h.CreateFlags(m), 10) << h.TexturePath(m);
    }
    w.s->Cfg.Set("OnyxEdition", true);
    // The edition is looked at while loading, so the frames change once LoadData runs again.
    w.hud().LoadData();
    EXPECT_EQ(h.TexturePath(w.hud()._matHUDTop), "HUD/hud_top_onyx");
    EXPECT_EQ(h.TexturePath(w.hud()._matHUDLeft), "HUD/hud_left_onyx");
    EXPECT_EQ(h.TexturePath(w.hud()._matHUDRight), "HUD/hud_right_onyx");
}

TEST(HudClear, ReleasesTheShotgunModelAndForgetsTheLevel) {
    World w;
    CObject enemy;
    w.s->Hud._ShotGun = w.eng.Create(ETypes::Model, "shotgun");
    // Copied because Clear resets the field; the old handle is needed to see that the model itself
    // is gone from the engine.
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

// The helpers' calls of one drawing, outside any frame.
std::vector<DrawCall> Drawn(HudWorld& w, const std::function<void(CHud&)>& draw) {
    // Starts an empty record, so the result holds the calls of `draw` and nothing from an earlier
    // drawing in the same world.
    w.eng.Hud().BeginFrame();
    draw(w.hud());
    return w.eng.FrameDrawCalls();
}

TEST(HudQuad, StretchesTheTexelSizeToTheScreenCentresOnRequestAndSkipsAMissingPicture) {
    HudWorld w;
    w.eng.SetScreenSize(2048, 1536);
    const MaterialHandle left = w.hud()._matHUDLeft;
    auto calls = Drawn(w, [&](CHud& h) {
        h.Quad(left, 10, 20, 0.5, false);
        h.Quad(left, 300, 200, 1, true);
    });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_STREQ(calls[0].call, "DrawQuad");
    EXPECT_EQ(calls[0].argc, 5);
    EXPECT_EQ(calls[0].texture, "HUD/hud_left");
    // The screen is twice 1024 by 768, so at scale 0.5 the 256 by 128 picture comes out at 256 x
    // 0.5 x 2 = 256 by 128, and its position stays as given. At scale 1 it is 512 by 256, and
    // centred on (300, 200) its corner is at (300 - 256, 200 - 128) = (44, 72).
    EXPECT_EQ(std::tie(calls[0].x, calls[0].y, calls[0].w, calls[0].h), std::make_tuple(10.0, 20.0, 256.0, 128.0));
    EXPECT_EQ(std::tie(calls[1].x, calls[1].y, calls[1].w, calls[1].h), std::make_tuple(44.0, 72.0, 512.0, 256.0));

    // A size of -1 marks the picture as missing. With the final build switched off, the skipped
    // quad leaves one line in the editor's output.
    w.eng.Hud().SetTextureSize("HUD/hud_left", -1, -1);
    w.eng.SetFinalBuild(false);
    EXPECT_THAT(Drawn(w, [&](CHud& h) { h.Quad(left, 0, 0, 1, false); }), ::testing::IsEmpty());
    EXPECT_THAT(w.eng.EditorOutput(),
                ::testing::ElementsAre("0.00: Hud:Quad - material: " + std::to_string(left) + " not found!"));
}

TEST(HudHelpers, EachPassesTheArgumentsOfItsQuadVariant) {
    HudWorld w;
    const MaterialHandle m = w.hud()._matHUDLeft;  // 256 by 128
    // Left u, top v, right u, bottom v.
    const UVWindow win{0.5, 0.25, 0.75, 1};
    struct Case {
        std::function<void(CHud&)> draw;
        const char* call;
        int argc;
        // x, y, width and height; a width of 0 leaves the size to the separate check after the
        // loop.
        std::array<double, 4> rect;
    };
    // Centring moves the corner by half the size: QuadTrans at (1, 2) begins at (1 - 128, 2 - 64)
    // = (-127, -62).
    const Case cases[] = {
        {[&](CHud& h) { h.QuadUV(m, 1, 2, 1, false, win); }, "DrawQuad", 10, {1, 2, 256, 128}},
        {[&](CHud& h) { h.QuadTrans(m, 1, 2, 1, true, 40); }, "DrawQuadRGBA", 9, {-127, -62, 256, 128}},
        {[&](CHud& h) { h.QuadTransUV(m, 1, 2, 1, false, 40, win); }, "DrawQuadRGBA", 13, {1, 2, 256, 128}},
        {[&](CHud& h) { h.QuadRGBA(m, 1, 2, 2, false, 1, 2, 3, 4); }, "DrawQuadRGBA", 9, {1, 2, 512, 256}},
        {[&](CHud& h) { h.QuadRot(m, 1, 2, 1, 0.5, 7, 8); }, "DrawQuadRotated", 8, {1, 2, 256, 128}},
        {[&](CHud& h) { h.QuadRotTrans(m, 1, 2, 1, 0.5, 7, 8, 40); }, "DrawQuadRotated", 12, {1, 2, 256, 128}},
        // The slice's size is in pixels, cut by (1 - left u) x right u and (1 - top v) x bottom v.
        {[&](CHud& h) { h.QuadSlice(m, 100, 80, 1, 2, win); }, "DrawQuad", 10, {1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        auto calls = Drawn(w, c.draw);
        ASSERT_EQ(calls.size(), 1u) << c.call << c.argc;
        EXPECT_STREQ(calls[0].call, c.call);
        EXPECT_EQ(calls[0].argc, c.argc);
        EXPECT_EQ(calls[0].x, c.rect[0]) << c.call << c.argc;
        EXPECT_EQ(calls[0].y, c.rect[1]) << c.call << c.argc;
        if (c.rect[2] > 0) {
            EXPECT_EQ(std::tie(calls[0].w, calls[0].h), std::tie(c.rect[2], c.rect[3]));
        }
    }
    // Picked by index from the table: 6 is QuadSlice and 5, below, is QuadRotTrans. A case
    // inserted before them shifts both.
    auto slice = Drawn(w, cases[6].draw);
    // The slice is (1 - 0.5) x 0.75 x 100 = 37.5 wide and (1 - 0.25) x 1 x 80 = 60 high.
    EXPECT_DOUBLE_EQ(slice[0].w, 37.5);
    EXPECT_DOUBLE_EQ(slice[0].h, 60);
    auto rot = Drawn(w, cases[5].draw);
    EXPECT_EQ(std::tie(rot[0].angle, rot[0].px, rot[0].py, rot[0].a), std::make_tuple(0.5, 7.0, 8.0, 40));
}

TEST(HudHelpers, GlyphsAreCellsOfTheNumberSheetHalfACellApart) {
    HudWorld w;
    w.eng.Hud().SetTextureSize("HUD/cyfry", 128, 64);
    w.eng.SetScreenSize(2048, 1536);  // cells are not stretched to the screen
    auto calls = Drawn(w, [](CHud& h) { h.DrawText(100, 50, "6x13", RGB(10, 20, 30), 2); });
    ASSERT_EQ(calls.size(), 3u) << "a character that is no number draws nothing";
    EXPECT_EQ(std::tie(calls[0].x, calls[0].y, calls[0].w, calls[0].h), std::make_tuple(100.0, 50.0, 64.0, 32.0));
    // The sheet has four cells a row, each 32 by 16 texels here. 6 is in column 2 of row 1,
    // counted from 0, so its window begins at u 2/4 and v 1/4. Scale 2 makes the cell 64 by 32.
    EXPECT_EQ(std::tie(calls[0].window.u1, calls[0].window.v1, calls[0].window.u2, calls[0].window.v2),
              std::make_tuple(0.5, 0.25, 0.75, 0.5));
    EXPECT_EQ(std::tie(calls[0].r, calls[0].g, calls[0].b), std::make_tuple(10, 20, 30));
    // The x draws nothing but keeps its place: 1 is the third character and stands two steps of 32
    // along.
    EXPECT_EQ(calls[1].x, 100 + 2 * 32.0);
    EXPECT_EQ(calls[2].x, 100 + 3 * 32.0);
    EXPECT_EQ(calls[2].window.u1, 0.75);
}

// Which pictures DrawDigitsText drew: a digit each, "r" marking a red one, "_" a blank place.
std::string DigitsOf(HudWorld& w, const std::string& text, std::optional<double> warning) {
    auto calls = Drawn(w, [&](CHud& h) { h.DrawDigitsText(100, 10, text, 1, warning); });
    std::string out;
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Places are 32 pixels apart at size 1. A call is used up when its x matches the place;
        // otherwise the place is blank and the same call is tried at the next one.
        if (k < calls.size() && calls[k].x == 100 + 32.0 * static_cast<double>(i)) {
            const std::string& t = calls[k++].texture;  // "HUD/numbers/D" or "..._cz"
            out += t.size() > 14 ? "r" : "";
            out += t.substr(12, 1);
        } else {
            out += "_";
        }
    }
    return out;
}

TEST(HudDigits, TheWarningTurnsTheNumberRedAtOrBelowItOrAtOrAboveItsMagnitude) {
    HudWorld w;
    struct Case {
        const char* text;
        std::optional<double> warning;
        const char* drawn;
    };
    // The warning's sign gives its direction. With 25 a number is red at 25 and below; with -61 it
    // is red at 61 and above, so 60 stays plain. A warning of 0 still applies and reddens 000 but
    // not 001, whereas without a warning 123 is plain.
    const Case cases[] = {
        {"025", 25, "r0r2r5"},        {"026", 25, "026"},    {"00060", -61, "00060"},
        {"00061", -61, "r0r0r0r6r1"}, {"000", 25, "r0r0r0"}, {"123", std::nullopt, "123"},
        {"-05", 25, "_r0r5"},  // a negative number keeps a blank first place
        {"1a2", 25, "1_2"},    // no number: no warning
        {"000", 0, "r0r0r0"},         {"001", 0, "001"},
    };
    for (const Case& c : cases) EXPECT_EQ(DigitsOf(w, c.text, c.warning), c.drawn) << c.text;
}

TEST(HudWeaponPanel, TheCurrentWeaponDrawsAfterTheArmourIconAndBeforeTheCounters) {
    HudWorld w;
    w.AddPlayerWithPanel();
    auto calls = w.Draw(0.25);
    // The weapon is asked to draw once and receives the frame's own time step.
    ASSERT_EQ(w.weapon->deltas, std::vector<double>{0.25});
    auto at = [&](const std::string& path, double x) {
        // Matched by picture and x together, since the same digit picture is used by several
        // counters. The result is the call's index, that is, its place in the drawing order.
        auto it =
            std::find_if(calls.begin(), calls.end(), [&](const DrawCall& d) { return d.texture == path && d.x == x; });
        EXPECT_NE(it, calls.end()) << path << " at x " << x;
        return it - calls.begin();
    };
    // The panel's icon at (1024 - 52, 768 + 17 - 128), its first digit at x 1024 - 118.
    const auto armour = at("HUD/armor", 17), icon = at("HUD/pentagram", 972), digit = at("HUD/numbers/0", 906);
    const auto bodyCounter = at("HUD/numbers/0", 310);
    // A smaller index was drawn earlier and so lies underneath where pictures overlap.
    EXPECT_LT(armour, icon);
    EXPECT_LT(icon, digit);
    EXPECT_LT(digit, bodyCounter);
    EXPECT_EQ(calls[static_cast<std::size_t>(icon)].y, 657);
    EXPECT_DOUBLE_EQ(calls[static_cast<std::size_t>(digit)].w, 36 * 0.9);
}

TEST(HudWeaponPanel, NotDrawnWhileTheHudIsOffOrInDemonModeWithoutTheFinalBoss) {
    HudWorld w;
    w.AddPlayerWithPanel();
    w.hud().Enabled = false;
    w.Draw();
    // The weapon notes a delta each time it draws its panel, so an empty list shows that the pass
    // did not reach it.
    EXPECT_TRUE(w.weapon->deltas.empty());
    // Switched on again, so that demon mode alone holds the panel back in the next draw.
    w.hud().Enabled = true;
    w.s->Game.IsDemon = true;
    w.Draw();
    EXPECT_TRUE(w.weapon->deltas.empty());
    // Demon mode is still on; adding this object is enough to bring the panel back, and the one
    // delta comes from the third draw.
    w.AddObject("Lucifer_001");
    w.Draw();
    EXPECT_EQ(w.weapon->deltas.size(), 1u);
}

}  // namespace
}  // namespace grim::test
