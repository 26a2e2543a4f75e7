// A uniform grid over x and z of the bodies' traced spheres (EntityStore::Spheres), so that a
// line trace tests the spheres in the cells along its segment instead of every body. It is
// built again on the first trace after bodies came or went or one moved over x or z or changed
// its ray (BodySpheres::version), counted into its cells with no allocation once its arrays have
// grown to the level's bodies; the flags and heights are read where they lie by the visitor.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "headless/EntityStore.h"

namespace grim::headless {

class SphereGrid {
public:
    // Brings the grid up to the spheres' present state (nothing to do when none changed).
    void Update(const BodySpheres& spheres);

    // Calls visit(i) once for each sphere i (an index of the spheres) whose square over x and z may
    // reach the segment from `from` to `to` at a part of it not beyond `limit(...)`: `limit()` gives
    // the largest fraction of the segment (0 to 1) still worth visiting, and may shrink as spheres
    // are hit. Both ends must be finite.
    template <class Visit, class Limit>
    void Walk(Vec3 from, Vec3 to, Visit&& visit, Limit&& limit);

private:
    void VisitCell(std::uint32_t cell, auto& visit);
    std::uint64_t version_ = ~std::uint64_t{0};
    double ox_ = 0, oz_ = 0, cell_ = 1;
    std::uint32_t nx_ = 0, nz_ = 0;
    std::vector<std::uint32_t> start_, fill_, entries_;  // cell c's spheres: entries_[start_[c] .. start_[c + 1])
    std::vector<std::uint32_t> wide_;                    // spheres over too many cells, visited by every walk
    // Which sphere was visited by which walk, so that one over several cells is visited once.
    std::vector<std::uint32_t> stamp_;
    std::uint32_t walk_ = 0;
    struct Square {
        std::uint32_t x0, z0, x1, z1;
    };
    std::vector<Square> squares_;  // the cells each traced sphere covers (x1 < x0 for none)
};

template <class Visit, class Limit>
void SphereGrid::Walk(Vec3 from, Vec3 to, Visit&& visit, Limit&& limit) {
    if (++walk_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        walk_ = 1;
    }
    for (const std::uint32_t i : wide_) {
        stamp_[i] = walk_;
        visit(i);
    }
    if (nx_ == 0) return;
    const double dx = to.x - from.x, dz = to.z - from.z;
    // The part of the segment over the grid's bounds.
    double t0 = 0, t1 = 1;
    const auto clip = [&](double p, double d, double lo, double hi) {
        if (d == 0) return p >= lo && p <= hi;
        double a = (lo - p) / d, b = (hi - p) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (!clip(from.x, dx, ox_, ox_ + cell_ * nx_) || !clip(from.z, dz, oz_, oz_ + cell_ * nz_)) return;
    const auto cellOf = [&](double v, double o, std::uint32_t n) {
        const double c = std::floor((v - o) / cell_);
        return static_cast<std::int64_t>(std::clamp(c, 0.0, static_cast<double>(n - 1)));
    };
    std::int64_t ix = cellOf(from.x + dx * t0, ox_, nx_), iz = cellOf(from.z + dz * t0, oz_, nz_);
    const std::int64_t sx = dx > 0 ? 1 : -1, sz = dz > 0 ? 1 : -1;
    // The fraction of the segment at which it crosses the next cell border on each axis.
    const auto firstCross = [&](double p, double d, double o, std::int64_t i, std::int64_t s) {
        if (d == 0) return std::numeric_limits<double>::infinity();
        const double border = o + cell_ * static_cast<double>(i + (s > 0 ? 1 : 0));
        return (border - p) / d;
    };
    double tx = firstCross(from.x, dx, ox_, ix, sx), tz = firstCross(from.z, dz, oz_, iz, sz);
    const double stepX = dx == 0 ? 0 : cell_ / std::abs(dx), stepZ = dz == 0 ? 0 : cell_ / std::abs(dz);
    double enter = t0;
    for (;;) {
        VisitCell(static_cast<std::uint32_t>(iz * nx_ + ix), visit);
        if (tx < tz) {
            enter = tx;
            ix += sx;
            tx += stepX;
        } else {
            enter = tz;
            iz += sz;
            tz += stepZ;
        }
        if (enter > t1 || enter > limit() || ix < 0 || iz < 0 || ix >= std::int64_t{nx_} || iz >= std::int64_t{nz_} ||
            !std::isfinite(enter))
            return;
    }
}

void SphereGrid::VisitCell(std::uint32_t cell, auto& visit) {
    for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        const std::uint32_t i = entries_[k];
        if (stamp_[i] == walk_) continue;
        stamp_[i] = walk_;
        visit(i);
    }
}

}  // namespace grim::headless
