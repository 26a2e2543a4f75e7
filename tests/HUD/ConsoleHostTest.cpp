// Tests of the console as the host reaches it: typed lines, Tab, quick messages, the edit line,
// the requests record, and a client's line that reaches the server in a scripted match.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "HostMatch.h"
#include "HostScript.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

TEST(ConsoleHost, ScriptsTypeTabAndReadTheConsole) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "console pos 5;6\n"
        "call Hud_OnConsoleTab tim\n"
        "expect Console.EditLine \"\\\\time\"\n"
        "call Hud_OnSayTo 1\n"
        "expect Requests.1 nil\n"
        "call Hud_OnSayTo 0\n");
    EXPECT_FALSE(h.RunScript(script));  // the last line is refused
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    EXPECT_THAT(out.str(), HasSubstr("console: 5 -0.49 -1.2\nconsole: Unknown command: 6\n"));
    EXPECT_THAT(out.str(), HasSubstr("console: >tim\nconsole:     timedemo\nconsole:     timelimit\n"));
    EXPECT_THAT(out.str(), HasSubstr("usage: call Hud_OnSayTo N"));
}

TEST(ConsoleHost, AListenServersChatIsARequestOfItsOwnID) {
    TempDir home;
    std::ostringstream out;
    host::Options opt = Bundled(home);
    opt.mode = "server";
    host::Host h(opt, out);
    std::istringstream script(
        "console hello all\n"
        "expect Requests.1 {\"SayToAll\",255,\"hello all\",}\n");
    EXPECT_TRUE(h.RunScript(script)) << out.str();
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
}

TEST(ConsoleHost, AClientsLineReachesTheServerInAMatch) {
    TempDir home;
    host::Options opt = Bundled(home);
    opt.mode = "server";
    host::Match m(opt, 2);
    std::ostringstream out;
    ASSERT_TRUE(m.RunScripted("C1L4_Cemetery", 2, 30, out));
    EXPECT_THAT(out.str(), HasSubstr("the server heard client 1 say: good game\n"));
}

}  // namespace
}  // namespace grim::test
