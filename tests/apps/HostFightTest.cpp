// The boss fights of data/Fights, run by the host as the README says: each plays its level to
// its end and every expectation holds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostScript.h"
#include "HostTestSupport.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

TEST(HostFights, EachBossFightRunsToTheEndOfItsLevel) {
    for (const char* fight : {"Swamp", "Thor"}) {
        SCOPED_TRACE(fight);
        TempDir home;
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        std::ifstream script(std::string(GRIMVANE_SOURCE_DIR) + "/data/Fights/" + fight + ".script");
        ASSERT_TRUE(script) << fight;
        EXPECT_TRUE(h.RunScript(script)) << out.str();
        EXPECT_EQ(out.str().find("expected"), std::string::npos) << out.str();
    }
}

}  // namespace
}  // namespace grim::test
