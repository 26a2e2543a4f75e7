// The level's fixed geometry: traces by the slab method against boxes, and by the crossing of
// each floor's height.
#include "headless/LevelGeometry.h"

#include <cmath>
#include <limits>

#include "headless/Geometry.h"

namespace grim::headless {

bool EnterBox(const Box& b, Vec3 from, Vec3 d, BoxEntry& out) {
    const double f[3] = {from.x, from.y, from.z}, dd[3] = {d.x, d.y, d.z};
    const double lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    double tNear = -std::numeric_limits<double>::infinity(), tFar = std::numeric_limits<double>::infinity();
    int axis = -1;
    for (int a = 0; a < 3; ++a) {
        if (dd[a] == 0) {
            if (f[a] < lo[a] || f[a] > hi[a]) return false;
            continue;
        }
        double t1 = (lo[a] - f[a]) / dd[a], t2 = (hi[a] - f[a]) / dd[a];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) tNear = t1, axis = a;
        if (t2 < tFar) tFar = t2;
    }
    // A start inside (tNear < 0) leaves the box; a zero segment never reaches here.
    if (axis < 0 || tNear > tFar || tNear < 0 || tNear > 1) return false;
    double n[3] = {0, 0, 0};
    n[axis] = dd[axis] > 0 ? -1 : 1;
    out = {tNear, {n[0], n[1], n[2]}};
    return true;
}

void LevelGeometry::Clear() {
    boxes_.clear();
    floors_.clear();
    volumes_.clear();
    ladders_.clear();
    ++generation_;
}

bool LevelGeometry::OnLadder(Vec3 p) const {
    for (const Box& b : ladders_) {
        if (p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z)
            return true;
    }
    return false;
}

WORLD::TraceHit LevelGeometry::Trace(Vec3 from, Vec3 to) const {
    WORLD::TraceHit best;
    const Vec3 d = to - from;
    const double len = std::sqrt(Dot(d, d));
    if (!IsFinite(from) || !IsFinite(to) || !(len > 0) || !std::isfinite(len)) return best;
    double bestT = 2;
    for (const Box& b : boxes_) {
        BoxEntry e;
        if (EnterBox(b, from, d, e) && e.t < bestT) {
            bestT = e.t;
            best = {true, e.t * len, from + d * e.t, e.normal, NoEntity};
        }
    }
    for (double h : floors_) {
        if (!(from.y >= h && to.y < h)) continue;
        const double t = (from.y - h) / (from.y - to.y);
        if (t < bestT) {
            bestT = t;
            Vec3 p = from + d * t;
            p.y = h;  // exactly on the floor, whatever the rounding of t
            best = {true, t * len, p, {0, 1, 0}, NoEntity};
        }
    }
    return best;
}

}  // namespace grim::headless
