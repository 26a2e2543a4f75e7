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

// Whether a box's extent lo..hi along one axis and the cube's overlap there (not just touch).
bool Overlaps(double lo, double hi, double cubeLo, double cubeHi) {
    return lo < cubeHi - kContact && cubeLo < hi - kContact;
}

// What a box lo..hi along the axis of a move `d` lets of it, the cube spanning cubeLo..cubeHi
// there (the box overlapping the cube on the two other axes).
double Allowed(double d, double lo, double hi, double cubeLo, double cubeHi) {
    if (d > 0 && lo >= cubeHi - kContact) return std::min(d, std::max(0.0, lo - cubeHi));
    if (d < 0 && hi <= cubeLo + kContact) return std::max(d, std::min(0.0, hi - cubeLo));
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
    // The position is kept in scalars: the axes move one after another, each reading the others.
    const double r = po.sphereRay;
    double px = start.x, py = start.y, pz = start.z;

    // Every box the move may touch: beside the swept cube, and anywhere below it (the support).
    // Neither the order nor a box listed twice changes what the axes allow or the support.
    near_.clear();
    const std::vector<Box>& boxes = geometry_.Boxes();
    // Room for every box once, taken at a level's first move rather than grown step by step.
    if (near_.capacity() < boxes.size()) near_.reserve(boxes.size());
    const double loX = std::min(px - r, px - r + want.x), hiX = std::max(px + r, px + r + want.x);
    const double loZ = std::min(pz - r, pz - r + want.z), hiZ = std::max(pz + r, pz + r + want.z);
    const double hiY = std::max(py + r, py + r + want.y);
    geometry_.ForBoxesNear(loX, loZ, hiX, hiZ, [&](std::uint32_t k) {
        const Box& b = boxes[k];
        if (b.min.x < hiX && loX < b.max.x && b.min.z < hiZ && loZ < b.max.z && b.min.y < hiY) near_.push_back(&b);
    });

    // Along x, then z (sliding along a wall by the free axis), stopping at the first box in the way.
    double dx = want.x;
    for (const Box* b : near_) {
        if (Overlaps(b->min.y, b->max.y, py - r, py + r) && Overlaps(b->min.z, b->max.z, pz - r, pz + r))
            dx = Allowed(dx, b->min.x, b->max.x, px - r, px + r);
    }
    if (dx != want.x) own.x = 0;  // stopped at contact
    px += dx;
    double dz = want.z;
    for (const Box* b : near_) {
        if (Overlaps(b->min.x, b->max.x, px - r, px + r) && Overlaps(b->min.y, b->max.y, py - r, py + r))
            dz = Allowed(dz, b->min.z, b->max.z, pz - r, pz + r);
    }
    if (dz != want.z) own.z = 0;
    pz += dz;

    // Vertically: up to the first box above, down to the highest surface at or below the centre.
    double dy = want.y;
    if (dy > 0) {
        double up = dy;
        for (const Box* b : near_) {
            if (Overlaps(b->min.x, b->max.x, px - r, px + r) && Overlaps(b->min.z, b->max.z, pz - r, pz + r))
                up = Allowed(up, b->min.y, b->max.y, py - r, py + r);
        }
        if (up != dy) own.y = std::min(own.y, 0.0);
        dy = up;
    }
    double support = -std::numeric_limits<double>::infinity();
    for (double h : geometry_.Floors()) {
        if (h <= start.y) support = std::max(support, h);
    }
    for (const Box* b : near_) {
        if (b->max.y <= start.y && Overlaps(b->min.x, b->max.x, px - r, px + r) &&
            Overlaps(b->min.z, b->max.z, pz - r, pz + r))
            support = std::max(support, b->max.y);
    }
    po.grounded = py - r + dy <= support;
    if (po.grounded) {
        py = support + r;
        if (po.flying) {
            own.y = std::max(own.y, 0.0);
        } else {
            own = {};
        }
    } else {
        py += dy;
    }
    s.pos = {px, py, pz};
    const double perSecond = 1 / delta;
    s.vel = {(px - start.x) * perSecond, (py - start.y) * perSecond, (pz - start.z) * perSecond};
}

}  // namespace grim::headless
