// The host program's reach into the port layer: --port and its values, the record Port, the
// calls of PortMenu, and the port host's own record of the commands and its Rejoin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostScript.h"
#include "HostTestSupport.h"
#include "port/PortMenu.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// The script calls PortMenu:Apply and then reads back single entries of the list of sent commands.
// ParseArgs runs on a real argument list first, so the way from --port-value text to a sent
// command is covered as well.
TEST(HostPort, ApplyFromAScriptSendsItsCommandsAfterTheInstallations) {
    TempDir home;
    host::CommandLine cl;
    std::string error;
    // Eight entries, which must match the count given to ParseArgs below. Each --port-value takes
    // one name=value pair, and the option may be repeated.
    const char* argv[] = {"grimvane",     "--port",       "--port-value", "hudScale=50",
                          "--port-value", "weaponFov=85", "--screen",     "1600x720"};
    ASSERT_TRUE(host::ParseArgs(8, const_cast<char**>(argv), cl, error)) << error;
    // Only the port and screen settings are carried over from the parsed options. The folders stay
    // those of Bundled, so the run keeps to its temporary home.
    host::Options opt = Bundled(home);
    opt.port = cl.options.port;
    opt.portValues = cl.options.portValues;
    opt.screenW = cl.options.screenW, opt.screenH = cl.options.screenH;
    std::ostringstream out;
    host::Host h(opt, out);
    // The steps run in order, so Port.Sent is read after Apply has filled it. PortMenu:Sync comes
    // last and hands over true and 90, which the next two prints must show.
    std::istringstream script(
        "print Port.installed\n"
        "call PortMenu:Apply\n"
        "print Port.Sent.1\n"
        "print Port.Sent.5\n"
        "print Port.Sent.23\n"
        "print Port.Sent.29\n"
        "print Port.Sent.30\n"
        "call PortMenu:Sync true 90\n"
        "print Port.displayHz\n"
        "print Cfg.PortTouchVisible\n"
        "print Port.baseVersion\n");
    ASSERT_TRUE(h.RunScript(script)) << out.str();
    const std::string o = out.str();
    EXPECT_THAT(o, HasSubstr("Port.installed = true\n"));
    EXPECT_THAT(o, HasSubstr("Port.Sent.1 = \"set/uiLanguage=1\"\n"));
    EXPECT_THAT(o, HasSubstr("Port.Sent.5 = \"view_weapon/85\"\n"));
    EXPECT_THAT(o, HasSubstr("Port.Sent.23 = \"set/hudScale=50\"\n"));
    EXPECT_THAT(o, HasSubstr("Port.Sent.29 = \"apply\"\n"));
    // Entries count from 1, so entry 29 present and entry 30 nil means that Apply sent exactly 29
    // commands, with "apply" as the last.
    EXPECT_THAT(o, HasSubstr("Port.Sent.30 = nil\n"));
    EXPECT_THAT(o, HasSubstr("Port.displayHz = 90\n"));
    EXPECT_THAT(o, HasSubstr("Cfg.PortTouchVisible = true\n"));
    EXPECT_THAT(o, HasSubstr("Port.baseVersion = \"1.65\"\n"));
    // The display's size came from --screen: a wide screen's resolutions.
    EXPECT_EQ(h.S().Cfg.Get("PortRenderScale"), Value(100));
    // The first choice is a quarter of the screen given: 1600 x 25% = 400 and 720 x 25% = 180.
    EXPECT_EQ(h.S().GrimMenu->FindScreen("PortOptions")->items->Find("RenderScale")->Get("visible").AsTable()->At(1),
              Value("400x180 (25%)"));
}

TEST(HostPort, WithoutPortTheLayerStaysOutAndItsCallsAreRefused) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script("print Port.installed\nprint Port.Sent\ncall PortMenu:Apply\n");
    // The two prints succeed; it is the refused call at the end that makes the whole script fail.
    EXPECT_FALSE(h.RunScript(script));
    EXPECT_THAT(out.str(), HasSubstr("Port.installed = false\n"));
    EXPECT_THAT(out.str(), HasSubstr("not installed"));
    using Argv = std::vector<const char*>;
    // In order: a value without --port, a pair with no equals sign, a value that is not a finite
    // number, an empty name, and a name with a slash in it.
    for (const Argv& bad : {Argv{"g", "--port-value", "hudScale=50"}, Argv{"g", "--port", "--port-value", "hud"},
                            Argv{"g", "--port", "--port-value", "hud=nan"}, Argv{"g", "--port", "--port-value", "=5"},
                            Argv{"g", "--port", "--port-value", "a/b=5"}}) {
        // Made anew for each case, so that an error text left by one case cannot satisfy the check
        // of the next.
        host::CommandLine c;
        std::string e;
        EXPECT_FALSE(host::ParseArgs(static_cast<int>(bad.size()), const_cast<char**>(bad.data()), c, e)) << bad.back();
        EXPECT_FALSE(e.empty());
    }
}

TEST(HostPort, TheHostRecordsCommandsWithoutTheDiskAndRejoinsTheFrameAfter) {
    TempDir home;
    host::Options opt = Bundled(home);
    opt.port = true;
    std::ostringstream out;
    host::Host h(opt, out);
    headless::HeadlessPortHost& host = h.Engine().PortHost();
    // Drops whatever was sent during start-up, so that the exact comparisons below see only this
    // test's commands.
    host.ClearCommands();
    // A name under the prefix never reaches a file, whatever it names.
    std::ofstream(home.path() / "secret") << "x";
    EXPECT_FALSE(h.Engine().Files().OpenForReading("__port__/../secret"));
    // The record holds what follows the "__port__/" prefix, letter for letter: the path is not
    // resolved first.
    EXPECT_EQ(host.Commands(), (std::vector<std::string>{"../secret"}));
    host.ClearCommands();
    // The layer itself refuses what would make its open name another file.
    h.S().PortMenu->Send("../secret");
    // The line break at the end is what gets this one refused; "set/uiLanguage=1" in the first
    // test has the same form and goes through.
    h.S().PortMenu->Send("set/x=1\n");
    EXPECT_TRUE(host.Commands().empty());

    // Sending only notes the wish. The count is still 0 right after it, becomes 1 in the next
    // frame, and stays 1 in the frame after that, so one command gives one rejoin.
    h.S().PortMenu->Send("rejoin");
    EXPECT_EQ(host.Rejoins(), 0);
    h.RunFrames(1, 0.03);
    EXPECT_EQ(host.Rejoins(), 1);
    h.RunFrames(1, 0.03);
    EXPECT_EQ(host.Rejoins(), 1);
}

}  // namespace
}  // namespace grim::test
