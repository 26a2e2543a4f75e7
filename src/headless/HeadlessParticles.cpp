// PARTICLE of the headless engine: records dropped with their entity.
#include "headless/HeadlessParticles.h"

#include <cmath>

#include "platform/Codes.h"

namespace grim::headless {

HeadlessParticles::HeadlessParticles(EntityStore& store) : store_(store) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) { offsets_.erase(e); });
    store_.OnAdd([this](EntityHandle e, const EntityState& s) {
        if (s.type == ETypes::ParticleFX) store_.List(e, WorkList::Effects, true);
    });
}

void HeadlessParticles::Step(double delta) {
    if (!std::isfinite(delta) || delta <= 0) return;
    burntOut_.clear();
    for (const ListedEntity& fx : store_.Listed(WorkList::Effects)) {
        EntityState& s = *fx.state;
        if (s.parent == NoEntity) s.burnt += delta;
        if (s.burnt >= kLifetime) burntOut_.push_back(fx.handle);
    }
    for (EntityHandle e : burntOut_) store_.Remove(e);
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
