// The damage call and the engine's per-object event reports, as every world object receives
// them. Which of them an object answers can change while it lives (a collision slot emptied,
// a break handler removed after its one call), so the object says so through `Answers()`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace grim {

class CObject;

// What an object answers; the bits of `CObject::Answers()`.
enum AnswerBits : unsigned {
    AnswersDamage = 1u << 0,     // OnDamage
    AnswersCollision = 1u << 1,  // OnCollision
    AnswersDeathZone = 1u << 2,  // InDeathZone
    AnswersEnter = 1u << 3,      // OnEnter
    AnswersHitGround = 1u << 4,  // OnHitGround
    AnswersBreak = 1u << 5,      // OnBreak
};

// One damage: the amount, the attacker (or none), the attack type, the hit point, the
// surface normal and the physics body struck (each may be absent), and "EXPLOSION" when the
// engine's explosion event sends it.
struct DamageCall {
    double damage = 0;
    CObject* attacker = nullptr;
    std::optional<int> attackType{};
    std::optional<Vec3> at{};
    std::optional<Vec3> normal{};
    std::optional<int> body{};
    std::string_view msg{};
};

// One collision as the engine reports it to the object of `self`: contact point and normal,
// the other entity, both physics bodies, the relative velocity (own minus other's) and its
// length, and the two bodies' own speeds.
struct CollisionReport {
    Vec3 at;
    Vec3 normal;
    EntityHandle other = NoEntity;
    int ownBody = 0, otherBody = 0;
    Vec3 relVelocity;
    double relSpeed = 0;
    double ownSpeed = 0, otherSpeed = 0;
};

}  // namespace grim
