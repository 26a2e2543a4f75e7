// The stock Explosion: a physical explosion that pushes the bodies near it and damages every
// object within its radius once.
#pragma once

#include "platform/Types.h"

namespace grim {

class StockContext;
class CObject;

// Pushes the bodies within `radius` of `at` and calls OnDamage once on every registered object
// that takes damage and whose entity stands within the radius. Strengths and radii that are not
// finite, or not above 0, explode nothing; a radius is capped at kMaxExplosionRadius.
void Explosion(StockContext& ctx, Vec3 at, double strength, double radius, CObject* attacker, int attackType,
               double damage);

inline constexpr double kMaxExplosionRadius = 1000;

}  // namespace grim
