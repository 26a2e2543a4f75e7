// The HUD's drawing pass at 1024 by 768, HUD size 1: the frames, the counters with their
// warnings, the top lines, the stops of the pass, and bad settings and player values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "HudWorld.h"

namespace grim::test {
namespace {

using headless::DrawCall;
// Draws single HUD frames and compares the place, size, colour and order of the recorded calls
// with numbers worked out for the screen. A test sets player, game or settings values and calls
// Draw, whose list holds that frame alone. Row reads digits back out of the texture names, Find
// picks out one picture and LinesWith counts log lines. Faults that would recur in each frame are
// drawn twice, so that a single log line proves the message is given once.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The digits drawn on a row (grid y in pixels) between two x, in x order: "r" marks a red digit.
std::string Row(const std::vector<DrawCall>& calls, double y, double x0, double x1) {
    // The digits are joined in the order of the calls; position decides only whether a digit
    // belongs to the row. Coordinates are compared exactly, so `y` must be the very value the HUD
    // passes. x0 is included, x1 is not.
    std::string out;
    for (const DrawCall& d : calls) {
        if (d.texture.rfind("HUD/numbers/", 0) != 0 || d.y != y || d.x < x0 || d.x >= x1) continue;
        // HUD/numbers/7 has 13 characters and HUD/numbers/7_cz has 16, so a length above 14 means
        // red. The digit is at index 12 in both.
        out += d.texture.size() > 14 ? "r" : "";
        out += d.texture.substr(12, 1);
    }
    return out;
}

// Counts lines that contain the part anywhere; a line that has it twice counts once.
int LinesWith(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; }));
}

// Returns the first match as a pointer into `calls`, which must outlive it, or null when the
// picture was not drawn.
const DrawCall* Find(const std::vector<DrawCall>& calls, const std::string& texture) {
    for (const DrawCall& d : calls) {
        if (d.texture == texture) return &d;
    }
    return nullptr;
}

TEST(HudFrame, TheFramesAndIconsStandOnTheBottomEdgeByTheLeftFramesSize) {
    HudWorld w;
    w.AddLocalPlayer();
    auto calls = w.Draw();
    // 25 % transparency leaves 0.75 x 255 = 191.25, cut to 191.
    const int A = w.eng.Hud().GetTransparency();
    EXPECT_EQ(A, 191) << "25 % transparency";
    const DrawCall* left = Find(calls, "HUD/hud_left");
    const DrawCall* right = Find(calls, "HUD/hud_right");
    const DrawCall* top = Find(calls, "HUD/hud_top");
    const DrawCall* health = Find(calls, "HUD/energia");
    ASSERT_TRUE(left && right && top && health);
    EXPECT_STREQ(left->call, "DrawQuadRGBA");
    EXPECT_EQ(left->argc, 9);
    // The picture is 128 high, so on the bottom edge its corner is at 768 - 128 = 640. The health
    // icon keeps its place relative to that corner, 14 pixels below it at 654.
    EXPECT_EQ(std::tie(left->x, left->y, left->w, left->h), std::make_tuple(0.0, 640.0, 256.0, 128.0));
    EXPECT_EQ(std::tie(left->r, left->g, left->b, left->a), std::make_tuple(255, 255, 255, A));
    EXPECT_EQ(std::tie(right->x, right->y, right->argc), std::make_tuple(768.0, 640.0, 9));
    EXPECT_EQ(std::tie(top->x, top->y), std::make_tuple(282.0, 0.0));
    EXPECT_STREQ(health->call, "DrawQuad");
    EXPECT_EQ(std::tie(health->argc, health->x, health->y), std::make_tuple(5, 17.0, 654.0));
    const DrawCall* cross = Find(calls, "HUD/crosshair");
    ASSERT_TRUE(cross);
    // The crosshair begins 16 pixels left of and above the centre (512, 384), and it is drawn at
    // 255 and not at the HUD's alpha.
    EXPECT_EQ(std::tie(cross->x, cross->y, cross->a), std::make_tuple(496.0, 368.0, 255)) << "centred, opaque";
    EXPECT_EQ(w.eng.Hud().NonFiniteArguments(), 0);
}

