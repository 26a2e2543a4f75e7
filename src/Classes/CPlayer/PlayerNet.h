// What the player's network method bodies share: finding the player of an entity argument, the
// whole-number draws of the bodies, and the death seen on every machine.
#pragma once

#include <span>

#include "Classes/CPlayer/CPlayer.h"

namespace grim {

// The player of an entity argument; nothing for a value that names no player's pawn.
CPlayer* PlayerOfArg(StockContext& ctx, const Value& v);
// A byte argument as the signature carries it: rounded and held to 0..255 (the server's own run
// of a body gets the caller's values).
int ByteArg(const Value& v);
// The player sound `id` at an entity, voiced by the player or, for an entity without one, by the
// local player's class record; silent with neither.
void PlayerSoundAt(GameContext& S, CPlayer* p, const std::string& id, EntityHandle e);
// The body of "CPlayer.Client_OnDeath": deadID, killerID, attack type, gib, score, damage.
void ClientOnDeath(GameContext& S, std::span<const Value> a);

}  // namespace grim
