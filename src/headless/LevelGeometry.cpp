// The level's fixed geometry: traces by the slab method against the boxes of the grid cells that
// the segment crosses, and by the crossing of each floor's height.
#include "headless/LevelGeometry.h"

#include <algorithm>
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

void LevelGeometry::MakeGrid(BoxGrid& g, int perSide) const {
    // The traces' grid is made with the near one (at the first move after a change), not at the
    // first trace, which may come much later in play.
    if (&g == &nearGrid_ && (grid_.boxes != boxes_.size() || grid_.generation != generation_)) MakeGrid(grid_, 1);
    g.boxes = boxes_.size();
    g.generation = generation_;
    g.first.clear();
    g.items.clear();
    if (boxes_.empty()) {
        g.nx = g.nz = 0;
        return;
    }
    double x0 = boxes_[0].min.x, z0 = boxes_[0].min.z, x1 = boxes_[0].max.x, z1 = boxes_[0].max.z;
    for (const Box& b : boxes_) {
        x0 = std::min(x0, b.min.x), z0 = std::min(z0, b.min.z);
        x1 = std::max(x1, b.max.x), z1 = std::max(z1, b.max.z);
    }
    // About perSide squared cells a box, at most 128 a side; square cells over the longer side.
    const int side = std::clamp(
        perSide *
            static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::min<std::size_t>(boxes_.size(), 1 << 20))))),
        1, 128);
    const double extent = std::max(x1 - x0, z1 - z0);
    g.cell = extent > 0 && std::isfinite(extent) ? extent / side : 1;
    if (!std::isfinite(1 / g.cell)) g.cell = 1;  // boxes all but on one line: one cell holds them
    g.perCell = 1 / g.cell;
    g.x0 = x0, g.z0 = z0;
    // In doubles first: boxes spread over more than the doubles hold give an extent that is not finite.
    const auto count = [&](double span) {
        return static_cast<int>(std::clamp(std::ceil(span / g.cell), 1.0, static_cast<double>(side)));
    };
    g.nx = count(x1 - x0);
    g.nz = count(z1 - z0);
    const std::size_t cells = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.nz);
    // Counting sort: each box counted in every cell it meets, then placed in box order.
    g.first.assign(cells + 1, 0);
    auto each = [&](const Box& b, auto&& f) {
        int ax, bx, az, bz;
        CellRange(b.min.x, b.max.x, g.x0, g.perCell, g.nx, ax, bx);
        CellRange(b.min.z, b.max.z, g.z0, g.perCell, g.nz, az, bz);
        for (int x = ax; x <= bx; ++x) {
            for (int z = az; z <= bz; ++z) f(static_cast<std::size_t>(x) * static_cast<std::size_t>(g.nz) + z);
        }
    };
    for (const Box& b : boxes_) each(b, [&](std::size_t c) { ++g.first[c + 1]; });
    for (std::size_t c = 1; c <= cells; ++c) g.first[c] += g.first[c - 1];
    g.items.resize(g.first[cells]);
    std::vector<std::uint32_t> fill(g.first.begin(), g.first.end() - 1);
    for (std::size_t k = 0; k < boxes_.size(); ++k) {
        each(boxes_[k], [&](std::size_t c) { g.items[fill[c]++] = static_cast<std::uint32_t>(k); });
    }
}

void LevelGeometry::BoxesNear(double loX, double loZ, double hiX, double hiZ, std::vector<std::uint32_t>& out) const {
    out.clear();
    ForBoxesNear(loX, loZ, hiX, hiZ, [&](std::uint32_t k) { out.push_back(k); });
    // One cell's list is in order already; several cells' may repeat a box.
    if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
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
    std::size_t bestBox = boxes_.size();
    // Equal distances go to the box listed first, however the boxes come: a box met twice (it
    // lies in several cells) gives the same answer twice.
    auto test = [&](std::size_t k) {
        BoxEntry e;
        if (EnterBox(boxes_[k], from, d, e) && (e.t < bestT || (e.t == bestT && k < bestBox))) {
            bestT = e.t, bestBox = k;
            best = {true, e.t * len, from + d * e.t, e.normal, NoEntity};
        }
    };
    const BoxGrid& g = Grid();
    if (g.nx == 0) {
        // no boxes
    } else if (static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.nz) <= 4) {
        for (std::size_t k = 0; k < boxes_.size(); ++k) test(k);
    } else {
        // Column by column of the grid along x: the part of the segment over the column (the
        // outer columns reach out for ever, as the grid's clamping does), its cells along z
        // widened by a margin, so that rounding never leaves out a cell the segment touches.
        const double reach = std::max(
            {std::abs(from.x), std::abs(from.z), std::abs(to.x), std::abs(to.z), std::abs(g.x0), std::abs(g.z0)});
        const double margin = std::max(g.cell * 1e-3, reach * 1e-9);
        const double inf = std::numeric_limits<double>::infinity();
        int ax, bx;
        CellRange(std::min(from.x, to.x) - margin, std::max(from.x, to.x) + margin, g.x0, g.perCell, g.nx, ax, bx);
        for (int cx = ax; cx <= bx; ++cx) {
            double t0 = 0, t1 = 1;
            if (d.x != 0) {
                const double lo = cx == 0 ? -inf : g.x0 + cx * g.cell - margin;
                const double hi = cx == g.nx - 1 ? inf : g.x0 + (cx + 1) * g.cell + margin;
                double ta = (lo - from.x) / d.x, tb = (hi - from.x) / d.x;
                if (ta > tb) std::swap(ta, tb);
                t0 = std::max(t0, ta), t1 = std::min(t1, tb);
                if (t0 > t1) continue;
            }
            const double za = from.z + d.z * t0, zb = from.z + d.z * t1;
            int az, bz;
            CellRange(std::min(za, zb) - margin, std::max(za, zb) + margin, g.z0, g.perCell, g.nz, az, bz);
            for (int cz = az; cz <= bz; ++cz) {
                const std::size_t c = static_cast<std::size_t>(cx) * static_cast<std::size_t>(g.nz) + cz;
                for (std::uint32_t i = g.first[c]; i < g.first[c + 1]; ++i) test(g.items[i]);
            }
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
