// The network game between sessions of one process: delivery at the start of the receiver's next
// tick in send order, reliability, the registry's sender rules, client input on the server, and
// hostile messages (refused or skipped with a log line).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "HostMatch.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A match of a server and two clients over an empty data folder, each client with its player on
// every machine, and a test method of each kind registered everywhere.
struct NetGame {
    // Registers the same methods on all three machines, each with a log of its own, so a test can
    // tell where a body ran and in what order.
    NetGame() : match(Opts(), 2) {
        match.JoinPlayers();
        Register(match.Server().s->Net, server);
        for (std::size_t i = 0; i < 2; ++i) Register(match.Client(i).s->Net, clients[i]);
    }
    // The folders are static because the options keep only their paths: they have to outlive this
    // call, and every NetGame of the process shares them.
    static host::Options Opts() {
        static TempDir data, home;
        host::Options o;
        o.dataDir = data.path().string();
        o.homeDir = home.path().string();
        return o;
    }
    // The bodies keep a reference to the log, so it must stay in place for as long as the network
    // may call them.
    static void Register(Network& net, Log& log) {
        auto note = [&log](const char* tag) {
            return [&log, tag](StockContext&, std::uint8_t from, std::span<const Value> a) {
                std::string line = std::string(tag) + " from " + std::to_string(from);
                // Writes strings as they are and everything else as a number; a method with
                // another kind of argument would need its own case here.
                for (const Value& v : a) line += " " + (v.IsString() ? v.AsString() : FormatNumber(v.AsNumber()));
                log.push_back(line);
            };
        };
        net.RegisterMethod("Test.Shout", Delivery::ServerAndAllClients, Reliability::Reliable, "bs", note("Shout"));
        net.RegisterMethod("Test.Whisper", Delivery::AllClients, Reliability::Unreliable, "u", note("Whisper"));
        // A call to a single client takes the receiver's id as an extra first argument, which the
        // body does not get: {2, 0.25} arrives at client 2 as just 0.25.
        net.RegisterMethod("Test.Tell", Delivery::SingleClient, Reliability::Reliable, "f", note("Tell"));
    }
    Session& S() { return *match.Server().s; }
    Session& C(std::size_t i) { return *match.Client(i).s; }
    headless::HeadlessNet& CNet(std::size_t i) { return match.Client(i).eng.Net(); }
    std::uint8_t Id(std::size_t i) { return CNet(i).GetClientID(); }
    // Dereferences the lookup without a check, so the player must exist on the server; JoinPlayers
    // in the constructor sees to that.
    CPlayer& OnServer(std::size_t i) { return *S().Game.FindPlayerByClientID(Id(i)); }
    const std::vector<std::string>& ServerLog() { return match.Server().eng.LogLines(); }

    host::Match match;
    Log server, clients[2];
};

using Bytes = std::vector<std::uint8_t>;

// The wire form of a call, built by hand as a hostile client would.
Bytes Wire(const std::string& name, const Bytes& args) {
    // One length byte, the name's characters, then the raw argument bytes. The length is cut to a
    // byte, so names must stay within 255 characters.
    Bytes out{static_cast<std::uint8_t>(name.size())};
    for (char c : name) out.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : args) out.push_back(b);
    return out;
}

// Lowest byte first: 100 becomes 100, 0, 0, 0. The tail is appended unchanged, so a call's
// remaining arguments can follow an entity id.
Bytes U32(std::uint32_t v, Bytes tail = {}) {
    Bytes out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    for (std::uint8_t b : tail) out.push_back(b);
    return out;
}

TEST(NetGame, ClientsHaveIdsAndEachPawnOneNetworkIdOnEveryMachine) {
    NetGame g;
    EXPECT_EQ(g.Id(0), 1);
    EXPECT_EQ(g.Id(1), 2);
    // The server's own id is 255, which is why bodies log "from 255" for its calls and clients
    // address it as 255.
    EXPECT_EQ(g.S().LocalClientID(), 255);
    EXPECT_EQ(g.C(1).LocalClientID(), 2);
    EXPECT_EQ(g.C(1).Player.get()->ClientID, 2);
    for (std::size_t i = 0; i < 2; ++i) {
        // Entity handles belong to one machine. The network id is what the machines share, and
        // each client maps it back to a handle of its own.
        const NetworkID id = g.match.Server().eng.Net().GetNetworkID(g.OnServer(i)._Entity);
        ASSERT_NE(id, NoNetworkID);
        for (std::size_t k = 0; k < 2; ++k) {
            const EntityHandle e = g.CNet(k).GetEntityByNetworkID(id);
            ASSERT_NE(e, NoEntity);
            EXPECT_EQ(g.C(k).Game.FindPlayerByClientID(g.Id(i))->_Entity, e);
        }
    }
}

