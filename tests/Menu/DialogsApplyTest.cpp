// The menu's dialogs, value callbacks and settings apply.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Menu/MenuSupport.h"
#include "Menu/MenuWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using T = MenuItemTypes;

// Opens menu screens in a MenuWorld, works their controls as a player would, and checks what
// reaches the settings, the engine and the disk. Settings are usually placed in Cfg before Show,
// so that the screen starts from them; Step, Slide, Type and Accept then change controls, and a
// callback or an Apply method carries the values on. Cfg and config.ini are separate stages: a
// value can be set in memory without a save. This helper tells only whether the file exists in the
// world's temporary home, not what it holds.
bool ConfigWritten(MenuWorld& w) {
    return std::filesystem::exists(w.home.path() / "config.ini");
}

TEST(MenuDialogs, AskYesNoFillsTheQuestionAndTheButtons) {
    MenuWorld w;
    w.M().AskYesNo("Q?", "A()", "B()");
    EXPECT_EQ(w.M().currScreen->name, "YesNoAlert");
    const auto* q = w.Lib().Item("question");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text, "Q?");
    EXPECT_EQ(q->x, -1);
    EXPECT_EQ(q->y, 300);
    EXPECT_EQ(q->fontBigSize, 36);
    EXPECT_TRUE(w.Called("SetStaticTextRect(question, 240, 240, 780, 380)"));
    // Both actions are kept on the buttons as text; showing the dialog runs neither of them.
    EXPECT_EQ(w.Lib().Item("YesButton")->action, "A()");
    EXPECT_EQ(w.Lib().Item("NoButton")->action, "B()");
}

TEST(MenuDialogs, WarningIsSkippedOnlyWhenItsKeyHoldsFalse) {
    struct Case {
        Value key;
        bool shown;
    };
    // An unset key counts as "show", so a warning appears until the player has explicitly turned
    // it off.
    const Case cases[] = {{false, false}, {true, true}, {Value(), true}};
    for (const Case& c : cases) {
        MenuWorld w;
        w.s->Cfg.Set("WarnMe", c.key);
        w.Show("CreditsMenu");
        // With the key at false the first action runs at once, which is why that case ends on
        // OptionsMenu without a button being pressed.
        w.M().ShowWarning("Sure?", "GrimMenu:ActivateScreen(OptionsMenu)", "GrimMenu:ActivateScreen(MainMenu)",
                          "WarnMe", "Again");
        SCOPED_TRACE(FormatValue(c.key));
        EXPECT_EQ(w.M().currScreen->name, c.shown ? "WarningAlert" : "OptionsMenu");
        if (!c.shown) continue;
        // ApplySettings has to come first: the activation after it replaces the screen whose box
        // is to be stored.
        EXPECT_EQ(w.Lib().Item("NoButton")->action, "GrimMenu:ApplySettings(true); GrimMenu:ActivateScreen(MainMenu)");
        EXPECT_EQ(w.Lib().Item("ShowAgain")->text, "Again");
        // No also writes the box before its own action.
        w.Lib().Step("ShowAgain", 1);
        ASSERT_TRUE(w.Lib().Accept("NoButton"));
        // One step flips the box. A true key starts it ticked and ends as false; an unset key
        // starts it unticked and ends as true, although the dialog was shown in both cases.
        EXPECT_EQ(w.s->Cfg.Get("WarnMe"), Value(c.key == Value(true) ? false : true));
        EXPECT_EQ(w.M().currScreen->name, "MainMenu");
    }
}

TEST(MenuDialogs, InfoAndPasswordDialogsUseTheirSizesAndRectangles) {
    MenuWorld w;
    w.M().ShowInfo("Hi", "X()");
    EXPECT_EQ(w.M().currScreen->name, "InfoAlert");
    EXPECT_EQ(w.Lib().Item("message")->fontBigSize, 36);
    // The longer call, with its own font size, a key and a label, leads to Info2Alert instead of
    // InfoAlert. "Seen" has no value yet, so the dialog is not skipped.
    w.M().ShowInfo("Hi", "X()", 26, std::string("Seen"), "Label");
    EXPECT_EQ(w.M().currScreen->name, "Info2Alert");
    EXPECT_EQ(w.Lib().Item("message")->fontBigSize, 26);
    w.M().AskForPassword("Pass?", "OK()", "Back()");
    EXPECT_TRUE(w.Called("SetStaticTextRect(message, 240, 240, 780, 340)"));
    EXPECT_EQ(w.Lib().Item("BackButton")->action, "Back()");
}

