// The session's side of the network game.
#include "Main/NetSession.h"

#include <string>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"

namespace grim {

// Connects the engine's network arrivals to the session and answers which role and id this machine
// has. Both handlers hold the session by reference, so it must outlive them; without a network
// layer none are set.
void ConnectNetwork(Session& S) {
    if (!S.E.net) return;
    NET::Handlers h;
    h.message = [&S](std::uint8_t from, std::span<const std::uint8_t> msg) { S.Net.Receive(from, msg); };
    h.input = [&S](std::uint8_t from, const NetInput& in) { CPlayer_SetupAction(S, from, in); };
    S.E.net->SetHandlers(std::move(h));
}

void CPlayer_SetupAction(Session& S, std::uint8_t sender, const NetInput& input) {
    // Input counts only on the server, and only for the sender's own player.
    if (!S.IsServerOrSingle() || input.clientID != sender || sender == kNetServerID) {
        S.Net.IgnoreInputFrom(sender, "CPlayer_SetupAction: ignored input for client " +
                                          std::to_string(input.clientID) + " from client " + std::to_string(sender));
        return;
    }
    CPlayer::SetupAction(S, input.clientID, input.action, input.h, input.v);
}

bool Session::IsServerOrSingle() const {
    // Single play and every server mode pass, since only the client mode is excluded.
    return Game.GMode != GModes::MultiplayerClient;
}

std::uint8_t Session::LocalClientID() const {
    // Without a live connection the machine goes by the server's id.
    return E.net && E.net->IsConnected() ? E.net->GetClientID() : kNetServerID;
}

}  // namespace grim
