// A network game in one process: a server session and N client sessions, each on its own headless
// engine, joined through one headless network hub. Every client gets a player on every machine,
// its pawn named by the same network id everywhere. The host's `--mode server --clients N` runs
// a short match of scripted clients on it; tests drive it directly.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "HostOptions.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace grim::host {

// Brings a session up as the engine does: the launcher's language, the loader, Init, the stored
// key binds, and the host's seed.
void BootSession(Session& s, const Options& opt);

// A pawn for a client's player on one machine, registered as a player of that machine, at the
// level's start, with its statistics record.
CPlayer* MakePlayer(Session& s, std::uint8_t id, const std::string& name);

// One machine of the match: its engine and its session.
struct Machine {
    Machine(const Options& opt, int mode);
    headless::HeadlessEngine eng;
    std::unique_ptr<Session> s;
};

class Match {
public:
    static constexpr int kMaxClients = 16;
    // The server and `clients` clients (0 to kMaxClients), connected; no level yet.
    Match(const Options& opt, int clients);

    // Loads the level on every machine and starts play; false when a machine does not find it.
    bool LoadLevel(const std::string& level);
    // Gives every client its player on every machine, with its statistics record.
    void JoinPlayers();
    // One frame on the server, then on each client in joining order; between them, the entities
    // that the server's frame made synchronised with a synchro string reach the clients.
    void RunFrame(double delta);
    // The network's copy of the server's synchronised entities: each one with a synchro string is
    // made once on every client (bound to the server's network id, at the server's position) and
    // announced there by an ENTITY_CREATE event with the string, which the client's game handles
    // at its next physics step. The number of copies made so far.
    std::size_t CopyNewEntities();

    Machine& Server() { return *server_; }
    Machine& Client(std::size_t i) { return *clients_[i]; }
    std::size_t ClientCount() const { return clients_.size(); }
    headless::HeadlessNetHub& Hub() { return hub_; }

    // The score table as the statistics records stand on a machine (the server's by default),
    // one line a client.
    std::string ScoreTable();
    std::string ScoreTable(Session& s);
    // One client's attack on another on the server, as its weapon would deal it: the damage goes
    // through the victim's damage rules and, for a kill, the scoring on every machine. False
    // when either has no living player on the server.
    bool Hurt(std::uint8_t attacker, std::uint8_t victim, double damage, int attackType);
    // The client's player takes the slot-4 weapon with 100 minigun bullets, on every machine.
    void ArmWithMinigun(std::uint8_t id);
    // Turns client `shooter`'s view to the pawn of client `target`, as the server sees both.
    void AimAt(std::size_t shooter, std::uint8_t target);
    // The scripted match of the host: each client walks and turns its own way for `seconds`;
    // early on both stop, the first hurts the second with a short burst of the minigun, the
    // second fires until the first falls, and both walk on; a third throws the head of its slot-1
    // weapon; then the table is printed.
    bool RunScripted(const std::string& level, double seconds, double fps, std::ostream& out);

private:
    headless::HeadlessNetHub hub_;
    std::unique_ptr<Machine> server_;
    std::vector<std::unique_ptr<Machine>> clients_;
    std::vector<EntityHandle> copied_;  // the server's entities that reached the clients
    std::size_t copies_ = 0;
};

}  // namespace grim::host
