// IMPACT of the headless engine: the spheres of bodies through the grid along the segment, then the
// entities' boxes and the level's geometry; the nearest surface wins.
#include "headless/HeadlessImpact.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "headless/Geometry.h"

namespace grim::headless {

namespace {
// Puts the value into the list once, or takes it out.
template <class T>
void Mark(std::vector<T>& list, const T& value, bool in) {
    auto it = std::find(list.begin(), list.end(), value);
    if (in && it == list.end()) list.push_back(value);
    if (!in && it != list.end()) list.erase(it);
}

}  // namespace

HeadlessImpact::HeadlessImpact(EntityStore& store, const LevelGeometry& geometry, SphereGrid& grid)
    : store_(store), geometry_(geometry), grid_(grid) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) {
        boxes_.erase(e);
        water_.erase(e);
        bodies_.erase(e);
    });
}

WORLD::TraceHit HeadlessImpact::LineTraceHitPlayerBalls(Vec3 from, Vec3 to) {
    WORLD::TraceHit best = geometry_.Trace(from, to);
    const Vec3 d = to - from;
    const double len2 = Dot(d, d);
    if (!IsFinite(from) || !IsFinite(to) || !(len2 > 0) || !std::isfinite(len2)) return best;
    const double len = std::sqrt(len2);
    // Equal distances go to the older entity, so that the answer never hangs on the store's order.
    auto better = [&](double dist, EntityHandle e) {
        return !best.hit || dist < best.distance ||
               (dist == best.distance && best.entity != NoEntity && e < best.entity);
    };
    // Only bodies have spheres: the store's compact copy of them, visited through the grid along
    // the segment; cells entered beyond the nearest hit so far are not walked.
    const BodySpheres& sp = store_.Spheres();
    const std::span<const ListedEntity> listed = store_.Listed(WorkList::Bodies);
    grid_.Update(sp);
    constexpr unsigned kMust = BodySpheres::HasPawn | BodySpheres::InWorld;
    const auto visit = [&](std::uint32_t i) {
        // In the world with a physics object, and in the tracer or a player's pawn.
        const unsigned f = sp.flags[i];
        if ((f & kMust) != kMust || (f & (BodySpheres::InTracer | BodySpheres::PlayerPawn)) == 0) return;
        const EntityHandle e = listed[i].handle;
        const double r = sp.r[i];
        const Vec3 c{sp.x[i], sp.y[i], sp.z[i]};
        const Vec3 m = from - c;
        const double b = Dot(m, d);
        const double disc = b * b - len2 * (Dot(m, m) - r * r);
        if (disc < 0) return;
        const double t = (-b - std::sqrt(disc)) / len2;
        if (!(t >= 0 && t <= 1)) return;
        if (!better(t * len, e)) return;
        const Vec3 p = from + d * t;
        best = {true, t * len, p, (p - c) * (1 / r), e};
    };
    // A margin over the hit's fraction, against rounding in the walk's cell borders.
    const auto limit = [&] { return best.hit ? best.distance / len * (1 + 1e-9) + 1e-12 : 1.0; };
    grid_.Walk(from, to, visit, limit);
    for (const auto& [e, half] : boxes_) {
        const EntityState* s = store_.Find(e);
        if (!s || !s->inWorld || !s->inTracer) continue;
        BoxEntry entry;
        if (!EnterBox({s->pos - half, s->pos + half}, from, d, entry)) continue;
        if (!better(entry.t * len, e)) continue;
        best = {true, entry.t * len, from + d * entry.t, entry.normal, e};
    }
    return best;
}

bool HeadlessImpact::IsWater(EntityHandle e) const {
    auto it = water_.find(e);
    return it != water_.end() && it->second;
}

void HeadlessImpact::PO_Hit(EntityHandle e, Vec3 at, Vec3 impulse) {
    EntityState* s = store_.Find(e);
    if (!s || !IsFinite(at) || !IsFinite(impulse)) return;
    pushes_.push_back({e, at, impulse});
    // A pawn's body takes the push as a change of its own velocity, by its mass when it has one.
    if (s->po) {
        const double mass = s->po->mass && *s->po->mass > 0 ? *s->po->mass : 1;
        s->po->bodyVelocity = s->po->bodyVelocity + impulse * (1 / mass);
    }
}

