// The stock multiplayer rules' stand-ins: see MatchRules.h.
#include "Main/MatchRules.h"

#include <cmath>
#include <optional>
#include <string>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Main/Session.h"

namespace grim {

// Brings dead players back and keeps the match records around that. On the server RespawnPlayer
// picks a place, makes the pawn, resets the player and then calls the network method; its handler
// repeats the return on a client from the values sent. Both sides go through NewPawn first and
// BringBack second. Statistics records are keyed by the client id as decimal text, and a missing
// one is null, which callers have to check.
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
        // A record whose name is not text is listed under its client id, and a score that is not a
        // number prints as 0.
        S.Game.Print((name.IsString() ? name.AsString() : id) + " " + FormatNumber(r->Get("Score").AsNumber(0)));
    }
}

namespace {

constexpr const char* kRespawnMethod = "MatchRules.Client_PlayerRespawn";

// The weapon slot a respawn gives: the server's startup weapon, 1 to 7; nothing for 0.
std::optional<int> StartupWeapon(const GameContext& S) {
    const Value v = S.Cfg.Get("StartupWeapon");
    const double n = v.AsNumber(0);
    // The range is checked before the cast: 2.9 becomes slot 2, while 7.5 is already past the end
    // and gives nothing.
    if (!std::isfinite(n) || n < 1 || n > 7) return std::nullopt;
    return static_cast<int>(n);
}

// A pawn of the player's model on this machine, in the world and mapped to the player.
EntityHandle NewPawn(GameContext& S, CPlayer& p) {
    const EntityHandle pawn = S.E.sys->CreatePlayer(p.Model.empty() ? "player_box" : p.Model, false);
    // Leaves before the map, `_Entity` or the statistics record changes, so they never refer to a
    // pawn that was not made.
    if (pawn == NoEntity) return NoEntity;
    S.E.world->AddEntity(pawn);
    S.E.entity->EnableNetworkSynchronization(pawn, true);
    S.EntityToObject.Set(pawn, &p);
    p._Entity = pawn;
    if (Table* r = PlayerStatsRecord(S, p.ClientID)) r->Set("_Entity", static_cast<double>(pawn));
    return pawn;
}

// The return itself, the same on every machine once the pawn is made.
void BringBack(CPlayer& p, Vec3 at, double angle, std::optional<int> weapon) {
    p.Respawn(at, angle);
    p.Pos = at;
    p.angle = angle;
    p.ResetStatus(weapon);
    p._timeToRespawn.reset();
}

// Tells a level whose points are all busy, where the player must wait, from one that has none.
bool HasRespawnPoints(GameContext& S) {
    bool any = false;
    S.GObjects.Elements([&](CObject& o) { any = any || o._Name.starts_with("PlayerRespawn"); });
    return any;
}

// A client's view of a return: the player's new pawn under the server's network id, placed and
// reset as on the server.
void ClientPlayerRespawn(GameContext& S, std::span<const Value> a) {
    const int id = static_cast<int>(a[0].AsNumber(-1));
    const double net = a[1].AsNumber(0);
    const Vec3 at{a[2].AsNumber(), a[3].AsNumber(), a[4].AsNumber()};
    const double angle = a[5].AsNumber();
    const int slot = static_cast<int>(a[6].AsNumber(0));
    CPlayer* p = S.Game.FindPlayerByClientID(id);
    const bool finite = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) && std::isfinite(angle);
    const auto netId = WholeNumber<NetworkID>(net);
    // All checks come before the old pawn is given up, so a refused message leaves the player
    // unchanged. A network id that already has an entity here is refused too, which keeps a
    // repeated message from making a second pawn.
    if (!p || !finite || !S.E.net || !netId || *netId == NoNetworkID ||
        S.E.net->GetEntityByNetworkID(*netId) != NoEntity) {
        S.E.sys->Log(std::string(kRespawnMethod) + ": refused the return of client " + std::to_string(id));
        return;
    }
    if (p->_Entity != NoEntity) {
        // A copy that still had a pawn gives it up: the server's new pawn replaces it.
        S.EntityToObject.Erase(p->_Entity);
        // Released only after its map entry is erased, so the old handle no longer leads to the
        // player.
        S.E.entity->Release(p->_Entity);
        p->_Entity = NoEntity;
    }
    const EntityHandle pawn = NewPawn(S, *p);
    if (pawn == NoEntity) return;
    S.E.net->BindNetworkID(pawn, *netId);
    // Slot 0 is how the server sends "no weapon"; it becomes an empty optional again.
    BringBack(*p, at, angle, slot >= 1 && slot <= 7 ? std::optional<int>(slot) : std::nullopt);
}

}  // namespace