TEST(NetGame, MessagesArriveAtTheReceiversNextTickInSendOrder) {
    NetGame g;
    for (const char* word : {"one", "two", "three"}) {
        const Value args[] = {7, word};
        ASSERT_TRUE(g.S().Net.Call("Test.Shout", args));
    }
    // Sent last and to client 2 only, so it must be the last line of that client's log and missing
    // from the other's.
    const Value tell[] = {2, 0.25};
    ASSERT_TRUE(g.S().Net.Call("Test.Tell", tell));
    // The server ran its own bodies at once; the clients have heard nothing yet.
    EXPECT_THAT(g.server, ElementsAre("Shout from 255 7 one", "Shout from 255 7 two", "Shout from 255 7 three"));
    EXPECT_TRUE(g.clients[0].empty());
    // Runs one client alone. The other client's messages stay queued until its own frame below.
    g.match.Client(0).eng.RunFrame(*g.match.Client(0).s, 1.0 / 30);
    EXPECT_THAT(g.clients[0], ElementsAre("Shout from 255 7 one", "Shout from 255 7 two", "Shout from 255 7 three"));
    g.match.Client(1).eng.RunFrame(*g.match.Client(1).s, 1.0 / 30);
    EXPECT_THAT(g.clients[1], ElementsAre("Shout from 255 7 one", "Shout from 255 7 two", "Shout from 255 7 three",
                                          "Tell from 255 0.25"));
}

TEST(NetGame, UnreliableMessagesAreLostOnlyWhenAskedAndReliableOnesNever) {
    NetGame g;
    const Value whisper[] = {5};
    const Value shout[] = {1, "kept"};
    // The sender's side drops the messages, so the switch matters at the time of the call and not
    // when the clients run their frame.
    g.match.Server().eng.Net().SetLoseUnreliable(true);
    g.S().Net.Call("Test.Whisper", whisper);
    g.S().Net.Call("Test.Shout", shout);
    g.match.Server().eng.Net().SetLoseUnreliable(false);
    g.S().Net.Call("Test.Whisper", whisper);
    g.match.RunFrame(1.0 / 30);
    // The first whisper is gone, so the shout leads although it was sent second.
    EXPECT_THAT(g.clients[0], ElementsAre("Shout from 255 1 kept", "Whisper from 255 5"));
    EXPECT_EQ(g.match.Server().eng.Net().MessagesLost(), 2u);  // one to each client
}

TEST(NetGame, NumbersAreClampedToTheirLettersRangeNeverWrapped) {
    NetGame g;
    // Letter "b" holds 0 to 255: 300 becomes 255 and -5 becomes 0, where wrapping would give 44
    // and 251.
    const Value big[] = {300, "x"};
    const Value negative[] = {-5, "y"};
    // Letter "u" stops at 4294967295; wrapping would give 3567587328.
    const Value wide[] = {1e12};
    g.S().Net.Call("Test.Shout", big);
    g.S().Net.Call("Test.Shout", negative);
    g.S().Net.Call("Test.Whisper", wide);
    g.match.RunFrame(1.0 / 30);
    EXPECT_THAT(g.clients[0], ElementsAre("Shout from 255 255 x", "Shout from 255 0 y", "Whisper from 255 4294967295"));
}

TEST(NetGame, ClientInputReachesTheServersPlayerOfThatConnection) {
    NetGame g;
    g.match.Client(1).eng.PressAction(Actions::Forward | Actions::Fire);
    // A yaw of 90 degrees makes the view point along x, so the server's ForwardVector shows that
    // the angle travelled with the actions.
    g.match.Client(1).eng.Camera().SetAng(90, 0, 0);
    g.match.RunFrame(1.0 / 30);  // the client's input goes out after its tick
    // The input was sent during the match frame, and the server reads it at the start of this next
    // one.
    g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
    const CPlayer& p = g.OnServer(1);
    EXPECT_EQ(p.CurAction & (Actions::Forward | Actions::Fire), Actions::Forward | Actions::Fire);
    EXPECT_NEAR(p.ForwardVector.x, 1, 1e-4);
    EXPECT_EQ(g.OnServer(0).CurAction, 0u);
}

