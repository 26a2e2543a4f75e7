// The boss fight script of the tower as the host plays it: from the first flight to the level's
// statistics, every expectation of the script holding; a spoiled expectation fails the run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "HostScript.h"
#include "TestWorld.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

std::string FightScript() {
    std::ifstream in(std::string(GRIMVANE_SOURCE_DIR) + "/data/Fights/Alastor.script");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AlastorFight, TheHostPlaysTheTowerFightToTheLevelsEnd) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    const std::string script = FightScript();
    ASSERT_FALSE(script.empty());
    std::istringstream in(script);
    ASSERT_TRUE(h.RunScript(in)) << out.str();
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    EXPECT_TRUE(h.S().Game.EndOfLevelActive);
    EXPECT_EQ(h.S().Game.BodyCountTotal, 1);
}

TEST(AlastorFight, AnExpectationTheFightDoesNotMeetFailsTheScript) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::string script = FightScript();
    const std::string line = "expect Lev._floorNo 4";
    const auto at = script.find(line);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, line.size(), "expect Lev._floorNo 5");
    std::istringstream in(script);
    h.RunScript(in);
    EXPECT_NE(out.str().find("expect failed: Lev._floorNo = 4 (expected 5)"), std::string::npos) << out.str();
    EXPECT_FALSE(h.ExpectationsHeld());
}

}  // namespace
}  // namespace grim::test
