// Tests of the console's multiplayer commands: requests that reach the server with the sender the
// connection names, votes checked on both sides and run through the registry, game modes and
// maps, kicks, limits, the server listing, netcode and joining.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "HUD/ConsoleWorld.h"
#include "Main/Cfg.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ConsoleMachine builds a small data folder of its own when it is given a list that isn't empty,
// so these four are then the only levels. A name outside the list, such as xyz, has no folder
// behind it.
const std::vector<std::string> kMaps = {"DM_Mine", "DM_Sacred", "CTF_Forbidden", "C1L4_Cemetery"};

TEST(ConsoleNetwork, AClientsLineReachesTheServerFromItsConnection) {
    ConsoleMatch m(2);
    // The ID comes from the client's own network object, so the later check ties the sender in the
    // server's record to this one of the two clients.
    const int id = m.Client(1).eng.Net().GetClientID();
    m.Client(1).s->Console.OnCommand("good game");
    m.Client(1).s->Console.OnCommand("\\name ab$PLAYERcd");
    // Nothing typed on a client is looked for on the server before this call. Each of its two
    // rounds serves the server first and then the clients, so an answer to a client's message
    // arrives within the same call.
    m.Deliver();
    const auto chat = m.server.RequestsNamed("SayToAll");
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0]->args[0].AsNumber(), id);
    EXPECT_EQ(chat[0]->args[1].AsString(), "good game");
    // No local player on the client: the name is kept but not sent.
    EXPECT_TRUE(m.server.RequestsNamed("NewPlayerNameRequest").empty());
    // The dollar sign is dropped before the name is stored: ab$PLAYERcd becomes abPLAYERcd.
    EXPECT_EQ(m.Client(1).s->Cfg.Get("PlayerName").AsString(), "abPLAYERcd");
}

TEST(ConsoleVotes, TheCallersChecksAndTheServersOwn) {
    ConsoleMatch m(1, kMaps);
    ConsoleMachine& c = m.Client(0);
    const int id = c.eng.Net().GetClientID();
    // The record goes into the server's statistics only, under the client's ID written as a
    // string; the client's own table is left alone.
    m.AddPlayerStats(id, "voter");
    struct Case {
        const char* line;
        std::vector<std::string> said;
        bool starts;
    };
    // These lines are all stopped on the client. A known command with a bad parameter, a command
    // that can't be voted on and an unknown word each get their own message, while a bare callvote
    // prints nothing.
    const Case cases[] = {
        {"\\callvote timelimit abc", {"Wrong params for timelimit"}, false},
        {"\\callvote Map x", {"Command 'Map' cannot be used for voting"}, false},
        {"\\callvote nosuch 1", {"Unknown command: nosuch"}, false},
        {"\\callvote map xyz", {"Bad map name 'xyz'"}, false},
        {"\\callvote teamdamage 2", {"Wrong params for teamdamage"}, false},
        {"\\callvote", {}, false},
    };
    for (const Case& k : cases) {
        // One client serves all the rows. Said returns only what was printed since its last call,
        // so each row is compared with its own messages.
        c.s->Console.OnCommand(k.line);
        EXPECT_EQ(c.Said(), k.said) << k.line;
        EXPECT_TRUE(c.RequestsNamed("StartVotingRequest").empty()) << k.line;
    }
    // A tampered client sends what its dispatcher never could: the server refuses it whole.
    c.s->MPRules->StartVotingRequest(id, "kick", "x; bankick y");
    // This is the same vote as the first row above, but calling MPRules directly skips the
    // console's check, so the refusal has to come from the server.
    c.s->MPRules->StartVotingRequest(id, "timelimit", "abc");
    m.Deliver();
    // Each of the two requests leaves its own VoteRefused record. The empty vote command and the
    // empty list of network calls show that no part of the chained kick ran.
    EXPECT_EQ(m.server.RequestsNamed("VoteRefused").size(), 2u);
    EXPECT_TRUE(m.server.s->Game._voteCmd.empty());
    EXPECT_THAT(m.server.eng.Net().Calls(), IsEmpty());

    // A vote that passes runs its command on the server with its parsed argument.
    c.s->Console.OnCommand("\\callvote timelimit 20");
    // The server takes the request in the first half of a round and the client hears of the vote
    // in the second half, so one call is enough for both sides to hold the command.
    m.Deliver();
    EXPECT_EQ(m.server.s->Game._voteCmd, "timelimit");
    EXPECT_EQ(c.s->Game._voteCmd, "timelimit");  // the clients learn of the vote
    c.s->Console.OnCommand("\\vote maybe");
    c.s->Console.OnCommand("\\vote yes");
    m.Deliver();
    EXPECT_THAT(c.Said(), ElementsAre("Usage: vote yes/no"));
    // The vote is settled by this direct call. One yes against no "no" passes it, so the typed
    // text 20 ends up as the number 20 in the server's configuration.
    m.server.s->Game.CheckVotingStatus();
    EXPECT_EQ(m.server.s->Cfg.Get("TimeLimit").AsNumber(), 20);
    EXPECT_TRUE(m.server.s->Game._voteCmd.empty());
    // The server has already cleared its vote, but the client keeps its copy until this delivery;
    // only then does its vote command answer that no voting is in progress.
    m.Deliver();
    EXPECT_TRUE(c.s->Game._voteCmd.empty());
    c.s->Console.OnCommand("\\vote no");
    EXPECT_THAT(c.Said(), ElementsAre("No voting in progress"));
}

