// The frame-limit choices, the fields of view, the weapons' placement at 95 degrees and the
// render-resolution choices.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "Classes/CWeapon/CWeapon.h"
#include "port/PortWorld.h"

namespace grim::test {
namespace {

// Checks how the port layer builds its frame-rate and render-resolution choices, and how it
// overrides the field of view without losing the player's own. The choices are compared as pairs
// of stored code and visible label, from tables whose rows hold the display, the current setting
// and the expected result. Building the rates also rewrites the stored cap when its entry is
// merged into another. The field-of-view tests follow FOV through repeated calls of Apply and
// through a weapon tick that needs a fixed value for its duration.
struct RatesCase {
    double hz, cap;
    std::vector<std::pair<double, std::string>> entries;
    double capAfter;
};

// The codes -2 and -3 divide the screen's rate, 0 follows it, and 1000 is the entry "Off". A fixed
// rate equal to an earlier entry is left out, and a cap stored with that rate moves to the earlier
// entry's code, so the setting always names a choice on the list.
TEST(PortRates, OfferedRatesMergeIntoEarlierOnesOfTheSameRate) {
    const std::vector<std::pair<double, std::string>> at60 = {{-2, "Screen / 2 (30.0)"},
                                                              {-3, "Screen / 3 (20.0)"},
                                                              {0, "Follow screen"},
                                                              {45, "45 fps"},
                                                              {90, "90 fps"},
                                                              {120, "120 fps"},
                                                              {1000, "Off"}};
    // Takes the list by value, so at60 stays unchanged for the other rows.
    auto with = [](std::vector<std::pair<double, std::string>> v, std::pair<double, std::string> e) {
        v.push_back(std::move(e));
        return v;
    };
    // At 120 Hz, half the screen is 60, so "60 fps" disappears and a cap of 60 becomes -2; "120
    // fps" disappears into "Follow screen". At 144 Hz the divisions give 72 and 48, nothing merges
    // and 60 stays. A cap of 72 on a 60 Hz display matches no entry and is appended with its own
    // label, while 59.95 is close enough to 60 to become 0.
    const RatesCase cases[] = {
        {60, 60, at60, 0},
        {60, 30, at60, -2},
        {120,
         60,
         {{-2, "Screen / 2 (60.0)"},
          {-3, "Screen / 3 (40.0)"},
          {0, "Follow screen"},
          {30, "30 fps"},
          {45, "45 fps"},
          {90, "90 fps"},
          {1000, "Off"}},
         -2},
        {144,
         60,
         {{-2, "Screen / 2 (72.0)"},
          {-3, "Screen / 3 (48.0)"},
          {0, "Follow screen"},
          {30, "30 fps"},
          {45, "45 fps"},
          {60, "60 fps"},
          {90, "90 fps"},
          {120, "120 fps"},
          {1000, "Off"}},
         60},
        {60, 72, with(at60, {72, "72.0 fps"}), 72},
        {60, 59.95, at60, 0},
        {0,
         60,
         {{0, "Follow screen"},
          {30, "30 fps"},
          {45, "45 fps"},
          {60, "60 fps"},
          {90, "90 fps"},
          {120, "120 fps"},
          {1000, "Off"}},
         60},
        {90,
         45,
         {{-2, "Screen / 2 (45.0)"},
          {-3, "Screen / 3 (30.0)"},
          {0, "Follow screen"},
          {60, "60 fps"},
          {120, "120 fps"},
          {1000, "Off"}},
         -2},
        // A rate that cannot be offered counts as 0.
        {std::numeric_limits<double>::quiet_NaN(),
         60,
         {{0, "Follow screen"},
          {30, "30 fps"},
          {45, "45 fps"},
          {60, "60 fps"},
          {90, "90 fps"},
          {120, "120 fps"},
          {1000, "Off"}},
         60},
    };
    PortWorld w;
    CPortMenu& port = w.Install();
    for (const RatesCase& c : cases) {
        // BuildRates reads the cap from Cfg and may replace it, so each row has to set it anew on
        // the shared layer.
        w.s->Cfg.Set("PortFpsCap", c.cap);
        std::vector<std::pair<double, std::string>> got;
        for (const PortRate& e : port.BuildRates(c.hz)) got.emplace_back(e.code, e.label);
        EXPECT_EQ(got, c.entries) << c.hz << " Hz, " << c.cap;
        EXPECT_EQ(w.s->Cfg.Get("PortFpsCap"), Value(c.capAfter)) << c.hz << " Hz, " << c.cap;
    }
    // Building the list changes only Cfg; nothing goes to the host until the settings are sent.
    EXPECT_TRUE(w.Sent().empty());
}

TEST(PortRates, SyncSetsTouchAndRateAndRebuildsTheFrameLimitChoice) {
    PortWorld w;
    CPortMenu& port = w.Install();
    // This pointer is taken before Sync and read after it, so the choice must be rebuilt inside
    // the same item and not replaced by a new one.
    const MenuItem* cap = w.Item("PortOptions", "FpsCap");
    ASSERT_TRUE(cap);
    EXPECT_EQ(PortWorld::List(*cap, "values").size(), 7u);
    w.s->Cfg.Set("PortFpsCap", 60);
    port.Sync(1, 120);
    EXPECT_EQ(w.s->Cfg.Get("PortTouchVisible"), Value(true));
    EXPECT_EQ(port.displayHz, 120);
    EXPECT_EQ(PortWorld::List(*cap, "visible").front(), "Screen / 2 (60.0)");
    // The stored 60 equals half of the new 120 Hz, so Sync moves the cap along with the rebuilt
    // list.
    EXPECT_EQ(w.s->Cfg.Get("PortFpsCap"), Value(-2));
    // Any touch value but 1 hides; a rate of 0 or NaN keeps the one stored.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        port.Sync(2, bad);
        EXPECT_EQ(w.s->Cfg.Get("PortTouchVisible"), Value(false));
        EXPECT_EQ(port.displayHz, 120);
    }
    // The host's call reaches the layer through its callbacks.
    w.eng.PortHost().CallSync(std::nullopt, 90);
    EXPECT_EQ(port.displayHz, 90);
    EXPECT_TRUE(w.Sent().empty());
}

TEST(PortRates, ThePortsFieldOfViewKeepsThePlayersOwnAsItsBase) {
    PortWorld w;
    CPortMenu& port = w.Install();
    EXPECT_EQ(w.s->Cfg.Get("PortBaseFov"), Value(95));
    // Issue row: FOV 100, PortPlayerFov 120, applied 0, the menu open with cameraFOV 100.
    w.s->Cfg.Set("FOV", 100);
    w.s->Cfg.Set("PortPlayerFov", 120);
    w.s->Cfg.Set("PortWeaponFov", 85);
    // The camera equals FOV here, which is the condition for it to follow the port's value to 120.
    w.M().cameraFOV = 100;
    port.Apply();
    // No port value was in force yet, so Apply first stores the current FOV of 100 as the base and
    // only then writes 120. In the other order the player's own value would be lost.
    EXPECT_EQ(w.s->Cfg.Get("PortBaseFov"), Value(100));
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(120));
    EXPECT_EQ(w.M().cameraFOV, 120);
    EXPECT_EQ(w.Sent().front(), "view_weapon/85");

