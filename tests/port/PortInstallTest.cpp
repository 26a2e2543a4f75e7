// The port layer's installation, Apply, PortValues, the HUD size base, the one-time defaults and
// the bloom warning, seen from what the host receives and what Cfg holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "port/PortWorld.h"

namespace grim::test {
namespace {

// Installs the port layer into a fresh PortWorld and compares the exact commands the host
// recorded, and the Cfg values left behind, with fixed expectations. Whatever the installation
// reads, such as port values, the language and saved settings, has to be set before it runs. Tests
// about the installation's own commands call InstallPort directly, while the others call Install,
// after which the recorded list starts empty. Later calls to Apply, SendSettings or SetBloom then
// show up alone.
const std::vector<std::string> kDefaultApply = {
    "view_weapon/0",
    "set/renderScale=100",
    "set/uiPercent=100",
    "set/fsrWorld=0",
    "set/fsrUi=0",
    "set/fpsCap=0",
    "set/touchVisible=1",
    "set/touchLeft=0",
    "set/touchLookPct=100",
    "set/touchOpacityPct=65",
    "set/touchScalePct=100",
    "set/touchInvertY=0",
    "set/touchStaticStick=0",
    "set/touchAcceleration=1",
    "set/weaponTap=1",
    "set/weaponWheel=1",
    "set/weaponSwipe=1",
    "set/weaponButtons=1",
    "set/hudScale=100",
    "set/playerFov=0",
    "set/weaponFov=0",
    "set/gyroMode=0",
    "set/gyroPct=100",
    "set/cheats=0",
    "apply",
};

// Calls InstallPort rather than Install because the four commands of the installation are
// themselves the subject here. The language goes out with its own apply before the weapon view,
// and "installed" comes last.
TEST(PortInstall, WithoutPortValuesSendsTheLanguageTheWeaponViewAndInstalledOnceARun) {
    PortWorld w;
    InstallPort(*w.s);
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"set/uiLanguage=1", "apply", "view_weapon/0", "installed"}));
    EXPECT_TRUE(w.Port().installed);
    EXPECT_EQ(w.s->Cfg.Get("PortTouchVisible"), Value(true));
    EXPECT_EQ(w.s->Cfg.Get("PortHudScale"), Value(100));

    // A second installation stops at once: nothing sent, nothing wrapped again.
    w.eng.PortHost().ClearCommands();
    InstallPort(*w.s);
    EXPECT_TRUE(w.Sent().empty());
    // The one-time defaults have just switched Bloom off, so it has to be set again before
    // SetBloom has anything to warn about.
    w.s->Cfg.Set("Bloom", true);
    w.M().SetBloom();
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"set/bloomWarning=1", "apply"}));
}

TEST(PortInstall, TheFirstApplyWithDefaultValuesSendsEverySettingInTableOrder) {
    PortWorld w;
    // Apply sends the weapon view first, then the settings, and closes with a single "apply",
    // which makes 25 commands. The comparison covers the whole vector, so a setting added, dropped
    // or moved in the table needs the same change in kDefaultApply.
    w.Install().Apply();
    // The 60 Hz display merged the frame limit 60 into "follow the screen" (0).
    EXPECT_EQ(w.Sent(), kDefaultApply);
}

// The ids follow no order of the language names. The last row, finnish, gets 1, the same id the
// first test sees without choosing a language.
TEST(PortInstall, TheLanguageIdIsTheOverlaysOwnAndMenusMissingInstallNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"german", "set/uiLanguage=5"}, {"russian", "set/uiLanguage=2"}, {"czech", "set/uiLanguage=3"},
        {"polish", "set/uiLanguage=7"}, {"spanish", "set/uiLanguage=8"}, {"finnish", "set/uiLanguage=1"},
    };
    for (const auto& [language, sent] : cases) {
        PortWorld w;
        w.s->Cfg.Set("Language", language);
        InstallPort(*w.s);
        // Stops the test on an empty list, because front() on an empty vector is undefined.
        ASSERT_FALSE(w.Sent().empty());
        EXPECT_EQ(w.Sent().front(), sent) << language;
    }
    PortWorld bare;
    auto video = std::make_shared<MenuScreen>("VideoOptions");
    // The screen exists but has no item list at all, which is a different case from an empty list.
    // The installation must give up before its first command and before it creates PortMenu.
    video->items.reset();
    bare.M().AddScreen(video);
    InstallPort(*bare.s);
    EXPECT_TRUE(bare.Sent().empty());
    EXPECT_FALSE(bare.s->PortMenu);
    // With no marker written, the one-time defaults are still due at a later installation that
    // succeeds.
    EXPECT_FALSE(bare.s->Cfg.Has("PortDefaults"));
}

