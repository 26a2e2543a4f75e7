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

double& At(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
double At(const Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The pawn's cube.
struct Cube {
    Vec3 lo, hi;
};

// Whether the box and the cube overlap (not just touch) on the two axes other than `skip`.
bool OverlapsBeside(const Box& b, const Cube& c, int skip) {
    for (int a = 0; a < 3; ++a) {
        if (a == skip) continue;
        if (!(At(b.min, a) < At(c.hi, a) - kContact && At(c.lo, a) < At(b.max, a) - kContact)) return false;
    }
    return true;
}

// The part of the move `d` along `axis` that the boxes let the cube make.
double AllowedAlong(int axis, double d, const Cube& c, const std::vector<const Box*>& boxes) {
    for (const Box* b : boxes) {
        if (!OverlapsBeside(*b, c, axis)) continue;
        if (d > 0 && At(b->min, axis) >= At(c.hi, axis) - kContact) {
            d = std::min(d, std::max(0.0, At(b->min, axis) - At(c.hi, axis)));
        } else if (d < 0 && At(b->max, axis) <= At(c.lo, axis) + kContact) {
            d = std::max(d, std::min(0.0, At(b->max, axis) - At(c.lo, axis)));
        }
    }
    return d;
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
    near_.clear();
    const Cube c0 = cube();
    const std::vector<Box>& boxes = geometry_.Boxes();
    geometry_.BoxesNear(std::min(c0.lo.x, c0.lo.x + want.x), std::min(c0.lo.z, c0.lo.z + want.z),
                        std::max(c0.hi.x, c0.hi.x + want.x), std::max(c0.hi.z, c0.hi.z + want.z), nearIndex_);
    for (std::uint32_t k : nearIndex_) {
        const Box& b = boxes[k];
        const bool besideX =
            b.min.x < std::max(c0.hi.x, c0.hi.x + want.x) && std::min(c0.lo.x, c0.lo.x + want.x) < b.max.x;
        const bool besideZ =
            b.min.z < std::max(c0.hi.z, c0.hi.z + want.z) && std::min(c0.lo.z, c0.lo.z + want.z) < b.max.z;
        if (besideX && besideZ && b.min.y < std::max(c0.hi.y, c0.hi.y + want.y)) near_.push_back(&b);
    }

    for (int axis : {0, 2}) {
        const double d = AllowedAlong(axis, At(want, axis), cube(), near_);
        if (d != At(want, axis)) At(own, axis) = 0;  // stopped at contact
        At(p, axis) += d;
    }

    // Vertically: up to the first box above, down to the highest surface at or below the centre.
    double dy = want.y;
    if (dy > 0) {
        const double up = AllowedAlong(1, dy, cube(), near_);
        if (up != dy) own.y = std::min(own.y, 0.0);
        dy = up;
    }
    double support = -std::numeric_limits<double>::infinity();
    for (double h : geometry_.Floors()) {
        if (h <= start.y) support = std::max(support, h);
    }
    const Cube moved = cube();
    for (const Box* b : near_) {
        if (b->max.y <= start.y && OverlapsBeside(*b, moved, 1)) support = std::max(support, b->max.y);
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
