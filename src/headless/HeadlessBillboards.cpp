// BILLBOARD of the headless engine: see HeadlessBillboards.h.
#include "headless/HeadlessBillboards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "headless/Geometry.h"

namespace grim::headless {

HeadlessBillboards::HeadlessBillboards(EntityStore& store) : store_(store) {
    strips_.reserve(64);
    // The halo goes with its entity, so coronas_ holds no entry for a handle that the store has
    // released.
    store_.OnRelease([this](EntityHandle e, const EntityState&) { coronas_.erase(e); });
}

void HeadlessBillboards::SetupCorona(EntityHandle e, const CoronaSetup& c) {
    if (store_.Contains(e)) coronas_[e] = c;
}

double HeadlessBillboards::DistToLine(Vec3 p, Vec3 a, Vec3 b) const {
    // An infinite distance fails every "nearer than" test, where a NaN would spread through the
    // sums.
    if (!IsFinite(p) || !IsFinite(a) || !IsFinite(b)) return std::numeric_limits<double>::infinity();
    const Vec3 d = b - a;
    const double len2 = Dot(d, d);
    // The nearest point is held to the stretch, and a stretch of no length counts as the point a.
    // From (0,0,0) to (10,0,0), the point (13,4,0) gives 1.3, held to 1, and so a distance of 5.
    const double t = len2 > 0 ? std::clamp(Dot(p - a, d) / len2, 0.0, 1.0) : 0.0;
    const Vec3 q = a + d * t - p;
    return std::sqrt(Dot(q, q));
}

void HeadlessBillboards::DrawSprite1DOF(Vec3 from, Vec3 to, double width, int r, int g, int b, int a,
                                        const std::string& material) {
    if (used_ >= kMaxStrips) return;
    if (used_ == strips_.size()) strips_.emplace_back();
    // The entry may still hold an earlier frame's strip, so every field has to be written below.
    Strip& s = strips_[used_++];
    s.from = from;
    s.to = to;
    s.width = width;
    s.r = r;
    s.g = g;
    s.b = b;
    s.a = a;
    s.material.assign(material);
}

const CoronaSetup* HeadlessBillboards::Corona(EntityHandle e) const {
    auto it = coronas_.find(e);
    return it == coronas_.end() ? nullptr : &it->second;
}

}  // namespace grim::headless
