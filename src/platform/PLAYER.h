// PLAYER: the engine's player controller. It moves a player's pawn by the action bits it holds
// (walking along the view vectors, jumping, ladders) and carries the multiplayer state byte; the
// pawn's action bits are set, added and tested here too, as the engine keeps them with the pawn.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace grim {

class PLAYER {
public:
    virtual ~PLAYER() = default;
    // The pawn's action bits (a mask of Actions) for its next move.
    virtual void PO_SetAction(EntityHandle pawn, std::uint32_t mask) = 0;
    virtual void PO_AddAction(EntityHandle pawn, std::uint32_t mask) = 0;
    // True when any bit of `mask` is among the pawn's action bits.
    virtual bool PO_IsActionState(EntityHandle pawn, std::uint32_t mask) const = 0;
    virtual bool PO_IsOnLadder(EntityHandle pawn) const = 0;
    // True when the pawn's last move started a jump.
    virtual bool PO_JumpedInLastAction(EntityHandle pawn) const = 0;
    // Moves the single-player pawn by its action bits: walking along `forward` and `right` at the
    // engine's player speed, jumping from a floor. `flags` is 0 as the layer passes it.
    virtual void ExecAction(EntityHandle pawn, int flags, Vec3 forward, Vec3 right) = 0;
    // The same for a multiplayer pawn (and a client's prediction of its own).
    virtual void ExecMultiPlayerAction(EntityHandle pawn, int flags, Vec3 forward, Vec3 right) = 0;
    // True while the pawn stands on a floor.
    virtual bool FloorCheck(EntityHandle pawn) const = 0;
    // The state byte sent with the pawn to the clients.
    virtual void SetMPByte(EntityHandle pawn, std::uint8_t state) = 0;
    // How far below the pawn's head the camera sits.
    virtual double GetCameraFix(EntityHandle pawn) const = 0;
};

}  // namespace grim
