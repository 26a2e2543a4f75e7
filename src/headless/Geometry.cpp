// Geometry of the headless engine (right-handed, rotations as unit quaternions).
#include "headless/Geometry.h"

#include <algorithm>
#include <cmath>

namespace grim::headless {

namespace {

// Hamilton product, so the order counts: turning a vector by the result turns it by b first and
// then by a.
Quat Multiply(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// Rotation matrix element (row, column) of a unit quaternion.
struct Matrix {
    double m[3][3];
    // The entries hold only for a unit q. Column 0 is where the orientation takes +x, column 2
    // where it takes +z, which is what YawOf and EulerOf read.
    explicit Matrix(const Quat& q) {
        const double w = q.w, x = q.x, y = q.y, z = q.z;
        m[0][0] = 1 - 2 * (y * y + z * z), m[0][1] = 2 * (x * y - w * z), m[0][2] = 2 * (x * z + w * y);
        m[1][0] = 2 * (x * y + w * z), m[1][1] = 1 - 2 * (x * x + z * z), m[1][2] = 2 * (y * z - w * x);
        m[2][0] = 2 * (x * z - w * y), m[2][1] = 2 * (y * z + w * x), m[2][2] = 1 - 2 * (x * x + y * y);
    }
};

// Below this the forward vector counts as vertical and the pitch as a right angle.
constexpr double kVertical = 1e-9;

}  // namespace

Quat YawQuat(double yaw) {
    return {std::cos(yaw / 2), 0, std::sin(yaw / 2), 0};
}

Quat EulerQuat(Vec3 e) {
    const Quat pitch{std::cos(e.x / 2), std::sin(e.x / 2), 0, 0};
    const Quat roll{std::cos(e.z / 2), 0, 0, std::sin(e.z / 2)};
    // EulerOf undoes exactly this order, so the two must change together.
    return Multiply(Multiply(YawQuat(e.y), pitch), roll);
}

bool Normalize(Quat& q) {
    const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // A NaN or infinite component makes n non-finite, so this one test covers all four before the
    // division.
    if (!std::isfinite(n) || n < kVertical) return false;
    q = {q.w / n, q.x / n, q.y / n, q.z / n};
    return true;
}

double YawOf(const Quat& q) {
    const Matrix r(q);
    const double fx = r.m[0][2], fz = r.m[2][2];
    if (std::hypot(fx, fz) > kVertical) return std::atan2(fx, fz);
    // The forward vector has no level part here. The right side of heading a is (cos a, 0, -sin
    // a), so these two elements give the sine and cosine.
    return std::atan2(-r.m[2][0], r.m[0][0]);
}

Vec3 EulerOf(const Quat& q) {
    const Matrix r(q);
    // Rounding can carry the element just past 1, where asin would return NaN.
    const double sinPitch = std::clamp(-r.m[1][2], -1.0, 1.0);
    if (std::abs(sinPitch) < 1 - kVertical)
        return {std::asin(sinPitch), std::atan2(r.m[0][2], r.m[2][2]), std::atan2(r.m[1][0], r.m[1][1])};
    // At a right-angle pitch, yaw and roll turn about the same axis and only their combination is
    // left. Roll is given as 0 and yaw takes it all: pitch +90 degrees, yaw 0.5, roll 0.2 come
    // back as yaw 0.3.
    return {std::asin(sinPitch), std::atan2(-r.m[2][0], r.m[0][0]), 0};
}

Vec3 TurnByYaw(Vec3 v, double yaw) {
    const double c = std::cos(yaw), s = std::sin(yaw);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

}  // namespace grim::headless
