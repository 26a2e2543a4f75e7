// PARTICLE: particle effect entities: their place relative to the entity they are bound to.
#pragma once

#include <optional>

#include "platform/Types.h"

namespace grim {

class PARTICLE {
public:
    virtual ~PARTICLE() = default;
    // The effect's offset from its parent's joint, and, when given, its rotation (Euler angles
    // in radians) relative to the joint, which it then turns with.
    virtual void SetParentOffset(EntityHandle particle, Vec3 offset, const JointId& joint,
                                 std::optional<Vec3> rotation) = 0;
    // Whether the effect lives on when it has burnt out, to be restarted (an effect is made mortal).
    virtual void SetImmortal(EntityHandle particle, bool on) = 0;
    // Plays the effect again from its beginning.
    virtual void Restart(EntityHandle particle) = 0;
    // Ends the effect: it burns out and is gone, whether bound or kept.
    virtual void Die(EntityHandle particle) = 0;
};

}  // namespace grim
