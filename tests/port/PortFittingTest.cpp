// The widescreen HUD fitting: the placement of one quad by its group, the screens and quads that
// keep their place, the HUD's frame fitted call by call with the argument counts kept, the
// statistics rows left unfitted, and the hit-blur world with the hit processes routed to it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "HUD/HudWorld.h"
#include "HUD/StatsPanels.h"
#include "port/PortFitting.h"
#include "port/PortMenu.h"
#include "port/PortSteps.h"
#include "stock/PlayerHit.h"
#include "stock/Templates.h"

namespace grim::test {
namespace {

using headless::DrawCall;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Quads are given in screen pixels. The two fitted fields stay 0 in the cases that expect no move,
// where the test compares with x and width instead.
struct Placement {
    const char* what;
    double sw, sh, x, width;
    double fittedX = 0, fittedWidth = 0;
};

// The HUD grid is 1024 by 768, so at 1280x720 a grid unit is drawn 1.25 pixels wide and becomes
// 0.9375 wide once fitted. The quad's middle on the grid picks the group: below 256 left, above
// 768 right, otherwise centre. The offset from that group's anchor is kept in grid units. For x
// 1125 and width 125 the quad starts at grid 900 with its middle at 950, so it goes right: 1280 +
// (900 - 1024) * 0.9375 = 1163.75.
TEST(FitQuad, EachGroupKeepsItsOffsetAtTheHeightsScale) {
    // The boundary cases are 100 grid units wide, so grid 206 has its middle at exactly 256 and
    // grid 718 at exactly 768, and both still count as centre. At grid 205 the middle is 255,
    // which keeps the offset from the left edge.
    const Placement cases[] = {
        {"left, 1280x720", 1280, 720, 12.5, 125, 9.375, 93.75},
        {"right, 1280x720: 116.25 from the edge", 1280, 720, 1125, 125, 1163.75, 93.75},
        {"centre, 1280x720: still centred on 640", 1280, 720, 577.5, 125, 593.125, 93.75},
        {"right, 1600x720", 1600, 720, 1406.25, 156.25, 1483.75, 93.75},
        {"centre exactly at grid 256 is centre", 1280, 720, 206 * 1.25, 125, 353.125, 93.75},
        {"centre exactly at grid 768 is centre", 1280, 720, 718 * 1.25, 125, 833.125, 93.75},
        {"just left of 256", 1280, 720, 205 * 1.25, 125, 205 * 0.9375, 93.75},
        {"a quad reaching off the left edge", 1280, 720, -50 * 1.25, 125, -50 * 0.9375, 93.75},
    };
    for (const Placement& c : cases) {
        double x = c.x, w = c.width;
        EXPECT_TRUE(FitQuad(c.sw, c.sh, x, w, nullptr)) << c.what;
        EXPECT_DOUBLE_EQ(x, c.fittedX) << c.what;
        EXPECT_DOUBLE_EQ(w, c.fittedWidth) << c.what;
    }
}

// The pivot is rescaled like the width: 62.5 / 1.25 = 50 grid units, times 0.9375 gives 46.875.
// Leaving it at 62.5 would turn the narrowed quad about a point away from its middle.
TEST(FitQuad, TheRotatedPivotMovesWithItsQuad) {
    double x = 12.5, w = 125, pivot = 62.5;
    ASSERT_TRUE(FitQuad(1280, 720, x, w, &pivot));
    EXPECT_DOUBLE_EQ(x, 9.375);
    EXPECT_DOUBLE_EQ(w, 93.75);
    EXPECT_DOUBLE_EQ(pivot, 46.875);
    // A pivot that is no number stays as it is; the quad still moves.
    double nx = 12.5, nw = 125, np = kNaN;
    ASSERT_TRUE(FitQuad(1280, 720, nx, nw, &np));
    EXPECT_DOUBLE_EQ(nx, 9.375);
    EXPECT_TRUE(std::isnan(np));
}

// 1366x1024 has a ratio of about 1.33398, a hair over 4:3, so the test for a wide screen must
// leave some slack. Quads of 900 and 1024 grid units stay stretched across the wide screen. A
// refusal must leave both x and width as they came in.
TEST(FitQuad, NarrowScreensFullWidthQuadsAndBadValuesKeepTheirPlace) {
    const Placement cases[] = {
        {"4:3", 1024, 768, 12.5, 125},
        {"800x600", 800, 600, 100, 50},
        {"5:4", 1280, 1024, 100, 50},
        {"1366x1024, about 1.334", 1366, 1024, 100, 50},
        {"900 grid units wide", 1280, 720, 0, 900 * 1.25},
        {"1024 grid units wide", 1280, 720, 0, 1280},
        {"no width", 1280, 720, 100, 0},
        {"negative width", 1280, 720, 100, -5},
        {"x no number", 1280, 720, kNaN, 50},
        {"width infinite", 1280, 720, 10, kInf},
        {"a 0x0 screen", 0, 0, 10, 50},
        {"a 1x99999 screen", 1, 99999, 10, 50},
        {"a negative screen", -1280, 720, 10, 50},
        {"huge x", 1280, 720, 1e300, 50},
    };
    for (const Placement& c : cases) {
        double x = c.x, w = c.width;
        const bool fitted = FitQuad(c.sw, c.sh, x, w, nullptr);
        // A huge x is fitted, but to a finite place: nothing else may come out of it.
        if (fitted) {
            EXPECT_TRUE(std::isfinite(x) && std::isfinite(w)) << c.what;
            continue;
        }
        // NaN never equals itself, so an untouched NaN needs the second half of the condition.
        EXPECT_TRUE(x == c.x || (std::isnan(x) && std::isnan(c.x))) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
    }
}

// One HUD frame of a player with the panel weapon, drawn on a given screen, fitted or not.
struct FitWorld : HudWorld {
    // The screen size is set before the player is added and the fitting installed. EXPECT is used
    // because gtest's ASSERT macros return from the function, which a constructor does not allow.
    FitWorld(int w, int h, bool fit) {
        eng.SetScreenSize(w, h);
        AddPlayerWithPanel();
        if (fit) {
            EXPECT_TRUE(FitHud(*s, hudFit));
        }
    }
    // Holds the fitting alive: once installed, the HUD's HudEnv is a plain pointer to the HUD
    // member inside this object, so it must last for as long as the HUD draws.
    std::shared_ptr<PortHudFit> hudFit;
};

bool IsQuad(const DrawCall& d) {
    return d.kind == DrawCall::Quad;
}

// Two identical worlds draw the same frame, one without the fitting. Running FitQuad over each
// quad of the plain frame gives the expected frame, so the calls must match one to one and in
// order. Height, y, text and argument count have to come through unchanged.
TEST(HudFitting, EveryQuadOfTheFrameIsFittedAndNothingElseChanges) {
    struct Screen {
        int w, h;
    };
    for (const Screen sc : {Screen{1280, 720}, Screen{2400, 1080}, Screen{1024, 768}, Screen{1366, 1024}}) {
        FitWorld plain(sc.w, sc.h, false), fitted(sc.w, sc.h, true);
        const std::vector<DrawCall> before = plain.Draw(), after = fitted.Draw();
        ASSERT_EQ(before.size(), after.size()) << sc.w;
        int moved = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const DrawCall &b = before[i], &a = after[i];
            SCOPED_TRACE(std::string(b.call) + " " + b.texture + " at " + std::to_string(sc.w));
            EXPECT_EQ(a.call, std::string_view(b.call));
            EXPECT_EQ(a.argc, b.argc);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.h, b.h);
            EXPECT_EQ(a.text, b.text);
            double x = b.x, w = b.w, px = b.px;
            // Only DrawQuadRotated carries a pivot, so for the other quads px is expected to stay
            // as drawn. Calls that are not quads keep their x and width too.
            if (IsQuad(b)) FitQuad(sc.w, sc.h, x, w, std::string_view(b.call) == "DrawQuadRotated" ? &px : nullptr);
            EXPECT_DOUBLE_EQ(a.x, x);
            EXPECT_DOUBLE_EQ(a.w, w);
            EXPECT_DOUBLE_EQ(a.px, px);
            moved += a.x != b.x;
        }
        // The wide screens move the frames and the weapon's panel; the narrow ones nothing.
        if (sc.w * 3 > sc.h * 4 + 100) {
            EXPECT_GT(moved, 0) << sc.w;
        } else {
            EXPECT_EQ(moved, 0) << sc.w;
        }
    }
}

