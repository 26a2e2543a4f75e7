// The stock Explosion: see Explosion.h.
#include "stock/Explosion.h"

#include <algorithm>
#include <cmath>
#include <utility>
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

void Explosion2(StockContext& ctx, Vec3 at, double strength, double range, std::optional<double> attacker,
                int attackType, double damage) {
    if (!std::isfinite(at.x + at.y + at.z) || !std::isfinite(strength) || !std::isfinite(range) || range <= 0 ||
        strength < 0) {
        ctx.E.sys->Log("Explosion2 with strength " + FormatNumber(strength) + " and range " + FormatNumber(range) +
                       " ignored\n");
        return;
    }
    if (!std::isfinite(damage) || damage < 0) {
        ctx.E.sys->Log("Explosion2 damage " + FormatNumber(damage) + " counts as 0\n");
        damage = 0;
    }
    if (attacker && !(std::isfinite(*attacker) && *attacker >= 0 && *attacker < 9.0e15)) attacker.reset();
    range = std::min(range, kMaxExplosionRadius);
    // The engine's own record of the call; the pushes and the reports below are its working.
    ctx.E.world->Explosion2(at, strength, range, attacker ? static_cast<EntityHandle>(*attacker) : NoEntity, attackType,
                            damage);
    if (strength > 0) ctx.E.bodies->Explosion(at, strength, range);
    // The entities are taken before any report: what the damage starts (a death, a break) cannot
    // bring an entity into this explosion twice or end the walk. They go to the end of a list
    // kept from call to call, so that steady play allocates nothing; an explosion that a report
    // sets off adds its own after them and takes them off again before this one reads on.
    thread_local std::vector<std::pair<EntityHandle, Vec3>> reached;
    const std::size_t first = reached.size();
    struct Trim {
        std::size_t to;
        ~Trim() { reached.resize(to); }
    } trim{first};
    ctx.GObjects.Elements([&](CObject& o) {
        if (o._Entity == NoEntity || !ctx.E.entity->Exists(o._Entity)) return;
        const Vec3 p = ctx.E.entity->GetPosition(o._Entity);
        if (Dist3D(p.x, p.y, p.z, at.x, at.y, at.z) < range) reached.emplace_back(o._Entity, p);
    });
    const std::size_t end = reached.size();
    const double id = ctx.NextExplosionId();
    for (std::size_t i = first; i < end; ++i) {
        const EntityHandle e = reached[i].first;
        const Vec3 p = reached[i].second;  // copied: a report may grow the list
        const EventArg args[] = {EventArg::Number(static_cast<double>(e)),
                                 EventArg::Number(p.x),
                                 EventArg::Number(p.y),
                                 EventArg::Number(p.z),
                                 EventArg::Number(id),
                                 attacker ? EventArg::Number(*attacker) : EventArg::Absent(),
                                 EventArg::Number(attackType),
                                 EventArg::Number(damage)};
        ctx.ReportEngineEvent("EXPLOSION", args);
    }
}

}  // namespace grim
