// The stock multiplayer rules' requests: see MPRequests.h. Every request travels as a network
// method; on the server its body takes the sender from the connection, never from the message.
#include "stock/MPRequests.h"

#include <cmath>

#include "Main/MatchRules.h"
#include "Main/Session.h"
#include "stock/Network.h"

namespace grim {

namespace {

// A text from another machine, fit to keep: cut to `n` bytes.
std::string Bounded(const Value& v, std::size_t n) {
    // A value of another kind gives an empty text. The cut counts bytes, not characters, so a
    // multi-byte character that straddles the limit is split.
    return v.IsString() ? v.AsString().substr(0, n) : std::string();
}

bool IsClient(const Session& S) {
    return S.Game.GMode == GModes::MultiplayerClient;
}

// What a command line may carry after the dispatcher cut it: printable single-byte characters
// without the chain separator.
bool DispatchableText(const std::string& s) {
    // The casts give bytes from 0x80 up the same positive value whether or not char is signed on
    // the platform. An empty text passes, so a vote may come without a parameter.
    for (char c : s)
        if (c == ';' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    return true;
}

// A call of a network method with its arguments written out.
void Send(Network& net, std::string_view name, std::initializer_list<Value> args) {
    // The list's backing array lives until the caller's full expression ends, so the span stays
    // valid throughout Call.
    net.Call(name, std::span<const Value>(args.begin(), args.size()));
}

}  // namespace

// The registered bodies capture this object's address, so it must stay where it is for as long as
// the network can dispatch to them.
StockMPRules::StockMPRules(Session& s) : S(s) {
    RegisterNetMethods();
}

void StockMPRules::Record(std::string_view name, std::vector<Value> args) {
    // The oldest entry goes before the new one comes, so the queue never passes kMaxKept. The
    // counter runs on: after 300 records Requests holds the last 256 and Recorded gives 300.
    if (requests_.size() >= kMaxKept) requests_.pop_front();
    requests_.push_back({std::string(name), std::move(args)});
    ++recorded_;
}

bool StockMPRules::SendFromClient(std::string_view name, std::vector<Value> args) {
    // False sends the caller down its other path, Network::Call on this machine. The record is
    // then made by the registered body, so a request is not recorded twice.
    if (!IsClient(S)) return false;
    // The arguments are copied here because the call below still reads them. They must hold at
    // least the id, which subspan(1) drops.
    Record(name, args);
    // The sender's id travels as the connection, so the message carries the rest only.
    S.Net.Call("Game." + std::string(name), std::span<const Value>(args).subspan(1));
    return true;
}

void StockMPRules::NewPlayerTeamRequest(int id, int team) {
    // NewPlayerTeamRequest(3, 1) on a client records {3, 1} and sends {1}. Elsewhere Call runs the
    // registered body with this machine's own client id as the sender, and `id` plays no part.
    if (!SendFromClient("NewPlayerTeamRequest", {id, team})) Send(S.Net, "Game.NewPlayerTeamRequest", {team});
}
void StockMPRules::PlayerKill(int id) {
    if (!SendFromClient("PlayerKill", {id})) Send(S.Net, "Game.PlayerKill", {});
}
void StockMPRules::SetStateRequest(int id, int state) {
    if (!SendFromClient("SetStateRequest", {id, state})) Send(S.Net, "Game.SetStateRequest", {state});
}
void StockMPRules::PlayerSpectatorRequest(int id, int spectator) {
    if (!SendFromClient("PlayerSpectatorRequest", {id, spectator}))
        Send(S.Net, "Game.PlayerSpectatorRequest", {spectator});
}
void StockMPRules::ServerInfoRequest(int id) {
    if (!SendFromClient("ServerInfoRequest", {id})) Send(S.Net, "Game.ServerInfoRequest", {});
}
void StockMPRules::SayToAll(int id, const std::string& text, std::optional<std::uint32_t> color) {
    const Value c = color ? Value(static_cast<double>(*color)) : Value();
    // The signature "sBu" has no letter for nil, so the colour travels as a flag and a number.
    // Without a colour they are false and 0, which keeps the colour 0 distinct from none.
    const std::vector<Value> args{text, color.has_value(), static_cast<double>(color.value_or(0))};
    // Only a client records here. On the server or in a single game the registered body makes the
    // record while Call runs.
    if (IsClient(S)) Record("SayToAll", {id, text, c});
    S.Net.Call("Game.SayToAll", args);
}
void StockMPRules::SayToTeam(int id, const std::string& text, std::optional<std::uint32_t> color) {
    const Value c = color ? Value(static_cast<double>(*color)) : Value();
    const std::vector<Value> args{text, color.has_value(), static_cast<double>(color.value_or(0))};
    if (IsClient(S)) Record("SayToTeam", {id, text, c});
    S.Net.Call("Game.SayToTeam", args);
}
void StockMPRules::NewPlayerNameRequest(int id, const std::string& name) {
    if (!SendFromClient("NewPlayerNameRequest", {id, name})) Send(S.Net, "Game.NewPlayerNameRequest", {name});
}
void StockMPRules::StartVotingRequest(int id, const std::string& word, const std::string& param) {
    if (!SendFromClient("StartVotingRequest", {id, word, param})) Send(S.Net, "Game.StartVotingRequest", {word, param});
}
void StockMPRules::PlayerVoteRequest(int id, int vote) {
    if (!SendFromClient("PlayerVoteRequest", {id, vote})) Send(S.Net, "Game.PlayerVoteRequest", {vote});
}

void StockMPRules::ConsoleMessageAll(const std::string& text) {
    Record("ConsoleMessageAll", {text});
    // A method for all clients does not run its body on the calling server, so the line is put on
    // this machine's console directly.
    S.E.console->AddMessage(text);
    Send(S.Net, "Game.ConsoleMessage", {text});
}

void StockMPRules::SetConfiguration() {
    // A switch in Cfg may be a boolean or a number: 1 reads as true and 0 as false.
    const auto flag = [&](std::string_view key) {
        const Value& v = S.Cfg.Get(key);
        return v.IsBool() ? v.AsBool() : v.AsNumber(0) != 0;
    };
    const auto number = [&](std::string_view key) { return S.Cfg.Get(key).AsNumber(0); };
    const Value& mode = S.Cfg.Get("GameMode");
    // A GameMode that is no text leaves the mode already in MPCfg.
    const std::string modeName = mode.IsString() ? mode.AsString() : S.MPCfg.GameMode;
    // The record takes the numbers as Cfg gives them. MPCfg and the clients get the whole, bounded
    // ones made below.
    Record("SetConfiguration", {flag("AllowBrightskins"), modeName, number("FragLimit"), number("CaptureLimit"),
                                number("LMSLives"), flag("TeamDamage"), flag("ClientConsoleLockdown")});
    MPCfgT& m = S.MPCfg;
    m.AllowBrightskins = flag("AllowBrightskins");
    m.GameMode = modeName;
    // A double outside int's range has no defined conversion, so the limit is bounded first: 3e9
    // becomes 1000000000. The cast then drops the fraction, 12.7 giving 12.
    m.FragLimit = static_cast<int>(std::clamp(number("FragLimit"), -1e9, 1e9));
    m.CaptureLimit = static_cast<int>(std::clamp(number("CaptureLimit"), -1e9, 1e9));
    m.LMSLives = static_cast<int>(std::clamp(number("LMSLives"), -1e9, 1e9));
    m.TeamDamage = flag("TeamDamage");
    m.ClientConsoleLockdown = flag("ClientConsoleLockdown");
    // The order and kinds must match the signature "BsfffBB" that RegisterNetMethods gives this
    // method, and the whole numbers go as doubles for its "f" letters.
    const std::vector<Value> args{m.AllowBrightskins,
                                  m.GameMode,
                                  static_cast<double>(m.FragLimit),
                                  static_cast<double>(m.CaptureLimit),
                                  static_cast<double>(m.LMSLives),
                                  m.TeamDamage,
                                  m.ClientConsoleLockdown};
    if (S.Game.IsServer()) S.Net.Call("Game.SetConfiguration", args);
}

void StockMPRules::EnableBunnyhopping(bool on) {
    Record("EnableBunnyhopping", {on});
}
void StockMPRules::ReloadBrightskins() {
    Record("ReloadBrightskins", {});
}
void StockMPRules::SetTimeLimit(double minutes, std::optional<double> played, std::optional<double> countdown) {
    // An absent time is recorded as nil, which a reader can tell from 0. Of the three values only
    // the limit is stored in MPCfg.
    Record("SetTimeLimit", {minutes, played ? Value(*played) : Value(), countdown ? Value(*countdown) : Value()});
    S.MPCfg.TimeLimit = minutes;
}

std::optional<std::string> StockMPRules::VoteRefusal(int id, const std::string& word, const std::string& param) {
    // A command in _voteCmd is the sign of an open vote, so a second vote cannot replace a running
    // one.
    if (!S.Game._voteCmd.empty()) return "a vote runs already";
    // A player without a statistics record passes this test; only a record that marks a spectator
    // refuses.
    if (const Table* r = PlayerStatsRecord(S, id); r && r->Get("Spectator").AsNumber(0) != 0)
        return "spectators cannot vote";
    // What the client's own dispatcher could never have sent is refused whole: a chain
    // separator or a control byte in the vote names more than one command.
    if (word.size() > 32 || param.size() > kMaxText || !DispatchableText(word) || !DispatchableText(param))
        return "the vote's text is not one command";
    // The lookup follows the text test, so the word repeated in this reason is already known to be
    // short and printable.
    if (!CConsole::FindCommand(word)) return "no command " + word;
    if (!S.Console.CheckVotingParams(word, param)) return "the command " + word + " cannot be voted with that";
    return std::nullopt;
}

// The three fields change together, and an empty word means that no vote runs. Nothing is sent
// from here: the server's callers follow it with VoteStatus.
void StockMPRules::SetVote(const std::string& word, const std::string& param, double seconds) {
    S.Game._voteCmd = word;
    S.Game._voteParams = param;
    S.Game._voteTimeLeft = seconds;
}

void StockMPRules::CheckVotingStatus() {
    // The time left is not looked at: a call on the server closes the open vote at once, so the
    // caller decides when it is due.
    if (!S.Game.IsServer() || S.Game._voteCmd.empty()) return;
    int yes = 0, no = 0;
    if (Table* stats = S.Game.PlayerStats.AsTable()) {
        for (auto& [key, v] : stats->fields) {
            Table* r = v.AsTable();
            if (!r || r->Get("Spectator").AsNumber(0) != 0) continue;
            // The ballot is counted before Set replaces the field it refers to. A player without a
            // ballot counts for neither side, and emptying the field keeps this ballot out of the
            // next vote.
            const Value& ballot = r->Get("_vote");
            if (ballot.IsNumber()) (ballot.AsNumber() == 1 ? yes : no) += 1;
            r->Set("_vote", Value());
        }
    }
    // The copies are taken before SetVote empties the fields. Closing the vote before the command
    // runs means that the command finds none open.
    const std::string word = S.Game._voteCmd, param = S.Game._voteParams;
    SetVote("", "", 0);
    // An empty word and no time left make the clients' VoteStatus body clear their own vote
    // fields.
    Send(S.Net, "Game.VoteStatus", {std::string(), std::string(), 0.0});
    Record("VoteEnded", {word, param, yes, no});
    // The command runs with its parameter cut into arguments, never as a console line.
    if (yes > no) S.Console.RunWithParams(word, param);
}

void StockMPRules::RegisterNetMethods() {
    Session* s = &S;
    // The requests a client sends; the server runs them as its rules would, for the sender.
    const auto request = [this](const char* name, const char* signature, auto body) {
        // Each name registered here must also stand in kClientMethods of Network.cpp; otherwise a
        // client does not send it and the server refuses it.
        S.Net.RegisterMethod(std::string("Game.") + name, Delivery::Server, Reliability::Reliable, signature,
                             [this, body](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                                 // A single game passes too, since Call runs the body on the same
                                 // machine there.
                                 if (!S.Game.IsServer() && S.Game.GMode != GModes::SingleGame) return;
                                 body(static_cast<int>(sender), a);
                             });
    };
    request("NewPlayerTeamRequest", "b", [this](int id, std::span<const Value> a) {
        const int team = static_cast<int>(a[0].AsNumber(0));
        // A local call hands over the caller's own number, while one from a client arrives as a
        // byte. A team of 7 is dropped either way.
        if (team == 0 || team == 1) Record("NewPlayerTeamRequest", {id, team});
    });
    request("PlayerKill", "", [this](int id, std::span<const Value>) { Record("PlayerKill", {id}); });
    request("SetStateRequest", "b", [this](int id, std::span<const Value> a) {
        const int state = static_cast<int>(a[0].AsNumber(0));
        // Values 0 to 2 are taken; 3, the number GameStates gives to Finished, is dropped.
        if (state >= 0 && state <= 2) Record("SetStateRequest", {id, state});
    });
    request("PlayerSpectatorRequest", "b", [this](int id, std::span<const Value> a) {
        const int v = static_cast<int>(a[0].AsNumber(0));
        if (v != 0 && v != 1) return;
        Record("PlayerSpectatorRequest", {id, v});
        // The qualifier picks the free function. Without it the lookup would stop at the member of
        // the same name, which takes no session.
        grim::PlayerSpectatorRequest(S, id, v);
    });
    request("ServerInfoRequest", "", [this](int id, std::span<const Value>) { Record("ServerInfoRequest", {id}); });
    for (const char* chat : {"SayToAll", "SayToTeam"}) {
        request(chat, "sBu", [this, chat](int id, std::span<const Value> a) {
            // The flag turns the pair back into one value: nil for no colour, whatever number came
            // with it.
            Record(chat, {id, Bounded(a[0], kMaxText), a[1].AsBool() ? a[2] : Value()});
        });
    }
    request("NewPlayerNameRequest", "s", [this](int id, std::span<const Value> a) {
        Record("NewPlayerNameRequest", {id, Bounded(a[0], kMaxText)});
    });
    request("StartVotingRequest", "ss", [this](int id, std::span<const Value> a) {
        // Each cut leaves more than VoteRefusal allows, so a text that is too long stays too long
        // and is refused, not shortened into another command. A parameter of 500 bytes is cut to
        // 201, which is still above 200.
        const std::string word = Bounded(a[0], 64), param = Bounded(a[1], kMaxText + 1);
        if (const auto why = VoteRefusal(id, word, param)) {
            Record("VoteRefused", {id, word, param, *why});
            return;
        }
        Record("StartVotingRequest", {id, word, param});
        SetVote(word, param, kVoteSeconds);
        Send(S.Net, "Game.VoteStatus", {word, param, kVoteSeconds});
    });
    request("PlayerVoteRequest", "b", [this](int id, std::span<const Value> a) {
        const int v = static_cast<int>(a[0].AsNumber(-1));
        if (S.Game._voteCmd.empty() || (v != 0 && v != 1)) return;
        Table* r = PlayerStatsRecord(S, id);
        if (!r || r->Get("Spectator").AsNumber(0) != 0) return;
        // A later ballot replaces the earlier one, so a player who changes sides still counts
        // once.
        r->Set("_vote", v);
        Record("PlayerVoteRequest", {id, v});
    });
    // What the server tells every client.
    const auto toClients = [s](const char* name, const char* signature, auto body) {
        s->Net.RegisterMethod(std::string("Game.") + name, Delivery::AllClients, Reliability::Reliable, signature,
                              [s, body](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                                  // These bodies act only on a client and only for the server's
                                  // messages, so a local run on the server changes nothing.
                                  if (sender != ServerID || s->Game.GMode != GModes::MultiplayerClient) return;
                                  body(a);
                              });
    };
    toClients("ConsoleMessage", "s",
              [s](std::span<const Value> a) { s->E.console->AddMessage(Bounded(a[0], Network::kMaxString)); });
    toClients("VoteStatus", "ssf", [this](std::span<const Value> a) {
        const double left = a[2].AsNumber(0);
        // The finite test comes first because clamp passes a NaN through. A time of 700 is held to
        // 600.
        SetVote(Bounded(a[0], 64), Bounded(a[1], kMaxText + 1), std::isfinite(left) ? std::clamp(left, 0.0, 600.0) : 0);
    });
    toClients("SetConfiguration", "BsfffBB", [s](std::span<const Value> a) {
        MPCfgT& m = s->MPCfg;
        const auto whole = [](const Value& v) {
            const double n = v.AsNumber(0);
            // The bounds are those of SetConfiguration, so a limit sent by the server arrives
            // unchanged.
            return std::isfinite(n) ? static_cast<int>(std::clamp(n, -1e9, 1e9)) : 0;
        };
        // The positions follow the signature; Network has checked the count and kinds before a
        // body runs.
        m.AllowBrightskins = a[0].AsBool();
        m.GameMode = Bounded(a[1], 64);
        m.FragLimit = whole(a[2]);
        m.CaptureLimit = whole(a[3]);
        m.LMSLives = whole(a[4]);
        m.TeamDamage = a[5].AsBool();
        m.ClientConsoleLockdown = a[6].AsBool();
    });
}

void CGame::CheckVotingStatus() {
    // Without multiplayer rules the vote fields stay as they are.
    if (S.MPRules) S.MPRules->CheckVotingStatus();
}

}  // namespace grim
