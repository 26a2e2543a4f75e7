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
    // Collision reports and the lifetime (with its random spread) of the pieces of an active
    // mesh group once they are set loose.
    virtual void ActiveMeshGroupSetActivationParams(int group, bool on, double minFrequency, double minStrength,
                                                    double minMass, double maxMass, double percent, double timeToLive,
                                                    double timeToLiveRandomize) = 0;
};

}  // namespace grim
