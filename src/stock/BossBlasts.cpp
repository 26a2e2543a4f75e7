// The bosses' blasts and light: see BossBlasts.h.
#include "stock/BossBlasts.h"

#include <algorithm>
#include <cmath>

#include "stock/Kit.h"
#include "stock/StockContext.h"

namespace grim {

namespace {

// The result is false in every case, so that a caller can log and refuse in one return statement.
bool Refused(StockContext& ctx, const char* call) {
    ctx.E.sys->Log(std::string(call) + " with a value that is no finite number ignored");
    return false;
}

}  // namespace

bool ExplosionUp(StockContext& ctx, Vec3 at, double strength, double range, double upStrength, double random) {
    // One bad value refuses the whole call before anything is recorded.
    if (!Finite(at) || !std::isfinite(strength) || !std::isfinite(range) || !std::isfinite(upStrength) ||
        !std::isfinite(random))
        return Refused(ctx, "ExplosionUp");
    // The log is optional: true tells that the values were accepted, not that a record was
    // written.
    if (ctx.E.log) ctx.E.log->Record("ExplosionUp", {at.x, at.y, at.z, strength, range, upStrength, random});
    return true;
}

bool ExplosionParabolic(StockContext& ctx, Vec3 at, double flightTime, double radius, Vec3 target) {
    if (!Finite(at) || !Finite(target) || !std::isfinite(flightTime) || !std::isfinite(radius))
        return Refused(ctx, "ExplosionParabolic");
    if (ctx.E.log)
        ctx.E.log->Record("ExplosionParabolic", {at.x, at.y, at.z, flightTime, radius, target.x, target.y, target.z});
    return true;
}

bool AmbientColor(StockContext& ctx, Vec3 rgb, double gunMultiplier) {
    if (!Finite(rgb) || !std::isfinite(gunMultiplier)) return Refused(ctx, "AmbientColor");
    // The finite test has to come first, since std::clamp lets a NaN through. A colour of (300,
    // -5, 90) becomes (255, 0, 90).
    const Vec3 c{std::clamp(rgb.x, 0.0, 255.0), std::clamp(rgb.y, 0.0, 255.0), std::clamp(rgb.z, 0.0, 255.0)};
    ctx.E.world->SetAmbientLight(c);
    // The record holds the clamped channels, but the multiplier as it was given.
    if (ctx.E.log) ctx.E.log->Record("AmbientColor", {c.x, c.y, c.z, gunMultiplier});
    return true;
}

}  // namespace grim
