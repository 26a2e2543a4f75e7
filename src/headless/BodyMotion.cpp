// The headless engine's motion of free bodies: see BodyMotion.h.
#include "headless/BodyMotion.h"

#include <algorithm>
#include <cmath>

#include "headless/Geometry.h"
#include "headless/PawnPhysics.h"

namespace grim::headless {

namespace {

// How far a body that met the geometry stays off the surface, so that its next trace starts
// outside the box it met.
constexpr double kRestGap = 1e-4;

}  // namespace

BodyMotion::BodyMotion(EntityStore& store, const LevelGeometry& geometry) : store_(store), geometry_(geometry) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) {
        std::erase(noGravity_, e);
        std::erase_if(moving_, [e](const Mover& m) { return m.e == e; });
    });
}

BodyMotion::Mover* BodyMotion::FindMover(EntityHandle e) {
    auto it = std::find_if(moving_.begin(), moving_.end(), [e](const Mover& m) { return m.e == e; });
    return it == moving_.end() ? nullptr : &*it;
}

const BodyMotion::Mover* BodyMotion::FindMover(EntityHandle e) const {
    auto it = std::find_if(moving_.begin(), moving_.end(), [e](const Mover& m) { return m.e == e; });
    return it == moving_.end() ? nullptr : &*it;
}

void BodyMotion::VelocitySet(EntityHandle e) {
    const EntityState* s = store_.Find(e);
    if (!s || s->po) return;
    const bool still = s->vel.x == 0 && s->vel.y == 0 && s->vel.z == 0;
    Mover* m = FindMover(e);
    if (m || still) return;
    moving_.push_back({e, GravityOn(e)});
}

void BodyMotion::EnableGravity(EntityHandle e, bool on) {
    if (!store_.Contains(e)) return;
    std::erase(noGravity_, e);
    if (!on) noGravity_.push_back(e);
    if (Mover* m = FindMover(e)) m->gravity = on;
}

bool BodyMotion::GravityOn(EntityHandle e) const {
    return std::find(noGravity_.begin(), noGravity_.end(), e) == noGravity_.end();
}

void BodyMotion::Step(double delta) {
    if (!std::isfinite(delta) || delta <= 0) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < moving_.size(); ++i) {
        const Mover m = moving_[i];
        EntityState* s = store_.Find(m.e);
        // A body that got a pawn since is PawnPhysics's to move.
        if (!s || s->po) continue;
        bool moves = true;
        // Held in a parent's hand or out of the world: it waits, velocity and all.
        if (s->inWorld && s->parent == NoEntity) {
            Vec3 v = s->vel;
            if (m.gravity) v.y -= kGravity * delta;
            const Vec3 to = s->pos + v * delta;
            if (!IsFinite(v) || !IsFinite(to)) {
                s->vel = {};
                moves = false;
            } else if (const WORLD::TraceHit hit = geometry_.Trace(s->pos, to); hit.hit) {
                s->pos = hit.point + hit.normal * kRestGap;
                s->vel = {};
                moves = false;
            } else {
                s->pos = to;
                s->vel = v;
                moves = v.x != 0 || v.y != 0 || v.z != 0;
            }
        }
        if (moves) moving_[kept++] = m;
    }
    moving_.resize(kept);
}

}  // namespace grim::headless
