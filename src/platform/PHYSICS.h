// PHYSICS: the rigid-body world.
#pragma once

#include "platform/Types.h"

namespace grim {

class PHYSICS {
public:
    virtual ~PHYSICS() = default;
    // Runs this many physics steps at once, so that a new level's bodies settle before play.
    virtual void WarmUp(int steps) = 0;
    // The velocity of a physics body as the current step leaves it; 0 for a body it does not know.
    virtual Vec3 GetHavokBodyVelocity(int body) const = 0;
};

}  // namespace grim
