// The Giant's fight script, played by the host on the bundled data to the level's end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostScript.h"
#include "TestWorld.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

TEST(GiantFight, TheScriptPlaysTheFightToTheLevelsEnd) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::ifstream script(std::string(GRIMVANE_SOURCE_DIR) + "/data/Fights/Giant.script");
    ASSERT_TRUE(script.good());
    EXPECT_TRUE(h.RunScript(script)) << out.str();
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    EXPECT_NE(out.str().find("Game.MegaBossHealth = 3000"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace grim::test