TEST(NetGame, TheInputIsTheMaskTheClientsPlayerMadeOfItsActions) {
    NetGame g;
    // The client's tick turns "next weapon" into the bit of the slot it picks.
    g.C(0).Player.get()->EnabledWeapons = {{1, "GrimVane"}, {3, "GrimVane"}};
    // From slot 1 the next enabled slot is 3, because 2 is empty. The server must therefore see
    // the Weapon3 bit, not a request for "next".
    g.C(0).Player.get()->_CurWeaponIndex = 1;
    g.match.Client(0).eng.PressAction(Actions::NextWeapon);
    g.match.RunFrame(1.0 / 30);
    g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
    EXPECT_TRUE(g.OnServer(0).CurAction & Actions::Weapon3);
}

TEST(NetGame, InputNamingAnotherClientIsIgnored) {
    NetGame g;
    // SendInputAs lets the packet name any client. Here client 2 names client 1 and then 255, the
    // server itself, and both are ignored because the connection decides who the sender is.
    g.CNet(1).SendInputAs(g.Id(0), Actions::Fire, 0, 32768);
    g.CNet(1).SendInputAs(255, Actions::Fire, 0, 32768);
    g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
    EXPECT_EQ(g.OnServer(0).CurAction & Actions::Fire, 0u);
    EXPECT_THAT(g.ServerLog(), testing::Contains(HasSubstr("ignored input for client 1 from client 2")));
    EXPECT_THAT(g.ServerLog(), testing::Contains(HasSubstr("ignored input for client 255 from client 2")));
}

TEST(NetGame, HostileMessagesAreRefusedWithALogLineAndChangeNothing) {
    NetGame g;
    // The sender's own player, so the refusal below is about the method and not about whose entity
    // it names.
    const NetworkID own = g.match.Server().eng.Net().GetNetworkID(g.OnServer(1)._Entity);
    // Each case is told by its own piece of log text. In {40, 'C'} the length byte promises 40
    // characters and one follows. WeaponChangeRequest takes four bytes of entity and one of slot,
    // so {1, 0} ends inside the entity and the 9 in the last case is a sixth byte too many.
    // AddHealth without arguments is still refused for its sender, so that check comes before the
    // arguments are read.
    const struct {
        const char* name;
        Bytes bytes;
        const char* log;
    } cases[] = {
        {"a server-only method", Wire("CPlayer.AddHealth", {}), "refused CPlayer.AddHealth from 2: only the server"},
        {"an unknown method", Wire("CPlayer.Nothing", {1}), "refused unknown method CPlayer.Nothing from 2"},
        {"a name with control bytes", Wire("Bad\x01Name", {}), "refused unknown method Bad?Name from 2"},
        {"no name at all", {}, "without a method name"},
        {"a name longer than the message", {40, 'C'}, "without a method name"},
        {"a truncated entity", Wire("CPlayer.WeaponChangeRequest", {1, 0}), "a cut-off entity"},
        {"an entity that maps to nothing", Wire("CPlayer.WeaponChangeRequest", {99, 0, 0, 0, 3}), "maps to nothing"},
        {"bytes beyond the signature", Wire("CPlayer.WeaponChangeRequest", {0, 0, 0, 0, 3, 9}), "beyond its signature"},
    };
    g.OnServer(1).Health = 50;
    // Complete and well formed: if it were let through, the health would go from 50 to 150.
    ASSERT_TRUE(g.CNet(1).Send(255, Wire("CPlayer.AddHealth", U32(own, U32(100))), true));
    for (const auto& c : cases) ASSERT_TRUE(g.CNet(1).Send(255, c.bytes, true)) << c.name;
    g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
    EXPECT_EQ(g.OnServer(1).Health, 50);
    for (const auto& c : cases) EXPECT_THAT(g.ServerLog(), testing::Contains(HasSubstr(c.log))) << c.name;
}

