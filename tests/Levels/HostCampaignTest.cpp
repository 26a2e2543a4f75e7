// The host on the bundled campaign levels: every folder loads and starts, a call prints its
// result, the engine's call record is a record of paths, and level events reach the level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "HostScript.h"
#include "Levels/LevelKit.h"
#include "Main/Session.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// Feeds the whole text to the host's script reader, one command to a line. The result is false
// when a command fails, as with a level that is not found, so the tests can ask for failure as
// well as success.
bool RunLines(host::Host& h, const std::string& script) {
    std::istringstream in(script);
    return h.RunScript(in);
}

TEST(HostCampaign, EveryBundledFolderLoadsAndStartsAndTheKitIsThere) {
    for (const CampaignLevel& row : CampaignLevels()) {
        // A new home folder and host for each row, so nothing one level leaves behind can help or
        // spoil the next.
        TempDir home;
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        const std::string name(row.folder);
        EXPECT_TRUE(RunLines(h, "call Game:LoadLevel " + name + "\ncall Game:OnPlay true\nexpect Player.Health 100\n"))
            << name << "\n"
            << out.str();
    }
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    EXPECT_TRUE(RunLines(h,
                         "call Game:LoadLevel C6L5_Leningrad\ncall Game:OnPlay true\nexpect Player.Ammo.Rifle 100\n"
                         "call Lev:GetCardStatus\n"));
    EXPECT_THAT(out.str(), HasSubstr("Lev:GetCardStatus = -1\n"));
    EXPECT_FALSE(RunLines(h, "call Game:LoadLevel ../x\n"));
    EXPECT_THAT(out.str(), HasSubstr("Level '../x' not found!!!"));
}

TEST(HostCampaign, AnExplodingMeshEventReachesTheLevelAndTheCallRecordShowsIt) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(RunLines(h,
                         "call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\nframes 40\n"
                         "event EXPLODEMESH 24 1 2 3\nframes 1\n"));
    const auto lines = h.Engine().CallLog().Lines();
    ASSERT_FALSE(lines.empty());
    bool stone = false;
    // rfind with position 0 is a prefix test. The number of the sound is left out, since the draw
    // is not scripted here.
    for (const std::string& l : lines) stone |= l.rfind("PlaySound3D(\"impacts/stonebig-impact", 0) == 0;
    EXPECT_TRUE(stone) << out.str();
    // EngineLog counts from 1, so the number of lines is also the index of the last one. The
    // stone's sound has to be the last engine call recorded: a later call after it would fail the
    // check below.
    const std::string last = std::to_string(lines.size());
    EXPECT_TRUE(RunLines(h, "print EngineLog." + last + "\n"));
    EXPECT_THAT(out.str(), HasSubstr("EngineLog." + last + " = \"PlaySound3D(\\\"impacts/stonebig-impact"));
    // An index that is no number fails the script.
    EXPECT_FALSE(RunLines(h, "print EngineLog.x\n"));
}

}  // namespace
}  // namespace grim::test
