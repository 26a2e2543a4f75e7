// The stock earthquake process: see EarthQuake.h.
#include "stock/EarthQuake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stock/StockContext.h"

namespace grim {

namespace {
// At most this many shakes run at once; a new one beyond replaces the oldest.
constexpr std::size_t kMaxQuakes = 32;
}  // namespace

void EarthQuake::DeclareFields(FieldList<EarthQuake>& f) {
    f.Add("Strength", &EarthQuake::Strength).Add("Decay", &EarthQuake::Decay).Add("_noEquake", &EarthQuake::_noEquake);
}

void EarthQuake::Log(const std::string& line) const {
    if (HasContext()) Ctx().E.sys->Log("TStomp: " + line + "\n");
}

double EarthQuake::Bounded(std::optional<double> v, double fallback, double max, const char* what) const {
    if (!v) return fallback;
    if (!std::isfinite(*v)) {
        Log(std::string(what) + " is no number; " + FormatNumber(fallback) + " is taken");
        return fallback;
    }
    if (*v < 0 || *v > max) {
        const double to = std::clamp(*v, 0.0, max);
        Log(std::string(what) + " " + FormatNumber(*v) + " is out of bounds; " + FormatNumber(to) + " is taken");
        return to;
    }
    return *v;
}

void EarthQuake::Add(Vec3 at, double timeOut, double range, std::optional<double> camMove, std::optional<double> camRot,
                     std::optional<double> factor, std::optional<double> rate) {
    if (!std::isfinite(at.x + at.y + at.z) || !std::isfinite(timeOut) || !std::isfinite(range) || timeOut <= 0) {
        Log("a quake of time-out " + FormatNumber(timeOut) + " and range " + FormatNumber(range) + " is not started");
        return;
    }
    Quake q{.at = at,
            .timeOut = Bounded(timeOut, timeOut, kMaxTimeOut, "time-out"),
            .left = 0,
            .range = Bounded(range, range, kMaxRange, "range"),
            .camMove = Bounded(camMove, kCamMove, kMaxAmount, "camera move"),
            .camRot = Bounded(camRot, kCamRot, kMaxAmount, "camera rotation"),
            .factor = Bounded(factor, kFactor, kMaxAmount, "factor"),
            .rate = Bounded(rate, kRate, kMaxRate, "rate"),
            .phase = 0};
    q.left = q.timeOut;
    if (quakes_.size() >= kMaxQuakes) quakes_.erase(quakes_.begin());
    quakes_.push_back(q);
    _noEquake = false;
}

void EarthQuake::Tick(double delta) {
    if (!std::isfinite(delta) || delta < 0) delta = 0;
    for (Quake& q : quakes_) {
        q.left -= delta * 30;
        q.phase += delta;
    }
    std::erase_if(quakes_, [](const Quake& q) { return q.left <= 0; });
    _noEquake = quakes_.empty();
    camRotation_ = {};
    if (_noEquake || !HasContext()) return;
    CAM& cam = *Ctx().E.cam;
    const Vec3 p = cam.GetPos();
    // Each shake moves the camera up and down and nods it at its own rate, by its amounts where it
    // is felt; the nod leads the move by a quarter turn and the sway is half the nod, so the view
    // wobbles instead of sliding along one line.
    double up = 0;
    for (const Quake& q : quakes_) {
        const double d = Dist3D(p.x, p.y, p.z, q.at.x, q.at.y, q.at.z);
        if (d > q.range) continue;
        const double near = q.range > 0 ? 1 - d / q.range : 1;
        const double felt = q.factor * near * (q.left / q.timeOut);
        const double turn = 2 * std::numbers::pi * q.rate * q.phase;
        up += q.camMove * felt * std::sin(turn);
        camRotation_.y += q.camRot * felt * std::cos(turn);
        camRotation_.x += 0.5 * q.camRot * felt * std::sin(turn);
    }
    cam.SetPositionDisplacement({0, up, 0});
}

double EarthQuake::StrengthAt(Vec3 p) const {
    double sum = 0;
    for (const Quake& q : quakes_) {
        const double d = Dist3D(p.x, p.y, p.z, q.at.x, q.at.y, q.at.z);
        if (d > q.range) continue;
        const double near = q.range > 0 ? 1 - d / q.range : 1;
        sum += q.factor * near * q.left / q.timeOut;
    }
    return std::min(sum, 1.0);
}

}  // namespace grim