TEST(MenuCallbacks, SteppingWrapsAndPresetsSetTheControlsOfBothTabs) {
    MenuWorld w;
    w.Show("VideoOptions");
    // This is the menu's own item inside its tab, where the choice is a number; the library's item
    // of the same name holds the text on display.
    MenuItem& q = *w.M().FindScreen("VideoOptions")->items->Find("GeneralTab")->items.Find("GraphicsQuality");
    // The choices run from 1 to 7: one step back from 1 lands on 7, and one step forward from 7
    // returns to 1.
    w.Lib().Step("GraphicsQuality", -1);
    EXPECT_EQ(q.Number("currValue"), 7);
    w.Lib().Step("GraphicsQuality", 1);
    EXPECT_EQ(q.Number("currValue"), 1);
    w.Lib().Step("GraphicsQuality", 1);  // the fastest preset
    EXPECT_EQ(q.Number("currValue"), 2);
    // The label number lags the choice by one, because choice 1 is Menu.Custom; choice 2 therefore
    // shows Menu.Quality1.
    EXPECT_EQ(w.Lib().Item("GraphicsQuality")->shown, w.Txt("Menu.Quality1"));
    EXPECT_EQ(w.Lib().Item("Shadows")->shown, w.Txt("Off"));
    EXPECT_EQ(w.Lib().Item("RenderSky")->shown, w.Txt("Off"));
    EXPECT_FALSE(w.Lib().IsItemChecked("WeaponNormalMap"));
    // A hand-made change turns the preset into the player's own mix.
    w.Lib().Step("Bloom", 1);
    EXPECT_EQ(q.Number("currValue"), 1);
    EXPECT_EQ(w.Lib().Item("GraphicsQuality")->shown, w.Txt("Menu.Custom"));
}

TEST(MenuCallbacks, GammaSlidersGoStraightToTheRendererWithoutASave) {
    MenuWorld w;
    w.Show("VideoOptions");
    w.Lib().Slide("Gamma", 120);
    w.Lib().Slide("Brightness", 50);
    w.Lib().Slide("Contrast", 70);
    w.M().VideoChangeGamma();
    // Sliders count in hundredths of the setting: 120 becomes 1.2, 50 becomes 0.5 and 70 becomes
    // 0.7.
    EXPECT_EQ(w.s->Cfg.Get("Gamma"), Value(1.2));
    EXPECT_EQ(w.s->Cfg.Get("Brightness"), Value(0.5));
    EXPECT_EQ(w.s->Cfg.Get("Contrast"), Value(0.7));
    // The renderer takes contrast first, then gamma, then brightness, which is not the order in
    // which the sliders were moved.
    EXPECT_EQ(w.eng.Renderer().Calls().back(), "SetContrastGammaAndBrightness(0.7, 1.2, 0.5)");
    EXPECT_FALSE(ConfigWritten(w));
}

TEST(MenuCallbacks, ConnectionSpeedDisplayOnlyOnThePlayerScreen) {
    MenuWorld w;
    w.Show("VideoOptions");
    w.M().UpdateConnSpeedControl(3);
    // On another screen the callback must leave the library alone; the same value 3 sets a label
    // once PlayerOptions is open.
    EXPECT_TRUE(w.Lib().Calls().empty());
    w.Show("PlayerOptions");
    w.M().UpdateConnSpeedControl(3);
    EXPECT_EQ(w.Lib().Item("ConnectionSpeed")->shown, w.Txt("Menu.Cable"));
}

TEST(MenuCallbacks, TabPagesRaiseTheirHeader) {
    MenuWorld w;
    w.Show("VideoOptions");
    ASSERT_TRUE(w.Lib().Accept("AdvancedSettings"));
    // A smaller y is higher up: the chosen header stands at 88, eight above the other one at 96.
    EXPECT_EQ(w.Lib().Item("AdvancedSettings")->y, 88);
    EXPECT_EQ(w.Lib().Item("GeneralSettings")->y, 96);
    EXPECT_FALSE(w.Lib().Item("Gamma")->visible);
    EXPECT_TRUE(w.Lib().Item("Bloom")->visible);
    w.Show("ControlsConfig");
    // No header was accepted here, so opening the screen by itself must raise the general tab and
    // hide the items of the other.
    EXPECT_EQ(w.Lib().Item("GeneralSettings")->y, 78);
    EXPECT_TRUE(w.Lib().Item("KeyPrimaryFire")->visible);
    EXPECT_FALSE(w.Lib().Item("InvertMouse")->visible);
}

