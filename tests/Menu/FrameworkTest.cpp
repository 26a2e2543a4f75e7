// The menu framework and library: completing and building items, the common buttons, in-game
// items, the key table, lists and the library's callbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "Menu/MenuWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using T = MenuItemTypes;

// A screen of the given items, registered under its name.
MenuScreenRef Screen(CGrimMenu& m, const std::string& name,
                     std::initializer_list<std::pair<std::string, MenuItemRef>> items) {
    // The map shares its item pointers with the caller, and the screen is returned after it is
    // registered. A test can therefore still change the screen or an item, and the next activation
    // works from the changed record.
    auto sc = std::make_shared<MenuScreen>(name);
    for (const auto& [n, it] : items) sc->items->Set(n, it);
    m.AddScreen(sc);
    return sc;
}

// Show clears the call record, so an empty list proves that neither setter on an unknown name
// reached the record. The setting 0.45 comes back from the slider as 45, that is 0.45 times 100,
// and the float flag tells the reader to divide again.
TEST(MenuLibrary, MissingNamesChangeNothingAndFractionalSlidersHoldHundredths) {
    MenuWorld w;
    // Settings go in before Show, because items take their values while the screen is built.
    w.s->Cfg.Set("Gamma", 0.45);
    w.Show("VideoOptions");
    w.Lib().SetItemAction("Missing", "x");
    w.Lib().SetItemPosition("Missing", 1, 2);
    EXPECT_TRUE(w.Lib().Calls().empty());
    EXPECT_EQ(w.Lib().Item("Missing"), nullptr);
    EXPECT_EQ(w.Lib().GetSliderValue("Gamma"), 45);
    EXPECT_TRUE(w.Lib().IsSliderFloat("Gamma"));
}

// The screen is activated directly, as Show would clear the very calls that are compared here.
// CallsFrom starts at the button's AddTextButton and takes four calls in a row, so the check fixes
// their order as well as their arguments.
TEST(MenuFramework, BackButtonIsBuiltFromTheCommonRecord) {
    MenuWorld w;
    w.M().ActivateScreen(w.M().FindScreen("CreditsMenu"));
    EXPECT_THAT(w.CallsFrom("AddTextButton(BackButton", 4),
                ElementsAre("AddTextButton(BackButton, " + w.Txt("Menu.Back") + ", " + w.Txt("MenuDesc.Back") + ")",
                            "SetItemPosition(BackButton, 72, 660)", "SetItemAlign(BackButton, 2)",
                            "SetItemAction(BackButton, GrimMenu:ActivateScreen(MainMenu))"));
    // Accepting the button runs its action string, so the change of screen proves that the string
    // is understood and not just stored.
    ASSERT_TRUE(w.Lib().Accept("BackButton"));
    EXPECT_EQ(w.M().currScreen->name, "MainMenu");
}

// A number range is held to its limits: 3 with limits 5 to 10 gives 5, and an option without a
// setting starts at its minimum, 4. A maxVal of -1 means no upper limit, so 500 stays 500 although
// it is far above the minimum of 5.
TEST(MenuFramework, ValuesComeFromTheSettingsWithinTheItemsLimits) {
    MenuWorld w;
    w.s->Cfg.Set("Range", 3);
    w.s->Cfg.Set("Open", 500);
    // The item Cross names the option Other, which is not set here, yet it is expected to show 6,
    // one less than this 7.
    w.s->Cfg.Set("Crosshair", 7);
    // An empty Value clears the setting, so the float slider has to fall back on a default.
    w.s->Cfg.Set("Float", Value());
    Screen(
        w.M(), "Probe",
        {{"Range", MakeItem(T::NumRange, {{"option", "Range"}, {"minVal", 5}, {"maxVal", 10}})},
         {"Open", MakeItem(T::NumRange, {{"option", "Open"}, {"minVal", 5}, {"maxVal", -1}})},
         {"Absent", MakeItem(T::NumRange, {{"option", "Nothing"}, {"minVal", 4}, {"maxVal", 9}})},
         {"Cross", MakeItem(T::ImageButtonEx, {{"option", "Other"}})},
         {"Float", MakeItem(T::Slider, {{"option", "Float"}, {"isFloat", true}, {"minValue", 0}, {"maxValue", 2}})}});
    w.Show("Probe");
    EXPECT_EQ(w.Lib().GetNumRangeValue("Range"), 5);
    EXPECT_EQ(w.Lib().GetNumRangeValue("Open"), 500);
    EXPECT_EQ(w.Lib().GetNumRangeValue("Absent"), 4);
    EXPECT_EQ(w.Lib().GetImageButtonExValue("Cross"), 6);
    // Show has dropped the calls of the first build, so the screen is activated a second time to
    // have them recorded again.
    w.M().ActivateScreen(w.M().FindScreen("Probe"));
    EXPECT_TRUE(w.Called("AddNumRange(Range, , , 5, 10, 5)"));
    EXPECT_TRUE(w.Called("AddImageButtonEx(Cross, , , 6)"));
    // A float slider is handed over in hundredths: the limits 0 and 2 become 0 and 200. The value
    // 10000 is the default of 100 on the same scale, and it is not pulled down to the upper limit
    // as a number range would be.
    EXPECT_TRUE(w.Called("AddSlider(Float, , , 0, 200, true, 10000, 370, 700)"));
}

