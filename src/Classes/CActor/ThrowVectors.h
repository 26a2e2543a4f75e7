// The direction helpers of monster attacks (the arithmetic is the kit's), and the two ballistic functions that give a
// throw's launch velocity, which templates also call directly. Yaws face (sin a, 0, cos a); the ballistic functions
// take a plane angle measured from +X towards +Z instead.
#pragma once

#include <cmath>
#include <optional>

#include "platform/Types.h"
#include "stock/Kit.h"

namespace grim {

class CObject;
class StockContext;

namespace attack {
// The unit vector of `a`; `fallback` for a zero or non-finite one.
inline Vec3 Unit(Vec3 a, Vec3 fallback) {
    const double l = Length(a);
    return l > 1e-12 && std::isfinite(l) ? Scale(a, 1 / l) : fallback;
}
// The direction of a yaw with a pitch above the horizontal.
inline Vec3 YawPitchDir(double yaw, double pitch) {
    return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}
inline constexpr double kDeg = 3.14159265358979323846 / 180;
// The ground point of an object: an actor's floor point, else its `Pos`.
Vec3 GroundOf(const CObject& o);
}  // namespace attack

// A launch velocity and the fourth value of its function (the pitch used, or the speed used).
struct ThrowVector {
    Vec3 v;
    double value = 0;
};

// `g` is the gravity's magnitude. A distance of 0 or below is taken as 0.1.
ThrowVector CalcThrowVectorGivenVelocity(double g, double distance, double velocity, double angleXZ,
                                         std::optional<double> deltaY, double maxPitch);
// `angle` in degrees. A squared speed that is not a finite number above 0 falls back to the
// level-ground one, then to 8.
ThrowVector CalcThrowVectorGivenAngle(double g, double distance, double angle, double angleXZ,
                                      std::optional<double> deltaY);
// `Gravity` of `GlobalData` of `Tweak` (9.81 when absent or not a finite number above 0).
double StockGravity(const StockContext& ctx);
// `MonsterMonsterDamageModif` of `Tweak` (1 when absent or not a finite number).
double MonsterMonsterDamageModif(const StockContext& ctx);

}  // namespace grim
