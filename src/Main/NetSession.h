// The session's side of the network game: what arrives from the other machines reaches the
// method registry and, on the server, the players' input entry.
#pragma once

#include <cstdint>

#include "platform/NET.h"

namespace grim {

class Session;

// Hands the engine's arrivals to the session: messages to the method registry, client input to
// CPlayer_SetupAction with the id of the connection that brought it.
void ConnectNetwork(Session& S);

// A client's input on the server. `sender` is the connection's id; input that names another
// client's player (or the server's) is ignored with a log line.
void CPlayer_SetupAction(Session& S, std::uint8_t sender, const NetInput& input);

}  // namespace grim
