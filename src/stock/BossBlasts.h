// The world's blasts and light that the bosses ask for, as the stock library hands them to the
// engine: the upward blast, the parabolic blast and the ambient colour with the weapon models'
// multiplier. Each is recorded in the engine's log (the headless physics pushes nothing by the
// blasts); a point or a value that is no finite number is refused with a line in the engine's log.
#pragma once

#include "platform/Types.h"

namespace grim {

class StockContext;

// A blast that throws the bodies near `at` upward: strength, range, upward strength and a random
// share of the push.
bool ExplosionUp(StockContext& ctx, Vec3 at, double strength, double range, double upStrength, double random);
// A blast whose bodies within `radius` of `at` fly in `flightTime` seconds along a parabola to
// `target`.
bool ExplosionParabolic(StockContext& ctx, Vec3 at, double flightTime, double radius, Vec3 target);
// The world's ambient colour (each channel 0 to 255, clamped) with the weapon models' multiplier.
bool AmbientColor(StockContext& ctx, Vec3 rgb, double gunMultiplier);

}  // namespace grim
