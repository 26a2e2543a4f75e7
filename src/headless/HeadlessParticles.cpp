// PARTICLE of the headless engine: records dropped with their entity.
#include "headless/HeadlessParticles.h"

#include <algorithm>
#include <cmath>

#include "platform/Codes.h"

namespace grim::headless {

namespace {
// Ages particle effects and releases those that have burnt for kLifetime seconds, with the entity
// store's hooks as the way in. Full effects carry their own burnt time; light ones carry the
// serial of a cohort that holds one sum for its members. Creation enters an effect in a list or
// cohort, Step adds the frame time and removes what has burnt out, and the release hooks then drop
// its offset and immortality records.
constexpr std::size_t kCohortRoom = 128;
}  // namespace

// The hooks capture this object's address, so the store must not call them after it is destroyed.
HeadlessParticles::HeadlessParticles(EntityStore& store) : store_(store) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) { Forget(e); });
    store_.OnReleaseLight([this](EntityHandle e, LightRecord&) { Forget(e); });
    store_.OnAdd([this](EntityHandle e, const EntityState& s) {
        if (s.type == ETypes::ParticleFX) store_.List(e, WorkList::Effects, true);
    });
    store_.OnAddLight([this](EntityHandle e, LightRecord& r) {
        if (r.type != ETypes::ParticleFX) return;
        if (!cohortOpen_) {
            if (liveCohorts_ == cohorts_.size()) {
                // Room for a frame's effects of a crowd, so that cohorts served again seldom grow.
                cohorts_.emplace_back().members.reserve(kCohortRoom);
            }
            Cohort& c = cohorts_[liveCohorts_++];
            c.serial = nextCohort_++;
            c.burnt = 0;
            c.members.clear();
            cohortOpen_ = true;
        }
        Cohort& c = cohorts_[liveCohorts_ - 1];
        c.members.push_back(e);
        // The serial, not the slot index, is stored, because Step moves cohorts to other slots.
        r.tag = c.serial;
    });
    // Made full, an effect burns on from what its cohort has burnt.
    store_.OnPromote([this](EntityHandle e, const LightRecord& r, EntityState& s) {
        if (r.type != ETypes::ParticleFX) return;
        if (const Cohort* c = FindCohort(r.tag)) s.burnt = c->burnt;
        store_.List(e, WorkList::Effects, true);
    });
}

void HeadlessParticles::Forget(EntityHandle e) {
    offsets_.erase(e);
    std::erase_if(kept_, [e](const Kept& k) { return k.handle == e; });
}

const HeadlessParticles::Cohort* HeadlessParticles::FindCohort(std::uint64_t serial) const {
    // Serials grow along the live cohorts, one apart.
    if (liveCohorts_ == 0 || serial < cohorts_[0].serial) return nullptr;
    // With live serials 5, 6 and 7, serial 6 gives slot 1 and serial 8 gives 3, which is past the
    // end. The check above keeps this unsigned subtraction from wrapping.
    const std::uint64_t at = serial - cohorts_[0].serial;
    return at < liveCohorts_ ? &cohorts_[static_cast<std::size_t>(at)] : nullptr;
}

void HeadlessParticles::Step(double delta) {
    // A NaN let through would stay in the sums, and those effects would never compare as burnt
    // out.
    if (!std::isfinite(delta) || delta <= 0) return;
    burntOut_.clear();
    for (const ListedEntity& fx : store_.Listed(WorkList::Effects)) {
        EntityState& s = *fx.state;
        // A bound effect keeps the time it had burnt and goes on from there once it has no parent.
        if (s.parent == NoEntity) s.burnt += delta;
        if (s.burnt >= kLifetime && !IsImmortal(fx.handle)) burntOut_.push_back(fx.handle);
    }
    // A light effect is free and mortal (bound or kept, it is made full): its cohort's sum is
    // its own. An older cohort has burnt at least as long, so those that burnt out lead.
    cohortOpen_ = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < liveCohorts_; ++i) {
        Cohort& c = cohorts_[i];
        c.burnt += delta;
        if (c.burnt < kLifetime) continue;
        if (out == i) ++out;
        for (EntityHandle e : c.members) {
            // Members are not taken off the list when they are released or made full, so each
            // handle is looked up again here.
            if (store_.FindLight(e)) burntOut_.push_back(e);
        }
    }
    // With 2 of 5 live cohorts burnt out, slots 2 to 4 move to the front and the spent two land in
    // slots 3 and 4, ready for reuse.
    std::rotate(cohorts_.begin(), cohorts_.begin() + static_cast<std::ptrdiff_t>(out),
                cohorts_.begin() + static_cast<std::ptrdiff_t>(liveCohorts_));
    liveCohorts_ -= out;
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
        // The burnt time is untouched, so an effect already past kLifetime goes at the next Step.
        std::erase_if(kept_, [particle](const Kept& k) { return k.handle == particle; });
    } else if (!FindKept(particle)) {
        // Switching on twice keeps the restart count; off and on again starts it from 0.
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
    if (!store_.IsLive(particle)) return;
    // Effects that burn out in Step are not logged.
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