TEST(HudFrame, TheBodyCounterGrowsBeyondFiveDigitsHalfADigitCloser) {
    HudWorld w;
    w.AddLocalPlayer();
    w.s->Game.BodyCountTotal = 123456;
    auto calls = w.Draw();
    EXPECT_EQ(Row(calls, 14, 0, 512), "123456");
    const DrawCall* first = Find(calls, "HUD/numbers/1");
    const DrawCall* sixth = Find(calls, "HUD/numbers/6");
    ASSERT_TRUE(first && sixth);
    EXPECT_EQ(std::tie(first->x, first->y), std::make_tuple(310.0, 14.0));
    EXPECT_DOUBLE_EQ(first->w, 28.8);
    EXPECT_DOUBLE_EQ(first->h, 38.4);
    // The digits are (438 - 310) / 5 = 25.6 apart but 28.8 wide, so neighbours overlap by 3.2
    // pixels.
    EXPECT_DOUBLE_EQ(sixth->x, 438.0);
}

TEST(HudFrame, CountersTurnRedByTheirWarnings) {
    struct Case {
        double health;
        bool frozenArmour;
        int souls;
        const char* healthDigits;
        const char* armourDigits;
        const char* soulDigits;
    };
    // Health is red at 25 and plain at 26; souls are plain at 60 and red at 61. A health of 0.4
    // shows as 1, not 0, while 45.7 loses its fraction and 1234 keeps its last three digits.
    // Frozen armour reads 000 although the player has 80. For -5 the minus sign has no picture, so
    // two red digits are left.
    const Case cases[] = {
        {0.4, false, 60, "r0r0r1", "r0r0r0", "00060"},
        {25, false, 61, "r0r2r5", "r0r0r0", "r0r0r0r6r1"},
        {26, false, 0, "026", "r0r0r0", "00000"},
        {1234, false, 0, "234", "r0r0r0", "00000"},
        {45.7, true, 0, "045", "r0r0r0", "00000"},
        // Values no game gives still draw: a blank first place, or the largest number kept.
        {-5, false, 0, "r0r5", "r0r0r0", "00000"},
        {std::nan(""), false, 0, "r0r0r0", "r0r0r0", "00000"},
        {kInf, false, 0, "999", "r0r0r0", "00000"},
        {-kInf, false, 0, "999", "r0r0r0", "00000"},  // its last three characters
    };
    for (const Case& c : cases) {
        HudWorld w;
        RecordingPlayer& p = w.AddLocalPlayer();
        p.Health = c.health;
        p.Armor = c.frozenArmour ? 80 : 0;
        p.FrozenArmor = c.frozenArmour;
        p.SoulsCount = c.souls;
        auto calls = w.Draw();
        // Health and armour are told apart by their rows, 656 and 690. The souls share row 14 with
        // the body count, so they are read from the right half of the screen.
        EXPECT_EQ(Row(calls, 656, 0, 300), c.healthDigits) << c.health;
        EXPECT_EQ(Row(calls, 690, 0, 300), c.armourDigits) << c.health;
        EXPECT_EQ(Row(calls, 14, 512, 1024), c.soulDigits) << c.health;
        EXPECT_EQ(w.eng.Hud().NonFiniteArguments(), 0) << c.health;
    }
}

TEST(HudFrame, TheHudSizeScalesPicturesAndTheirOffsets) {
    HudWorld w;
    RecordingPlayer& p = w.AddLocalPlayer();
    p.Health = 100;
    w.s->Cfg.Set("HUDSize", 2);
    auto calls = w.Draw();
    const DrawCall* armour = Find(calls, "HUD/armor");
    ASSERT_TRUE(armour);
    // Offsets grow from the edge they belong to. At size 1 the icon is at (17, 689), 79 above the
    // bottom; at size 2 it is at (34, 768 - 158), which is 610.
    EXPECT_EQ(std::tie(armour->x, armour->y, armour->w), std::make_tuple(34.0, 610.0, 64.0));
    const DrawCall* hundreds = Find(calls, "HUD/numbers/1");
    ASSERT_TRUE(hundreds);
    EXPECT_EQ(std::tie(hundreds->x, hundreds->y), std::make_tuple(104.0, 544.0));
    // A digit is 36 wide and is drawn at 0.9 of the HUD size: 36 x 0.9 x 2 = 64.8.
    EXPECT_DOUBLE_EQ(hundreds->w, 36 * 1.8);
}

