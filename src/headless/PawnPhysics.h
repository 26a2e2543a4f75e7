// The pawns' part of the headless engine's physics step: each pawn moves by the velocity that
// PO_Move asked for plus its body's own velocity (SetVelocity), gravity pulling the latter down
// unless the pawn flies, and stops against the level's fixed geometry.
//
// The pawn collides as the cube that holds its sphere. It moves along x, then z, then y, each
// axis stopping at the first box in the way (so that it slides along a wall by the free axes); a
// box it already overlaps does not hold it back, so that it can walk out of one. Vertically it
// rests on the highest surface (floor plane or box top under its cube) that lies at or below its
// centre: falling, it lands there, and one placed with its foot a little below such a surface
// stands up on it. On a surface a walking pawn keeps no velocity of its own (it lands dead and
// moves only as PO_Move drives it); a flying one loses only the part into the surface. Pawns do
// not collide with each other.
#pragma once

#include <cstdint>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"

namespace grim::headless {

// The gravity of the headless engine, in world units (metres) per second squared.
inline constexpr double kGravity = 9.81;

class PawnPhysics {
public:
    explicit PawnPhysics(const LevelGeometry& geometry) : geometry_(geometry) {}
    PawnPhysics(const PawnPhysics&) = delete;
    PawnPhysics& operator=(const PawnPhysics&) = delete;

    // Moves the entity `s` of pawn `po` over `delta` seconds (a finite number above 0) and sets
    // its velocity to the one it moved at. A move that would leave the finite numbers is not made.
    void Move(EntityState& s, PhysicsPawn& po, double delta);

private:
    const LevelGeometry& geometry_;
    std::vector<std::uint32_t> nearIndex_;  // the boxes beside the move's extent over x and z
    std::vector<const Box*> near_;          // the boxes the move may touch; kept, so a step allocates nothing once warm
};

}  // namespace grim::headless
