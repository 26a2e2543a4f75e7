// The least of the stock multiplayer rules that the player's scoring and respawn call: the match
// state, a player made a spectator, the end of a match and a dead player's return with the busy
// time of the respawn points.
#pragma once

#include "stock/CObject.h"
#include "stock/PlayerHit.h"
#include "stock/Value.h"

namespace grim {

class GameContext;

// The statistics record of a client id in `PlayerStats`; nothing when the game has none.
Table* PlayerStatsRecord(GameContext& S, int clientID);
// SetGameState of Game: the match's state (GameStates).
void SetGameState(GameContext& S, int state);
// PlayerSpectatorRequest of Game: the client's record watches from now on (1) or plays (0).
void PlayerSpectatorRequest(GameContext& S, int clientID, int spectator);
// EndOfMatch of Game, run once by the tick after the match finished: the score table is shown
// in the developer log, one line a client.
void EndOfMatch(GameContext& S);

// PlayerRespawnRequest of Game, on the server: a dead player of the client comes back on a free
// respawn point (the level's start when the level has none) with a new pawn and the mode's kit,
// telefragging whoever stands there, and every client sees it. Nothing for a living player, a
// spectator, an unknown client or a machine that is no server; while every point is busy the
// request waits for the next one.
void RespawnPlayer(GameContext& S, int clientID);
// The respawn points' busy time runs down by the frame time and ends.
void TickRespawnPoints(GameContext& S, double delta);
// Registers the rules' network methods: the return of a player on the clients.
void RegisterMatchRulesNetMethods(GameContext& S);

}  // namespace grim
