// PLAYER of the headless engine: each pawn it drives keeps its action bits, its floor height (where
// it first stood) and whether it jumped. ExecAction sets the pawn's velocity from the movement
// bits along the flattened view vectors at the engine's player speed, and a jump from the floor;
// Step, in the physics step, moves the pawns by their velocity under gravity down to their floor.
// A pawn whose position lies in a ladder of the map climbs it: gravity lets go of it, Forward and
// Backward move it up and down at the player speed, Left and Right along the rungs; off the ladder
// it falls back to its floor.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"
#include "platform/PLAYER.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

class HeadlessPlayer final : public PLAYER {
public:
    HeadlessPlayer(EntityStore& store, const SYSTEM& system, const LevelGeometry& geometry);

    void PO_SetAction(EntityHandle pawn, std::uint32_t mask) override;
    void PO_AddAction(EntityHandle pawn, std::uint32_t mask) override;
    bool PO_IsActionState(EntityHandle pawn, std::uint32_t mask) const override;
    bool PO_IsOnLadder(EntityHandle pawn) const override;
    bool PO_JumpedInLastAction(EntityHandle pawn) const override;
    void ExecAction(EntityHandle pawn, int flags, Vec3 forward, Vec3 right) override;
    void ExecMultiPlayerAction(EntityHandle pawn, int flags, Vec3 forward, Vec3 right) override;
    bool FloorCheck(EntityHandle pawn) const override;
    void SetMPByte(EntityHandle pawn, std::uint8_t state) override;
    double GetCameraFix(EntityHandle) const override { return cameraFix_; }
    // The mask of the last PO_SetAction, taken once: on a client only its own player sets one,
    // and the engine carries it to the server.
    std::optional<std::uint32_t> TakeLastSetAction() { return std::exchange(lastSetAction_, std::nullopt); }
    void SetCameraFix(double fix) { cameraFix_ = fix; }

    // The engine's physics step: moves every driven pawn by its velocity for `delta` seconds.
    void Step(double delta);
    // The state byte last set for a pawn (0 when none).
    std::uint8_t MPByte(EntityHandle pawn) const;

    static constexpr double kGravity = 20;

private:
    struct Pawn {
        std::uint32_t actions = 0;
        double floorY = 0;
        bool jumped = false;
        std::uint8_t mpByte = 0;
    };
    Pawn* Driven(EntityHandle pawn);
    const Pawn* Find(EntityHandle pawn) const;

    EntityStore& store_;
    const SYSTEM& system_;
    const LevelGeometry& geometry_;
    std::unordered_map<EntityHandle, Pawn> pawns_;
    double cameraFix_ = 0.2;
    std::optional<std::uint32_t> lastSetAction_;
};

}  // namespace grim::headless