TEST(ConsoleVotes, AVoteWithoutMoreYesThanNoRunsNothing) {
    ConsoleMatch m(1, kMaps);
    ConsoleMachine& c = m.Client(0);
    m.AddPlayerStats(c.eng.Net().GetClientID(), "voter");
    c.s->Console.OnCommand("\\callvote kick");  // any parameter, an empty one too
    m.Deliver();
    ASSERT_EQ(m.server.s->Game._voteCmd, "kick");
    // The refusal is printed with no delivery in between, so the client decides it alone from what
    // it already knows of the running vote.
    c.s->Console.OnCommand("\\callvote reloadmap");
    EXPECT_THAT(c.Said(), ElementsAre("Please wait till current voting is over"));
    // Nobody has voted, and 0 yes against 0 no is not a majority: the vote is cleared without
    // running kick.
    m.server.s->Game.CheckVotingStatus();
    EXPECT_THAT(m.server.eng.Net().Calls(), IsEmpty());
    EXPECT_TRUE(m.server.s->Game._voteCmd.empty());
}

TEST(ConsoleServer, TheGameModeChangesItsRotationAndItsMap) {
    ConsoleMachine m(GModes::MultiplayerServer, kMaps);
    m.s->Cfg.Set("GameMode", "Free For All");
    m.s->Console.OnCommand("\\gamemode ffa");
    m.s->Console.OnCommand("\\gamemode FFA");
    EXPECT_THAT(m.Said(), ElementsAre("Available modes: ffa, tdm, voosh, tlb, tvk, ctf, duel, lms"));
    // One mode change has to reach several places: the stored mode under its long name, the map
    // rotation, the menu's copy of that rotation, the configuration request and the multiplayer
    // settings. It then loads a map, whose name reaches the network in lower case.
    m.s->Console.OnCommand("\\gamemode tdm");
    EXPECT_EQ(m.s->Cfg.Get("GameMode").AsString(), "Team Deathmatch");
    EXPECT_EQ(FormatValue(m.s->Cfg.Get("ServerMaps")), "{\"DM_Mine\",}");
    ASSERT_TRUE(m.s->GrimMenu);
    EXPECT_THAT(m.s->GrimMenu->mapsOnServer, ElementsAre("DM_Mine"));
    EXPECT_EQ(m.RequestsNamed("SetConfiguration").size(), 1u);
    EXPECT_EQ(m.s->MPCfg.GameMode, "Team Deathmatch");
    EXPECT_THAT(m.eng.Net().MapsLoaded(), ElementsAre("dm_mine"));
    // There may be no level at this point, so the expected text falls back to an empty name
    // instead of reading through a null Lev.
    EXPECT_THAT(m.Said(), ElementsAre("current map:  " + (m.s->Lev ? m.s->Lev->_Name : std::string())));

    // The map check under Capture The Flag.
    m.s->Console.OnCommand("\\gamemode ctf");
    // DM_Sacred exists but does not fit the mode, so its message differs from that of the next two
    // names, which have no folder. The dm at the start of dmnothere does not help it.
    m.s->Console.OnCommand("\\map DM_Sacred");
    m.s->Console.OnCommand("\\map xyz");
    m.s->Console.OnCommand("\\map dmnothere");
    const std::vector<std::string> said = m.Said();
    EXPECT_THAT(said, ElementsAre(HasSubstr("current map:"), "Map not available in Capture The Flag mode",
                                  "Bad map name 'xyz'", "Bad map name 'dmnothere'"));
    // The list still holds the map from the tdm switch. The ctf switch added the second entry, and
    // the three refused map lines added none.
    EXPECT_THAT(m.eng.Net().MapsLoaded(), ElementsAre("dm_mine", "ctf_forbidden"));
}