    // While a port value holds, a console change lasts until the next Apply and the base stays.
    w.s->Cfg.Set("FOV", 70);
    w.M().cameraFOV = 50;  // demon mode: the camera differs from FOV and is left alone
    port.Apply();
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(120));
    // While the port's value is in force, FOV is not taken as the base. Otherwise the 70 set above
    // would replace the player's 100.
    EXPECT_EQ(w.s->Cfg.Get("PortBaseFov"), Value(100));
    EXPECT_EQ(w.M().cameraFOV, 50);
    // Back to Default restores the player's own view, not 95.
    w.s->Cfg.Set("PortPlayerFov", 0);
    // Going back to 0 has to restore the base before FOV is read as the player's again, or the 120
    // would become the new base.
    port.Apply();
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(100));
    // On Default, the console's change becomes the base at the next Apply.
    w.s->Cfg.Set("FOV", 105);
    port.Apply();
    EXPECT_EQ(w.s->Cfg.Get("PortBaseFov"), Value(105));
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(105));
}

TEST(PortRates, WeaponsArePlacedAtNinetyFiveDegreesAndThePlayersValueComesBack) {
    PortWorld w;
    std::vector<double> seen;
    bool fail = false;
    Session* s = w.s.get();
    // The replacement has to be in place before Install, so that the layer wraps it and calls it
    // as the kept tick.
    w.s->WeaponClientTick2.Replace([s, &seen, &fail](CWeapon&, double) {
        seen.push_back(s->Cfg.Get("FOV").AsNumber());
        if (fail) throw std::runtime_error("kept tick failed");
    });
    w.Install();
    w.s->Cfg.Set("FOV", 130);
    CWeapon weapon;
    w.s->WeaponClientTick2(weapon, 0.02);
    fail = true;
    // The exception must pass through the wrap, and FOV must be put back on that way out too;
    // otherwise the player would be left at 95.
    EXPECT_THROW(w.s->WeaponClientTick2(weapon, 0.02), std::runtime_error);
    // Both ticks saw 95, the throwing one included, although Cfg held 130 around them.
    EXPECT_EQ(seen, (std::vector<double>{95, 95}));
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(130));
}