// The icons are drawn from the game's PostRender and not from the HUD's own frame, yet they must
// be fitted as well. The second half checks that a repeated FitHud returns false and keeps the
// first object, since HudEnv already points into it.
TEST(HudFitting, TheGamesPostRenderIconsAreFittedAndAnotherInstallationDoesNothing) {
    FitWorld w(1280, 720, true);
    w.s->Game.GCIconsDraw = true;
    w.s->Game.GCCount = 1;
    w.s->Game.GCIcons[0] = w.eng.Hud().GetMaterial("HUD/gcard");
    w.eng.Hud().BeginFrame();
    w.s->Game.PostRender(1.0 / 30);
    const std::vector<DrawCall> icons = HudWorld::WithTexture(w.eng.FrameDrawCalls(), "HUD/gcard");
    ASSERT_EQ(icons.size(), 1u);
    // Grid 482, 55 wide: centre group.
    EXPECT_DOUBLE_EQ(icons[0].x, 640 + (482 - 512) * 0.9375);
    EXPECT_DOUBLE_EQ(icons[0].w, 55 * 0.9375);
    EXPECT_EQ(icons[0].argc, 9);

    const PortHudFit* first = w.hudFit.get();
    EXPECT_FALSE(FitHud(*w.s, w.hudFit));
    EXPECT_EQ(w.hudFit.get(), first);
    EXPECT_EQ(w.s->Hud.HudEnv, &first->HUD);
}

