// PARTICLE of the headless engine: records dropped with their entity.
#include "headless/HeadlessParticles.h"

#include <cmath>

#include "platform/Codes.h"

namespace grim::headless {

HeadlessParticles::HeadlessParticles(EntityStore& store) : store_(store) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) {
        offsets_.erase(e);
        std::erase_if(kept_, [e](const Kept& k) { return k.handle == e; });
    });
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
        if (s.burnt >= kLifetime && !IsImmortal(fx.handle)) burntOut_.push_back(fx.handle);
    }
    for (EntityHandle e : burntOut_) store_.Remove(e);
}

void HeadlessParticles::SetParentOffset(EntityHandle particle, Vec3 offset, const JointId& joint,
                                        std::optional<Vec3> rotation) {
    if (store_.Contains(particle)) offsets_[particle] = {offset, joint, rotation};
}

HeadlessParticles::Kept* HeadlessParticles::FindKept(EntityHandle particle) {
    for (Kept& k : kept_)
        if (k.handle == particle) return &k;
    return nullptr;
}

void HeadlessParticles::SetImmortal(EntityHandle particle, bool on) {
    if (!store_.Contains(particle)) return;
    if (!on) {
        std::erase_if(kept_, [particle](const Kept& k) { return k.handle == particle; });
    } else if (!FindKept(particle)) {
        kept_.push_back({particle, 0});
    }
}

void HeadlessParticles::Restart(EntityHandle particle) {
    EntityState* s = store_.Find(particle);
    if (!s) return;
    s->burnt = 0;
    if (Kept* k = FindKept(particle)) ++k->restarts;
}

void HeadlessParticles::Die(EntityHandle particle) {
    if (!store_.Contains(particle)) return;
    if (callLog) callLog->Record("PARTICLE.Die", {static_cast<double>(particle)});
    store_.Remove(particle);
}

bool HeadlessParticles::IsImmortal(EntityHandle particle) const {
    for (const Kept& k : kept_)
        if (k.handle == particle) return true;
    return false;
}

int HeadlessParticles::Restarts(EntityHandle particle) const {
    for (const Kept& k : kept_)
        if (k.handle == particle) return k.restarts;
    return 0;
}

const HeadlessParticles::ParentOffset* HeadlessParticles::ParentOffsetOf(EntityHandle particle) const {
    auto it = offsets_.find(particle);
    return it == offsets_.end() ? nullptr : &it->second;
}

}  // namespace grim::headless
