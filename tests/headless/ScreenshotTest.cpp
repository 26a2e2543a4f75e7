// Screenshots of the headless engine: the written file decodes as a PNG of the screen's size that
// shows the plan and the frame's HUD where they belong, a run gives the same bytes again, and
// every bad home folder or screen is refused with a log line and nothing written.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessTestSupport.h"
#include "headless/HeadlessEngine.h"
#include "headless/Screenshot.h"

namespace grim::test {
namespace {

namespace fs = std::filesystem;
using headless::Rgb;

// A small level: one box from (-10, 0, -10) to (10, 1, 10), two linked waypoints and a floor.
constexpr const char* kMap =
    "box -10 0 -10 20 1 20\n"
    "floor 0\n"
    "waypoint A -8 0 -8\n"
    "waypoint B 8 0 -8\n"
    "link A B\n";

// Pixels lie row by row from the top, three bytes each with no padding between rows. At checks no
// range, so callers must stay inside width and height.
struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb At(int x, int y) const {
        // In a picture 200 wide, (117, 41) is pixel 41 * 200 + 117 = 8317, whose red byte is at
        // 24951.
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Uses libpng's simplified reader in two steps: the first reads the header and the second the
// pixels. Bytes that are not a PNG, empty ones included, give nullopt.
std::optional<Decoded> DecodePng(const std::string& bytes) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return std::nullopt;
    // Set after the header is read, because that step fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    img.format = PNG_FORMAT_RGB;
    Decoded d;
    d.width = static_cast<int>(img.width), d.height = static_cast<int>(img.height);
    d.rgb.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 asks libpng for tightly packed rows, which is the layout At counts on.
    if (!png_image_finish_read(&img, nullptr, d.rgb.data(), 0, nullptr)) return std::nullopt;
    return d;
}

// A file that cannot be opened reads as an empty string, so a caller that compares contents must
// rule that out first.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frames whose tick asks for a screenshot when told to and whose last step draws `hud`.
struct ShotGame final : FrameCallbacks {
    explicit ShotGame(headless::HeadlessEngine& e) : eng(e) {}
    void Game_Tick(double) override {
        // The request is made inside the tick, and the flag is cleared at once, so one Shoot asks
        // for one picture and later frames ask for none.
        if (shoot) eng.Input().TakeScreenshot();
        shoot = false;
    }
    void Game_Tick2(double) override {}
    void Game_Tick3(double) override {}
    void Game_Render(double) override {}
    void Game_PostRender(double) override {
        // An empty function means a frame without a HUD; calling it unchecked would throw.
        if (hud) hud(eng.Hud());
    }
    void Game_GC() override {}
    headless::HeadlessEngine& eng;
    bool shoot = false;
    std::function<void(headless::HeadlessHud&)> hud;
};

// An engine on the small level, a player at (5, 1.5, 2.5) and a screen of 200 by 100.
struct ShotWorld {
    ShotWorld() {
        Write(data.path() / "Maps/test.map", kMap);
        // An EXPECT, since gtest's fatal ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(eng.World().LoadMap("../Data/Maps/test.map"));
        eng.SetScreenSize(200, 100);
        player = eng.CreatePlayer("hero", true);
        eng.Entity().SetPosition(player, {5, 1.5, 2.5});
        game.hud = [](headless::HeadlessHud& h) {
            // Covers x 150 to 170 and y 70 to 80, and the panel below covers 10 to 20 and 80 to
            // 90; the first test reads the middle of each.
            h.DrawQuadRGBA(NoMaterial, 150, 70, 20, 10, 255, 0, 0, 255);
            h.SetTextureSize("HUD/panel", 16, 16);
            h.DrawQuad(h.GetMaterial("HUD/panel"), 10, 80, 10, 10);
            h.PrintXY(-1, 2, "FPS: 60", "timesbd", 255, 255, 255, 12);
        };
    }
    // Runs a frame that asks for a screenshot; the home folder's path of the file it wrote.
    std::string Shoot() {
        game.shoot = true;
        eng.RunFrame(game, 1.0 / 30);
        // Stays empty when the first shot is refused, which the tests of bad folders and screens
        // rely on.
        return eng.ScreenshotWriter().LastFile();
    }
    std::string Log() const { return LogText(eng); }
    // Member order matters: the folders must exist before the engine is built on their paths, and
    // the engine before the game that keeps a reference to it. Destruction runs the other way
    // round.
    TempDir data, home;
    headless::HeadlessEngine eng{data.path(), home.path()};
    ShotGame game{eng};
    EntityHandle player = NoEntity;
};

TEST(Screenshot, TheFileShowsThePlayerOnThePlanAndTheHudWhereItWasDrawn) {
    ShotWorld w;
    const std::string name = w.Shoot();
    ASSERT_EQ(name, "Screenshots/shot_20000101_0001.png") << w.Log();
    // The name is relative to the home folder, so it is joined to that path to be read.
    const auto png = DecodePng(ReadBytes(w.home.path() / name));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 200);
    EXPECT_EQ(png->height, 100);
    // The box spans 20 m on each axis: 68 pixels of height left inside the margins give 3.4 pixels
    // a metre, centred; (5, 2.5) is 17 pixels right of the centre and 8.5 up.
    EXPECT_EQ(png->At(117, 41), headless::kPlayerColour);
    // The middle of the red quad, and on the next line the middle of the textured one, which is
    // expected in the flat colour TextureColour gives for its name.
    EXPECT_EQ(png->At(160, 75), (Rgb{255, 0, 0}));
    EXPECT_EQ(png->At(15, 85), headless::TextureColour("HUD/panel"));
    // Inside the box, away from every mark.
    EXPECT_NE(png->At(70, 60), headless::kPlayerColour);
    EXPECT_NE(png->At(70, 60), (Rgb{255, 0, 0}));
    EXPECT_NE(w.Log().find("Screenshot saved: " + name + " (200 x 100)"), std::string::npos);
}

TEST(Screenshot, TheSameRunGivesTheSameBytesAndEachShotANewFile) {
    // Each call builds a world with new folders and a new engine, so equal bytes cannot come from
    // state or files shared between the two runs.
    auto run = [] {
        ShotWorld w;
        w.Shoot();
        w.eng.RunFrame(w.game, 1.0 / 30);  // a frame without a request writes nothing
        // Number 2 also shows that the plain frame in between used up no number.
        const std::string second = w.Shoot();
        EXPECT_EQ(second, "Screenshots/shot_20000101_0002.png");
        EXPECT_EQ(w.eng.ScreenshotWriter().Saved(), 2);
        return std::pair{ReadBytes(w.home.path() / "Screenshots/shot_20000101_0001.png"),
                         ReadBytes(w.home.path() / second)};
    };
    const auto a = run(), b = run();
    // Without this check, two files that were both missing would read as empty and pass as equal.
    ASSERT_FALSE(a.first.empty());
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
}

TEST(Screenshot, ANameTakenIsSkippedAndLeftAsItWas) {
    ShotWorld w;
    // Planted before the first shot, so the writer meets a taken name at its very first number and
    // has to move on to the next.
    Write(w.home.path() / "Screenshots/shot_20000101_0001.png", "mine");
    EXPECT_EQ(w.Shoot(), "Screenshots/shot_20000101_0002.png");
    EXPECT_EQ(ReadBytes(w.home.path() / "Screenshots/shot_20000101_0001.png"), "mine");
}

TEST(Screenshot, ABadHomeFolderIsRefusedAndNothingIsWrittenOutside) {
    struct Case {
        const char* what;
        // Called before the first shot, so the writer finds the bad entry already in place of the
        // folder it needs.
        std::function<void(const fs::path& home, const fs::path& outside)> plant;
    };
    const Case cases[] = {
        {"Screenshots is a file", [](const fs::path& home, const fs::path&) { Write(home / "Screenshots", "x"); }},
        {"Screenshots is a link that leads out",
         [](const fs::path& home, const fs::path& outside) {
             fs::create_directory_symlink(outside, home / "Screenshots");
         }},
    };
    for (const Case& c : cases) {
        ShotWorld w;
        // A separate folder as the link's target: if the writer followed the link, its file would
        // turn up here and the folder would no longer be empty.
        TempDir outside;
        c.plant(w.home.path(), outside.path());
        EXPECT_EQ(w.Shoot(), "") << c.what;
        EXPECT_EQ(w.eng.ScreenshotWriter().Refused(), 1) << c.what;
        EXPECT_NE(w.Log().find("Screenshot not saved: "), std::string::npos) << c.what;
        EXPECT_TRUE(fs::is_empty(outside.path())) << c.what;
    }
}

TEST(Screenshot, AScreenOfNoPixelsIsRefusedAndAHugeOneDrawnWithinTheBound) {
    struct Case {
        int w, h;
        // The size expected of the decoded file. For 100000 by 1000 the longer side is cut to the
        // bound and the shorter shrinks in proportion, to 41.
        int pictureW, pictureH;  // 0: refused
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {-5, 100, 0, 0},
        {100000, 1000, headless::kMaxPictureSide, 41},
        {100000, 100000, 0, 0},  // checked for its bound only, below
    };
    for (const Case& c : cases) {
        ShotWorld w;
        w.eng.SetScreenSize(c.w, c.h);
        // Picks the last case alone, as 0 by 0 has equal sides too but is not above the bound. It
        // draws straight into a picture, without a frame or a file, and expects false together
        // with a picture that has both sides at the bound.
        if (c.w == c.h && c.w > headless::kMaxPictureSide) {
            headless::Picture p;
            const headless::SceneParts scene{w.eng.Geometry(), w.eng.Waypoints(), w.eng.Store(), w.eng.Paths(),
                                             w.eng.Hud()};
            EXPECT_FALSE(headless::DrawScreenshot(scene, c.w, c.h, p));
            EXPECT_EQ(p.width, headless::kMaxPictureSide);
            EXPECT_EQ(p.height, headless::kMaxPictureSide);
            continue;
        }
        const std::string name = w.Shoot();
        if (c.pictureW == 0) {
            EXPECT_EQ(name, "") << c.w << "x" << c.h;
            EXPECT_NE(w.Log().find("Screenshot not saved: the screen is"), std::string::npos);
            // The refusal has to come before the folder is made, so not even an empty Screenshots
            // may be left behind.
            EXPECT_FALSE(fs::exists(w.home.path() / "Screenshots")) << c.w << "x" << c.h;
            continue;
        }
        const auto png = DecodePng(ReadBytes(w.home.path() / name));
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, c.pictureW);
        EXPECT_EQ(png->height, c.pictureH);
    }
}