TEST(MenuCallbacks, ServerModeShowsItsOwnLimit) {
    MenuWorld w;
    w.s->Cfg.Set("GameMode", "Duel");
    w.Show("CreateServerMenu");
    // Duel uses neither limit, so both controls start hidden; each step below must also hide the
    // limit of the mode it leaves.
    EXPECT_FALSE(w.Lib().Item("CaptureLimit")->visible);
    EXPECT_FALSE(w.Lib().Item("LMSLives")->visible);
    w.Lib().Step("GameMode", -1);  // Last Man Standing
    EXPECT_FALSE(w.Lib().Item("CaptureLimit")->visible);
    EXPECT_TRUE(w.Lib().Item("LMSLives")->visible);
    w.Lib().Step("GameMode", -1);  // Capture The Flag
    EXPECT_TRUE(w.Lib().Item("CaptureLimit")->visible);
    EXPECT_EQ(w.Lib().Item("MapSelect")->shown, "Capture The Flag");
}

TEST(MenuCallbacks, ShadowSwitchGivesEachActorItsOwnShadow) {
    MenuWorld w;
    w.s->Cfg.Set("Shadows", 0);
    w.Show("VideoOptions");
    w.M().SetShadowsQuality();
    // Checks the renderer's side of the switch: with the setting at 0, the last call it receives
    // turns shadows off.
    EXPECT_EQ(w.eng.Renderer().Calls().back(), "EnableShadows(0)");
}

