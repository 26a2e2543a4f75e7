// What the slot-5 and slot-6 weapons share when they throw an item from the owner's head and when
// they judge a target: the start point, the orientation, a turn by a quaternion, and a target's
// life as the beam and the flame read it.
#pragma once

#include <optional>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

inline Vec3 Scaled(Vec3 v, double k) {
    return {v.x * k, v.y * k, v.z * k};
}
inline Vec3 Plus(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 Minus(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The start of a thrown item: the head lowered by 0.2, moved `reach` along the view unless the
// owner's trace over `reach` strikes something.
Vec3 LaunchStart(GameContext& S, const CPlayer& owner, double reach);
// Its Euler angles (taken in Z-Y-X order): minus the view's vertical component, 1.57 minus the
// owner's yaw, and 0.
Vec3 LaunchRotation(GameContext& S, const CPlayer& owner);
// `v` turned by the unit quaternion `q`.
Vec3 RotateByQuat(const Quat& q, Vec3 v);

// A target's health (actors, players and items have one), nothing for an object without.
std::optional<double> TargetHealth(const CObject& o);
bool TargetImmortal(const CObject& o);
bool TargetDead(const CObject& o);

}  // namespace grim
