// The pawns' motion: semi-implicit Euler steps, resolved axis by axis against boxes (an
// axis-aligned cube against axis-aligned boxes is exact per axis).
#include "headless/PawnPhysics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "headless/Geometry.h"
#include "platform/Codes.h"

namespace grim::headless {

namespace {

// Faces closer than this count as touching, not overlapping, so that rounding never makes a
// surface the pawn stands on or slides along a wall in its way.
constexpr double kContact = 1e-7;

template <int A>
double& At(Vec3& v) {
    if constexpr (A == 0) return v.x;
    if constexpr (A == 1) return v.y;
    if constexpr (A == 2) return v.z;
}
template <int A>
double At(const Vec3& v) {
    if constexpr (A == 0) return v.x;
    if constexpr (A == 1) return v.y;
    if constexpr (A == 2) return v.z;
}

// The pawn's cube.
struct Cube {
    Vec3 lo, hi;
};

// Whether the box and the cube overlap (not just touch) on axis A.
template <int A>
bool OverlapsOn(const Box& b, const Cube& c) {
    return At<A>(b.min) < At<A>(c.hi) - kContact && At<A>(c.lo) < At<A>(b.max) - kContact;
}

// Whether the box and the cube overlap on the two axes other than `Skip`.
template <int Skip>
bool OverlapsBeside(const Box& b, const Cube& c) {
    if constexpr (Skip == 0) return OverlapsOn<1>(b, c) && OverlapsOn<2>(b, c);
    if constexpr (Skip == 1) return OverlapsOn<0>(b, c) && OverlapsOn<2>(b, c);
    if constexpr (Skip == 2) return OverlapsOn<0>(b, c) && OverlapsOn<1>(b, c);
}

// The part of the move `d` along axis A that the boxes let the cube make.
template <int A>
double AllowedAlong(double d, const Cube& c, const std::vector<const Box*>& boxes) {
    for (const Box* b : boxes) {
        if (!OverlapsBeside<A>(*b, c)) continue;
        if (d > 0 && At<A>(b->min) >= At<A>(c.hi) - kContact) {
            d = std::min(d, std::max(0.0, At<A>(b->min) - At<A>(c.hi)));
        } else if (d < 0 && At<A>(b->max) <= At<A>(c.lo) + kContact) {
            d = std::max(d, std::min(0.0, At<A>(b->max) - At<A>(c.lo)));
        }
    }
    return d;
}

// One horizontal axis of the move: what the boxes allow of it; the body's own velocity along it
// stops at a contact.
template <int A>
void MoveAlong(Vec3& p, Vec3& own, const Vec3& want, const Vec3& half, const std::vector<const Box*>& boxes) {
    const double d = boxes.empty() ? At<A>(want) : AllowedAlong<A>(At<A>(want), Cube{p - half, p + half}, boxes);
    if (d != At<A>(want)) At<A>(own) = 0;
    At<A>(p) += d;
}

}  // namespace

void PawnPhysics::Move(EntityState& s, PhysicsPawn& po, double delta) {
    Vec3& own = po.bodyVelocity;
    if (!po.flying && po.gravity) own.y -= kGravity * delta;
    const Vec3 want = (po.velocity + own) * delta;
    const Vec3 half{po.sphereRay, po.sphereRay, po.sphereRay};
    const Vec3 start = s.pos;
    if (!IsFinite(want) || !IsFinite(own) || !IsFinite(start + want + half) || !IsFinite(start - half)) {
        own = {};
        s.vel = {};
        return;
    }
    if (po.collisionGroup == ECollisionGroups::Noncolliding) {
        // Nothing of the world collides with it: it flies through the level as it was sent.
        s.pos = start + want;
        s.vel = (po.velocity + own);
        po.grounded = false;
        return;
    }
    Vec3 p = start;
    auto cube = [&] { return Cube{p - half, p + half}; };

    // Every box the move may touch: beside the swept cube, and anywhere below it (the support).
    // Neither the order nor a box listed twice changes what the axes allow or the support.
    near_.clear();
    const Cube c0 = cube();
    const std::vector<Box>& boxes = geometry_.Boxes();
    const double loX = std::min(c0.lo.x, c0.lo.x + want.x), hiX = std::max(c0.hi.x, c0.hi.x + want.x);
    const double loZ = std::min(c0.lo.z, c0.lo.z + want.z), hiZ = std::max(c0.hi.z, c0.hi.z + want.z);
    const double hiY = std::max(c0.hi.y, c0.hi.y + want.y);
    geometry_.ForBoxesNear(loX, loZ, hiX, hiZ, [&](std::uint32_t k) {
        const Box& b = boxes[k];
        if (b.min.x < hiX && loX < b.max.x && b.min.z < hiZ && loZ < b.max.z && b.min.y < hiY) near_.push_back(&b);
    });

    MoveAlong<0>(p, own, want, half, near_);
    MoveAlong<2>(p, own, want, half, near_);

    // Vertically: up to the first box above, down to the highest surface at or below the centre.
    double dy = want.y;
    if (dy > 0) {
        const double up = AllowedAlong<1>(dy, cube(), near_);
        if (up != dy) own.y = std::min(own.y, 0.0);
        dy = up;
    }
    double support = -std::numeric_limits<double>::infinity();
    for (double h : geometry_.Floors()) {
        if (h <= start.y) support = std::max(support, h);
    }
    const Cube moved = cube();
    for (const Box* b : near_) {
        if (b->max.y <= start.y && OverlapsBeside<1>(*b, moved)) support = std::max(support, b->max.y);
    }
    po.grounded = p.y - half.y + dy <= support;
    if (po.grounded) {
        p.y = support + half.y;
        if (po.flying) {
            own.y = std::max(own.y, 0.0);
        } else {
            own = {};
        }
    } else {
        p.y += dy;
    }
    s.pos = p;
    s.vel = (p - start) * (1 / delta);
}

}  // namespace grim::headless
