// The host program on the storm levels: a storm step run from a script, and its refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "HostScript.h"
#include "HostTestSupport.h"
#include "Main/Session.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

TEST(HostStorm, ACallRunsOneStormStepAtOnceAndALevelWithoutAStormRefusesIt) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "call Game:LoadLevel C3L5_Ruins\n"
        "call Game:OnPlay true\n"
        "expect Lev._skyTwo false\n"
        "seconds 1\n");
    ASSERT_TRUE(h.RunScript(script));
    ASSERT_TRUE(h.ExpectationsHeld()) << out.str();
    // Each call is one step: lit or dark, each about half the time, and the sky flash ends with
    // every dark one.
    int lit = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(h.RunLine("call Lev:Flash true"));
        lit += h.S().Lev->flash;
    }
    EXPECT_GT(lit, 5);
    EXPECT_LT(lit, 35);
    ASSERT_TRUE(h.RunLine("print Lev.flash"));
    EXPECT_THAT(out.str(), HasSubstr("Lev.flash = "));
    EXPECT_FALSE(h.RunLine("call Lev:Flash"));
    EXPECT_THAT(out.str(), HasSubstr("usage: call Lev:Flash true|false"));

    ASSERT_TRUE(h.RunLine("call Game:LoadLevel C1L4_Cemetery"));
    EXPECT_FALSE(h.RunLine("call Lev:Flash true"));
    EXPECT_THAT(out.str(), HasSubstr("has no storm"));
}

}  // namespace
}  // namespace grim::test
