// BODIES: the rigid bodies of world items as the engine simulates them (switched on and off by
// ENTITY's PO_Enable): collision reports, impulses and spin, the break-up of an entity into the parts of a pack,
// and the world's physical explosion. Entity and world calls of the engine that only items make.
#pragma once

#include <span>
#include <string>

#include "platform/Types.h"

namespace grim {

class BODIES {
public:
    virtual ~BODIES() = default;
    // EnableCollisions of ENTITY: collision reports of the entity, at most one every `minTime`
    // seconds and only at a relative speed of at least `minSpeed`.
    virtual void EnableCollisions(EntityHandle e, bool on, double minTime, double minSpeed) = 0;
    virtual bool CollisionsEnabled(EntityHandle e) const = 0;
    // PO_Hit of ENTITY: an impulse at a world point.
    virtual void PO_Hit(EntityHandle e, Vec3 at, Vec3 impulse) = 0;
    virtual void SetAngularVelocity(EntityHandle e, Vec3 w) = 0;
    virtual void PO_SetAngularDamping(EntityHandle e, double damping) = 0;
    // ExplodeItem of ENTITY: the entity falls apart into the parts of a mesh pack
    // ("../Data/Items/..."), thrown out with `strength` within `radius`; the parts live
    // `lifetime` seconds and are made at `scale`. The index of one of the parts, or -1 when
    // nothing broke.
    virtual int ExplodeItem(EntityHandle e, const std::string& pack, double strength, double radius, double lifetime,
                            const std::string& bindEffectTo, bool partsNoncollidableWithSelf, double scale = 1) = 0;
    // GetLastExplodedEntities of WORLD: the parts of the last ExplodeItem.
    virtual std::span<const EntityHandle> GetLastExplodedEntities() const = 0;
    // GetPtrByIndex of ENTITY: the part entity of an index that ExplodeItem gave; NoEntity else.
    virtual EntityHandle GetPtrByIndex(int index) const = 0;
    // GetVelocitiesFromJoint of MDL: a joint's linear and angular velocity and their lengths.
    struct JointVelocities {
        Vec3 linear;
        double linearLength = 0;
        Vec3 angular;
        double angularLength = 0;
    };
    virtual JointVelocities GetVelocitiesFromJoint(EntityHandle e, int joint) const = 0;
    // Explosion of WORLD: pushes the bodies within `radius` of the point away from it.
    virtual void Explosion(Vec3 at, double strength, double radius) = 0;
};

}  // namespace grim