TEST(HudFrame, AHudSizeThatIsNoSizeDrawsAtSizeOneAndIsLoggedOnce) {
    // 1e308 is finite and above zero, but a picture's width multiplied by it overflows a double,
    // so a check for a positive number would not be enough.
    for (const Value& size : {Value(0), Value(-1), Value(1e308), Value(std::nan("")), Value("big")}) {
        HudWorld w;
        w.AddLocalPlayer();
        w.s->Cfg.Set("HUDSize", size);
        w.Draw();
        auto calls = w.Draw();
        const DrawCall* armour = Find(calls, "HUD/armor");
        ASSERT_TRUE(armour) << FormatValue(size);
        EXPECT_EQ(std::tie(armour->x, armour->y), std::make_tuple(17.0, 689.0)) << FormatValue(size);
        EXPECT_EQ(w.eng.Hud().NonFiniteArguments(), 0);
        EXPECT_EQ(LinesWith(w.eng.LogLines(), "HUDSize"), 1) << FormatValue(size);
    }
}

TEST(HudFrame, TheFrameRateLineStandsTopRightOverItsDarkCopy) {
    HudWorld w;
    // No player is added here: the frame-rate line is drawn without one, and its calls come first
    // in the pass.
    w.hud()._showFPS = true;
    w.eng.Renderer().SetFPS(60);
    auto calls = w.Draw();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_STREQ(calls[0].call, "SetFont");
    EXPECT_EQ(std::tie(calls[0].font, calls[0].size), std::make_tuple(std::string("timesbd"), 26));
    // Seven characters of 13 pixels make 91, so the line begins at 933 and ends at the right edge.
    // The dark copy is drawn first, one pixel right and down, and the coloured text covers it.
    const double tw = 7 * 13;
    EXPECT_EQ(calls[1].text, "FPS: 60");
    EXPECT_EQ(std::tie(calls[1].x, calls[1].y, calls[1].r, calls[1].g, calls[1].b),
              std::make_tuple(1024 - tw + 1, 1.0, 15, 15, 15));
    EXPECT_EQ(std::tie(calls[2].x, calls[2].y, calls[2].r, calls[2].g, calls[2].b, calls[2].font, calls[2].size),
              std::make_tuple(1024 - tw, 0.0, 230, 161, 97, std::string("timesbd"), 26));
}

TEST(HudFrame, MultiplayerShowsThePacketLossLineAndNoTopFrameOrCounters) {
    HudWorld w;
    w.AddLocalPlayer().Health = 100;
    w.s->Game.GMode = GModes::MultiplayerServer;
    w.s->Cfg.Set("ShowFPS", true);
    w.eng.Net().SetPacketLoss(255, 7);
    w.hud()._showPacketLoss = true;
    auto calls = w.Draw();
    EXPECT_EQ(Find(calls, "HUD/hud_top"), nullptr);
    EXPECT_EQ(Find(calls, "HUD/pentagram"), nullptr);
    // Searched over the whole width, so neither the body count nor the souls may be there, while
    // the health row further down still is.
    EXPECT_EQ(Row(calls, 14, 0, 1024), "");
    EXPECT_NE(Find(calls, "HUD/hud_left"), nullptr);
    EXPECT_NE(Find(calls, "HUD/crosshair"), nullptr);
    EXPECT_EQ(Row(calls, 656, 0, 300), "100");
    std::vector<std::string> texts;
    for (const DrawCall& d : calls) {
        if (d.kind == DrawCall::Text) texts.push_back(d.text + "@" + std::to_string(static_cast<int>(d.y)));
    }
    const std::string loss = w.s->Languages.TXT->Text("MPStats.PacketLoss") + ": 7%";
    // The packet-loss line stands 26 pixels, one font size, below the frame rate, and each line
    // follows its own dark copy one pixel lower.
    EXPECT_THAT(texts, ::testing::ElementsAre("FPS: 30@1", "FPS: 30@0", loss + "@27", loss + "@26"));
    const DrawCall* picture = Find(calls, "HUD/packet_loss");
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::tie(picture->x, picture->y, picture->w), std::make_tuple(1024.0 - 40, 8.0, 32.0));
}

