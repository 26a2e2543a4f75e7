// The stock Explosion: see Explosion.h.
#include "stock/Explosion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stock/StockContext.h"

namespace grim {

void Explosion(StockContext& ctx, Vec3 at, double strength, double radius, CObject* attacker, int attackType,
               double damage) {
    if (!std::isfinite(strength) || !std::isfinite(radius) || strength <= 0 || radius <= 0) {
        ctx.E.sys->Log("Explosion with strength " + FormatNumber(strength) + " and radius " + FormatNumber(radius) +
                       " ignored\n");
        return;
    }
    if (!std::isfinite(at.x + at.y + at.z)) return;
    radius = std::min(radius, kMaxExplosionRadius);
    ctx.E.bodies->Explosion(at, strength, radius);
    if (!std::isfinite(damage)) return;
    // The targets are taken before any damage: what the damage starts (a break, a kill) cannot
    // bring an object into this explosion twice.
    std::vector<Ref<CObject>> targets;
    ctx.GObjects.Elements([&](CObject& o) {
        if (o._Entity == NoEntity || !o.TakesDamage() || !ctx.E.entity->Exists(o._Entity)) return;
        const Vec3 p = ctx.E.entity->GetPosition(o._Entity);
        if (Dist3D(p.x, p.y, p.z, at.x, at.y, at.z) < radius) targets.emplace_back(&o);
    });
    const Ref<CObject> by(attacker);
    for (const Ref<CObject>& t : targets) {
        CObject* o = t.get();
        if (!o) continue;
        const Vec3 p = ctx.E.entity->GetPosition(o->_Entity);
        o->OnDamage({.damage = damage, .attacker = by.get(), .attackType = attackType, .at = p, .msg = "EXPLOSION"});
    }
}

}  // namespace grim
