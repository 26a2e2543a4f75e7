// The host program: its script steps, value printing, expectations and exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "HostScript.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

bool RunScript(host::Host& h, const std::string& script) {
    std::istringstream in(script);
    return h.RunScript(in);
}

TEST(Host, StepsDriveTheSessionAndPrintValuesAsConfigWritesThem) {
    std::ostringstream out;
    host::Host h(host::Options{}, out);
    h.S().Game.Active = true;
    const bool ok = RunScript(h,
        "# a comment\n"
        "frames 30\n"
        "print Game.currentTime\n"
        "seconds 1\n"
        "print Game.currentTime\n"
        "frames 1 0.1\n"
        "print Game.LevelTime\n"
        "print Game.CardsAvailable\n"
        "print Game.MegaBossHealth\n"
        "press QuickSave\n"
        "press Fire\n"
        "key F5\n"
        "release Fire\n");
    EXPECT_TRUE(ok);
    EXPECT_THAT(out.str(), HasSubstr("Game.currentTime = 30\n"));
    EXPECT_THAT(out.str(), HasSubstr("Game.currentTime = 60\n"));
    EXPECT_THAT(out.str(), HasSubstr("Game.MegaBossHealth = nil\n"));
    EXPECT_THAT(out.str(), HasSubstr("Game.CardsAvailable = {false,"));
    EXPECT_TRUE(h.ExpectationsHeld());
}

TEST(Host, ExpectationsAndBadSteps) {
    std::ostringstream out;
    host::Host h(host::Options{}, out);
    const bool ok = RunScript(h, "expect Game.Difficulty 1\nexpect Game.Difficulty 2\n");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(h.ExpectationsHeld());
    EXPECT_THAT(out.str(), HasSubstr("expect failed: Game.Difficulty = 1 (expected 2)"));
    for (const char* bad : {"frames x", "frames -1", "jump", "press Nothing", "key Nothing", "call No:Such"}) {
        EXPECT_FALSE(h.RunLine(bad)) << bad;
    }
}

TEST(Host, OptionsAreParsedAndBadOnesRefused) {
    host::Options opt;
    std::string script, error;
    const char* good[] = {"grimvane", "--mode", "dedicated", "--seed", "7", "--fps", "60", "run.txt"};
    ASSERT_TRUE(host::ParseArgs(8, const_cast<char**>(good), opt, script, error)) << error;
    EXPECT_EQ(opt.mode, "dedicated");
    EXPECT_EQ(opt.seed, 7u);
    EXPECT_EQ(opt.fps, 60);
    EXPECT_EQ(script, "run.txt");
    for (std::vector<const char*> bad : {std::vector<const char*>{"g", "--mode", "coop"}, {"g", "--fps", "0"},
                                         {"g", "--seed"}, {"g", "--bogus"}, {"g", "a", "b"}}) {
        host::Options o;
        std::string s, e;
        EXPECT_FALSE(host::ParseArgs(static_cast<int>(bad.size()), const_cast<char**>(bad.data()), o, s, e));
        EXPECT_FALSE(e.empty());
    }
}

TEST(Host, StoredBindsAreBoundAgainAtTheNextStart) {
    TempDir home;
    host::Options opt;
    opt.dataDir = std::string(GRIMVANE_SOURCE_DIR) + "/data";
    opt.homeDir = home.path().string();
    std::ostringstream out;
    {
        host::Host first(opt, out);
        EXPECT_TRUE(first.RunLine("console bind F5 bind F6 bind"));
        EXPECT_EQ(first.Engine().KeyBinds().count("F5"), 1u);
    }
    host::Host second(opt, out);
    ASSERT_EQ(second.Engine().KeyBinds().count("F5"), 1u);
    EXPECT_EQ(second.Engine().KeyBinds().at("F5"), "\\bind F6 bind");  // run as a console command line
    EXPECT_EQ(FormatValue(second.S().Cfg.Get("Bind_F5")), "\"bind F6 bind\"");
}

TEST(Host, ProgramExitsOneWhenAnExpectationFails) {
    TempDir dir;
    const auto script = dir.path() / "s.txt";
    std::ofstream(script) << "frames 3\nexpect Game.Counter 4\n";
    const std::string cmd = std::string(GRIMVANE_HOST_BIN) + " --data " + GRIMVANE_SOURCE_DIR + "/data " +
                            script.string() + " > " + (dir.path() / "out.txt").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ofstream(script) << "frames 3\nexpect Game.Counter 3\n";
    const int okStatus = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(okStatus), 0);
}

}  // namespace
}  // namespace grim::test
