// PARTICLE of the headless engine: records dropped with their entity.
#include "headless/HeadlessParticles.h"

namespace grim::headless {

HeadlessParticles::HeadlessParticles(EntityStore& store) : store_(store) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) { offsets_.erase(e); });
}

void HeadlessParticles::SetParentOffset(EntityHandle particle, Vec3 offset, const JointId& joint,
                                        std::optional<Vec3> rotation) {
    if (store_.Contains(particle)) offsets_[particle] = {offset, joint, rotation};
}

const HeadlessParticles::ParentOffset* HeadlessParticles::ParentOffsetOf(EntityHandle particle) const {
    auto it = offsets_.find(particle);
    return it == offsets_.end() ? nullptr : &it->second;
}

}  // namespace grim::headless