TEST(ConsoleServer, KicksLimitsAndTheListing) {
    ConsoleMatch m(0, kMaps);
    ConsoleMachine& s = m.server;
    m.AddPlayerStats(3, "#1Bob");
    m.AddPlayerStats(4, "bob");
    m.AddPlayerStats(5, "alice", 1);
    // The name is matched without its colour prefix and without regard to case, so BOB removes
    // both #1Bob (3) and bob (4). The two bad kickid lines add no network call, and a ban is
    // followed by a disconnect of the same client.
    s.s->Console.OnCommand("\\kick BOB");
    s.s->Console.OnCommand("\\kickid abc");
    s.s->Console.OnCommand("\\kickid 300");
    s.s->Console.OnCommand("\\bankickid 5");
    EXPECT_THAT(s.eng.Net().Calls(),
                ElementsAre("DisconnectClient(3)", "DisconnectClient(4)", "BanClient(5)", "DisconnectClient(5)"));
    s.s->Console.OnCommand("\\kick");
    s.s->Console.OnCommand("\\maxplayers 1");
    s.s->Console.OnCommand("\\maxspectators -3");
    EXPECT_THAT(s.Said(),
                ElementsAre("kick \"name\"  (disconnect player from the server)",
                            "Max number of players cannot be lower than 2", "Max number of spectators is now -3"));
    EXPECT_EQ(s.s->Cfg.Get("MaxSpectators").AsNumber(), -3);
    // The listing tells whether a password is needed, never the password.
    s.s->Cfg.Set("ServerPassword", "s3cret");
    // This change sends the listing again, after the password was set, so the last log line
    // reflects both. It ends in 2,1 because two of the three records are players and alice is a
    // spectator.
    s.s->Console.OnCommand("\\maxplayers 12");
    const std::vector<std::string> log = s.eng.CallLog().Lines();
    ASSERT_FALSE(log.empty());
    EXPECT_THAT(log.back(), HasSubstr("SetServerInfo(\"1.65\",\"grimvane server\",true,"));
    EXPECT_THAT(log.back(), HasSubstr(",12,-3,"));
    EXPECT_THAT(log.back(), ::testing::EndsWith(",2,1)"));
    for (const std::string& l : log) EXPECT_THAT(l, ::testing::Not(HasSubstr("s3cret")));
    s.s->Cfg.Set("GameMode", "Duel");
    s.s->Console.OnCommand("\\maxplayers 4");
    // The first message is left over from the change to 12, as Said was not called in between; the
    // change to 4 is refused because of the mode.
    EXPECT_THAT(s.Said(), ElementsAre("Max number of players is now 12", "maxplayers cannot be changed in Duel mode"));
}