// The fitting sits in the library the HUD reaches through Lib(), not in the engine's own HUD
// interface. The same quad therefore stays at 12.5 through the engine and lands at 9.375 through
// Lib().
TEST(HudFitting, CodeOutsideTheHudDrawsUnfitted) {
    FitWorld w(1280, 720, true);
    w.eng.Hud().BeginFrame();
    w.s->E.hud->DrawQuad(NoMaterial, 12.5, 0, 125, 10);
    w.s->Hud.Lib().DrawQuad(NoMaterial, 12.5, 0, 125, 10);
    const auto calls = w.eng.Hud().DrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].x, 12.5);
    EXPECT_EQ(calls[1].x, 9.375);
}

// The row asks for its star, so that the statistics test has a star quad to find in the drawn
// frame.
StatLine StarLine() {
    StatLine l;
    l.index = 5, l.name = "Armor", l.value = 3, l.total = 3, l.star = true;
    return l;
}

// Both row functions are run in both worlds, and the quads must agree exactly, without FitQuad
// being applied to the expected side. The off flag suspends the fitting during a row and must be
// cleared again afterwards.
TEST(HudFitting, StatisticsRowsDrawUnfitted) {
    FitWorld plain(1280, 720, false), fitted(1280, 720, true);
    for (bool map : {false, true}) {
        std::vector<DrawCall> drawn[2];
        FitWorld* worlds[2] = {&plain, &fitted};
        for (int i = 0; i < 2; ++i) {
            CHud& hud = worlds[i]->hud();
            worlds[i]->eng.Hud().BeginFrame();
            (map ? hud.DrawSingleStat2 : hud.DrawSingleStat)(hud, StarLine());
            drawn[i] = worlds[i]->eng.FrameDrawCalls();
        }
        ASSERT_EQ(drawn[0].size(), drawn[1].size());
        ASSERT_FALSE(HudWorld::WithTexture(drawn[1], "HUD/gwiazdka").empty());
        for (std::size_t k = 0; k < drawn[0].size(); ++k) {
            EXPECT_EQ(drawn[0][k].x, drawn[1][k].x) << map << " " << drawn[0][k].texture;
            EXPECT_EQ(drawn[0][k].w, drawn[1][k].w) << map;
        }
        EXPECT_FALSE(fitted.hudFit->off);
    }
}

