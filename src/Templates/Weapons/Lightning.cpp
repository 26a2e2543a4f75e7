// The lightning strip and its curve: see Lightning.h.
#include "Templates/Weapons/Lightning.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace grim {

namespace {

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const std::string kStripMaterial = "particles/spaw";

}  // namespace

bool VARRAY::AddPoint(Vec3 p) {
    // Only finite points are ever stored and count_ cannot pass kMaxPoints, so the index below
    // stays within the array.
    if (count_ == kMaxPoints || !Finite(p)) return false;
    points_[count_++] = p;
    return true;
}

Vec3 VARRAY::GetBezierPoint(double t) const {
    if (count_ == 0) return {};
    // Written as a negation so that a NaN parameter also lands on the first point.
    if (!(t > 0)) return points_[0];
    if (t >= 1) return points_[count_ - 1];
    // De Casteljau's construction: stable, and exact at both ends.
    std::array<Vec3, kMaxPoints> p = points_;
    // Each pass leaves one point fewer, blended in place. Ascending i matters, since p[i + 1] must
    // still hold the previous pass's value. With x at 0, 10, 20 and t = 0.5, the first pass gives
    // 5, 15 and the second gives 10.
    for (std::size_t n = count_; n > 1; --n) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            p[i] = {p[i].x + (p[i + 1].x - p[i].x) * t, p[i].y + (p[i + 1].y - p[i].y) * t,
                    p[i].z + (p[i + 1].z - p[i].z) * t};
        }
    }
    return p[0];
}

std::uint32_t PackRGB(int r, int g, int b) {
    const auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    // PackRGB(300, 128, 0) clamps red to 255 and gives 0xFF8000.
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

bool DrawBezierLine(StockContext& S, std::span<const Vec3> points, int parts, int mode, double size,
                    std::uint32_t color, double rnd) {
    // Two samples at least: the parameter step is 1 / (parts - 1).
    if (parts < 2 || points.size() < 2 || !S.E.strips || !std::isfinite(size) || size <= 0) return false;
    VARRAY curve;
    for (const Vec3& p : points) {
        // Points are checked before the strip is created, so a refused point leaves no half-built
        // strip.
        if (!curve.AddPoint(p)) return false;
    }
    const int n = std::min(parts, kMaxBezierParts);
    const double jitter = std::isfinite(rnd) ? std::min(std::fabs(rnd), 1e3) : 0;
    STRIPS& strips = *S.E.strips;
    const StripHandle strip = strips.Spr_Create(size, color, kStripMaterial, mode);
    for (int i = 0; i < n; ++i) {
        // With n = 5 the parameters are 0, 0.25, 0.5, 0.75 and 1; the cast keeps the division from
        // truncating.
        Vec3 p = curve.GetBezierPoint(static_cast<double>(i) / (n - 1));
        if (i > 0 && jitter > 0) {
            p.x += S.FRand(-jitter, jitter);
            p.y += S.FRand(-jitter, jitter);
            p.z += S.FRand(-jitter, jitter);
        }
        strips.Spr_AddPoint(strip, p);
    }
    strips.Spr_Render(strip);
    return true;
}

}  // namespace grim
