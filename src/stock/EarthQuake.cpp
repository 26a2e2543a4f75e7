// The stock earthquake process: see EarthQuake.h.
#include "stock/EarthQuake.h"

#include <algorithm>
#include <cmath>

#include "stock/StockContext.h"

namespace grim {

namespace {
// At most this many shakes run at once; a new one beyond replaces the oldest.
constexpr std::size_t kMaxQuakes = 32;
}  // namespace

void EarthQuake::DeclareFields(FieldList<EarthQuake>& f) {
    f.Add("Strength", &EarthQuake::Strength).Add("Decay", &EarthQuake::Decay).Add("_noEquake", &EarthQuake::_noEquake);
}

void EarthQuake::Add(Vec3 at, double timeOut, double range, bool loop) {
    if (!std::isfinite(at.x + at.y + at.z) || !std::isfinite(timeOut) || !std::isfinite(range) || timeOut <= 0) return;
    if (quakes_.size() >= kMaxQuakes) quakes_.erase(quakes_.begin());
    quakes_.push_back({at, timeOut, timeOut, std::max(range, 0.0), loop});
}

void EarthQuake::Tick(double delta) {
    for (Quake& q : quakes_) {
        if (!q.loop) q.left -= delta;
    }
    std::erase_if(quakes_, [](const Quake& q) { return q.left <= 0; });
}

double EarthQuake::StrengthAt(Vec3 p) const {
    double sum = 0;
    for (const Quake& q : quakes_) {
        const double d = Dist3D(p.x, p.y, p.z, q.at.x, q.at.y, q.at.z);
        if (d > q.range) continue;
        const double near = q.range > 0 ? 1 - d / q.range : 1;
        sum += near * q.left / q.timeOut;
    }
    return std::min(sum, 1.0);
}

}  // namespace grim
