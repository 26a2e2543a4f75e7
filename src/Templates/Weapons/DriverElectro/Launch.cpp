// Throwing from the head and reading a target's life: see Launch.h.
#include "Templates/Weapons/DriverElectro/Launch.h"

#include "Classes/CItem/CItem.h"

namespace grim {

// With an obstacle within `reach` the item starts at the lowered head itself, so that it is not
// placed inside or behind what the trace struck.
Vec3 LaunchStart(GameContext& S, const CPlayer& owner, double reach) {
    Vec3 start = S.E.entity->PO_GetPawnHeadPos(owner._Entity);
    start.y -= 0.2;
    if (!owner.Trace(reach).hit) start = Plus(start, Scaled(owner.ForwardVector, reach));
    return start;
}

Vec3 LaunchRotation(GameContext& S, const CPlayer& owner) {
    return {0, 1.57 - S.E.entity->GetOrientation(owner._Entity), -owner.ForwardVector.y};
}

// Length is kept only for a unit `q`. A quarter turn about y, q = (0, 0.707, 0) with w = 0.707,
// takes v = (1, 0, 0) through t = (0, 0, -1.414) and c = (-1, 0, 0) to (0, 0, -1).
Vec3 RotateByQuat(const Quat& q, Vec3 v) {
    // t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    const Vec3 u{q.x, q.y, q.z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const Vec3 t = Scaled(cross(u, v), 2);
    const Vec3 c = cross(u, t);
    return {v.x + q.w * t.x + c.x, v.y + q.w * t.y + c.y, v.z + q.w * t.z + c.z};
}

std::optional<double> TargetHealth(const CObject& o) {
    if (const auto* a = dynamic_cast<const CActor*>(&o)) return a->Health;
    if (const auto* i = dynamic_cast<const CItem*>(&o)) return i->Health;
    return std::nullopt;
}

bool TargetImmortal(const CObject& o) {
    if (const auto* a = dynamic_cast<const CActor*>(&o)) return a->Immortal;
    if (const auto* i = dynamic_cast<const CItem*>(&o)) return i->Immortal;
    return false;
}

// An item answers false even at health 0, so its life has to be judged by TargetHealth.
bool TargetDead(const CObject& o) {
    if (const auto* a = dynamic_cast<const CActor*>(&o)) return a->_died;
    return false;
}

}  // namespace grim