// One display, the selected percentage and the choices expected for it. The number in an entry is
// the stored setting, while the label shows the percentage the size really has, so the two can
// differ.
struct ResolutionCase {
    double width, height, selected;
    std::vector<std::pair<double, std::string>> entries;
};

// Sizes are whole multiples of the smallest size with the display's exact proportion. 1600x720 is
// 80 times 20x9: 67% gives 53.6, rounded to 54, so 1080x486, labelled 68%. 1366x768 is only twice
// 683x384, which leaves half and full size. Settings that end at the same size share one entry,
// stored as 25, or as 60 when 60 is selected. 1021x767 cannot be reduced, so only full size
// remains.
TEST(PortRates, RenderResolutionsFollowTheDisplaysProportion) {
    const ResolutionCase cases[] = {
        {1920,
         1080,
         100,
         {{25, "480x270 (25%)"},
          {33, "640x360 (33%)"},
          {40, "768x432 (40%)"},
          {50, "960x540 (50%)"},
          {60, "1152x648 (60%)"},
          {67, "1280x720 (67%)"},
          {75, "1440x810 (75%)"},
          {85, "1632x918 (85%)"},
          {90, "1728x972 (90%)"},
          {100, "1920x1080 (100%)"}}},
        {1600,
         720,
         100,
         {{25, "400x180 (25%)"},
          {33, "520x234 (33%)"},
          {40, "640x288 (40%)"},
          {50, "800x360 (50%)"},
          {60, "960x432 (60%)"},
          {67, "1080x486 (68%)"},
          {75, "1200x540 (75%)"},
          {85, "1360x612 (85%)"},
          {90, "1440x648 (90%)"},
          {100, "1600x720 (100%)"}}},
        {1366, 768, 100, {{25, "683x384 (50%)"}, {100, "1366x768 (100%)"}}},
        {1366, 768, 60, {{60, "683x384 (50%)"}, {100, "1366x768 (100%)"}}},
        {1, 99999, 100, {{100, "1x99999 (100%)"}}},
        {1021, 767, 100, {{100, "1021x767 (100%)"}}},
    };
    for (const ResolutionCase& c : cases) {
        // The display's size is passed in before the installation, so each row needs a world of
        // its own.
        PortWorld w;
        w.SetValues({{"displayWidth", c.width}, {"displayHeight", c.height}, {"renderScale", c.selected}});
        w.Install();
        const MenuItem* scale = w.Item("PortOptions", "RenderScale");
        ASSERT_TRUE(scale);
        EXPECT_EQ(scale->Type(), MenuItemTypes::TextButtonEx);
        const auto values = PortWorld::List(*scale, "values"), labels = PortWorld::List(*scale, "visible");
        std::vector<std::pair<double, std::string>> got;
        // Stops at the shorter list, so unequal lengths fail the comparison instead of reading
        // past the end.
        for (std::size_t i = 0; i < values.size() && i < labels.size(); ++i)
            got.emplace_back(std::stod(values[i]), labels[i]);
        EXPECT_EQ(got, c.entries) << c.width << "x" << c.height;
        // The video screen's resolution item is the same choice under its new name.
        const MenuItem* general = w.Item("VideoOptions", "GeneralTab");
        ASSERT_TRUE(general);
        EXPECT_FALSE(general->items.Has("Resolution"));
        const MenuItem* res = general->items.Find("RenderResolution");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->Text("option"), "PortRenderScale");
        EXPECT_EQ(PortWorld::List(*res, "visible"), labels);
        EXPECT_EQ(res->Get("applyRequired"), Value(false));
    }
}

TEST(PortRates, ADisplayWithoutASizeKeepsTheSliderAndTheVideoScreen) {
    // The zero and negative sizes count as unknown, while 1e20 is rejected and replaced by the
    // default size, so only that row gets the list of resolutions.
    for (const auto& [wd, ht] : {std::pair{0.0, 0.0}, std::pair{-5.0, 768.0}, std::pair{1e20, 768.0}}) {
        PortWorld w;
        w.SetValues({{"displayWidth", wd}, {"displayHeight", ht}});
        w.Install();
        const bool defaulted = wd == 1e20;  // beyond what the host can mean: the default size
        EXPECT_EQ(w.Item("PortOptions", "RenderScale")->Type(),
                  defaulted ? MenuItemTypes::TextButtonEx : MenuItemTypes::Slider)
            << wd;
        // The video screen keeps its own Resolution item exactly when the slider stays; the two
        // must change together.
        EXPECT_EQ(w.Item("VideoOptions", "GeneralTab")->items.Has("Resolution"), !defaulted) << wd;
    }
}

}  // namespace
}  // namespace grim::test