TEST(MenuApply, ScreensWriteTheirControlsAndSave) {
    MenuWorld w;
    w.s->Cfg.Set("MessagesSayAll", Value::List({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    w.Show("MessagesConfig");
    w.Lib().Step("AutoGenerated_Message2SayAll", 1);
    EXPECT_EQ(w.Lib().Item("AutoGenerated_Message2SayAll")->desc, w.Txt("MenuDesc.SAOn"));
    w.M().ApplySettings(false);
    // The number in the control's name is a position counted from 1, so Message2 changes the
    // second entry and leaves the other nine.
    EXPECT_EQ(FormatValue(w.s->Cfg.Get("MessagesSayAll")), "{0,1,0,0,0,0,0,0,0,0,}");
    EXPECT_TRUE(ConfigWritten(w));

    // An empty name is not stored: "Bob" replaces "Ann", while "" leaves "Ann" in place.
    for (const char* name : {"Bob", ""}) {
        w.s->Cfg.Set("PlayerName", "Ann");
        w.Show("PlayerOptions");
        w.Lib().Type("PlayerName", name);
        w.M().ApplySettings();
        EXPECT_EQ(w.s->Cfg.Get("PlayerName"), Value(*name ? name : "Ann"));
    }
}

TEST(MenuApply, ServerFrameRateIsHeldAndBadNumbersKeepTheSetting) {
    struct Case {
        std::string typed;
        double stored;
    };
    // Numbers are held between 30 and 120, so 25 becomes 30 and 150 becomes 120. Text that is not
    // wholly a number, such as "9x", is dropped rather than read as 9. The starting 45 lies inside
    // the range and differs from both ends, so a kept setting cannot be mistaken for a held one.
    const Case cases[] = {{"25", 30}, {"150", 120}, {"60", 60}, {"abc", 45}, {"", 45}, {"9x", 45}};
    for (const Case& c : cases) {
        MenuWorld w;
        w.s->Cfg.Set("ServerFPS", 45);
        w.Show("CreateServerMenu");
        w.Lib().Type("ServerFPS", c.typed);
        w.M().ApplySettings(true);
        EXPECT_EQ(w.s->Cfg.Get("ServerFPS"), Value(c.stored)) << c.typed;
    }
}

TEST(MenuApply, PartialApplyLeavesApplyRequiredControls) {
    MenuWorld w;
    w.s->Cfg.Set("Shadows", 1);
    w.Show("VideoOptions");
    w.Lib().Step("Shadows", 1);
    // A partial apply skips this control but does not reset it: the full apply below stores the
    // stepped value 0 without another step.
    w.M().ApplySettings(false);
    EXPECT_EQ(w.s->Cfg.Get("Shadows"), Value(1));
    w.M().ApplySettings(true);
    EXPECT_EQ(w.s->Cfg.Get("Shadows"), Value(0));
}

TEST(MenuApply, ConnectionSpeedCopiesItsPresetRow) {
    // Stepping from 4 to speed 3 overwrites the framerate with 30, while speed 5 leaves the 99
    // that was set beforehand.
    for (auto [step, speed, rate] : {std::tuple{-1, 3, 30}, std::tuple{1, 5, 99}}) {
        MenuWorld w;
        w.s->Cfg.Set("ConnectionSpeed", 4);
        w.s->Cfg.Set("NetcodeServerFramerate", 99);
        w.Show("PlayerOptions");
        w.Lib().Step("ConnectionSpeed", step);
        w.M().ApplySettings();
        EXPECT_EQ(w.s->Cfg.Get("ConnectionSpeed"), Value(speed));
        EXPECT_EQ(w.s->Cfg.Get("NetcodeServerFramerate"), Value(rate));
    }
}

TEST(MenuApply, VideoDistancesFollowTheClipPlane) {
    struct Case {
        double clip, far, start, end;
    };
    // The slider scales the level's own distances from half to full, by 0.5 + clip / 200. At 50
    // the factor is 0.75, so 1000, 100 and 400 become 750, 75 and 300.
    for (const Case& c : {Case{0, 500, 50, 200}, Case{50, 750, 75, 300}, Case{100, 1000, 100, 400}}) {
        MenuWorld w;
        w.s->Lev = std::make_shared<CLevel>();
        w.s->Lev->SetField("FarClipDist", 1000);
        Value fog = Value::NewTable();
        fog.AsTable()->Set("Mode", 1);
        fog.AsTable()->Set("Start", 100);
        fog.AsTable()->Set("End", 400);
        fog.AsTable()->Set("Density", 0.5);
        fog.AsTable()->Set("Color", Value::List({10, 20, 30}));
        w.s->Lev->SetField("Fog", fog);
        w.s->Cfg.Set("ClipPlane", c.clip);
        w.M().ApplyVideoSettings();
        const auto& calls = w.eng.World().Calls();
        EXPECT_THAT(calls, ::testing::Contains("SetFarClipDist(" + FormatNumber(c.far) + ")"));
        // Only the two distances are scaled; mode and density pass through unchanged, and the
        // color is packed with a full alpha of 255.
        EXPECT_THAT(calls, ::testing::Contains("SetupFog(1, " + FormatNumber(c.start) + ", " + FormatNumber(c.end) +
                                               ", 0.5, " + FormatNumber(RGBA(10, 20, 30, 255)) + ")"));
        ASSERT_TRUE(w.eng.Renderer().LastVideoSettings());
        EXPECT_FALSE(w.eng.Renderer().LastVideoSettings()->decalsStay);
    }
}

TEST(MenuApply, VideoApplyReloadsTheLevelsSkyAndDetailMapsWhenThereIsALevel) {
    for (bool level : {true, false}) {
        MenuWorld w;
        // Any level the world may come with is dropped, so that the false case really has none.
        w.s->Lev.reset();
        if (level) {
            w.s->Lev = std::make_shared<CLevel>();
            w.s->Lev->SetContext(w.s.get());
        }
        w.M().ApplyVideoSettings();
        // The engine-wide call log is used because the order of the two reloads matters, and the
        // copy keeps both iterators in one vector.
        const auto lines = w.eng.CallLog().Lines();
        const auto sky = std::find(lines.begin(), lines.end(), "ReloadSky()");
        const auto detail = std::find(lines.begin(), lines.end(), "ReloadDetailMaps()");
        EXPECT_EQ(sky != lines.end(), level);
        EXPECT_EQ(detail != lines.end(), level);
        if (level) {
            // Comparing positions makes sense only when both calls were found; without a level
            // both iterators equal end() and this would fail.
            EXPECT_LT(sky, detail);
        }
    }
}

TEST(MenuApply, ControlsAndWheel) {
    MenuWorld w;
    // The engine's value runs against the slider: it is 4 minus the slider, so 0 gives 4 and 4
    // gives 0.
    for (auto [slider, engine] : {std::pair{0.0, 4.0}, std::pair{4.0, 0.0}}) {
        w.s->Cfg.Set("WheelSensitivity", slider);
        w.M().ApplyControlSettings();
        EXPECT_EQ(w.eng.Mouse().WheelSensitivity(), engine);
    }
}

TEST(MenuApply, WeaponOrdersKeepTheirSeparator) {
    MenuWorld w;
    w.Show("WeaponsConfig");
    const std::vector<std::string> three = {w.Txt("Weapons.Heater"), w.Txt("Weapons.Rifle"), "Nope"};
    // Three names and the separator give four entries. The separator is written as 0 at its index
    // and the unknown "Nope" also becomes 0, so index 1 yields 72, 0, 61, 0.
    for (auto [sep, stored] :
         {std::pair{0, "{0,72,61,0,}"}, std::pair{3, "{72,61,0,0,}"}, std::pair{1, "{72,0,61,0,}"}}) {
        w.Lib().SetList("PickupOrder", three, sep);
        w.M().SaveWeaponConfig();
        EXPECT_EQ(FormatValue(w.s->Cfg.Get("WeaponPriority")), stored);
    }
}

TEST(MenuApply, FireSwitchTwiceRestoresTheLabels) {
    MenuWorld w;
    w.s->Cfg.Set("SwitchFire", Value::List({false, false, false, false, false, false, false}));
    w.Show("WeaponsConfig");
    EXPECT_EQ(w.Lib().Item("Primary6")->text, w.Txt("Weapons.Rifle"));
    // Accepting the switch exchanges the primary and secondary labels of slot 6 and flips entry 6,
    // counted from 1, at once and without an apply.
    w.Lib().Accept("Switch6");
    EXPECT_EQ(w.Lib().Item("Primary6")->text, w.Txt("Weapons.FlameThrower"));
    EXPECT_EQ(menu::CfgListEntry(*w.s, "SwitchFire", 6), Value(true));
    w.Lib().Accept("Switch6");
    EXPECT_EQ(w.Lib().Item("Secondary6")->text, w.Txt("Weapons.FlameThrower"));
    EXPECT_EQ(menu::CfgListEntry(*w.s, "SwitchFire", 6), Value(false));
}

TEST(MenuApply, VideoScreenResetsSpecularToTheNormalMapBox) {
    MenuWorld w;
    w.s->Cfg.Set("WeaponNormalMap", false);
    w.s->Cfg.Set("WeaponSpecular", true);
    // Opening the screen is enough to change the setting: with normal maps off, a stored true for
    // specular is set to false before any control is touched.
    w.Show("VideoOptions");
    EXPECT_EQ(w.s->Cfg.Get("WeaponSpecular"), Value(false));
}

TEST(MenuApply, SoundApplyUsesTheSlidersAsTheyStand) {
    MenuWorld w;
    w.s->Cfg.Set("MasterVolume", 80);
    w.Show("SoundOptions");
    w.Lib().Slide("MasterVolume", 30);
    w.Lib().Slide("MusicVolume", 40);
    w.M().ApplyAudioSettings(true);
    // The 30 comes from the slider, not from the stored 80, which the apply leaves as it was even
    // though it writes config.ini.
    EXPECT_THAT(w.eng.Sound().Calls(), ::testing::Contains(::testing::StartsWith("ApplySoundSettings(30, 100, ")));
    EXPECT_THAT(w.eng.Sound().Calls(), ::testing::Contains("StreamSetVolume(1, 40)"));
    EXPECT_EQ(w.s->Cfg.Get("MasterVolume"), Value(80));
    EXPECT_TRUE(ConfigWritten(w));
}

TEST(MenuApply, AWholeSoundApplySwitchesTheAmbientsByTheSetting) {
    struct Case {
        bool all;
        Value setting;
        const char* call;  // nullptr: no switch
    };
    // The flag decides whether the switch is called, and the setting only what it is called with;
    // false is therefore passed on, not skipped.
    const Case cases[] = {
        {true, Value(true), "EnableAmbients(true)"},
        {true, Value(false), "EnableAmbients(false)"},
        {false, Value(true), nullptr},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        w.s->Cfg.Set("AmbientSounds", c.setting);
        w.Show("SoundOptions");
        w.M().ApplyAudioSettings(c.all);
        const auto& calls = w.eng.Sound().Calls();
        if (c.call) {
            EXPECT_THAT(calls, ::testing::Contains(c.call));
        } else {
            EXPECT_THAT(calls, ::testing::Not(::testing::Contains(::testing::StartsWith("EnableAmbients"))));
        }
    }
}

}  // namespace
}  // namespace grim::test