void RespawnPlayer(GameContext& S, int clientID) {
    if (!S.Game.IsServer()) return;
    CPlayer* p = S.Game.FindPlayerByClientID(clientID);
    if (!p || !p->_died) return;
    if (const Table* r = PlayerStatsRecord(S, clientID); r && r->Get("Spectator").AsNumber(0) != 0) return;
    const CPlayer::RespawnPoint point = p->FindFreeRespawnPoint(p->_lastRespawnPoint, false);
    Vec3 at = point.at;
    double angle = point.angle;
    if (point.found) {
        // Handed to the next search as its first argument; it stays stored even if making the pawn
        // fails below.
        p->_lastRespawnPoint = point.index;
    } else if (HasRespawnPoints(S)) {
        return;  // every point is busy: the next request tries again
    } else {
        at = S.Lev ? S.Lev->Pos : at;
        angle = 0;
    }
    const EntityHandle pawn = NewPawn(S, *p);
    if (pawn == NoEntity) return;
    const std::optional<int> weapon = StartupWeapon(S);
    BringBack(*p, at, angle, weapon);
    p->CheckTeleFrag(at);
    // The return is already complete on the server here; without a network id there is nothing for
    // clients to bind, so none is announced.
    const NetworkID netId = S.E.net ? S.E.net->GetNetworkID(pawn) : NoNetworkID;
    if (netId == NoNetworkID) return;
    // The order must match both the registered format and the indexes ClientPlayerRespawn reads.
    const Value args[] = {clientID, static_cast<double>(netId), at.x, at.y, at.z, angle, weapon.value_or(0)};
    S.Net.Call(kRespawnMethod, args);
}

void TickRespawnPoints(GameContext& S, double delta) {
    if (!std::isfinite(delta) || delta <= 0) return;
    S.GObjects.Elements([&](CObject& o) {
        if (!o._Name.starts_with("PlayerRespawn")) return;
        const Value busy = o.GetField("_busyTime");
        if (!busy.IsNumber()) return;
        const double left = busy.AsNumber() - delta;
        // With 0.5 left and a delta of 0.2, 0.3 is stored; with 0.1 left the field gets an empty
        // value, which the number check above skips from then on.
        o.SetField("_busyTime", std::isfinite(left) && left > 0 ? Value(left) : Value());
    });
}

void RegisterMatchRulesNetMethods(GameContext& S) {
    // The handler keeps this bare pointer, so the context must outlive the registration.
    GameContext* s = &S;
    S.Net.RegisterMethod(kRespawnMethod, Delivery::AllClients, Reliability::Reliable, "buffffb",
                         [s](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                             // The server has already made its own pawn in RespawnPlayer, so only
                             // a client acts, and only on the server's word.
                             if (sender != ServerID || s->Game.GMode != GModes::MultiplayerClient) return;
                             ClientPlayerRespawn(*s, a);
                         });
}

void CGame::PlayerRespawnRequest(int clientId) {
    RespawnPlayer(S, clientId);
}

// The countdown sits in the server's tick because RespawnPlayer, which searches the points, goes
// no further on other machines.
void CGame::OnMultiplayerServerTick(double delta) {
    TickRespawnPoints(S, delta);
}

}  // namespace grim