TEST(PortInstall, ValuesComeAsTheyAreButNothingTheHostCannotTakeReachesIt) {
    PortWorld w;
    // Two values here are usable as flags (2 and 0) and one as a plain number (-5). The other five
    // are NaN twice, infinity, 1e20 and a text where a number belongs.
    w.SetValues({{"touchLeft", 2},
                 {"fsrWorld", 0},
                 {"renderScale", std::numeric_limits<double>::quiet_NaN()},
                 {"uiPercent", 1e20},
                 {"gyroPct", -5},
                 {"hudScale", "big"},
                 {"touchLookPct", std::numeric_limits<double>::infinity()},
                 {"displayHz", std::numeric_limits<double>::quiet_NaN()}});
    w.Install();
    // A flag is on for a number other than 0, so 2 is stored as true and not as 2.
    EXPECT_EQ(w.s->Cfg.Get("PortTouchLeft"), Value(true));
    EXPECT_EQ(w.s->Cfg.Get("PortFsrWorld"), Value(false));
    EXPECT_EQ(w.s->Cfg.Get("PortRenderScale"), Value(100));
    EXPECT_EQ(w.s->Cfg.Get("PortUIPercent"), Value(100));
    // A negative percentage is still a whole number the host can take, so it is kept and not
    // pulled into a range.
    EXPECT_EQ(w.s->Cfg.Get("PortGyroPct"), Value(-5));
    EXPECT_EQ(w.s->Cfg.Get("PortHudScale"), Value(100));
    EXPECT_EQ(w.s->Cfg.Get("PortTouchLook"), Value(100));
    EXPECT_EQ(w.Port().displayHz, 60);
    // One line for each of the five rejected values: renderScale, uiPercent, hudScale,
    // touchLookPct and displayHz.
    EXPECT_GE(w.LogLinesWith("PortValues."), 5);

    // Settings that the console or a file may leave in Cfg: a fraction is cut, a missing one is
    // 0, and a value that no whole number carries goes out as 0 with a line in the log.
    w.s->Cfg.Set("PortFpsCap", 59.5);
    w.s->Cfg.Set("PortGyroMode", Value());
    w.s->Cfg.Set("PortTouchScale", std::numeric_limits<double>::quiet_NaN());
    w.s->Cfg.Set("PortUIPercent", -1e300);
    w.s->Cfg.Set("PortCheats", "yes");
    // SendSettings reads Cfg again, so values set behind the layer's back are converted here and
    // not only at installation: 59.5 goes out as 59, and the text "yes" as 0.
    w.Port().SendSettings();
    const auto& sent = w.Sent();
    auto has = [&](const std::string& c) { return std::find(sent.begin(), sent.end(), c) != sent.end(); };
    EXPECT_TRUE(has("set/fpsCap=59"));
    EXPECT_TRUE(has("set/gyroMode=0"));
    EXPECT_TRUE(has("set/touchScalePct=0"));
    EXPECT_TRUE(has("set/uiPercent=0"));
    EXPECT_TRUE(has("set/cheats=0"));
    EXPECT_TRUE(has("set/gyroPct=-5"));
    for (const std::string& c : sent) EXPECT_EQ(c.find("nan"), std::string::npos) << c;
}

TEST(PortInstall, TheHudSizeScalesItsBaseAndNeverCompounds) {
    PortWorld w;
    w.s->Cfg.Set("HUDSize", 1.2);
    w.SetValues({{"hudScale", 50}});
    w.Install();
    // 1.2 * 50 / 100 = 0.6. The unscaled 1.2 is kept both in the layer and in Cfg under
    // PortHudSizeBase.
    EXPECT_DOUBLE_EQ(w.s->Cfg.Get("HUDSize").AsNumber(), 0.6);
    EXPECT_EQ(w.Port().baseHudSize, 1.2);
    EXPECT_EQ(w.s->Cfg.Get("PortHudSizeBase"), Value(1.2));

    w.s->Cfg.Set("PortHudScale", 140);
    w.Port().Apply();
    // 1.2 * 140 / 100 = 1.68. Scaling the current HUDSize instead of the base would give 0.6 * 1.4
    // = 0.84.
    EXPECT_DOUBLE_EQ(w.s->Cfg.Get("HUDSize").AsNumber(), 1.68);
    w.s->Cfg.Set("PortHudScale", 100);
    w.Port().Apply();
    EXPECT_DOUBLE_EQ(w.s->Cfg.Get("HUDSize").AsNumber(), 1.2);

    // The next run reads the base from the configuration, though HUDSize was saved scaled.
    w.s->Cfg.Set("PortHudScale", 140);
    w.Port().Apply();
    w.s->Cfg.Save();
    PortWorld next;
    // The saved file holds HUDSize 1.68, PortHudSizeBase 1.2 and PortHudScale 140. It has to be in
    // place before Init and the installation.
    std::filesystem::copy_file(w.home.path() / "config.ini", next.home.path() / "config.ini",
                               std::filesystem::copy_options::overwrite_existing);
    next.Game().Init();
    next.SetValues({{"hudScale", 100}});
    next.Install();
    // 1.2 needs both rules: the base comes from PortHudSizeBase, and the passed hudScale of 100
    // wins over the saved 140. Losing either one would give another size.
    EXPECT_DOUBLE_EQ(next.s->Cfg.Get("HUDSize").AsNumber(), 1.2);
}

