// The bundled boss fights (data/Fights/): each script loads its boss's level, fights the boss to
// its end and checks what it must; the host runs every one to its end with every expectation held.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostScript.h"
#include "HostTestSupport.h"

namespace grim::test {
namespace {

TEST(HostFights, EachBundledBossFightRunsToItsEndWithItsExpectationsHeld) {
    for (const char* fight : {"AlastorKing", "Vamp"}) {
        SCOPED_TRACE(fight);
        TempDir home;
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        std::ifstream script(std::string(GRIMVANE_SOURCE_DIR) + "/data/Fights/" + fight + ".script");
        ASSERT_TRUE(script) << "no fight script";
        EXPECT_TRUE(h.RunScript(script)) << out.str();
        EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    }
}

}  // namespace
}  // namespace grim::test
