// ENTITY: engine entities by handle (creation and release, placement, visibility, the line tracer).
#pragma once

#include <string>

#include "platform/Codes.h"
#include "platform/Types.h"

namespace grim {

class ENTITY {
public:
    virtual ~ENTITY() = default;
    // A new entity of an engine type (ETypes) and resource name; it is not in the world yet.
    virtual EntityHandle Create(int type, const std::string& resource) = 0;
    // Releases the entity; an absent or already released handle is accepted and ignored.
    virtual void Release(EntityHandle e) = 0;
    virtual bool Exists(EntityHandle e) const = 0;
    virtual void SetPosition(EntityHandle e, Vec3 p) = 0;
    virtual Vec3 GetPosition(EntityHandle e) const = 0;
    // Orientation as Euler angles in radians (yaw about y first).
    virtual void SetRotation(EntityHandle e, Vec3 euler) = 0;
    virtual Vec3 GetRotation(EntityHandle e) const = 0;
    virtual void SetVelocity(EntityHandle e, Vec3 v) = 0;
    virtual Vec3 GetVelocity(EntityHandle e) const = 0;
    virtual void SetScale(EntityHandle e, double s) = 0;
    virtual void EnableDraw(EntityHandle e, bool on) = 0;
    virtual bool IsDrawEnabled(EntityHandle e) const = 0;
    virtual void EnableGunPass(EntityHandle e, bool on) = 0;
    // The line tracer: an entity outside it is not hit by traces.
    virtual void RemoveFromIntersectionSolver(EntityHandle e) = 0;
    virtual void RemoveRagdollFromIntersectionSolver(EntityHandle e) = 0;
    virtual void AddToIntersectionSolver(EntityHandle e) = 0;
    virtual bool IsInIntersectionSolver(EntityHandle e) const = 0;
    // Reloads the decal system (at start-up).
    virtual void ReloadDecalSystem() = 0;
    // Whether the entity takes part in the death-zone tests.
    virtual void EnableDeathZoneTest(EntityHandle e, bool on) = 0;
    // Whether explosions push the entity's physics body.
    virtual void PO_SetMovedByExplosions(EntityHandle e, bool on) = 0;
};

}  // namespace grim
