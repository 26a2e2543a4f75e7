// The port's option screens: their actions and what they send, the options menu's entries and
// order, the hit-blur checkbox, and choices that show a setting outside their values.
#include <gtest/gtest.h>

#include "port/PortWorld.h"

namespace grim::test {
namespace {

// Checks the option screens through the action strings on their items, either by comparing the
// text or by running it and reading what the host received. This prefix opens the actions that
// leave a port screen: the menu's settings are written to Cfg first, then the port layer sends
// them, then Cfg is saved, and only then follows the step itself. The screens exist only after
// Install, so changes to the stock menus come before it and lookups after it.
constexpr std::string_view kSavePrefix = "GrimMenu:ApplySettings(); PortMenu:Apply(); Cfg:Save(); ";

// The stock options menu with entries of the given names, each a plain button.
void OptionsEntries(PortWorld& w, std::initializer_list<std::string_view> names) {
    auto options = std::make_shared<MenuScreen>("OptionsMenu");
    // 999 is a position the layout never assigns, so an entry still at 999 was not moved.
    for (std::string_view n : names)
        options->items->Set(std::string(n), MakeItem(MenuItemTypes::TextButton, {{"y", 999}, {"action", ""}}));
    w.M().AddScreen(options);
}

TEST(PortScreens, EntriesOfTheOptionsMenuStand80ApartAndMissingOnesLeaveNoGap) {
    PortWorld w;
    OptionsEntries(w, {"ConfigureControls", "SoundOptions", "VideoOptions", "Extra"});
    w.Install();
    // Positions start at 170 and grow by 80 for each entry present. PortOptions and Credits were
    // not in the list above, so the installation added them. Extra is unknown to the layout and
    // keeps its 999.
    const std::pair<std::string_view, double> placed[] = {
        {"ConfigureControls", 170}, {"SoundOptions", 250}, {"VideoOptions", 330},
        {"PortOptions", 410},       {"Credits", 490},      {"Extra", 999},
    };
    for (const auto& [name, y] : placed) {
        const MenuItem* e = w.Item("OptionsMenu", name);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->Number("y"), y) << name;
    }
    const MenuItem* android = w.Item("OptionsMenu", "PortOptions");
    EXPECT_EQ(android->Text("text"), "Android");
    // Sync runs before the screen is shown, so that the screen opens with the current touch state
    // and rate.
    EXPECT_EQ(android->Text("action"), "PortMenu:Sync(); GrimMenu:ActivateScreen(PortOptions)");
    EXPECT_EQ(w.Item("OptionsMenu", "Credits")->Text("action"), "GrimMenu:ActivateScreen(CreditsMenu)");
}

TEST(PortScreens, TextsFollowTheLanguageButTheEntryAndroidReadsTheSame) {
    PortWorld w;
    w.s->Cfg.Set("Language", "polish");
    w.Install();
    EXPECT_EQ(w.Item("OptionsMenu", "PortOptions")->Text("text"), "Android");
    EXPECT_EQ(w.Item("OptionsMenu", "PortOptions")->Text("desc"),
              "Ustawienia portu: obraz, klatki, sterowanie dotykowe");
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of "cz" would be read as part of \xB9.
    EXPECT_EQ(w.Item("PortAdvancedOptions", "Cheats")->Text("text"),
              "W\xB3\xB9"
              "cz kody");
    EXPECT_EQ(PortWorld::List(*w.Item("PortAdvancedOptions", "GyroMode"), "visible").front(), "Wy\xB3.");
}

TEST(PortScreens, LeavingAScreenSendsTheSettingsBeforeItsNextStep) {
    PortWorld w;
    w.Install();
    w.Show("PortOptions");
    const MenuItem* edit = w.Item("PortOptions", "EditLayout");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Text("action"), std::string(kSavePrefix) + "PortMenu:Send('edit_layout')");
    // With writes failing, each save leaves a warning in the log, which lets the test count the
    // saves.
    w.eng.SetWritesFail(true);
    const int warningsBefore = w.LogLinesWith("config.ini is read-only");
    w.M().RunAction(edit->Text("action"));
    // The 25 commands of a full Apply plus edit_layout. The assertion also protects the fixed
    // indexes below.
    ASSERT_EQ(w.Sent().size(), 26u);
    EXPECT_EQ(w.Sent().front(), "view_weapon/0");
    EXPECT_EQ(w.Sent()[1], "set/renderScale=100");
    EXPECT_EQ(w.Sent()[23], "set/cheats=0");
    EXPECT_EQ(w.Sent()[24], "apply");
    EXPECT_EQ(w.Sent()[25], "edit_layout");
    // ApplySettings saved once and the prefix once more.
    EXPECT_EQ(w.LogLinesWith("config.ini is read-only") - warningsBefore, 2);

