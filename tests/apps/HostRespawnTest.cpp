// The host's match of `--mode server --clients 2` as the program runs it: the player killed in the
// match comes back on the server and on every client before the match ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "Classes/CPlayer/CPlayer.h"
#include "HUD/Levels.h"
#include "HostMatch.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

TEST(HostMatchRespawn, TheKilledPlayerIsBackOnEveryMachineBeforeTheMatchEnds) {
    TempDir home;
    host::Options opt = Bundled(home);
    opt.mode = "server";
    host::Match m(opt, 2);
    std::ostringstream out;
    ASSERT_TRUE(m.RunScripted(std::string(LevelsMain().chapters[0][0].folder), 5, opt.fps, out));
    // The second client killed the first: the death still counts after the return.
    EXPECT_THAT(out.str(), ::testing::HasSubstr("1 Player1 0 0 1\n2 Player2 1 1 0\n"));
    // The program's own lines say it: the player who died once stands in the match again.
    EXPECT_THAT(out.str(), ::testing::ContainsRegex("client 1: walked [0-9.]+ on the server, alive with health 100\n"));
    Session& server = *m.Server().s;
    const CPlayer* back = server.Game.FindPlayerByClientID(1);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->_died);
    EXPECT_EQ(back->Health, 100);
    EXPECT_EQ(back->State, 4);  // its slot-4 weapon writes the state byte at every step
    ASSERT_NE(back->_Entity, NoEntity);
    EXPECT_EQ(server.EntityToObject.Find(back->_Entity), back);
    EXPECT_TRUE(m.Server().eng.Entity().PO_IsEnabled(back->_Entity));
    EXPECT_THAT(m.Server().eng.LogLines(), ::testing::Contains(::testing::HasSubstr("ResetStatus")));
    const NetworkID pawn = m.Server().eng.Net().GetNetworkID(back->_Entity);
    for (std::size_t i = 0; i < m.ClientCount(); ++i) {
        host::Machine& c = m.Client(i);
        const CPlayer* copy = c.s->Game.FindPlayerByClientID(1);
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_FALSE(copy->_died) << i;
        EXPECT_EQ(copy->Health, 100) << i;
        ASSERT_NE(copy->_Entity, NoEntity) << i;
        EXPECT_EQ(c.eng.Net().GetEntityByNetworkID(pawn), copy->_Entity) << i;
        EXPECT_EQ(c.s->EntityToObject.Find(copy->_Entity), copy) << i;
    }
}

}  // namespace
}  // namespace grim::test