void HeadlessImpact::PO_SetPlayerFlying(EntityHandle pawn, double seconds) {
    if (!std::isfinite(seconds)) return;
    if (Body* b = Record(pawn)) b->flyingFor = b->flightLeft = seconds;
}

bool HeadlessImpact::PO_IsFlying(EntityHandle pawn) const {
    const EntityState* s = store_.Find(pawn);
    if (!s) return false;
    if (const Body* b = BodyOf(pawn); b && b->flightLeft > 0) return true;
    return s->po && !s->po->grounded;
}

void HeadlessImpact::Step(double delta) {
    if (!(delta > 0)) return;
    for (auto& [e, b] : bodies_) {
        if (b.flightLeft > 0) b.flightLeft = b.flightLeft > delta ? b.flightLeft - delta : 0;
    }
}

void HeadlessImpact::SetAngularVelocity(EntityHandle e, Vec3 w) {
    if (EntityState* s = store_.Find(e); s && IsFinite(w)) s->angularVelocity = w;
}

void HeadlessImpact::SpawnDecal(EntityHandle e, const std::string& decal, Vec3 at, Vec3 normal) {
    if (!IsFinite(at) || !IsFinite(normal)) return;
    if (e != NoEntity && !store_.Contains(e)) return;
    decals_.push_back({e, decal, at, normal, std::nullopt});
}

void HeadlessImpact::SpawnDecal(EntityHandle e, const std::string& decal, Vec3 at, Vec3 normal, double size) {
    if (!IsFinite(at) || !IsFinite(normal) || !std::isfinite(size) || size <= 0) return;
    if (e != NoEntity && !store_.Contains(e)) return;
    decals_.push_back({e, decal, at, normal, size});
}

bool HeadlessImpact::CheckStartGlass(EntityHandle e, Vec3 at, double radius, Vec3 push) {
    if (!store_.Contains(e) || !IsFinite(at) || !IsFinite(push) || !std::isfinite(radius)) return false;
    glass_.push_back({e, at, radius, push});
    auto it = glassEntities_.find(e);
    if (it == glassEntities_.end() || !it->second) return false;
    it->second = false;
    return true;
}

void HeadlessImpact::SetMeshVisibility(EntityHandle e, const std::string& mesh, bool on) {
    if (Body* b = Record(e)) Mark(b->hiddenMeshes, mesh, !on);
}

void HeadlessImpact::SetPinnedJoint(EntityHandle e, int joint, bool pinned) {
    if (Body* b = Record(e)) Mark(b->unpinnedJoints, joint, !pinned);
}

void HeadlessImpact::ApplyVelocitiesToJointLinked(EntityHandle e, int joint, Vec3 velocity, Vec3 angular) {
    if (!store_.Contains(e) || !IsFinite(velocity) || !IsFinite(angular)) return;
    jointVelocities_.push_back({e, joint, velocity, angular});
}

bool HeadlessImpact::SetBox(EntityHandle e, Vec3 halfSize) {
    if (!store_.Contains(e) || !IsFinite(halfSize) || !(halfSize.x > 0 && halfSize.y > 0 && halfSize.z > 0))
        return false;
    boxes_[e] = halfSize;
    return true;
}

void HeadlessImpact::SetWater(EntityHandle e, bool on) {
    if (store_.Contains(e)) water_[e] = on;
}

void HeadlessImpact::SetGlass(EntityHandle e, bool on) {
    if (store_.Contains(e)) glassEntities_[e] = on;
}

const HeadlessImpact::Body* HeadlessImpact::BodyOf(EntityHandle e) const {
    auto it = bodies_.find(e);
    return it == bodies_.end() ? nullptr : &it->second;
}

void HeadlessImpact::ClearRecords() {
    pushes_.clear();
    decals_.clear();
    glass_.clear();
    jointVelocities_.clear();
}

HeadlessImpact::Body* HeadlessImpact::Record(EntityHandle e) {
    if (!store_.Contains(e)) return nullptr;
    return &bodies_[e];
}

}  // namespace grim::headless
