// The bundled boss fights (data/Fights/): each script loads its boss's level, fights the boss to
// its end and checks what it must; the host runs every one to its end with every expectation held.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostScript.h"
#include "HostTestSupport.h"
#include "Main/Session.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

TEST(HostFights, EachBundledBossFightRunsToItsEndWithItsExpectationsHeld) {
    for (const char* fight : {"AlastorKing", "Vamp", "Swamp", "Thor", "Hell"}) {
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

TEST(HostFights, TheDamageCallTakesAnAttackTypeByItsNameAndRefusesAnUnknownOne) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script("call Game:LoadLevel C2L6_Swamp\ncall Game:OnPlay true\nframes 2\n");
    ASSERT_TRUE(h.RunScript(script)) << out.str();
    const CObject* boss = h.S().GObjects.Find("Swamp");
    ASSERT_NE(boss, nullptr);
    const Value before = boss->GetField("Health");
    for (const char* bad : {"call Object:OnDamage Swamp 5 NoSuchType", "call Object:OnDamage Swamp 5 Bubble extra",
                            "call Object:OnDamage Swamp nan Bubble"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(h.RunLine(bad));
    }
    EXPECT_EQ(boss->GetField("Health"), before);
    ASSERT_TRUE(h.RunLine("call Object:OnDamage Swamp 5 Shotgun"));  // translucent: no harm
    EXPECT_EQ(boss->GetField("Health"), before);
    ASSERT_TRUE(h.RunLine("call Object:OnDamage Swamp 5 Bubble"));
    EXPECT_EQ(boss->GetField("Health").AsNumber(), before.AsNumber() - 5);
}

}  // namespace
}  // namespace grim::test