TEST(NetGame, HealthIsAddedOnlyByTheServerOnItsOwnMachineAndTheOwners) {
    NetGame g;
    for (std::size_t i = 0; i < 2; ++i) g.OnServer(i).Health = 50;
    // Sets client 2's player on both clients, so the end of the test can tell the owner's machine,
    // which goes to 80, from the other one, which stays at 50.
    for (std::size_t k = 0; k < 2; ++k) g.C(k).Game.FindPlayerByClientID(g.Id(1))->Health = 50;
    // A client's own call is neither run nor sent: only the server may add health.
    const Value own[] = {g.Id(1), static_cast<double>(g.C(1).Player.get()->_Entity), 100};
    g.C(1).Net.Call("CPlayer.AddHealth", own);
    g.match.RunFrame(1.0 / 30);
    // The second frame gives the server the chance to read anything the first one sent; without it
    // a wrongly sent call could go unnoticed.
    g.match.RunFrame(1.0 / 30);
    EXPECT_EQ(g.OnServer(1).Health, 50);
    EXPECT_EQ(g.C(1).Player.get()->Health, 50);
    // The server's call runs on the server and on the owner's machine.
    const Value add[] = {g.Id(1), static_cast<double>(g.OnServer(1)._Entity), 30};
    ASSERT_TRUE(g.S().Net.Call("CPlayer.AddHealth", add));
    // The server's body runs inside Call, before any frame; the owner follows in its next frame.
    EXPECT_EQ(g.OnServer(1).Health, 80);
    g.match.RunFrame(1.0 / 30);
    EXPECT_EQ(g.C(1).Player.get()->Health, 80);
    EXPECT_EQ(g.C(0).Game.FindPlayerByClientID(g.Id(1))->Health, 50);
}

TEST(NetGame, AWeaponChangeRequestCountsOnlyForTheSendersOwnPlayerAndSlotsOneToSeven) {
    NetGame g;
    for (std::size_t i = 0; i < 2; ++i) {
        g.OnServer(i).EnabledWeapons = DefaultEnabledWeapons();
        g.OnServer(i)._CurWeaponIndex = 1;
    }
    // The server confirms a change by sending the confirmation; count those it sends.
    const auto confirmations = [&] {
        // Counts over everything the server has sent so far, so the number has to stay 0 through
        // the whole loop and not just within one case.
        int n = 0;
        for (const NetCall& c : g.S().Net.Sent()) n += c.name == "CPlayer.WeaponChangeConfirmation";
        return n;
    };
    // Both are the server's network ids, the form in which a request names its entity on the wire.
    const NetworkID own = g.match.Server().eng.Net().GetNetworkID(g.OnServer(1)._Entity);
    const NetworkID other = g.match.Server().eng.Net().GetNetworkID(g.OnServer(0)._Entity);
    const struct {
        const char* name;
        NetworkID entity;
        std::uint8_t slot;
        bool accepted;
    } cases[] = {
        {"another player's entity", other, 3, false},
        {"the demon weapon's slot", own, 10, false},
        {"slot 0", own, 0, false},
        {"slot 8", own, 8, false},
    };
    for (const auto& c : cases) {
        // Five bytes, the entity and then the slot, with nothing cut off or left over, so the
        // request is turned down for what it asks and not for its form.
        g.CNet(1).Send(255, Wire("CPlayer.WeaponChangeRequest", U32(c.entity, {c.slot})), true);
        g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
        EXPECT_EQ(confirmations(), 0) << c.name;
    }
    EXPECT_EQ(g.OnServer(0)._CurWeaponIndex, 1);
    EXPECT_EQ(g.OnServer(1)._CurWeaponIndex, 1);
    // The rule is a list of method names, checked here directly: the request is the one name tried
    // that a client may send, and its confirmation goes the other way only.
    EXPECT_TRUE(Network::ClientMaySend("CPlayer.WeaponChangeRequest"));
    for (const char* name : {"CPlayer.AddHealth", "CPlayer.Client_OnDamage", "CPlayer.Client_OnDeath",
                             "CPlayer.WeaponChangeConfirmation", "CPlayer.RagdollSelfExplosion", "CItem.Show"})
        EXPECT_FALSE(Network::ClientMaySend(name)) << name;
}

