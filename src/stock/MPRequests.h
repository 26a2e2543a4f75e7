// The stock multiplayer rules' requests that the console makes (team, state, chat, configuration,
// votes, names...): recorded on the machine that makes them and, from a client, carried to the
// server, which checks them against the connection that brought them; and the end of a vote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stock/Value.h"

namespace grim {

class Session;

// One request as it was made: its name and its arguments, the sender's client id first.
struct MPRequest {
    std::string name;
    std::vector<Value> args;
};

class StockMPRules {
public:
    // The requests kept, newest last.
    static constexpr std::size_t kMaxKept = 256;
    // The longest chat line or name that the server takes from a client.
    static constexpr std::size_t kMaxText = 200;
    // Seconds a vote runs.
    static constexpr double kVoteSeconds = 30;

    explicit StockMPRules(Session& s);

    void NewPlayerTeamRequest(int id, int team);
    void PlayerKill(int id);
    void SetStateRequest(int id, int state);
    void PlayerSpectatorRequest(int id, int spectator);
    void ServerInfoRequest(int id);
    void SayToAll(int id, const std::string& text, std::optional<std::uint32_t> color = {});
    void SayToTeam(int id, const std::string& text, std::optional<std::uint32_t> color = {});
    void NewPlayerNameRequest(int id, const std::string& name);
    void StartVotingRequest(int id, const std::string& word, const std::string& param);
    void PlayerVoteRequest(int id, int vote);
    // The server's own calls.
    void ConsoleMessageAll(const std::string& text);
    // The match rules from Cfg's AllowBrightskins, GameMode, FragLimit, CaptureLimit, LMSLives,
    // TeamDamage and ClientConsoleLockdown: made the server's MPCfg at once.
    void SetConfiguration();
    void EnableBunnyhopping(bool on);
    void ReloadBrightskins();
    void SetTimeLimit(double minutes, std::optional<double> played, std::optional<double> countdown);

    // CheckVotingStatus of Game on the server: a vote with more yes than no ballots among the
    // players runs its command through the command registry; the vote fields are emptied.
    void CheckVotingStatus();

    const std::deque<MPRequest>& Requests() const { return requests_; }
    // How many requests were recorded since start (older ones drop out of Requests).
    std::uint64_t Recorded() const { return recorded_; }

private:
    void Record(std::string_view name, std::vector<Value> args);
    // Sends a client's request to the server; true when this machine is such a client.
    bool SendFromClient(std::string_view name, std::vector<Value> args);
    void RegisterNetMethods();
    // The server's checks of a vote that a client started; the reason when refused.
    std::optional<std::string> VoteRefusal(int id, const std::string& word, const std::string& param);
    void SetVote(const std::string& word, const std::string& param, double seconds);

    Session& S;
    std::deque<MPRequest> requests_;
    std::uint64_t recorded_ = 0;
};

}  // namespace grim
