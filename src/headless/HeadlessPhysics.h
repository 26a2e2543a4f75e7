// PHYSICS of the headless engine: the warm-up runs the layer asked for, recorded, and the
// velocities of bodies. A body is numbered by the handle of the entity whose physics object it is
// (an entity's `PO_Create`, a player's pawn); body 0 is the level's fixed geometry, which never moves.
#pragma once

#include <functional>
#include <vector>

#include "headless/EntityStore.h"
#include "platform/ENGINELOG.h"
#include "platform/PHYSICS.h"

namespace grim::headless {

class HeadlessPhysics final : public PHYSICS {
public:
    explicit HeadlessPhysics(const EntityStore& store) : store_(store) {}
    void WarmUp(int steps) override;
    Vec3 GetHavokBodyVelocity(int body) const override;
    void ActiveMeshGroupSetActivationParams(int group, bool on, double minFrequency, double minStrength, double minMass,
                                            double maxMass, double percent, double timeToLive,
                                            double timeToLiveRandomize) override;
    ENGINELOG* callLog = nullptr;  // the engine's call record, set by the engine
    // The loose parts of a break have bodies without a pawn; their number is their handle.
    std::function<bool(EntityHandle)> isLoosePart;

    // The body number of an entity's physics object; 0 for an entity without one or whose handle
    // does not fit a body number.
    static int BodyOf(EntityHandle e, const EntityState& s);

    const std::vector<int>& WarmUps() const { return warmUps_; }

private:
    const EntityStore& store_;
    std::vector<int> warmUps_;
};

}  // namespace grim::headless
