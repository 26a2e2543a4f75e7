// The headless rigid bodies of items: see HeadlessItemBodies.h.
#include "headless/HeadlessItemBodies.h"

#include <algorithm>
#include <cmath>

#include "headless/Geometry.h"
#include "platform/Codes.h"

namespace grim::headless {

// The store, the ragdolls and the geometry are held by reference and must outlive this object. The
// release handler below keeps this object's address, so it must also stay where it is for as long
// as the store can release entities.
HeadlessItemBodies::HeadlessItemBodies(EntityStore& store, const BODY& ragdolls, const LevelGeometry& geometry)
    : store_(store), ragdolls_(ragdolls), geometry_(geometry) {
    blasts_.reserve(kKeptBlasts);
    // Settings go when their entity does, so bodies_ holds nothing for a released handle.
    store_.OnRelease([this](EntityHandle e, const EntityState&) { bodies_.erase(e); });
}

void HeadlessItemBodies::EnableCollisions(EntityHandle e, bool on, double minTime, double minSpeed) {
    // State makes an entry for whatever handle it is given, so the store is asked first.
    if (!store_.Contains(e)) return;
    BodyState& b = State(e);
    b.collisions = on;
    b.minTime = minTime;
    b.minSpeed = minSpeed;
}

bool HeadlessItemBodies::CollisionsEnabled(EntityHandle e) const {
    const BodyState* b = Find(e);
    return b && b->collisions;
}

void HeadlessItemBodies::PO_Hit(EntityHandle e, Vec3 at, Vec3 impulse) {
    EntityState* s = store_.Find(e);
    // One NaN or infinite component makes the sum non-finite, so a single test covers all three.
    // The point of the hit plays no part, and no spin comes from it.
    if (!s || !std::isfinite(impulse.x + impulse.y + impulse.z)) return;
    // A unit mass: the impulse is the change of velocity.
    s->vel = {s->vel.x + impulse.x, s->vel.y + impulse.y, s->vel.z + impulse.z};
}

void HeadlessItemBodies::SetAngularVelocity(EntityHandle e, Vec3 w) {
    if (EntityState* s = store_.Find(e); s && IsFinite(w)) s->angularVelocity = w;
}

void HeadlessItemBodies::PO_SetAngularDamping(EntityHandle e, double damping) {
    if (store_.Contains(e)) State(e).angularDamping = damping;
}

int HeadlessItemBodies::ExplodeItem(EntityHandle e, const std::string& pack, double strength, double radius,
                                    double lifetime, const std::string&, bool, double scale) {
    // Cleared before the checks, so a refused break leaves an empty list and not the parts of the
    // one before.
    lastParts_.clear();
    const EntityState* s = store_.Find(e);
    if (!s || pack.empty()) return -1;
    const Vec3 at = s->pos;
    breaks_.push_back({e, pack, strength, radius, lifetime, scale});
    // The parts take consecutive indices from here: the first break returns 0, the second 4.
    // byIndex_ never shrinks, so an index keeps its meaning after its part is gone.
    const int first = static_cast<int>(byIndex_.size());
    for (int i = 0; i < kPartsPerBreak; ++i) {
        auto added = store_.Add(ETypes::Mesh, pack + ":" + std::to_string(i));
        added.state.pos = at;
        added.state.inWorld = true;
        // Thrown out evenly round the break, harder for a stronger one.
        const double a = i * 2 * 3.141592653589793 / kPartsPerBreak;
        // Strength 500 gives speed 5, and anything from 10000 up gives 100. Part 0 then leaves
        // with (0, v, v), part 1 with about (v, v, 0).
        const double v = std::isfinite(strength) ? std::min(std::abs(strength), 1e4) / 100 : 0;
        added.state.vel = {std::sin(a) * v, v, std::cos(a) * v};
        if (std::isfinite(scale) && scale > 0) added.state.scale = scale;
        // A lifetime that is not finite counts as 0, so the part goes at the next step of positive
        // length.
        parts_.push_back({added.handle, std::isfinite(lifetime) ? lifetime : 0});
        lastParts_.push_back(added.handle);
        byIndex_.push_back(added.handle);
    }
    return first;
}

EntityHandle HeadlessItemBodies::GetPtrByIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= byIndex_.size()) return NoEntity;
    return store_.Contains(byIndex_[static_cast<std::size_t>(index)]) ? byIndex_[static_cast<std::size_t>(index)]
                                                                      : NoEntity;
}