    // Restart goes out only after the settings, and More settings shows the next screen.
    w.eng.PortHost().ClearCommands();
    w.M().RunAction(w.Item("PortOptions", "Restart")->Text("action"));
    // The settings go out in full again although none has changed since the last time.
    EXPECT_EQ(w.Sent().size(), 26u);
    EXPECT_EQ(w.Sent().back(), "restart");
    w.M().RunAction(w.Item("PortOptions", "Advanced")->Text("action"));
    EXPECT_EQ(w.M().currScreen->name, "PortAdvancedOptions");
    const std::pair<std::string_view, std::string_view> backs[] = {
        {"PortOptions", "GrimMenu:ActivateScreen(OptionsMenu)"},
        {"PortAdvancedOptions", "GrimMenu:ActivateScreen(PortOptions)"},
        {"PortWeaponOptions", "GrimMenu:ActivateScreen(PortAdvancedOptions)"},
    };
    for (const auto& [screen, next] : backs)
        EXPECT_EQ(w.M().FindScreen(screen)->Text("backAction"), std::string(kSavePrefix) + std::string(next));
}

// 75 is not among the choices, so the item shows Default, and leaving the screen stores what is
// shown: 75 goes out as 0, the same as a real 0.
TEST(PortScreens, AFieldOfViewOutsideTheChoicesShowsDefaultAndBackWritesZero) {
    const std::pair<double, std::string> cases[] = {{95, "95"}, {75, "Default"}, {0, "Default"}};
    for (const auto& [fov, shown] : cases) {
        PortWorld w;
        w.SetValues({{"playerFov", fov}});
        w.Install();
        w.Show("PortAdvancedOptions");
        EXPECT_EQ(w.Lib().Item("PlayerFov")->shown, shown) << fov;
        // The current screen's own back action is run, so the shown choice has to pass through
        // ApplySettings into Cfg before the port sends it.
        w.M().RunAction(w.M().currScreen->Text("backAction"));
        // Both branches are ints, so the text ends in "95" and not in the decimals that to_string
        // adds to a double.
        const std::string sent = "set/playerFov=" + std::to_string(shown == "95" ? 95 : 0);
        EXPECT_NE(std::find(w.Sent().begin(), w.Sent().end(), sent), w.Sent().end()) << fov;
    }
}

TEST(PortScreens, HitBlurJoinsTheVideoScreensAdvancedTabOnce) {
    PortWorld w;
    w.Install();
    const MenuItem* tab = w.Item("VideoOptions", "AdvancedTab");
    ASSERT_TRUE(tab);
    // The checkbox is looked up inside the tab's own items, since it belongs to the tab and not
    // directly to the screen.
    const MenuItem* blur = tab->items.Find("PortDamageBlur");
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->Text("text"), "Hit blur");
    EXPECT_EQ(blur->Text("option"), "PortDamageBlur");
    EXPECT_EQ(blur->Number("y"), 542);
    EXPECT_EQ(w.s->Cfg.Get("PortDamageBlur"), Value(true));
    // The video screen writes it with its own apply and sends the settings after.
    EXPECT_EQ(w.M().FindScreen("VideoOptions")->Text("backAction"),
              "GrimMenu:ApplySettings(false); PortMenu:Apply(); GrimMenu:ActivateScreen(OptionsMenu)");
    EXPECT_EQ(w.M().FindScreen("VideoOptions")->Text("applyAction"),
              "GrimMenu:ApplySettings(true); PortMenu:Apply(); GrimMenu:ApplyVideoSettings()");
}

}  // namespace
}  // namespace grim::test