TEST(HudFrame, TheStopsOfThePass) {
    struct Case {
        const char* name;
        std::function<void(HudWorld&)> set;
        // `frames` expects the left frame, `player` the digits of the health counter.
        bool frames, player;
    };
    const Case cases[] = {
        {"demo", [](HudWorld& w) { w.eng.SetDemoPlaying(true); }, false, false},
        {"off", [](HudWorld& w) { w.hud().Enabled = false; }, false, false},
        {"demon", [](HudWorld& w) { w.s->Game.IsDemon = true; }, false, false},
        {"demon with the final boss",
         [](HudWorld& w) {
             w.s->Game.IsDemon = true;
             // With an object of this name in the world, demon mode draws the frames and counters
             // again.
             w.AddObject("Lucifer_001");
         },
         true, true},
    };
    for (const Case& c : cases) {
        HudWorld w;
        RecordingPlayer& p = w.AddLocalPlayer();
        // Modifier, frame rate, vote and speedmeter are switched on before the case makes its own
        // change, so what is absent from the calls was held back by that change.
        p.HasWeaponModifier = true;
        w.hud()._showFPS = true;
        w.s->Game._voteTimeLeft = 3;
        w.s->Tweak.AsTable()->Set("PlayerMove", Value::NewTable());
        w.s->Tweak.AsTable()->Get("PlayerMove").AsTable()->Set("ShowSpeedmeter", true);
        c.set(w);
        auto calls = w.Draw();
        const bool demo = std::string(c.name) == "demo", demon = w.s->Game.IsDemon;
        EXPECT_EQ(Find(calls, "HUD/hud_left") != nullptr, c.frames) << c.name;
        EXPECT_EQ(!Row(calls, 656, 0, 300).empty(), c.player) << c.name;
        // Demon mode draws its own crosshair and the weapon modifier even without the final boss,
        // when the frames and counters are left out. A demo or a disabled HUD shows no modifier.
        EXPECT_EQ(Find(calls, "HUD/crossy/crosshair_demon_morph") != nullptr, demon) << c.name;
        EXPECT_EQ(Find(calls, "HUD/modifier") != nullptr, !demo && std::string(c.name) != "off") << c.name;
        int texts = 0, plain = 0;
        for (const DrawCall& d : calls) {
            texts += d.kind == DrawCall::Text;
            plain += d.kind == DrawCall::Quad && d.texture.empty();
        }
        // The frame rate takes two calls, the dark copy and the text, and the vote line takes one:
        // 2 + 1 = 3, or 2 in a demo.
        EXPECT_EQ(texts, demo ? 2 : 3) << c.name << ": the frame-rate line, and the vote line outside demos";
        EXPECT_EQ(plain, 0) << c.name << ": no speedmeter in demon mode or past a stop";
    }
}

TEST(HudFrame, ANewCrosshairSettingSwapsThePictureInTheNextFrameOnly) {
    HudWorld w;
    w.AddLocalPlayer();
    const MaterialHandle first = w.hud()._matCrosshair;
    // Setting 5 names `cross4`. The draw itself notices the change and releases the old material,
    // whose handle then has no path. The second draw finds the setting unchanged and must keep the
    // handle, or a picture would be loaded in each frame.
    w.s->Cfg.Set("Crosshair", 5);
    auto calls = w.Draw();
    EXPECT_NE(Find(calls, "HUD/crossy/cross4"), nullptr);
    EXPECT_EQ(w.eng.Hud().TexturePath(first), "") << "the old picture is released";
    const MaterialHandle swapped = w.hud()._matCrosshair;
    w.Draw();
    EXPECT_EQ(w.hud()._matCrosshair, swapped);
}

TEST(HudFrame, AScreenOfNoSizeDrawsNothingAndIsLoggedOnce) {
    HudWorld w;
    w.AddLocalPlayer();
    // A frame-rate line and a message are waiting, so an empty list is due to the screen's size
    // and not to having nothing to draw.
    w.hud()._showFPS = true;
    w.hud()._overlayMessage = "x";
    w.eng.SetScreenSize(0, 0);
    EXPECT_THAT(w.Draw(), ::testing::IsEmpty());
    EXPECT_THAT(w.Draw(), ::testing::IsEmpty());
    EXPECT_EQ(LinesWith(w.eng.LogLines(), "screen has no size"), 1);
}

}  // namespace
}  // namespace grim::test
