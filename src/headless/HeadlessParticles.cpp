// PARTICLE of the headless engine: records dropped with their entity.
#include "headless/HeadlessParticles.h"

#include <cmath>

#include "platform/Codes.h"

namespace grim::headless {

HeadlessParticles::HeadlessParticles(EntityStore& store) : store_(store) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) { offsets_.erase(e); });
    store_.OnAdd([this](EntityHandle e, const EntityState& s) {
        if (s.type == ETypes::ParticleFX) effects_.push_back({e, 0});
    });
}

void HeadlessParticles::Step(double delta) {
    if (!std::isfinite(delta) || delta <= 0) return;
    burntOut_.clear();
    for (std::size_t i = 0; i < effects_.size();) {
        Effect& fx = effects_[i];
        const EntityState* s = store_.Find(fx.entity);
        if (s && s->parent == NoEntity) fx.age += delta;
        if (!s || fx.age >= kLifetime) {
            if (s) burntOut_.push_back(fx.entity);
            fx = effects_.back();
            effects_.pop_back();
            continue;
        }
        ++i;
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