void HeadlessItemBodies::Explosion(Vec3 at, double strength, double radius) {
    // A long game's explosions would grow the record without end: the older half goes when it
    // is full, in the room it has.
    if (blasts_.size() == kKeptBlasts) blasts_.erase(blasts_.begin(), blasts_.begin() + kKeptBlasts / 2);
    // The blast is recorded before the checks, so one that can push nothing still shows in Blasts.
    blasts_.push_back({at, strength, radius});
    if (!std::isfinite(strength) || !std::isfinite(radius) || radius <= 0) return;
    store_.ForEach([&](EntityHandle e, EntityState& s) {
        if (!s.movedByExplosions || !s.inWorld || s.mapEntity) return;
        if (!s.bodyEnabled) return;
        const Vec3 d{s.pos.x - at.x, s.pos.y - at.y, s.pos.z - at.z};
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // At the very centre there is no direction to push in, and the division by len below would
        // fail.
        if (len >= radius || len <= 0) return;
        // Dividing by len makes d a unit direction. Strength 1000, radius 10 and distance 5 give
        // 10 * 0.5 / 5 = 1, which adds a speed of 5; the push fades to nothing at the radius.
        const double push = std::min(std::abs(strength), 1e4) / 100 * (1 - len / radius) / len;
        s.vel = {s.vel.x + d.x * push, s.vel.y + d.y * push, s.vel.z + d.z * push};
    });
}

BODIES::JointVelocities HeadlessItemBodies::GetVelocitiesFromJoint(EntityHandle e, int joint) const {
    JointVelocities v;
    const EntityState* s = store_.Find(e);
    if (!s) return v;
    auto length = [](Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); };
    v.linear = ragdolls_.GetVelocitiesFromJoint(e, joint).value_or(s->vel);
    v.linearLength = length(v.linear);
    v.angular = s->angularVelocity;
    v.angularLength = length(v.angular);
    return v;
}

bool HeadlessItemBodies::IsPart(EntityHandle e) const {
    return std::any_of(parts_.begin(), parts_.end(), [e](const Part& p) { return p.e == e; });
}

void HeadlessItemBodies::Step(double delta) {
    std::vector<EntityHandle> expired;
    for (Part& p : parts_) {
        p.timeLeft -= delta;
        if (p.timeLeft <= 0) expired.push_back(p.e);
        EntityState* s = store_.Find(p.e);
        if (!s || p.timeLeft <= 0 || !std::isfinite(delta) || delta <= 0) continue;
        p.sinceReport += delta;
        // A resting part never flies again: a push from PO_Hit or Explosion is wiped here before
        // it can move it.
        if (p.resting) {
            s->vel = {};
            continue;
        }
        Vec3 v = s->vel;
        v.y -= 9.81 * delta;
        // The new velocity moves the part, not the old one: from rest with delta 0.1, v.y becomes
        // -0.981 and the part drops 0.0981 in that same step.
        const Vec3 to = s->pos + v * delta;
        if (!IsFinite(v) || !IsFinite(to)) {
            s->vel = {};
            p.resting = true;
            continue;
        }
        const WORLD::TraceHit hit = geometry_.Trace(s->pos, to);
        if (!hit.hit) {
            s->pos = to;
            s->vel = v;
            continue;
        }
        // The small lift along the normal keeps the part off the surface it met.
        s->pos = hit.point + hit.normal * 0.01;
        s->vel = v;
        p.resting = true;
        const BodyState* b = Find(p.e);
        const double speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // sinceReport starts at 1e9, so a first impact passes any ordinary minTime. A part that
        // was never given settings reports nothing.
        if (b && b->collisions && speed >= b->minSpeed && p.sinceReport >= b->minTime && onImpact) {
            p.sinceReport = 0;
            onImpact(p.e, hit.point, hit.normal);
        }
    }
    // Expired parts leave parts_ before the store removes them, so IsPart already answers false
    // during the removal.
    std::erase_if(parts_, [](const Part& p) { return p.timeLeft <= 0; });
    for (EntityHandle e : expired) store_.Remove(e);
}

// The pointer stays good while other entities gain settings, since unordered_map does not move its
// elements, and ends when this entity is released.
const HeadlessItemBodies::BodyState* HeadlessItemBodies::Find(EntityHandle e) const {
    auto it = bodies_.find(e);
    return it == bodies_.end() ? nullptr : &it->second;
}

}  // namespace grim::headless
