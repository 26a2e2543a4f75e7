// The stock rules' answer to a dead player's respawn request in a server match: the return on a
// free respawn point with a new pawn that every client binds, the telefrag of whoever stands
// there, the points' busy time, and the requests that change nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/CPlayer/CPlayer.h"
#include "HostMatch.h"
#include "Main/MatchRules.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

// A server and two clients on the first level, every client's player joined; client 1 is killed
// by client 2 on the server.
struct RespawnMatch {
    RespawnMatch() : match(Opts(), 2) {
        EXPECT_TRUE(match.LoadLevel("C1L4_Cemetery"));
        match.JoinPlayers();
    }
    host::Options Opts() {
        host::Options o = Bundled(home);
        o.mode = "server";
        return o;
    }
    Session& S() { return *match.Server().s; }
    CPlayer& OnServer(int id) { return *S().Game.FindPlayerByClientID(id); }
    // A respawn point of the server, at a place with a heading.
    CObject& Point(const std::string& name, Vec3 at, double angle) {
        CObject& p = *S().GObjects.Add(name, std::make_unique<CObject>());
        Value entry = Value::NewTable();
        entry.AsTable()->Set("X", at.x);
        entry.AsTable()->Set("Y", at.y);
        entry.AsTable()->Set("Z", at.z);
        entry.AsTable()->Set("A", angle);
        p.SetField("Points", Value::List({entry}));
        return p;
    }
    void Kill(int id) {
        EXPECT_TRUE(match.Hurt(id == 1 ? 2 : 1, static_cast<std::uint8_t>(id), 500, AttackTypes::Shotgun));
    }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 30); ++i) match.RunFrame(1.0 / 30);
    }

    TempDir home;
    host::Match match;
};

TEST(RespawnMatch, AKilledPlayerComesBackOnAFreePointWithANewPawnOnEveryMachine) {
    RespawnMatch g;
    CObject& point = g.Point("PlayerRespawn1", {3, 0.5, -4}, 0.75);
    g.Kill(1);
    const EntityHandle corpse = g.OnServer(1)._OldEntity;
    ASSERT_TRUE(g.OnServer(1)._died);
    g.Seconds(0.5);
    EXPECT_TRUE(g.OnServer(1)._died);  // the autorespawn time has not run out yet
    g.Seconds(0.7);
    CPlayer& p = g.OnServer(1);
    ASSERT_FALSE(p._died);
    EXPECT_NE(p._Entity, corpse);
    EXPECT_EQ(p._lastRespawnPoint, 1);
    EXPECT_EQ(p.Health, 100);
    EXPECT_EQ(g.match.Server().eng.Entity().GetOrientation(p._Entity), 0.75);
    EXPECT_TRUE(point.GetField("_busyTime").IsNumber());
    const NetworkID net = g.match.Server().eng.Net().GetNetworkID(p._Entity);
    for (std::size_t i = 0; i < g.match.ClientCount(); ++i) {
        Session& c = *g.match.Client(i).s;
        CPlayer* copy = c.Game.FindPlayerByClientID(1);
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->_died) << i;
        ASSERT_EQ(g.match.Client(i).eng.Net().GetEntityByNetworkID(net), copy->_Entity) << i;
        const Vec3 at = g.match.Client(i).eng.GetPosition(copy->_Entity);
        EXPECT_NEAR(at.x, 3, 1e-5) << i;
        EXPECT_NEAR(at.z, -4, 1e-5) << i;
    }
    // The point is free again after its busy time; the corpse has gone after its three seconds.
    g.Seconds(2.1);
    EXPECT_TRUE(point.GetField("_busyTime").IsNil());
    EXPECT_FALSE(g.match.Server().eng.Entity().Exists(corpse));
}

TEST(RespawnMatch, TheReturnTelefragsWhoeverStandsOnThePoint) {
    RespawnMatch g;
    g.Point("PlayerRespawn1", {3, 0.5, -4}, 0);
    g.Kill(1);
    g.match.Server().eng.Entity().SetPosition(g.OnServer(2)._Entity, {3.5, 0.5, -4});
    g.Seconds(1.2);
    EXPECT_FALSE(g.OnServer(1)._died);
    EXPECT_TRUE(g.OnServer(2)._died);
    EXPECT_THAT(g.match.ScoreTable(), ::testing::HasSubstr("1 Player1 1 1 1\n"));
}

TEST(RespawnMatch, ABusyPointASpectatorOrALivingPlayerKeepsEverythingAsItIs) {
    RespawnMatch g;
    CObject& point = g.Point("PlayerRespawn1", {3, 0.5, -4}, 0);
    point.SetField("_busyTime", 100);
    g.Kill(1);
    g.Seconds(1.5);
    EXPECT_TRUE(g.OnServer(1)._died);  // every point busy: the request waits
    point.SetField("_busyTime", Value());
    g.Seconds(0.1);
    EXPECT_FALSE(g.OnServer(1)._died);

    PlayerSpectatorRequest(g.S(), 2, 1);
    g.Kill(2);
    g.Seconds(1.5);
    EXPECT_TRUE(g.OnServer(2)._died);

    const EntityHandle pawn = g.OnServer(1)._Entity;
    g.S().Game.PlayerRespawnRequest(1);
    g.S().Game.PlayerRespawnRequest(77);
    EXPECT_EQ(g.OnServer(1)._Entity, pawn);
    // A client does not bring anybody back itself.
    Session& client = *g.match.Client(0).s;
    CPlayer* dead = client.Game.FindPlayerByClientID(2);
    client.Game.PlayerRespawnRequest(2);
    EXPECT_TRUE(dead->_died);
}

TEST(RespawnMatch, AClientRefusesAReturnItCannotBindAndKeepsItsPawn) {
    RespawnMatch g;
    g.Kill(1);
    g.Seconds(1.2);
    ASSERT_FALSE(g.OnServer(1)._died);
    host::Machine& m = g.match.Client(1);
    CPlayer* copy = m.s->Game.FindPlayerByClientID(1);
    const EntityHandle pawn = copy->_Entity;
    const double net = g.match.Server().eng.Net().GetNetworkID(g.OnServer(1)._Entity);
    struct Case {
        double id, net;
    };
    // The same return again (its pawn is bound already), no pawn, and a client nobody has.
    for (const Case k : {Case{1, net}, Case{1, 0}, Case{99, net + 1000}}) {
        const Value args[] = {k.id, k.net, 7, 0, 7, 0, 0};
        g.S().Net.Call("MatchRules.Client_PlayerRespawn", args);
        g.match.RunFrame(1.0 / 30);
        EXPECT_EQ(copy->_Entity, pawn) << k.id << " " << k.net;
        EXPECT_TRUE(m.eng.Entity().Exists(pawn));
    }
    EXPECT_EQ(std::count_if(m.eng.LogLines().begin(), m.eng.LogLines().end(),
                            [](const std::string& l) { return l.find("refused the return") != std::string::npos; }),
              3);
    // A client cannot send it: its own machine does not act on it either.
    const Value args[] = {1, net + 2000, 7, 0, 7, 0, 0};
    m.s->Net.RawCallMethod("MatchRules.Client_PlayerRespawn", args);
    EXPECT_EQ(copy->_Entity, pawn);
}

}  // namespace
}  // namespace grim::test
