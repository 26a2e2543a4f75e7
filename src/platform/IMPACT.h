// IMPACT: the engine calls that attacks make beyond placement and models: the trace that also
// strikes the player's body, water, pushes, spins, decals and glass of entities, and the
// sub-meshes and ragdoll joints of models. In the engine they belong to WORLD (the trace),
// ENTITY (entities' bodies) and MDL (models); they are one library here because only attacks
// and the bodies they throw use them.
#pragma once

#include <string>

#include "platform/Types.h"
#include "platform/WORLD.h"

namespace grim {

class IMPACT {
public:
    virtual ~IMPACT() = default;
    // WORLD: a line trace like LineTrace that also strikes the players' bodies, in or out of
    // the tracer.
    virtual WORLD::TraceHit LineTraceHitPlayerBalls(Vec3 from, Vec3 to) = 0;
    // ENTITY: whether the entity is water (bullets leave no mark on it).
    virtual bool IsWater(EntityHandle e) const = 0;
    // ENTITY: pushes the entity's physics body at a point by an impulse.
    virtual void PO_Hit(EntityHandle e, Vec3 at, Vec3 impulse) = 0;
    // ENTITY: the player's pawn leaves the ground and flies freely for `seconds`.
    virtual void PO_SetPlayerFlying(EntityHandle pawn, double seconds) = 0;
    // ENTITY: whether the pawn is in the air: in such a free flight, or off every floor and box top
    // at the last step.
    virtual bool PO_IsFlying(EntityHandle pawn) const = 0;
    // ENTITY: the spin of the entity's body in radians per second about each axis.
    virtual void SetAngularVelocity(EntityHandle e, Vec3 w) = 0;
    // ENTITY: a decal on the entity at a point, facing along the normal.
    virtual void SpawnDecal(EntityHandle e, const std::string& decal, Vec3 at, Vec3 normal) = 0;
    // The same decal at a size of its own (world units across).
    virtual void SpawnDecal(EntityHandle e, const std::string& decal, Vec3 at, Vec3 normal, double size) = 0;
    // ENTITY: breaks glass of the entity within `radius` of the point, pushing the shards; true
    // when it broke glass.
    virtual bool CheckStartGlass(EntityHandle e, Vec3 at, double radius, Vec3 push) = 0;
    // MDL: shows or hides a sub-mesh of the entity's model.
    virtual void SetMeshVisibility(EntityHandle e, const std::string& mesh, bool on) = 0;
    // MDL: pins or frees a ragdoll joint.
    virtual void SetPinnedJoint(EntityHandle e, int joint, bool pinned) = 0;
    // MDL: gives a ragdoll joint and the joints linked to it a velocity and an angular velocity.
    virtual void ApplyVelocitiesToJointLinked(EntityHandle e, int joint, Vec3 velocity, Vec3 angular) = 0;
};

}  // namespace grim
