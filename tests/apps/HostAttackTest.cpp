// The host's call that sets a monster of the level on the practice dummy: the monster's attack
// animation lands its blows through the damage event, and bad calls are refused.
#include <gtest/gtest.h>

#include <sstream>

#include "GraveDummy.h"
#include "HostScript.h"
#include "HostTestSupport.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

// Drives the host with script lines and then reads the dummy and the player straight from the
// session. Each test starts a host on its own temporary home, loads and starts the cemetery level,
// and sends single lines through RunLine, whose false result marks a refused call. Two tests also
// check that a refusal changes nothing: no dummy appears, and the player's health stays.
TEST(HostAttacks, AGhoulSetOnTheDummyClawsItAndBadCallsAreRefused) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script("call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\n");
    ASSERT_TRUE(h.RunScript(script)) << out.str();

    EXPECT_FALSE(h.RunLine("call Monster:AttackDummy"));
    EXPECT_FALSE(h.RunLine("call Monster:AttackDummy Nobody"));
    EXPECT_FALSE(h.RunLine("call Monster:AttackDummy GoldCoin"));
    ASSERT_TRUE(h.RunLine("call Monster:AttackDummy Ghoul_Graves")) << out.str();
    EXPECT_FALSE(h.RunLine("call Monster:AttackDummy Ghoul_Chapel"));  // one dummy stands already
    ASSERT_TRUE(h.RunLine("seconds 3"));
    const auto* dummy = dynamic_cast<const GraveDummy*>(h.S().GObjects.Find(kGraveDummy));
    ASSERT_NE(dummy, nullptr);
    EXPECT_GE(dummy->Hits, 2);
    // Hits is given only a lower bound, as the pace of the attack is not at issue, but health must
    // follow from it exactly: 2 hits of 8 leave 984.
    EXPECT_EQ(dummy->Health, 1000 - 8 * dummy->Hits);
}

TEST(HostAttacks, ADeadMonsterIsNotSetOnTheDummy) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\ncall Object:OnDamage Ghoul_Graves 100000\n"
        "frames 2\n");
    ASSERT_TRUE(h.RunScript(script)) << out.str();
    EXPECT_FALSE(h.RunLine("call Monster:AttackDummy Ghoul_Graves"));
    // The text is checked as well as the result, so a refusal for some other reason, such as an
    // unknown name, would not pass.
    EXPECT_NE(out.str().find("the monster Ghoul_Graves is dead"), std::string::npos) << out.str();
    EXPECT_EQ(h.S().GObjects.Find(kGraveDummy), nullptr);
}

TEST(HostAttacks, TheHostsDamageCallTakesOnlyAFiniteAmountOfZeroOrMore) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script("call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\n");
    ASSERT_TRUE(h.RunScript(script)) << out.str();
    // Read once before the bad lines, so the check after the loop would show an amount that got
    // through from any of them.
    const double health = h.S().Player->Health;
    for (const char* line :
         {"call Object:OnDamage Player -1e308", "call Object:OnDamage Player inf", "call Object:OnDamage Player nan",
          "call Object:OnDamage Nobody 5", "call Object:OnDamage Player"})
        EXPECT_FALSE(h.RunLine(line)) << line;
    EXPECT_EQ(h.S().Player->Health, health);
    // Zero is the lowest amount accepted.
    EXPECT_TRUE(h.RunLine("call Object:OnDamage Player 0"));
}

}  // namespace
}  // namespace grim::test