TEST(Screenshot, ALevelOfManyObjectsAndWildValuesStillGivesItsPicture) {
    ShotWorld w;
    // Lays the entities out in rows of 300, with x from -150 to 149 and z from -150 to 183, so
    // most stand far outside the 20 m box. The integer division i / 300 is the row number.
    for (int i = 0; i < 100000; ++i) {
        const EntityHandle e = w.eng.Entity().Create(ETypes::Model, "m", "Ghoul_" + std::to_string(i) + ":Script", 1);
        w.eng.Entity().SetPosition(e, {static_cast<double>(i % 300) - 150, 0, static_cast<double>(i / 300) - 150});
        // Every hundredth entity, 1000 in all, gets a body and is marked as a monster, so the plan
        // has both kinds to deal with.
        if (i % 100 == 0) {
            w.eng.Entity().PO_Create(e, BodyTypes::Simple, 1, ECollisionGroups::Normal);
            w.eng.Entity().PO_SetMonsterType(e);
        }
        w.eng.World().AddEntity(e);
    }
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Takes the place of the default HUD and holds inf and nan by reference, so it must run while
    // this test's locals live, as it does in Shoot.
    w.game.hud = [&](headless::HeadlessHud& h) {
        // Corners this far out do not fit an int, and converting such a double is undefined in
        // C++, so the drawing has to clip before it turns them into pixels.
        h.DrawQuadRGBA(NoMaterial, -1e300, -1e300, 1e308, 1e308, 10, 20, 30, 128);
        h.DrawQuadRotated(h.GetMaterial("HUD/arrow"), nan, 5, inf, 5, 1e30, 0, 0);
        // Ten thousand control characters, colour channels outside 0 to 255 and a huge font size,
        // starting far left of the screen.
        h.PrintXY(-1e12, 10, std::string(10000, '\x01'), "f", 999, -4, 3, 1 << 30);
        h.DrawBossHealth(nan);
        h.DrawBorder(0, 0, 1e200, -1e200);
    };
    const std::string name = w.Shoot();
    const auto png = DecodePng(ReadBytes(w.home.path() / name));
    // The size is all that is checked: what such values look like is left open, but the picture
    // must be finished and decode.
    ASSERT_TRUE(png) << w.Log();
    EXPECT_EQ(png->width, 200);
    EXPECT_EQ(png->height, 100);
}

}  // namespace
}  // namespace grim::test
