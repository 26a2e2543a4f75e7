// CPlayer: the player object, local or remote. The frame loop drives its client and server ticks.
#pragma once

#include <cstdint>

#include "Classes/CActor/CActor.h"
#include "platform/Types.h"

namespace grim {

class CPlayer : public CActor {
public:
    CPlayer() { _Class = "CPlayer"; }
    std::unique_ptr<CObject> Clone() const override { return CloneAs(*this); }

    // The local player's input and view work of a frame, before physics.
    virtual void ClientTick(double delta) {}
    // The authoritative per-frame work, run on the server and in single game for every player.
    virtual void ServerTick(double delta) {}
    // The local player's after-physics work.
    virtual void ClientTick2(double delta) {}
    // The local player's weapon view and HUD parts.
    virtual void ClientRender(double delta) {}

    Vec3 Pos;
    int SoulsCount = 0;
    std::uint8_t ClientID = 255;
};

}  // namespace grim
