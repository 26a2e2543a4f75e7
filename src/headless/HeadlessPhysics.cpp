// PHYSICS of the headless engine.
#include "headless/HeadlessPhysics.h"

#include <limits>

namespace grim::headless {

void HeadlessPhysics::WarmUp(int steps) {
    warmUps_.push_back(steps);
}

// The range test comes before the cast, so a handle past the int maximum shares 0 with the fixed
// geometry instead of wrapping to a negative number or another entity's number.
int HeadlessPhysics::BodyOf(EntityHandle e, const EntityState& s) {
    if (!s.po || e > static_cast<EntityHandle>(std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(e);
}

// Gives zero for body 0, negative numbers, unknown entities, and entities with neither a physics
// object nor a loose part.
Vec3 HeadlessPhysics::GetHavokBodyVelocity(int body) const {
    if (body <= 0) return {};
    const EntityState* s = store_.Find(static_cast<EntityHandle>(body));
    // A loose part has no physics object, so the last line would report it at rest. The callback
    // is tested first because calling an empty std::function throws.
    if (s && !s->po && isLoosePart && isLoosePart(static_cast<EntityHandle>(body))) return s->vel;
    return s && s->po ? s->vel : Vec3{};
}

void HeadlessPhysics::ActiveMeshGroupSetActivationParams(int group, bool on, double minFrequency, double minStrength,
                                                         double minMass, double maxMass, double percent,
                                                         double timeToLive, double timeToLiveRandomize) {
    if (callLog)
        callLog->Record("ActiveMeshGroupSetActivationParams", {group, on, minFrequency, minStrength, minMass, maxMass,
                                                               percent, timeToLive, timeToLiveRandomize});
}

}  // namespace grim::headless
