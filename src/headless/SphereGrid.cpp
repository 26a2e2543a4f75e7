// The sphere grid of line traces.
#include "headless/SphereGrid.h"

namespace grim::headless {

namespace {

// Whether the sphere stands in the grid: at a finite place over x and z with a finite ray. Any
// other is never struck. The flags of who traces what are read by the walk's visitor, so a body
// leaving and joining the tracer (as an actor's own trace makes it) does not rebuild the grid.
bool Traced(const BodySpheres& s, std::size_t i) {
    return std::isfinite(s.x[i]) && std::isfinite(s.z[i]) && std::isfinite(s.r[i]);
}

constexpr std::uint32_t kMaxCellsPerSide = 1024;

}  // namespace

void SphereGrid::Update(const BodySpheres& spheres) {
    if (spheres.version == version_) return;
    version_ = spheres.version;
    const std::size_t n = spheres.x.size();
    stamp_.assign(n, 0);
    walk_ = 0;
    wide_.clear();
    squares_.assign(n, Square{1, 1, 0, 0});
    nx_ = nz_ = 0;
    // The centres' bounds give the cell size: about one sphere a cell.
    double lx = std::numeric_limits<double>::infinity(), hx = -lx, lz = lx, hz = -lx;
    std::size_t traced = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!Traced(spheres, i)) continue;
        ++traced;
        lx = std::min(lx, spheres.x[i]), hx = std::max(hx, spheres.x[i]);
        lz = std::min(lz, spheres.z[i]), hz = std::max(hz, spheres.z[i]);
    }
    if (traced == 0) return;
    const double scale = std::max({std::abs(lx), std::abs(hx), std::abs(lz), std::abs(hz), 1.0});
    const double minCell = 1e-6 * scale;
    const double cell0 =
        std::max(std::sqrt(hx - lx) * std::sqrt(hz - lz) / std::sqrt(static_cast<double>(traced)), minCell);
    // A sphere much wider than a cell is visited by every walk; the others are put into each cell
    // that their square, widened a little against rounding, reaches.
    const auto margin = [&](std::size_t i) { return 1e-9 * (std::abs(spheres.r[i]) + scale) + 1e-6 * cell0; };
    lx = lz = std::numeric_limits<double>::infinity(), hx = hz = -lx;
    for (std::size_t i = 0; i < n; ++i) {
        if (!Traced(spheres, i)) continue;
        const double r = std::abs(spheres.r[i]);
        if (!std::isfinite(cell0) || r > 4 * cell0) {
            wide_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        const double w = r + margin(i);
        lx = std::min(lx, spheres.x[i] - w), hx = std::max(hx, spheres.x[i] + w);
        lz = std::min(lz, spheres.z[i] - w), hz = std::max(hz, spheres.z[i] + w);
    }
    const double width = hx - lx, depth = hz - lz;
    if (!(width >= 0 && depth >= 0 && std::isfinite(width) && std::isfinite(depth))) {
        // Nothing left for cells, or bounds beyond the doubles' range: every traced sphere is wide.
        wide_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            if (Traced(spheres, i)) wide_.push_back(static_cast<std::uint32_t>(i));
        }
        return;
    }
    const auto cells = [&](double extent) {
        return static_cast<std::uint32_t>(std::clamp(std::ceil(extent / cell0), 1.0, double{kMaxCellsPerSide}));
    };
    nx_ = cells(width), nz_ = cells(depth);
    cell_ = std::max({cell0, width / nx_, depth / nz_});
    ox_ = lx, oz_ = lz;
    const auto cellOf = [&](double v, double o, std::uint32_t count) {
        return static_cast<std::uint32_t>(std::clamp(std::floor((v - o) / cell_), 0.0, static_cast<double>(count - 1)));
    };
    const std::size_t total = std::size_t{nx_} * nz_;
    start_.assign(total + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!Traced(spheres, i) || std::abs(spheres.r[i]) > 4 * cell0) continue;
        const double w = std::abs(spheres.r[i]) + margin(i);
        Square& q = squares_[i];
        q = {cellOf(spheres.x[i] - w, ox_, nx_), cellOf(spheres.z[i] - w, oz_, nz_), cellOf(spheres.x[i] + w, ox_, nx_),
             cellOf(spheres.z[i] + w, oz_, nz_)};
        for (std::uint32_t z = q.z0; z <= q.z1; ++z) {
            for (std::uint32_t x = q.x0; x <= q.x1; ++x) ++start_[std::size_t{z} * nx_ + x + 1];
        }
    }
    for (std::size_t c = 1; c <= total; ++c) start_[c] += start_[c - 1];
    fill_.assign(start_.begin(), start_.end() - 1);
    entries_.resize(start_[total]);
    for (std::size_t i = 0; i < n; ++i) {
        const Square& q = squares_[i];
        for (std::uint32_t z = q.z0; z <= q.z1 && q.x0 <= q.x1; ++z) {
            for (std::uint32_t x = q.x0; x <= q.x1; ++x)
                entries_[fill_[std::size_t{z} * nx_ + x]++] = static_cast<std::uint32_t>(i);
        }
    }
}

}  // namespace grim::headless