// An item field that is missing or false takes the screen's value or the common default, so
// fontBigSize false ends as 54 and the absent textColor as the screen's colour. The field visible
// is the exception: there false is a real answer and has to survive.
TEST(MenuFramework, CompletionInheritsMissingAndFalseAndWritesItBack) {
    MenuWorld w;
    auto sc = Screen(w.M(), "Probe", {{"A", MakeItem(T::TextButton, {{"visible", false}, {"fontBigSize", false}})}});
    sc->Set("itemsDrawShadow", false);
    sc->Set("textColor", MenuRGB(1, 2, 3));
    w.Show("Probe");
    // False inherits: the screen that switched shadows off still draws them.
    EXPECT_TRUE(w.Lib().ItemsDrawShadow());
    // This reads the screen's own record and not the library's copy, which shows that completion
    // stores its results in the item. A second activation therefore starts from completed fields.
    const MenuItem& a = *sc->items->Find("A");
    EXPECT_EQ(a.Number("fontBigSize"), 54);
    EXPECT_EQ(a.Get("visible"), Value(false));
    EXPECT_EQ(a.Number("textColor"), MenuRGB(1, 2, 3));
    EXPECT_EQ(a.Number("x"), -1);
    EXPECT_FALSE(w.Lib().Item("A")->visible);
}

