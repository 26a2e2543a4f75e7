// CItem's per-step work: the pick-up test against the players, the respawn count and the
// lifetime of items that kill themselves.
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// Taken when the caller gives no distance or one that is not finite.
constexpr double kDefaultTakeDistance = 2.0;

// Whether a player's pawn is within `dist` of a point, measured from the pawn's foot (the
// engine's GetDistanceFromPoint of a player's pawn).
bool WithinReach(const GameContext& S, const CPlayer& p, Vec3 point, double dist) {
    if (p._Entity == NoEntity) return false;
    const Vec3 at = S.E.entity->PO_GetPawnFloorPos(p._Entity);
    return Dist3D(at.x, at.y, at.z, point.x, point.y, point.z) <= dist;
}

void Show(GameContext& S, EntityHandle e, bool show) {
    const Value args[] = {static_cast<double>(e), show};
    S.Net.Call("CItem.Show", args);
}

}  // namespace

// The step goes through a slot that can be exchanged; while it is empty, the item does nothing.
void CItem::Update() {
    if (UpdateSlot) UpdateSlot(*this);
}

void CItem::StdUpdate() {
    if (!HasContext()) return;
    if (auto h = ItemHooks().OnUpdate) h(*this);
    // A hook may end the item, so this is asked again after each stage that calls one.
    if (Killed()) return;
    if (ItemHooks().OnTake && Place == 0) CheckDistFromPlayers(takeDistance, std::nullopt);
    if (Killed()) return;
    TryToRespawn();
    // The kill comes one step after the count reaches zero: a value of 3 drops to 0 in three steps
    // and the fourth ends the item.
    if (TimeToLive) {
        if (*TimeToLive > 0) {
            *TimeToLive -= 1;
        } else {
            S().GObjects.ToKill(this);
        }
    }
}

// Gives nothing when no test was made and -2 when one was. `Place` is 0 while the item lies in the
// level and 1 while it waits to respawn.
std::optional<int> CItem::CheckDistFromPlayers(std::optional<double> dist, std::optional<double> delta) {
    GameContext& s = S();
    if (s.MPCfg.GameState != GameStates::Playing || Frozen) return std::nullopt;
    const auto onTake = ItemHooks().OnTake;
    if (!onTake) return std::nullopt;
    const double reach = dist && std::isfinite(*dist) ? *dist : kDefaultTakeDistance;
    const Vec3 point{Pos.x, Pos.y - 1, Pos.z};
    if (!s.Game.IsServer()) {
        CPlayer* p = s.Player.get();
        // Off the server only the local player is tested, and a hidden entity counts as already
        // taken.
        if (p && WithinReach(s, *p, point, reach) && _Entity != NoEntity && s.E.entity->IsDrawEnabled(_Entity)) {
            if (onTake(*this, *p, delta)) return -2;
            if (_blockedBy) {
                Place = 1;
                Show(s, _Entity, false);
            } else {
                s.GObjects.ToKill(this);
            }
        }
        return -2;
    }
    for (const Ref<CPlayer>& ref : s.Game.LivePlayers()) {
        CPlayer* p = ref.get();
        if (!p || p->_died || !WithinReach(s, *p, point, reach)) continue;
        // A true result from the hook means the item was not taken, so the next player gets a try.
        if (onTake(*this, *p, std::nullopt)) continue;
        const auto steps = RespawnSteps();
        // Without a respawn time the item is gone for good.
        if (!steps) {
            s.GObjects.ToKill(this);
            return -2;
        }
        Show(s, _Entity, false);
        Place = 1;
        _Rst = *steps;
        break;
    }
    return -2;
}

void CItem::TryToRespawn(bool force) {
    // Forcing makes the count run out within this call, but `_blockedBy` or a missing respawn time
    // still stops it.
    if (force) {
        _Rst = -1;
        Place = 1;
    }
    if (Place != 1 || _blockedBy) return;
    // The item returns when the count falls below zero: from 2 it goes 1, 0, -1, which is the
    // third call.
    _Rst -= 1;
    if (_Rst >= 0 || !RespawnSteps()) return;
    GameContext& s = S();
    Place = 0;
    _Rst = 0;
    Pos = _RespawnPos;
    Rot = _RespawnRot;
    Health = _RespawnHealth;
    if (_Entity != NoEntity) {
        s.E.entity->SetPosition(_Entity, Pos);
        s.E.entity->SetRotation(_Entity, Rot);
        const Value args[] = {static_cast<double>(_Entity), true, true, Pos.x, Pos.y, Pos.z};
        s.Net.Call("CItem.ShowAndPos", args);
    } else {
        Apply(nullptr);
    }
    // A forced return is silent: neither the hook nor the effect runs.
    if (force) return;
    if (auto h = ItemHooks().OnRespawn) {
        h(*this, _Entity);
    } else {
        const Value args[] = {static_cast<double>(_Entity)};
        s.Net.Call("CItem.OnRespawn", args);
    }
}

}  // namespace grim