TEST(PortInstall, TheOneTimeDefaultsRunOnceEachBehindTheirMarkers) {
    PortWorld w;
    w.s->Cfg.Set("Bloom", true);
    w.s->Cfg.Set("SmoothMouse", true);
    w.s->Cfg.Set("EAXAcoustics", true);
    w.s->Cfg.Set("SoundProvider3D", "Creative RsX 3D");
    w.eng.Mouse().SetSmooth(true);
    // With SetRoomType not offered, the installation may switch EAXAcoustics off in Cfg but must
    // not make the call, which is checked at the end of this half.
    w.eng.Sound().SetOffersSetRoomType(false);
    const auto& calls = w.eng.Sound().Calls();
    // The sound log already holds calls from building the world, so the counts below start at this
    // offset.
    const auto soundBefore = static_cast<std::ptrdiff_t>(calls.size());
    InstallPort(*w.s);
    // The defaults switched bloom off without a warning.
    EXPECT_EQ(w.Sent().size(), 4u);
    EXPECT_EQ(w.s->Cfg.Get("Bloom"), Value(false));
    EXPECT_EQ(w.s->Cfg.Get("SmoothMouse"), Value(false));
    EXPECT_FALSE(w.eng.Mouse().Smooth());
    EXPECT_EQ(w.s->Cfg.Get("EAXAcoustics"), Value(false));
    EXPECT_EQ(w.s->Cfg.Get("SoundProvider3D"), Value("Miles Fast 2D Positional Audio"));
    EXPECT_EQ(w.s->Cfg.Get("PortDefaults"), Value(1));
    EXPECT_EQ(w.s->Cfg.Get("PortEaxDefaulted"), Value(true));
    EXPECT_EQ(w.s->Cfg.Get("PortBloomDefaulted"), Value(true));
    // Both the provider and EAXAcoustics change, yet the sound settings are applied a single time.
    EXPECT_EQ(std::count_if(calls.begin() + soundBefore, calls.end(),
                            [](const std::string& c) { return c.rfind("ApplySoundSettings", 0) == 0; }),
              1);
    EXPECT_EQ(std::count(calls.begin() + soundBefore, calls.end(), "SetRoomType(0, 0, 0)"), 0);

    // A configuration with the first marker only gets the later two; what the player set in the
    // first one's place stays.
    PortWorld later;
    // PortDefaults covers SmoothMouse and SoundProvider3D. EAXAcoustics and Bloom have markers of
    // their own, absent here, so those two are still switched off.
    later.s->Cfg.Set("PortDefaults", 1);
    later.s->Cfg.Set("SmoothMouse", true);
    later.s->Cfg.Set("SoundProvider3D", "rsx");
    later.s->Cfg.Set("EAXAcoustics", true);
    later.s->Cfg.Set("Bloom", true);
    const auto& laterCalls = later.eng.Sound().Calls();
    const auto laterBefore = static_cast<std::ptrdiff_t>(laterCalls.size());
    later.Install();
    EXPECT_EQ(later.s->Cfg.Get("SmoothMouse"), Value(true));
    EXPECT_EQ(later.s->Cfg.Get("SoundProvider3D"), Value("rsx"));
    EXPECT_EQ(later.s->Cfg.Get("EAXAcoustics"), Value(false));
    EXPECT_EQ(later.s->Cfg.Get("Bloom"), Value(false));
    // This world offers SetRoomType, so switching EAXAcoustics off also resets the room, exactly
    // once.
    EXPECT_EQ(std::count(laterCalls.begin() + laterBefore, laterCalls.end(), "SetRoomType(0, 0, 0)"), 1);
}

TEST(PortInstall, BloomWarnsOnceARunFromEveryPathThatSwitchesItOn) {
    PortWorld w;
    w.Install();
    w.s->Cfg.Set("Bloom", false);
    w.M().SetBloom();
    EXPECT_TRUE(w.Sent().empty());
    // The video screen's checkbox warns when ticked, before anything is applied.
    const MenuItem* tab = w.Item("VideoOptions", "AdvancedTab");
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->items.Find("Bloom")->Text("action"), "PortMenu:WarnBloom(GMENU.IsItemChecked('Bloom'))");
    w.s->Cfg.Set("Bloom", true);
    // Two SetBloom calls and a direct WarnBloom(true) share one warning per run, so only the first
    // sends the pair of commands.
    w.M().SetBloom();
    w.M().SetBloom();
    w.Port().WarnBloom(true);
    EXPECT_EQ(w.Sent(), (std::vector<std::string>{"set/bloomWarning=1", "apply"}));
    const auto& r = w.eng.Renderer().Calls();
    // The wrap around SetBloom only adds the warning; the call still has to reach the renderer.
    EXPECT_EQ(r.back(), "EnableBloom(true)");
}

}  // namespace
}  // namespace grim::test