TEST(MenuFramework, InGameItemsFollowTheGameState) {
    // The leading fields describe the game, and disconnect, backToMap and ret tell whether that
    // button exists on the main menu.
    struct Case {
        int mode;
        bool levelStarted, inProgress, server;
        bool disconnect, backToMap, ret;
    };
    // Disconnect belongs to a client in a started level, BackToMap to a single game in progress,
    // and Return to any started level. In the fourth row the game is in progress but the level has
    // not started, so BackToMap stands alone.
    const Case cases[] = {
        {GModes::MultiplayerClient, true, false, false, true, false, true},
        {GModes::MultiplayerServer, true, false, true, false, false, true},
        {GModes::SingleGame, true, true, false, false, true, true},
        {GModes::SingleGame, false, true, false, false, true, false},
        {GModes::SingleGame, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each row gets a fresh world, and its flags are set before Show because the buttons are
        // chosen while the screen is built. A button that does not apply is absent from the
        // library, not hidden, hence the null checks.
        MenuWorld w(c.mode);
        w.Game().LevelStarted = c.levelStarted;
        w.Game().GameInProgress = c.inProgress;
        w.Show("MainMenu");
        SCOPED_TRACE(c.mode * 10 + c.levelStarted);
        EXPECT_EQ(w.Lib().Item("Disconnect") != nullptr, c.disconnect);
        EXPECT_EQ(w.Lib().Item("BackToMap") != nullptr, c.backToMap);
        EXPECT_EQ(w.Lib().Item("Return") != nullptr, c.ret);
    }
}

// CreditsMenu leaves firstTimeRun at 1, so visiting another screen first does not use up the fade.
// GameMenu spends it: its first activation delays the items to frame 80, and the second shows them
// from frame 0.
TEST(MenuFramework, FirstTimeItemsFadeInOncePerRun) {
    MenuWorld w;
    w.M().ActivateScreen(w.M().FindScreen("CreditsMenu"));
    EXPECT_EQ(w.M().firstTimeRun, 1);
    w.M().ActivateScreen(w.M().FindScreen("GameMenu"));
    EXPECT_TRUE(w.Called("SetShowItemsFrame(80)"));
    EXPECT_TRUE(w.Called("SetMovieLoop(120, 180)"));
    EXPECT_EQ(w.M().firstTimeRun, 0);
    // Without this the zero frame could have been left by an earlier activation.
    w.Lib().ClearCalls();
    w.M().ActivateScreen(w.M().FindScreen("GameMenu"));
    EXPECT_TRUE(w.Called("SetShowItemsFrame(0)"));
}

// Model 6 stays locked while the bonus flag adds model 7, so the values skip from 5 to 7. The
// sixth visible text is Menu.Model6 and belongs to the value 7: a text is found by its place in
// the list, not by the value beside it.
TEST(MenuFramework, ModelSelectOffersTheUnlockedModels) {
    MenuWorld w;
    w.Game().BonusMPModel2 = true;
    w.Show("PlayerOptions");
    const MenuItem& sel = *w.M().FindScreen("PlayerOptions")->items->Find("ModelSelect");
    EXPECT_EQ(FormatValue(sel.Get("values")), "{1,2,3,4,5,7,}");
    EXPECT_EQ(sel.Get("visible").AsTable()->At(6), Value(w.Txt("Menu.Model6")));
}

// Asking for InternetGameMenu with lastScreen at favorites ends on FavoritesGameMenu. The redirect
// empties lastScreen, so it works once and a later visit is not sent on by the same note.
TEST(MenuFramework, InternetScreenRedirectsToTheLastBrowser) {
    MenuWorld w;
    w.M().lastScreen = "favorites";
    w.M().ActivateScreen(w.M().FindScreen("InternetGameMenu"));
    EXPECT_EQ(w.M().currScreen->name, "FavoritesGameMenu");
    EXPECT_TRUE(w.M().lastScreen.empty());
    EXPECT_EQ(w.Lib().WaitTime(), 0.5);
}

// Eight and nine are the two sides of the limit. Cards are marked from index 24 up, so the runs
// fill 24 to 31 and 24 to 32; with eight the item stays disabled and carries the language text 835
// in place of its own description.
TEST(MenuFramework, TraumaOpensWithMoreThanEightExpansionCards) {
    for (int cards : {8, 9}) {
        MenuWorld w;
        w.Game().AddOn = true;
        for (int i = 0; i < cards; ++i) w.Game().CardsAvailable[24 + i] = true;
        w.Show("NewGameMenu");
        EXPECT_EQ(w.Lib().Item("Trauma")->disabled, cards == 8) << cards;
        EXPECT_EQ(w.Lib().Item("Trauma")->desc, cards == 8 ? w.s->Languages.Text(835) : w.Txt("MenuDesc.Trauma"));
    }
}

// Item names and the settings list both count from 1, so the second entry, 1, belongs to
// Message2SayAll. Rows are 24 apart: row 2 lies at 154 + 2 * 24 = 202, and the key of row 1 at 158
// + 24 = 182.
TEST(MenuFramework, MessageRowsAreGeneratedFromTheirSettings) {
    MenuWorld w;
    w.s->Cfg.Set("MessagesSayAll", Value::List({0, 1, 0}));
    w.Show("MessagesConfig");
    const auto* sayAll = w.Lib().Item("AutoGenerated_Message2SayAll");
    ASSERT_NE(sayAll, nullptr);
    EXPECT_EQ(sayAll->value, 1);
    EXPECT_EQ(sayAll->desc, w.Txt("MenuDesc.SAOn"));
    EXPECT_EQ(sayAll->y, 154 + 48);
    EXPECT_EQ(w.Lib().Item("AutoGenerated_Message1Key")->y, 158 + 24);
    EXPECT_EQ(w.Lib().Item("AutoGenerated_Message1SayAll")->desc, w.Txt("MenuDesc.SAOff"));
}

TEST(MenuFramework, BadRecordsAreRefusedOrDefaultedWithALogLine) {
    MenuWorld w;
    auto bare = std::make_shared<MenuScreen>("Bare");
    // A screen without an item map must be refused with a log line, not followed through a null
    // pointer.
    bare->items.reset();
    w.M().AddScreen(bare);
    w.M().ActivateScreen(bare);
    EXPECT_EQ(w.LogLinesWith("Bare has no items"), 1);

    w.s->Cfg.Set("Vol", "loud");
    w.s->Cfg.Set("Upside", 7);
    auto tab = MakeItem(T::TabGroup, {});
    // The item contains itself, so a walk over nested items ends only because the depth is
    // limited.
    tab->items.Set("Self", tab);  // a cycle
    auto sc = Screen(w.M(), "Bad",
                     {{"Odd", MakeItem(99, {})},
                      {"Upside", MakeItem(T::NumRange, {{"option", "Upside"}, {"minVal", 10}, {"maxVal", 5}})},
                      {"Vol", MakeItem(T::Slider, {{"option", "Vol"}})},
                      {"Loop", tab}});
    w.Show("Bad");
    // The item holds a reference to itself, which would keep it alive after the test; clearing its
    // items cuts the circle.
    tab->items.Clear();
    // With the minimum of 10 above the maximum of 5 the minimum wins, whatever the setting says.
    // The slider with a text for its setting falls back to 100, and the item of kind 99 is left
    // out while its neighbours are still built.
    EXPECT_EQ(w.Lib().GetNumRangeValue("Upside"), 10);
    EXPECT_EQ(w.Lib().GetSliderValue("Vol"), 100);
    EXPECT_EQ(w.Lib().Item("Odd"), nullptr);
    EXPECT_EQ(w.LogLinesWith("no kind 99"), 1);
    EXPECT_EQ(w.LogLinesWith("minimum is above"), 1);
    EXPECT_EQ(w.LogLinesWith("slider Vol"), 1);
    // Just a lower bound, as the number of times the depth limit is met is not part of the rule.
    EXPECT_GE(w.LogLinesWith("nests too deep"), 1);
    // NaN compares false with every limit, so a plain range check would let it through.
    EXPECT_FALSE(w.Lib().Slide("Vol", std::nan("")));
}

// Thirty rows with twelve visible need a scroller, whose upper end of 19 equals 30 - 12 + 1.
// Building the table also writes to the settings: a key without a binding gets the text for None,
// while the existing W is kept.
TEST(MenuBuilders, KeyTableWritesNoneAndScrollsBeyondItsVisibleRows) {
    MenuWorld w;
    Value keys = Value::NewTable();
    // A row is a label followed by the names of two settings, here KeyP and KeyA with the row's
    // number.
    for (int i = 1; i <= 30; ++i)
        keys.AsTable()->list.push_back(Value::List({"Row", "KeyP" + std::to_string(i), "KeyA" + std::to_string(i)}));
    w.s->Cfg.Set("KeyP1", "W");
    auto table = MakeItem(T::ControlCfg, {{"keys", keys}, {"maxVisible", 12}});
    Screen(w.M(), "Keys", {{"Keys", table}});
    w.Show("Keys");
    w.M().ActivateScreen(w.M().FindScreen("Keys"));
    EXPECT_EQ(w.s->Cfg.Get("KeyA1"), Value(w.Txt("None")));
    EXPECT_EQ(w.s->Cfg.Get("KeyP1"), Value("W"));
    EXPECT_TRUE(w.Called("AddScroller(KeyScroller, , , 0, 19, 0, 440)"));
    EXPECT_TRUE(w.Called("SetScrollerForBorder(KeyBorder, KeyScroller)"));
    // Now the rows just fit, 30 of 30, so neither the scroller nor its border is needed.
    table->Set("maxVisible", 30);
    w.Show("Keys");
    EXPECT_EQ(w.Lib().Item("KeyBorder"), nullptr);
}

// The 0 in an order is the separator and not a weapon. The full list has 15 entries, so it shows
// 14 items with the separator after the last; in {32, 0, 72} one weapon stands before it, which
// gives position 1.
TEST(MenuBuilders, WeaponListsShowTheOrderWithItsSeparator) {
    MenuWorld w;
    w.s->Cfg.Set("WeaponPriority", Value::List({72, 71, 62, 61, 52, 51, 42, 41, 32, 31, 22, 21, 12, 11, 0}));
    w.s->Cfg.Set("BestWeapons1", Value::List({32, 0, 72}));
    w.Show("WeaponsConfig");
    EXPECT_EQ(w.Lib().GetListItems("PickupOrder").size(), 14u);
    EXPECT_EQ(w.Lib().GetListSeparatorPos("PickupOrder"), 14);
    EXPECT_EQ(w.Lib().GetListSeparatorPos("Custom1Order"), 1);
    EXPECT_EQ(w.M().FindWeapon(w.Txt("Weapons.FlameThrower")), 62);
    // An unknown name gives 0, the number that no weapon can have because the orders use it as
    // their separator.
    EXPECT_EQ(w.M().FindWeapon("Nope"), 0);
}

// Broken does not switch on and is dropped, so currValue counts within the offered list: Hard is
// third among the providers but second of those offered. The last check makes sure that building
// the list leaves the current provider as it was.
TEST(MenuBuilders, SoundProvidersOfferOnlyThoseThatSwitchOn) {
    MenuWorld w;
    w.eng.Sound().SetProviders({{"Soft", true}, {"Broken", false}, {"Hard", true}}, "Hard");
    w.Show("SoundOptions");
    const MenuItem& p = *w.M().FindScreen("SoundOptions")->items->Find("SoundProvider");
    EXPECT_EQ(FormatValue(p.Get("values")), "{\"Soft\",\"Hard\",}");
    EXPECT_EQ(p.Number("currValue"), 2);
    EXPECT_EQ(w.eng.Sound().GetCurrent3DSoundProviderName(), "Hard");
}

// OpenMenu has to remember the old angle, 75, for CloseMenu to restore. The second close must do
// no harm: with no menu open there is nothing to put back, and the angle stays at 75.
TEST(MenuCallbacks, MenuKeepsTheFieldOfViewAt90WhileOpen) {
    MenuWorld w;
    w.eng.Renderer().SetCameraFOV(75);
    w.M().OpenMenu();
    EXPECT_EQ(w.eng.Renderer().CameraFOV(), 90);
    w.M().CloseMenu();
    EXPECT_EQ(w.eng.Renderer().CameraFOV(), 75);
    w.M().CloseMenu();
    EXPECT_EQ(w.eng.Renderer().CameraFOV(), 75);
}

// Draw runs twice so that a logo played on every frame would show up as six movies instead of
// three. Other builds skip them altogether.
TEST(MenuCallbacks, StartLogosPlayOnceInAFinalBuild) {
    for (bool final : {true, false}) {
        MenuWorld w;
        w.eng.SetFinalBuild(final);
        w.M().Draw();
        w.M().Draw();
        if (final) {
            EXPECT_THAT(w.Lib().Movies(), ElementsAre("../Data/Movies/logo-starloom.bik", "../Data/Movies/logo-tvk.bik",
                                                      "../Data/Movies/logo-nvidia.bik"));
        } else {
            EXPECT_TRUE(w.Lib().Movies().empty());
        }
    }
}

TEST(MenuCallbacks, BackgroundLoopsFollowTheDraw) {
    MenuWorld w;
    w.Show("GameMenu");
    // The numbers are scripted after Show, so that showing the screen cannot use any of them up.
    // Five numbers serve three loop ends, which means that one end may take more than one draw and
    // that their order matters.
    w.s->Rng.Script({0.9, 0.1, 0.1, 0.1, 0.9});
    w.M().OnMovieLoopEnd();
    w.M().OnMovieLoopEnd();
    w.M().OnMovieLoopEnd();
    EXPECT_THAT(w.Lib().Calls(),
                ElementsAre("SetMovieLoop(120, 180)", "SetMovieLoop(243, 267)", "SetMovieLoop(268, 291)"));
}

TEST(MenuCallbacks, VideosPauseTheMusicAroundTheMovie) {
    MenuWorld w;
    w.Show("VideosMenu");
    ASSERT_TRUE(w.Lib().Accept("MakingOf"));
    EXPECT_THAT(w.Lib().Movies(), ElementsAre("../Data/Movies/making_of.bik"));
    // Neither the order of the two calls nor other sound calls between them are checked, just that
    // stream 3 was both paused and resumed.
    EXPECT_THAT(w.eng.Sound().Calls(), ::testing::IsSupersetOf({"StreamPause(3)", "StreamResume(3)"}));
}

}  // namespace
}  // namespace grim::test
