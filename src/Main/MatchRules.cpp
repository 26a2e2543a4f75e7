// The stock multiplayer rules' stand-ins: see MatchRules.h.
#include "Main/MatchRules.h"

#include <string>

#include "Main/GameContext.h"

namespace grim {

Table* PlayerStatsRecord(GameContext& S, int clientID) {
    Table* stats = S.Game.PlayerStats.AsTable();
    return stats ? stats->Get(std::to_string(clientID)).AsTable() : nullptr;
}

void SetGameState(GameContext& S, int state) {
    S.MPCfg.GameState = state;
}

void PlayerSpectatorRequest(GameContext& S, int clientID, int spectator) {
    if (Table* r = PlayerStatsRecord(S, clientID)) r->Set("Spectator", spectator);
}

void EndOfMatch(GameContext& S) {
    S.Game.Print("EndOfMatch");
    const Table* stats = S.Game.PlayerStats.AsTable();
    if (!stats) return;
    for (const auto& [id, v] : stats->fields) {
        const Table* r = v.AsTable();
        if (!r) continue;
        const Value& name = r->Get("Name");
        S.Game.Print((name.IsString() ? name.AsString() : id) + " " + FormatNumber(r->Get("Score").AsNumber(0)));
    }
}

void TPlayerHit::DeclareFields(FieldList<TPlayerHit>& f) {
    f.Add("Hits", &TPlayerHit::Hits)
        .Add("LastStrength", &TPlayerHit::LastStrength)
        .Add("LastX", &TPlayerHit::LastX)
        .Add("LastY", &TPlayerHit::LastY);
}

void TPlayerHit::Add(double strength, int x, int y) {
    ++Hits;
    LastStrength = strength;
    LastX = x;
    LastY = y;
}

}  // namespace grim
