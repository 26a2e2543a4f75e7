// PARTICLE of the headless engine: particle effects are not simulated; where each is placed
// against the entity it is bound to is recorded for tests to read.
#pragma once

#include <optional>
#include <unordered_map>

#include "headless/EntityStore.h"
#include "platform/PARTICLE.h"

namespace grim::headless {

class HeadlessParticles final : public PARTICLE {
public:
    struct ParentOffset {
        Vec3 offset;
        JointId joint;
        std::optional<Vec3> rotation;
    };

    explicit HeadlessParticles(EntityStore& store);
    HeadlessParticles(const HeadlessParticles&) = delete;
    HeadlessParticles& operator=(const HeadlessParticles&) = delete;

    void SetParentOffset(EntityHandle particle, Vec3 offset, const JointId& joint,
                         std::optional<Vec3> rotation) override;

    // The last offset given to a particle entity, or nothing.
    const ParentOffset* ParentOffsetOf(EntityHandle particle) const;

private:
    EntityStore& store_;
    std::unordered_map<EntityHandle, ParentOffset> offsets_;
};

}  // namespace grim::headless
