// The host on the armoured spider's fight script: the pentagon is played through its four armour
// phases to the end of the level, and the host's Monster:HitHeld refuses what it cannot hit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostScript.h"
#include "HostTestSupport.h"
#include "Main/Session.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

TEST(HostSpiderFight, TheFightScriptPlaysThePentagonToTheEndOfTheLevel) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::ifstream script(std::string(GRIMVANE_SOURCE_DIR) + "/data/Fights/Panzer_Spider.script");
    ASSERT_TRUE(script);
    ASSERT_TRUE(h.RunScript(script)) << out.str();
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    EXPECT_TRUE(h.S().Game.EndOfLevelActive);
}

TEST(HostSpiderFight, HittingWhatAMonsterHoldsNeedsAMonsterThatHoldsSomething) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.RunLine("call Game:LoadLevel C6L4_Pentagon"));
    ASSERT_TRUE(h.RunLine("call Game:OnPlay true"));
    const char* refused[] = {
        "call Monster:HitHeld Spider",        "call Monster:HitHeld Nobody 10",  "call Monster:HitHeld Spider 10",
        "call Monster:HitHeld Spider -1",     "call Monster:HitHeld Spider nan", "call Monster:HitHeld Spider 1e300",
        "call Monster:HitHeld SpiderWalk 10",
    };
    for (const char* line : refused) EXPECT_FALSE(h.RunLine(line)) << line;
}

}  // namespace
}  // namespace grim::test
