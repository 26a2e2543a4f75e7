// Geometry of the headless engine: vector sums, and orientation arithmetic that keeps yaw, Euler
// angles and quaternions in step and turns offsets by a heading. The yaw is about +y, 0 facing
// +z, so that a heading a faces (sin a, 0, cos a); Euler angles are (pitch about x, yaw about y,
// roll about z), yaw applied first.
#pragma once

#include <cmath>

#include "platform/Types.h"

namespace grim::headless {

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Inline: the physics step asks it of every pawn several times a step.
inline bool IsFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Quat YawQuat(double yaw);
Quat EulerQuat(Vec3 euler);
// Makes q the unit quaternion of its orientation; false, q unchanged, for a zero or non-finite one.
bool Normalize(Quat& q);
// The heading that the orientation faces (from its right side when it looks straight up or down).
double YawOf(const Quat& q);
Vec3 EulerOf(const Quat& q);
// An offset turned about +y by a heading.
Vec3 TurnByYaw(Vec3 v, double yaw);

}  // namespace grim::headless
