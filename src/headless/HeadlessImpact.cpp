// IMPACT of the headless engine: one pass over the store's bodies for the spheres of pawns, then the
// entities' boxes and the level's geometry; the nearest surface wins.
#include "headless/HeadlessImpact.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Whether the body is one that the trace of players' balls strikes: with a physics object, in
// the world, and in the tracer or a player's pawn.
bool Traced(std::uint8_t f) {
    constexpr unsigned kMust = BodySpheres::HasPawn | BodySpheres::InWorld;
    return ((f & kMust) == kMust) & ((f & (BodySpheres::InTracer | BodySpheres::PlayerPawn)) != 0);
}

// Marks (1) each traced sphere that is not wholly outside the box lo..hi, two spheres a step.
// A sphere at a position that is not a number is marked: the exact test refuses it.
void MarkNear(const double* xs, const double* ys, const double* zs, const double* rs, const std::uint8_t* flags,
              std::size_t n, Vec3 lo, Vec3 hi, std::uint8_t* marks) {
    using V2 = double __attribute__((vector_size(16)));
    const V2 lx = {lo.x, lo.x}, ly = {lo.y, lo.y}, lz = {lo.z, lo.z};
    const V2 hx = {hi.x, hi.x}, hy = {hi.y, hi.y}, hz = {hi.z, hi.z};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        V2 x, y, z, r;
        std::memcpy(&x, xs + i, sizeof x);
        std::memcpy(&y, ys + i, sizeof y);
        std::memcpy(&z, zs + i, sizeof z);
        std::memcpy(&r, rs + i, sizeof r);
        const auto away = (x + r < lx) | (x - r > hx) | (z + r < lz) | (z - r > hz) | (y + r < ly) | (y - r > hy);
        marks[i] = static_cast<std::uint8_t>((away[0] == 0) & Traced(flags[i]));
        marks[i + 1] = static_cast<std::uint8_t>((away[1] == 0) & Traced(flags[i + 1]));
    }
    for (; i < n; ++i) {
        const double x = xs[i], y = ys[i], z = zs[i], r = rs[i];
        const bool away =
            (x + r < lo.x) | (x - r > hi.x) | (z + r < lo.z) | (z - r > hi.z) | (y + r < lo.y) | (y - r > hi.y);
        marks[i] = static_cast<std::uint8_t>(!away & Traced(flags[i]));
    }
}

}  // namespace

HeadlessImpact::HeadlessImpact(EntityStore& store, const LevelGeometry& geometry) : store_(store), geometry_(geometry) {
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
    const Vec3 lo{std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)};
    const Vec3 hi{std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)};
    // Only bodies have spheres: the store's compact copy of them, not every entity's state. A first
    // pass without branches marks the spheres that reach into the segment's box (a sphere at a
    // position that is not a number is marked, and the exact test below refuses it); the exact
    // test runs on the marked ones only.
    const BodySpheres& sp = store_.Spheres();
    const std::span<const ListedEntity> listed = store_.Listed(WorkList::Bodies);
    const std::size_t n = listed.size();
    marks_.resize(n);
    const double* xs = sp.x.data();
    const double* ys = sp.y.data();
    const double* zs = sp.z.data();
    const double* rs = sp.r.data();
    MarkNear(xs, ys, zs, rs, sp.flags.data(), n, lo, hi, marks_.data());
    const std::uint8_t* marks = marks_.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Eight marks at a time: most spheres are away from a segment.
        if (i % 8 == 0 && i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, marks + i, sizeof word);
            if (word == 0) {
                i += 7;
                continue;
            }
        }
        if (!marks[i]) continue;
        const EntityHandle e = listed[i].handle;
        const double r = rs[i];
        const Vec3 c{xs[i], ys[i], zs[i]};
        const Vec3 m = from - c;
        const double b = Dot(m, d);
        const double disc = b * b - len2 * (Dot(m, m) - r * r);
        if (disc < 0) continue;
        const double t = (-b - std::sqrt(disc)) / len2;
        if (!(t >= 0 && t <= 1)) continue;
        if (!better(t * len, e)) continue;
        const Vec3 p = from + d * t;
        best = {true, t * len, p, (p - c) * (1 / r), e};
    }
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
    if (Body* b = Record(pawn)) b->flyingFor = seconds;
}

void HeadlessImpact::SetAngularVelocity(EntityHandle e, Vec3 w) {
    if (EntityState* s = store_.Find(e); s && IsFinite(w)) s->angularVelocity = w;
}

void HeadlessImpact::SpawnDecal(EntityHandle e, const std::string& decal, Vec3 at, Vec3 normal) {
    if (!IsFinite(at) || !IsFinite(normal)) return;
    if (e != NoEntity && !store_.Contains(e)) return;
    decals_.push_back({e, decal, at, normal});
}

void HeadlessImpact::CheckStartGlass(EntityHandle e, Vec3 at, double radius, Vec3 push) {
    if (!store_.Contains(e) || !IsFinite(at) || !IsFinite(push) || !std::isfinite(radius)) return;
    glass_.push_back({e, at, radius, push});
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