// The off flag has to be restored on the way out of an exception too, or one failing row would
// leave the rest of the HUD unfitted.
TEST(HudFitting, AFailingRowLeavesTheFittingOn) {
    // The world starts unfitted so that the failing row is in place before FitHud wraps it. The
    // lambda captures the world by reference, because hudFit is still empty here and is filled
    // only by the later FitHud call.
    FitWorld w(1280, 720, false);
    std::vector<bool> offDuringRow;
    w.hud().DrawSingleStat.Replace([&](CHud&, const StatLine&, const StatLineOp&) {
        offDuringRow.push_back(w.hudFit->off);
        throw std::runtime_error("row");
    });
    ASSERT_TRUE(FitHud(*w.s, w.hudFit));
    EXPECT_THROW(w.hud().DrawSingleStat(w.hud(), StarLine()), std::runtime_error);
    EXPECT_THAT(offDuringRow, ::testing::ElementsAre(true));
    EXPECT_FALSE(w.hudFit->off);
    // The frame after still fits.
    w.eng.Hud().BeginFrame();
    w.hud().Lib().DrawQuad(NoMaterial, 12.5, 0, 125, 10);
    EXPECT_EQ(w.eng.Hud().DrawCalls()[0].x, 9.375);
}

// ---- the hit blur ----

struct BlurWorld : HudWorld {
    BlurWorld() : world(*s->E.world, s->Cfg) {}
    // Picks the blend calls out of everything the engine's world has recorded so far. The list
    // keeps growing through a test, so later checks see the earlier calls as well.
    std::vector<std::string> Targets() {
        std::vector<std::string> out;
        for (const std::string& c : eng.World().Calls())
            if (c.rfind("SetRenderTarget", 0) == 0) out.push_back(c);
        return out;
    }
    PortWorld world;
};

// With the switch off, a call with a target other than 0 goes out as target 0 with all its
// arguments zeroed. A call that already has target 0 passes with its own arguments. An unset
// switch counts as off, as the case with target 3 shows.
TEST(HitBlur, TheWorldHoldsTheBlendBackWhileTheSwitchIsOff) {
    struct Case {
        Value blur;
        int target;
        const char* expected;
    } cases[] = {
        {true, 1, "SetRenderTarget(1, 0.5, 2, 3, 4, 5, 6, 7)"},
        {false, 1, "SetRenderTarget(0, 0, 0, 0, 0, 0, 0, 0)"},
        {false, 0, "SetRenderTarget(0, 0.5, 2, 3, 4, 5, 6, 7)"},
        {Value(), 3, "SetRenderTarget(0, 0, 0, 0, 0, 0, 0, 0)"},
    };
    for (const Case& c : cases) {
        BlurWorld w;
        w.s->Cfg.Set("PortDamageBlur", c.blur);
        w.world.SetRenderTarget(c.target, {0.5, 2, 3, 4, 5, 6, 7});
        EXPECT_THAT(w.Targets(), ::testing::ElementsAre(c.expected)) << c.target;
    }
    // Calls other than SetRenderTarget must reach the engine's world unchanged.
    BlurWorld w;
    w.world.SetFarClipDist(300);
    EXPECT_THAT(w.eng.World().Calls(), ::testing::Contains("SetFarClipDist(300)"));
}

// The layer installed with its hit-blur step, the hit process's template loaded.
struct InstalledBlurWorld : BlurWorld {
    // The templates are loaded before the installation so that the record itself can be routed.
    // TStomp has the same C++ class under another key, which shows that the key decides which
    // processes are routed.
    InstalledBlurWorld() {
        s->Templates.Add("TPlayerHit.CProcess", std::make_unique<TPlayerHit>());
        s->Templates.Add("TStomp.CProcess", std::make_unique<TPlayerHit>());
        s->PortMenu = std::make_unique<CPortMenu>(*s);
        InstallHitBlur(*s, Port());
    }
    CPortMenu& Port() { return *s->PortMenu; }
};