TEST(NetGame, AClientSendsOnlyWhatItsServerTakesFromAClient) {
    NetGame g;
    const Value shout[] = {1, "from a client"};
    // Call reports success although nothing goes out, so the result does not show whether a
    // message was sent; the empty server log and the count of two do.
    ASSERT_TRUE(g.C(0).Net.Call("Test.Shout", shout));
    g.match.RunFrame(1.0 / 30);
    g.match.RunFrame(1.0 / 30);
    EXPECT_TRUE(g.server.empty());
    EXPECT_EQ(g.CNet(0).MessagesSent(), 2u);  // its two frames of input, nothing else
}

TEST(NetGame, AFloodIsCutAtTheQueueWithOneLogLine) {
    NetGame g;
    const Bytes w = Wire("CPlayer.Nothing", {});
    int refused = 0;
    // Nobody runs a frame meanwhile, so the queue takes exactly its limit and refuses the last 10.
    for (std::size_t i = 0; i < headless::HeadlessNet::kMaxQueuedFromOne + 10; ++i)
        refused += !g.CNet(0).Send(255, w, true);
    EXPECT_EQ(refused, 10);
    int floodLines = 0;
    // Looks in the sender's log, where the full queue is reported: one line for all 10 refusals.
    for (const std::string& l : g.match.Client(0).eng.LogLines())
        floodLines += l.find("too many waiting") != std::string::npos;
    EXPECT_EQ(floodLines, 1);
    // The server logs only the first refusals of a flood of bad messages.
    g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
    int refusedLines = 0;
    for (const std::string& l : g.ServerLog()) refusedLines += l.find("refused unknown method") != std::string::npos;
    EXPECT_EQ(refusedLines, Network::kMaxRefusalLogs);
    // Once the server has read its queue, the client is heard again.
    g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
    EXPECT_TRUE(g.CNet(0).Send(255, w, true));
}

TEST(NetGame, AFloodOfIgnoredInputLogsAFewLinesAndKeepsTheLogBounded) {
    NetGame g;
    constexpr int kFrames = 30;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Goes 50 past the queue's limit in every frame, so each frame tries both floods: a queue
        // full of input the server ignores, and sends refused at the full queue.
        for (std::size_t i = 0; i < headless::HeadlessNet::kMaxQueuedFromOne + 50; ++i)
            g.CNet(1).SendInputAs(g.Id(0), Actions::Fire, 0, 32768);
        g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
    }
    EXPECT_EQ(g.OnServer(0).CurAction & Actions::Fire, 0u);
    int ignored = 0;
    for (const std::string& l : g.ServerLog()) ignored += l.find("ignored input for client 1") != std::string::npos;
    // The limit holds over all 30 frames together; one that started again each frame would give 30
    // times as many lines.
    EXPECT_EQ(ignored, Network::kMaxRefusalLogs);
    EXPECT_THAT(g.ServerLog(), testing::Contains(HasSubstr("further ignored input from 2 is not logged")));
    // The sender's refusals at the full queue: one line a frame, not one a packet.
    int full = 0;
    for (const std::string& l : g.match.Client(1).eng.LogLines())
        full += l.find("refused input to the server: too many waiting") != std::string::npos;
    EXPECT_EQ(full, kFrames);
    // Another sender's own input is still taken.
    g.CNet(0).SendInputAs(g.Id(0), Actions::Fire, 0, 32768);
    g.match.Server().eng.RunFrame(*g.match.Server().s, 1.0 / 30);
    EXPECT_NE(g.OnServer(0).CurAction & Actions::Fire, 0u);
}

TEST(NetGame, NobodyTalksToAnIdThatIsNotConnectedAndClientsNotToEachOther) {
    NetGame g;
    const Bytes w = Wire("Test.Tell", {});
    // Send reports an id that is not connected, and likewise a client addressing another client,
    // with false. The registry's Call further down returns true for the same missing id.
    EXPECT_FALSE(g.match.Server().eng.Net().Send(77, w, true));
    EXPECT_FALSE(g.CNet(0).Send(g.Id(1), w, true));
    const Value tell[] = {77, 1.5};
    EXPECT_TRUE(g.S().Net.Call("Test.Tell", tell));  // sent to nobody, and nothing breaks
    g.match.RunFrame(1.0 / 30);
    EXPECT_TRUE(g.clients[0].empty());
    EXPECT_TRUE(g.clients[1].empty());
}

}  // namespace
}  // namespace grim::test
