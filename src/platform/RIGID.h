// RIGID: the engine's calls on the physics bodies that a swept projectile strikes and on its own
// body: the body a trace struck, collision groups, fixed meshes, the links of a skeleton's joints,
// bodies in and out of the tracer and the physics world, their velocities and impulses, and an
// entity whose life follows another's. In the engine they belong to ENTITY, MDL, PHYSICS and
// WORLD; they are one library here because only the slot-1 weapon's head and ray make them.
// A physics body is known by a positive number; 0 is none.
#pragma once

#include <optional>

#include "platform/Types.h"

namespace grim {

class RIGID {
public:
    virtual ~RIGID() = default;
    // The physics body of the entity that a trace struck at a point; 0 for an entity without one.
    virtual int GetHitBody(EntityHandle e, Vec3 at) = 0;
    // ENTITY: the entity's engine type (ETypes); None for an absent entity.
    virtual int GetEntityType(EntityHandle e) const = 0;
    // ENTITY: the collision group of the entity's physics body; nothing without a body.
    virtual std::optional<int> PO_GetCollisionGroup(EntityHandle e) const = 0;
    // ENTITY: whether the entity is a mesh of the level's own geometry, and whether its physics
    // object stays where it is (a wall) rather than moving loose (a crate).
    virtual bool IsFixedMesh(EntityHandle e) const = 0;
    virtual bool PO_IsFixed(EntityHandle e) const = 0;
    // ENTITY: removes the entity's physics body; it moves no more and reads as not enabled.
    virtual void PO_Remove(EntityHandle e) = 0;
    // MDL: whether joint `b` lies in the chain of joint `a` of the model's skeleton (a loose part
    // lies in no chain of the root).
    virtual bool JointsLinked(EntityHandle e, int a, int b) const = 0;
    // PHYSICS: a body out of the tracer and back in; whether it is still in the physics world (a
    // body that turned into gibs is not); whether it is pinned; its velocity.
    virtual void RemoveBodyFromIntersectionSolver(int body) = 0;
    virtual void AddBodyToIntersectionSolver(int body) = 0;
    virtual bool IsHavokBodyInWorld(int body) const = 0;
    virtual bool IsHavokBodyPinned(int body) const = 0;
    virtual void SetHavokBodyVelocity(int body, Vec3 v) = 0;
    // WORLD: strikes a body at a world point with an impulse.
    virtual void HitPhysicObject(int body, Vec3 at, Vec3 impulse) = 0;
    // ENTITY: RegisterChild that binds only the child's life: it goes with the parent's release
    // but keeps moving by itself.
    virtual void RegisterLifeChild(EntityHandle parent, EntityHandle child) = 0;
    // ENTITY: the multiplayer projectile kind of the entity's body (MPProjectileTypes).
    virtual void PO_SetMissile(EntityHandle e, int type) = 0;
    // ENTITY: the player whose pawn this is reacts as one held by an electric shock.
    virtual void PO_SetPlayerShocked(EntityHandle pawn) = 0;
};

}  // namespace grim