// The clone's blur calls go through the layer's world, which reads the switch at each call, so
// changing the setting takes effect on a process already running. The hit itself is still counted
// and its direction kept while the blur is off.
TEST(HitBlur, ClonedHitProcessesBlurAsTheSwitchSaysAndStillShake) {
    InstalledBlurWorld w;
    std::unique_ptr<CObject> other = w.s->Templates.CloneTemplate("TStomp.CProcess");
    EXPECT_FALSE(static_cast<TPlayerHit&>(*other)._portHit);
    std::unique_ptr<CObject> made = w.s->Templates.CloneTemplate("TPlayerHit.CProcess");
    auto& hit = dynamic_cast<TPlayerHit&>(*made);
    EXPECT_TRUE(hit._portHit);
    // Cloning has already routed this process, so a second wrap must report false.
    EXPECT_FALSE(WrapHit(hit, *w.Port().World));
    hit.SetContext(w.s.get());

    w.s->Cfg.Set("PortDamageBlur", false);
    hit.Add(1, 4, -2);
    hit.Tick(0.1);
    EXPECT_THAT(w.Targets(), ::testing::ElementsAre("SetRenderTarget(0, 0, 0, 0, 0, 0, 0, 0)"));
    EXPECT_EQ(hit.Hits, 1);
    EXPECT_EQ(hit.LastX, 4);

    w.s->Cfg.Set("PortDamageBlur", true);
    hit.Tick(0.1);
    hit.Delete();
    // Three calls in all: the zeroed one from the tick with the switch off, the real blend with
    // target 1, and the reset to 0 made by Delete.
    const std::vector<std::string> targets = w.Targets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[1].rfind("SetRenderTarget(1, ", 0), 0u);
    EXPECT_EQ(targets[2], "SetRenderTarget(0, 0, 0, 0, 0, 0, 0, 0)");
}

TEST(HitBlur, TheClassRecordIsRoutedAndASecondInstallationWrapsNothingAgain) {
    InstalledBlurWorld w;
    auto* record = dynamic_cast<TPlayerHit*>(w.s->Templates.FindLoaded("TPlayerHit.CProcess"));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->_portHit);
    EXPECT_EQ(record->WorldEnv, w.Port().World.get());

    // A clone counts the calls of the cloning before the layer's: once per clone after a
    // second installation too.
    int cloned = 0;
    // This replaces the cloning step the layer saved and calls first. It must use
    // BaseCloneTemplate, because CloneTemplate would come back through the layer into this lambda
    // without end.
    w.Port().CloneTemplate = [&cloned, &w](std::string_view key) {
        ++cloned;
        return w.s->Templates.BaseCloneTemplate(key);
    };
    const PortWorld* world = w.Port().World.get();
    InstallHitBlur(*w.s, w.Port());
    EXPECT_EQ(w.Port().World.get(), world);
    EXPECT_TRUE(w.s->Templates.CloneTemplate("TPlayerHit.CProcess"));
    EXPECT_EQ(cloned, 1);
}

// A record under the hit process's key may have another class. Installing must then leave it
// alone, while cloning still works and a missing key still gives a null pointer.
TEST(HitBlur, RecordsThatAreNoHitProcessAreLeftAlone) {
    BlurWorld w;
    CObject plain;
    EXPECT_FALSE(WrapHit(plain, w.world));
    w.s->Templates.Add("TPlayerHit.CProcess", std::make_unique<CObject>());
    w.s->PortMenu = std::make_unique<CPortMenu>(*w.s);
    InstallHitBlur(*w.s, *w.s->PortMenu);
    EXPECT_NE(w.s->Templates.CloneTemplate("TPlayerHit.CProcess"), nullptr);
    EXPECT_EQ(w.s->Templates.CloneTemplate("Missing.CProcess"), nullptr);
}

}  // namespace
}  // namespace grim::test
