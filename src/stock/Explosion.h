// The stock Explosion: a physical explosion that pushes the bodies near it and damages every
// object within its radius once.
#pragma once

#include <optional>

#include "platform/Types.h"

namespace grim {

class StockContext;
class CObject;

// Pushes the bodies within `radius` of `at` and calls OnDamage once on every registered object
// that takes damage and whose entity stands within the radius. Strengths and radii that are not
// finite, or not above 0, explode nothing; a radius is capped at kMaxExplosionRadius.
void Explosion(StockContext& ctx, Vec3 at, double strength, double radius, CObject* attacker, int attackType,
               double damage);

// `Explosion2` of WORLD as the engine works it: pushes the bodies within `range` of `at` and
// reports, at once, one "EXPLOSION" event for each registered object's entity within the range
// (entity, its position, a fresh explosion id, `attacker` as the engine gives it: an entity in a
// single game, a client id in the other modes, absent for none; the attack type and the damage),
// which the game turns into damage. A point, strength or range that is no number, a range not
// above 0 or a negative strength explodes nothing; a damage that is no number or negative counts
// as 0; each with a line in the engine's log. The range is capped at kMaxExplosionRadius.
void Explosion2(StockContext& ctx, Vec3 at, double strength, double range, std::optional<double> attacker,
                int attackType, double damage);

inline constexpr double kMaxExplosionRadius = 1000;

}  // namespace grim
