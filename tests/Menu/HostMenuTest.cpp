// The host's reach into the menu: the `Menu` record and the `menu` step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "HostPaths.h"
#include "HostScript.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

// Data is read from the source tree, while settings and saves go to the temporary home. Declare
// the TempDir before the host, so that the directory is destroyed after it.
host::Options Bundled(const TempDir& home) {
    host::Options opt;
    opt.dataDir = std::string(GRIMVANE_SOURCE_DIR) + "/data";
    opt.homeDir = home.path().string();
    return opt;
}

// The typed name and the stepped speed are read from the settings after BackButton has been
// accepted, since leaving the screen is part of the path under test. The item paths work both by
// name, as in Menu.Item, and by a number counted from 1, as in Menu.Items.1.
TEST(HostMenu, ScriptsShowScreensAndPressTheirItems) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "call GrimMenu:ActivateScreen OptionsMenu\n"
        "expect Menu.Item[\"BackButton\"].Action \"GrimMenu:ActivateScreen(MainMenu)\"\n"
        "menu accept BackButton\n"
        "expect Menu.Screen \"MainMenu\"\n"
        "call GrimMenu:ActivateScreen PlayerOptions\n"
        "menu type PlayerName \"Bob the Bold\"\n"
        "menu step ConnectionSpeed -1\n"
        "menu accept BackButton\n"
        "expect Cfg.PlayerName \"Bob the Bold\"\n"
        "expect Cfg.ConnectionSpeed 3\n"
        "expect Menu.Log.1 \"ClearScreen()\"\n");
    EXPECT_TRUE(h.RunScript(script)) << out.str();
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    EXPECT_NE(host::ReadPath(h.S(), "Menu.Items.1").value, Value());
}

// The list covers a step without an item, an unknown item, an unknown verb, numbers that are NaN
// or no number, a step of 2, typing into a slider, and an unknown screen.
TEST(HostMenu, BadMenuStepsAreErrors) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunLine("call GrimMenu:ActivateScreen SoundOptions"));
    for (const char* bad : {"menu accept", "menu accept Nope", "menu jump MasterVolume", "menu slide MasterVolume nan",
                            "menu slide MasterVolume loud", "menu step MasterVolume 2", "menu type MasterVolume x",
                            "call GrimMenu:ActivateScreen NoScreen"}) {
        EXPECT_FALSE(h.RunLine(bad)) << bad;
    }
    // A good step after the bad ones shows that a refused line does not stop the host from taking
    // further lines.
    EXPECT_TRUE(h.RunLine("menu slide MasterVolume 30"));
    EXPECT_EQ(host::ReadPath(h.S(), "Menu.Item.MasterVolume.Value").value, Value(30));
}

}  // namespace
}  // namespace grim::test
