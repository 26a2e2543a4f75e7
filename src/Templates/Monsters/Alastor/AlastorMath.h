// The few rotations that Alastor's flame and statues need: a turn about the vertical axis, the
// turn that carries the x axis onto a direction, and a vector turned by a rotation.
#pragma once

#include <cmath>

#include "platform/Types.h"

namespace grim {

// A rotation of `yaw` radians about y (the Euler angles (0, yaw, 0) in any order).
inline Quat QuatAboutY(double yaw) {
    return {std::cos(yaw / 2), 0, std::sin(yaw / 2), 0};
}

// The shortest rotation that turns +x onto the unit direction `d`; the identity for a direction
// that is no unit vector, a half turn about y for -x.
inline Quat QuatFromNormalX(Vec3 d) {
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return {1, 0, 0, 0};
    const double c = d.x;  // cos of the angle between +x and d
    if (c < -1 + 1e-9) return {0, 0, 1, 0};
    // axis = x × d = (0, -d.z, d.y); q = (1 + c, axis) normalised
    Quat q{1 + c, 0, -d.z, d.y};
    const double n = std::sqrt(q.w * q.w + q.y * q.y + q.z * q.z);
    if (!(n > 0)) return {1, 0, 0, 0};
    return {q.w / n, 0, q.y / n, q.z / n};
}

// `v` turned by the rotation `q` (taken as a unit quaternion).
inline Vec3 RotateVector(const Quat& q, Vec3 v) {
    // t = 2 (q.xyz × v); v' = v + w t + q.xyz × t
    const double tx = 2 * (q.y * v.z - q.z * v.y), ty = 2 * (q.z * v.x - q.x * v.z), tz = 2 * (q.x * v.y - q.y * v.x);
    return {v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
            v.z + q.w * tz + (q.x * ty - q.y * tx)};
}

}  // namespace grim