TEST(ConsoleJoin, ConnectSplitsAtTheLastColonAndRefusesABadPort) {
    struct Case {
        const char* arg;
        const char* host;  // nullptr: refused, no join
        int port;
    };
    // With nothing after the colon the whole text stays the host and the port is 3455. For a:b:c
    // the last colon leaves c as the port, which is no number; 99999 is above the highest port,
    // 65535, and neither -1 nor 1e3 is accepted.
    const Case cases[] = {
        {"host:", "host:", 3455}, {"10.0.0.5", "10.0.0.5", 3455}, {"10.1.2.3:900", "10.1.2.3", 900},
        {":", ":", 3455},         {"a:b:c", nullptr, 0},          {"host:99999", nullptr, 0},
        {"host:-1", nullptr, 0},  {"host:1e3", nullptr, 0},
    };
    for (const Case& c : cases) {
        ConsoleMachine m(GModes::SingleGame);
        // A single game takes the line as a command without a mark; in multiplayer an unmarked
        // line would be sent as chat.
        m.s->Console.OnCommand(std::string("connect ") + c.arg);
        const auto& joins = m.eng.Menus().Joins();
        if (!c.host) {
            EXPECT_THAT(joins, IsEmpty()) << c.arg;
            EXPECT_THAT(m.Said(), ::testing::Contains("connect ip:port")) << c.arg;
            continue;
        }
        ASSERT_EQ(joins.size(), 1u) << c.arg;
        EXPECT_EQ(joins[0].player, m.s->Cfg.Get("PlayerName").AsString());
        EXPECT_EQ(joins[0].password, "");
        EXPECT_EQ(joins[0].speed, 1);
        EXPECT_EQ(joins[0].host, c.host) << c.arg;
        EXPECT_EQ(joins[0].port, c.port) << c.arg;
        EXPECT_TRUE(joins[0].isPublic);
    }
}

TEST(ConsoleJoin, ReconnectJoinsTheMenusLastServerAgain) {
    ConsoleMachine m(GModes::MultiplayerClient);
    ASSERT_TRUE(m.s->GrimMenu);
    // The menu's join fields have not been filled in yet, and reconnect then makes no join at all.
    m.s->Console.OnCommand("\\reconnect");
    EXPECT_THAT(m.eng.Menus().Joins(), IsEmpty());
    CGrimMenu& g = *m.s->GrimMenu;
    g.playerName = "me", g.passwd = "pw", g.host = "10.0.0.7", g.port = 4000, g.speed = 2, g.spectator = true;
    m.s->Console.OnCommand("\\reconnect");
    ASSERT_EQ(m.eng.Menus().Joins().size(), 1u);
    const auto& j = m.eng.Menus().Joins()[0];
    EXPECT_EQ(std::tie(j.player, j.password, j.host, j.port, j.speed, j.spectator),
              std::make_tuple(std::string("me"), std::string("pw"), std::string("10.0.0.7"), 4000, 2, true));
    // Leaving is for a client only.
    ConsoleMachine single(GModes::SingleGame);
    single.s->Console.OnCommand("disconnect");
    EXPECT_THAT(single.Said(), ElementsAre("Command not available in Single Player or Server mode"));
}

TEST(ConsoleNetwork, NetcodeCommandsAndTheirPlaces) {
    ConsoleMachine single(GModes::SingleGame);
    single.s->Console.OnCommand("netstats 1");
    single.s->Console.OnCommand("players");
    EXPECT_THAT(single.Said(), ElementsAre("Command not available in Single Player mode",
                                           "Command not available in Single Player mode"));
    ConsoleMachine m(GModes::MultiplayerClient);
    // The value 2 is refused with the usage text and makes no network call, so the calls checked
    // below come only from the two lines after it.
    m.s->Console.OnCommand("\\netstats 2");
    m.s->Console.OnCommand("\\netstatsavgfrom 5000");
    m.s->Console.OnCommand("\\enemyinterpolation 0");
    EXPECT_THAT(m.Said(), ElementsAre("Params are 0 or 1"));
    EXPECT_THAT(m.eng.Net().Calls(), ElementsAre("SetStatsNrToAvg(5000)", "SetEnemyPredictionInterpolation(false)"));
    EXPECT_EQ(m.s->Cfg.Get("NetcodeEnemyPredictionInterpolation").AsBool(true), false);
    m.eng.Net().SetNewNetcode(false);
    m.s->Console.OnCommand("\\serverframerate 60");
    EXPECT_THAT(m.Said(), ElementsAre("Command not available with old netcode"));
}

}  // namespace
}  // namespace grim::test
