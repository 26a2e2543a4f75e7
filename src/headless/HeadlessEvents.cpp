// The event source of the headless engine's physics step.
#include "headless/HeadlessEvents.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "headless/Geometry.h"
#include "headless/HeadlessPhysics.h"

namespace grim::headless {

namespace {

// A box of the level as the other side of a touching pair; no entity handle comes near it.
constexpr EntityHandle kBoxTag = EntityHandle{1} << 63;

bool Inside(const Box& b, Vec3 p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

// The cube of half side r at p and the box share a point.
bool Touches(const Box& b, Vec3 p, double r) {
    return p.x + r >= b.min.x && p.x - r <= b.max.x && p.y + r >= b.min.y && p.y - r <= b.max.y && p.z + r >= b.min.z &&
           p.z - r <= b.max.z;
}

Vec3 Nearest(const Box& b, Vec3 p) {
    return {std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
}

// The unit vector from `from` to `to`; straight up when they meet.
Vec3 Normal(Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return len > 0 && std::isfinite(len) ? d * (1 / len) : Vec3{0, 1, 0};
}

// The grid cell of a coordinate, bounded so that a neighbour's number is never out of range.
std::int64_t CellOf(double v, double cell) {
    constexpr double kBound = 1 << 30;
    return static_cast<std::int64_t>(std::floor(std::clamp(v / cell, -kBound, kBound)));
}
std::uint64_t CellKey(std::int64_t x, std::int64_t z) {
    return static_cast<std::uint64_t>(x + (std::int64_t{1} << 31)) << 32 |
           static_cast<std::uint64_t>(z + (std::int64_t{1} << 31));
}

EventArg Num(double n) {
    return EventArg::Number(n);
}
EventArg Ent(EntityHandle e) {
    return EventArg::Number(static_cast<double>(e));
}

}  // namespace

HeadlessEvents::HeadlessEvents(EntityStore& store, const LevelGeometry& geometry)
    : store_(store), geometry_(geometry) {}

void HeadlessEvents::Inject(std::string kind, std::vector<InjectedArg> args) {
    injected_.emplace_back(std::move(kind), std::move(args));
}

void HeadlessEvents::BeforeMove() {
    for (const ListedEntity& p : store_.Listed(WorkList::Players)) {
        EntityState& s = *p.state;
        s.fallingAt = s.vel.y < 0 && std::isfinite(s.vel.y) ? -s.vel.y : 0;
    }
}

void HeadlessEvents::Send(EventCallbacks& game, std::string_view kind, std::span<const EventArg> args) {
    game.Game_GetMsg(kind, args);
}

void HeadlessEvents::Deliver(EventCallbacks* game) {
    // What a delivery injects waits for the next step.
    delivering_.swap(injected_);
    injected_.clear();
    if (geometry_.Generation() != generation_) {
        generation_ = geometry_.Generation();
        broken_.assign(geometry_.Volumes().size(), false);
        touching_.clear();
        bodies_.clear();
    }
    if (!game) {
        delivering_.clear();
        return;
    }
    for (const auto& [kind, args] : delivering_) {
        args_.clear();
        for (const InjectedArg& a : args) args_.push_back({a.type, a.number, a.text});
        Send(*game, kind, args_);
    }
    delivering_.clear();
    FindBodies(*game);
    FindVolumes();
    Landings(*game);
    Contacts(*game);
    Volumes(*game);
}

void HeadlessEvents::FindBodies(EventCallbacks& game) {
    lastBodies_.swap(bodies_);
    bodies_.clear();
    for (const ListedEntity& listed : store_.Listed(WorkList::Bodies)) {
        EntityState& s = *listed.state;
        if (!s.po || !s.bodyEnabled || !(s.inWorld || s.pawn) || !IsFinite(s.pos)) continue;
        const double r = std::isfinite(s.po->sphereRay) && s.po->sphereRay > 0 ? s.po->sphereRay : 0;
        bodies_.push_back({listed.handle, s.pos, r, HeadlessPhysics::BodyOf(listed.handle, s), &s, s.pawn, false});
    }
    // In handle order, so that a step reports in the same order on every run. The work list
    // keeps its order from step to step while no body comes or goes.
    const auto byHandle = [](const BodyRef& a, const BodyRef& b) { return a.e < b.e; };
    if (!std::is_sorted(bodies_.begin(), bodies_.end(), byHandle)) std::sort(bodies_.begin(), bodies_.end(), byHandle);
    // Which bodies stand where they stood at the last step, as they were (both lists in order).
    // New boxes count as every body moving.
    const bool sameBoxes = geometry_.Boxes().size() == lastBoxes_;
    lastBoxes_ = geometry_.Boxes().size();
    auto was = lastBodies_.begin();
    for (BodyRef& b : bodies_) {
        while (was != lastBodies_.end() && was->e < b.e) ++was;
        b.moved = !sameBoxes || was == lastBodies_.end() || was->e != b.e || !(was->pos == b.pos) || was->r != b.r;
        b.quiet = !b.moved && was->listened && !was->touched;
    }
    // Asked outside the walk over the store, and before any event of the step goes out.
    listened_.clear();
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        bodies_[i].listened = game.Game_AnswersCollision(bodies_[i].e);
        bodies_[i].quiet = bodies_[i].quiet && bodies_[i].listened;
        if (bodies_[i].listened) listened_.push_back(static_cast<std::uint32_t>(i));
    }
}

void HeadlessEvents::Landings(EventCallbacks& game) {
    for (const BodyRef& b : bodies_) {
        // The game's answer may have released the entity: it is found again.
        EntityState* s = b.pawn ? store_.Find(b.e) : nullptr;
        if (!s) continue;
        if (s->fallingAt > 0 && s->vel.y == 0) {
            const EventArg args[] = {Ent(b.e), Num(s->fallingAt)};
            s->fallingAt = 0;
            Send(game, "PLAYER_HIT_GROUND", args);
        }
    }
}

void HeadlessEvents::Contacts(EventCallbacks& game) {
    touchingNow_.clear();
    // Nobody listens, or every body that is listened to stands still untouched and nothing moved:
    // no pair begins to touch, and none touches on.
    const bool still =
        std::none_of(bodies_.begin(), bodies_.end(), [](const BodyRef& b) { return b.moved; }) &&
        std::all_of(listened_.begin(), listened_.end(), [&](std::uint32_t i) { return bodies_[i].quiet; });
    if (listened_.empty() || still) {
        touching_.clear();
        return;
    }
    const std::vector<Box>& boxes = geometry_.Boxes();
    double widest = 0;
    for (const BodyRef& a : bodies_) widest = std::max(widest, a.r);
    // A grid over x and z of cells two of the widest rays across: only bodies in neighbouring
    // cells can touch. The cells are hashed into twice as many buckets as bodies and the bodies
    // counted into them, each bucket keeping handle order.
    const double cell = std::max(2 * widest, 1e-3);
    const std::size_t count = bodies_.size();
    std::size_t buckets = 16;
    while (buckets < 2 * count) buckets *= 2;
    const int shift = 64 - std::countr_zero(buckets);
    const auto bucketOf = [&](std::int64_t x, std::int64_t z) {
        return static_cast<std::size_t>((CellKey(x, z) * 0x9E3779B97F4A7C15ull) >> shift);
    };
    grid_.resize(count);
    bucketStart_.assign(buckets + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const BodyRef& b = bodies_[i];
        GridBody& g = grid_[i];
        g = {b.pos, b.r, CellOf(b.pos.x, cell), CellOf(b.pos.z, cell), 0};
        g.bucket = static_cast<std::uint32_t>(bucketOf(g.cx, g.cz));
        ++bucketStart_[g.bucket + 1];
    }
    for (std::size_t k = 1; k <= buckets; ++k) bucketStart_[k] += bucketStart_[k - 1];
    bucketFill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    bucketed_.resize(count);
    for (std::size_t i = 0; i < count; ++i) bucketed_[bucketFill_[grid_[i].bucket]++] = static_cast<std::uint32_t>(i);
    // Each answered body with the bodies beside it, then with the boxes. A pair of two answered
    // bodies is taken from the earlier one only; the pairs are sorted afterwards (bodies_ is in
    // handle order and a box's tag is above every handle), so they come out as a walk over all
    // bodies in order would give them.
    for (const std::uint32_t ia : listened_) {
        const GridBody& a = grid_[ia];
        std::size_t seen[9];
        std::size_t seenCount = 0;
        const EntityHandle ea = bodies_[ia].e;
        const bool quiet = bodies_[ia].quiet;
        for (std::int64_t x = a.cx - 1; x <= a.cx + 1; ++x) {
            for (std::int64_t z = a.cz - 1; z <= a.cz + 1; ++z) {
                const std::size_t k = bucketOf(x, z);
                // Two neighbouring cells in one bucket: it is walked once.
                if (std::find(seen, seen + seenCount, k) != seen + seenCount) continue;
                seen[seenCount++] = k;
                const auto end = bucketed_.begin() + bucketStart_[k + 1];
                for (auto at = bucketed_.begin() + bucketStart_[k]; at != end; ++at) {
                    const std::uint32_t ib = *at;
                    if (ib == ia || (ib < ia && bodies_[ib].listened) || (quiet && !bodies_[ib].moved)) continue;
                    const GridBody& b = grid_[ib];
                    const double reach = a.r + b.r;
                    if (std::abs(a.pos.x - b.pos.x) <= reach && std::abs(a.pos.y - b.pos.y) <= reach &&
                        std::abs(a.pos.z - b.pos.z) <= reach) {
                        const EntityHandle eb = bodies_[ib].e;
                        touchingNow_.emplace_back(std::min(ea, eb), std::max(ea, eb));
                        bodies_[ia].touched = bodies_[ib].touched = true;
                    }
                }
            }
        }
        // The boxes stand still: one that a still body did not touch then it does not touch now.
        if (quiet) continue;
        geometry_.BoxesNear(a.pos.x - a.r, a.pos.z - a.r, a.pos.x + a.r, a.pos.z + a.r, boxNear_);
        for (std::uint32_t k : boxNear_) {
            if (Touches(boxes[k], a.pos, a.r)) {
                touchingNow_.emplace_back(ea, kBoxTag | k);
                bodies_[ia].touched = true;
            }
        }
    }
    std::sort(touchingNow_.begin(), touchingNow_.end());
    const auto report = [&](const BodyRef& self, Vec3 at, EntityHandle other, int otherBody) {
        const Vec3 n = Normal(at, self.pos);
        const EventArg args[] = {Ent(self.e), Num(at.x), Num(at.y),  Num(at.z),      Num(n.x),
                                 Num(n.y),    Num(n.z),  Ent(other), Num(self.body), Num(otherBody)};
        Send(game, "COLLISION_WITH_OTHER_ENTITY", args);
    };
    const auto find = [&](EntityHandle e) {
        auto it = std::lower_bound(bodies_.begin(), bodies_.end(), e,
                                   [](const BodyRef& b, EntityHandle h) { return b.e < h; });
        return it != bodies_.end() && it->e == e ? &*it : nullptr;
    };
    // Both lists are in order: one walk finds the pairs that began to touch.
    auto was = touching_.begin();
    for (const auto& pair : touchingNow_) {
        while (was != touching_.end() && *was < pair) ++was;
        if (was != touching_.end() && *was == pair) continue;
        if (TouchedUnanswered(pair)) continue;
        const BodyRef* a = find(pair.first);
        if (!a) continue;
        if (pair.second & kBoxTag) {
            report(*a, Nearest(boxes[pair.second & ~kBoxTag], a->pos), NoEntity, 0);
            continue;
        }
        const BodyRef* b = find(pair.second);
        if (!b) continue;
        const Vec3 mid = (a->pos + b->pos) * 0.5;
        report(*a, mid, b->e, b->body);
        report(*b, mid, a->e, a->body);
    }
    touching_.swap(touchingNow_);
}

bool HeadlessEvents::TouchedUnanswered(std::pair<EntityHandle, EntityHandle> pair) const {
    const auto last = [&](EntityHandle e) {
        auto it = std::lower_bound(lastBodies_.begin(), lastBodies_.end(), e,
                                   [](const BodyRef& b, EntityHandle h) { return b.e < h; });
        return it != lastBodies_.end() && it->e == e ? &*it : nullptr;
    };
    const BodyRef* a = last(pair.first);
    if (!a || a->listened) return false;
    if (pair.second & kBoxTag) return Touches(geometry_.Boxes()[pair.second & ~kBoxTag], a->pos, a->r);
    const BodyRef* b = last(pair.second);
    if (!b || b->listened) return false;
    const double reach = a->r + b->r;
    return std::abs(a->pos.x - b->pos.x) <= reach && std::abs(a->pos.y - b->pos.y) <= reach &&
           std::abs(a->pos.z - b->pos.z) <= reach;
}

void HeadlessEvents::FindVolumes() {
    crossings_.clear();
    const std::vector<MapVolume>& volumes = geometry_.Volumes();
    if (volumes.empty()) {
        for (const BodyRef& b : bodies_) b.state->regions = 0;
        return;
    }
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        const BodyRef& b = bodies_[i];
        std::uint64_t inside = 0;
        int bit = 0;
        for (std::size_t v = 0; v < volumes.size(); ++v) {
            const MapVolume& vol = volumes[v];
            if (vol.kind == MapVolume::Kind::Glass && !broken_[v] && Touches(vol.box, b.pos, b.r)) {
                broken_[v] = true;
                crossings_.push_back({Crossing::Glass, i, v});
            }
            if (vol.kind != MapVolume::Kind::Region) continue;
            const std::uint64_t mask = bit < 64 ? std::uint64_t{1} << bit : 0;
            ++bit;
            if (mask && Inside(vol.box, b.pos)) inside |= mask;
        }
        std::uint64_t& was = b.state->regions;
        const std::uint64_t entered = inside & ~was, left = was & ~inside;
        was = inside;
        if (!entered && !left) continue;
        bit = 0;
        for (std::size_t v = 0; v < volumes.size(); ++v) {
            if (volumes[v].kind != MapVolume::Kind::Region) continue;
            const std::uint64_t mask = bit < 64 ? std::uint64_t{1} << bit : 0;
            ++bit;
            if (entered & mask) {
                crossings_.push_back({Crossing::Entered, i, v});
            } else if (left & mask) {
                crossings_.push_back({Crossing::Left, i, v});
            }
        }
    }
}

void HeadlessEvents::Volumes(EventCallbacks& game) {
    const std::vector<MapVolume>& volumes = geometry_.Volumes();
    for (const Crossing& c : crossings_) {
        const MapVolume& vol = volumes[c.volume];
        const EntityHandle e = bodies_[c.body].e;
        if (c.kind == Crossing::Glass) {
            const Vec3 mid = (vol.box.min + vol.box.max) * 0.5;
            const EventArg args[] = {Num(mid.x), Num(mid.y), Num(mid.z), EventArg::Text(vol.name)};
            Send(game, "BROKEN_GLASS", args);
        } else if (c.kind == Crossing::Entered) {
            const EventArg args[] = {Ent(e), EventArg::Text(vol.name)};
            Send(game, "REGION_ENTERED", args);
        } else {
            const EventArg args[] = {Ent(e)};
            Send(game, "REGION_LEFT", args);
        }
    }
    // Death zones test every entity whose test is on, body or not.
    for (const MapVolume& vol : volumes) {
        if (vol.kind != MapVolume::Kind::DeathZone) continue;
        for (const ListedEntity& t : store_.Listed(WorkList::DeathZoneTests)) {
            if (Inside(vol.box, t.state->pos)) zoneHits_.push_back({t.handle, t.state->pos});
        }
        // Delivered outside the walk (the game may release entities from its answers), in handle order.
        std::sort(zoneHits_.begin(), zoneHits_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [e, at] : zoneHits_) {
            const EventArg args[] = {Ent(e), Num(at.x), Num(at.y), Num(at.z), EventArg::Text(vol.name)};
            Send(game, "IN_DEATH_ZONE", args);
        }
        zoneHits_.clear();
    }
}

}  // namespace grim::headless
