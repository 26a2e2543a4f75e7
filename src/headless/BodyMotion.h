// The headless engine's motion of free bodies: entities in the world that were given a velocity
// (SetVelocity) but have no physics pawn for PawnPhysics to move (thrown chips, souls, the
// monsters' thrown objects). Each moves by its velocity, pulled down by gravity unless its gravity
// is off (PO_EnableGravity), and stops where its path first meets the level's fixed geometry
// (a box from any side, a floor from above): it then rests there with no velocity.
// Bodies with a pawn keep moving by PawnPhysics; their gravity switch is the pawn's.
#pragma once

#include <vector>

#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"

namespace grim::headless {

class BodyMotion {
public:
    BodyMotion(EntityStore& store, const LevelGeometry& geometry);
    BodyMotion(const BodyMotion&) = delete;
    BodyMotion& operator=(const BodyMotion&) = delete;

    // The entity's velocity was set: a free entity with a velocity other than zero moves from the
    // next step on. An entity with a pawn, or an absent one, is left alone.
    void VelocitySet(EntityHandle e);
    // Gravity on or off for a free entity (on unless switched off); it holds while the entity lives.
    void EnableGravity(EntityHandle e, bool on);
    bool GravityOn(EntityHandle e) const;
    // Moves every free moving entity over `delta` seconds (a finite number above 0; anything else
    // moves nothing). A move that would leave the finite numbers stops the entity where it is.
    void Step(double delta);

    // How many entities are moving now.
    std::size_t Moving() const { return moving_.size(); }

private:
    struct Mover {
        EntityHandle e;
        bool gravity;
    };
    Mover* FindMover(EntityHandle e);
    const Mover* FindMover(EntityHandle e) const;

    EntityStore& store_;
    const LevelGeometry& geometry_;
    std::vector<Mover> moving_;            // in the order they started to move
    std::vector<EntityHandle> noGravity_;  // free entities whose gravity is off, moving or not
};

}  // namespace grim::headless
