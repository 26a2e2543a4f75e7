// The event source of the headless engine's physics step.
#include "headless/HeadlessEvents.h"

#include <algorithm>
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
    return p.x + r >= b.min.x && p.x - r <= b.max.x && p.y + r >= b.min.y && p.y - r <= b.max.y &&
           p.z + r >= b.min.z && p.z - r <= b.max.z;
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

EventArg Num(double n) { return EventArg::Number(n); }
EventArg Ent(EntityHandle e) { return EventArg::Number(static_cast<double>(e)); }

}  // namespace

HeadlessEvents::HeadlessEvents(EntityStore& store, const LevelGeometry& geometry) : store_(store), geometry_(geometry) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) { tracks_.erase(e); });
}

void HeadlessEvents::Inject(std::string kind, std::vector<InjectedArg> args) {
    injected_.emplace_back(std::move(kind), std::move(args));
}

void HeadlessEvents::BeforeMove() {
    store_.ForEach([&](EntityHandle e, const EntityState& s) {
        if (!s.pawn) return;
        Track& t = tracks_[e];
        t.fallingAt = s.vel.y < 0 && std::isfinite(s.vel.y) ? -s.vel.y : 0;
    });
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
    FindBodies();
    Landings(*game);
    Contacts(*game);
    Volumes(*game);
}

void HeadlessEvents::FindBodies() {
    bodies_.clear();
    store_.ForEach([&](EntityHandle e, const EntityState& s) {
        if (!s.po || !s.bodyEnabled || !(s.inWorld || s.pawn) || !IsFinite(s.pos)) return;
        const double r = std::isfinite(s.po->sphereRay) && s.po->sphereRay > 0 ? s.po->sphereRay : 0;
        bodies_.push_back({e, s.pos, r, HeadlessPhysics::BodyOf(e, s)});
    });
    // In handle order, so that a step reports in the same order on every run.
    std::sort(bodies_.begin(), bodies_.end(), [](const BodyRef& a, const BodyRef& b) { return a.e < b.e; });
}

void HeadlessEvents::Landings(EventCallbacks& game) {
    for (const BodyRef& b : bodies_) {
        auto it = tracks_.find(b.e);
        const EntityState* s = store_.Find(b.e);
        if (it == tracks_.end() || !s || !s->pawn) continue;
        if (it->second.fallingAt > 0 && s->vel.y == 0) {
            const EventArg args[] = {Ent(b.e), Num(it->second.fallingAt)};
            it->second.fallingAt = 0;
            Send(game, "PLAYER_HIT_GROUND", args);
        }
    }
}

void HeadlessEvents::Contacts(EventCallbacks& game) {
    touchingNow_.clear();
    const std::vector<Box>& boxes = geometry_.Boxes();
    double widest = 0;
    byX_.clear();
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        const BodyRef& a = bodies_[i];
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            if (Touches(boxes[k], a.pos, a.r)) touchingNow_.emplace_back(a.e, kBoxTag | k);
        }
        widest = std::max(widest, a.r);
        byX_.push_back(i);
    }
    // Pairs by a sweep along x: only bodies whose centres lie within two of the widest rays in x
    // can touch.
    std::sort(byX_.begin(), byX_.end(), [&](std::size_t i, std::size_t j) { return bodies_[i].pos.x < bodies_[j].pos.x; });
    for (std::size_t i = 0; i < byX_.size(); ++i) {
        const BodyRef& a = bodies_[byX_[i]];
        for (std::size_t j = i + 1; j < byX_.size(); ++j) {
            const BodyRef& b = bodies_[byX_[j]];
            if (b.pos.x - a.pos.x > a.r + widest) break;
            const double reach = a.r + b.r;
            if (std::abs(a.pos.x - b.pos.x) <= reach && std::abs(a.pos.y - b.pos.y) <= reach &&
                std::abs(a.pos.z - b.pos.z) <= reach)
                touchingNow_.emplace_back(std::min(a.e, b.e), std::max(a.e, b.e));
        }
    }
    std::sort(touchingNow_.begin(), touchingNow_.end());
    const auto report = [&](const BodyRef& self, Vec3 at, EntityHandle other, int otherBody) {
        const Vec3 n = Normal(at, self.pos);
        const EventArg args[] = {Ent(self.e), Num(at.x), Num(at.y), Num(at.z), Num(n.x), Num(n.y), Num(n.z),
                                 Ent(other),  Num(self.body), Num(otherBody)};
        Send(game, "COLLISION_WITH_OTHER_ENTITY", args);
    };
    const auto find = [&](EntityHandle e) {
        auto it = std::lower_bound(bodies_.begin(), bodies_.end(), e, [](const BodyRef& b, EntityHandle h) { return b.e < h; });
        return it != bodies_.end() && it->e == e ? &*it : nullptr;
    };
    for (const auto& pair : touchingNow_) {
        if (std::binary_search(touching_.begin(), touching_.end(), pair)) continue;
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

void HeadlessEvents::Volumes(EventCallbacks& game) {
    const std::vector<MapVolume>& volumes = geometry_.Volumes();
    for (const BodyRef& b : bodies_) {
        std::uint64_t inside = 0;
        int bit = 0;
        for (std::size_t v = 0; v < volumes.size(); ++v) {
            const MapVolume& vol = volumes[v];
            if (vol.kind == MapVolume::Kind::Glass && !broken_[v] && Touches(vol.box, b.pos, b.r)) {
                broken_[v] = true;
                const Vec3 c = (vol.box.min + vol.box.max) * 0.5;
                const EventArg args[] = {Num(c.x), Num(c.y), Num(c.z), EventArg::Text(vol.name)};
                Send(game, "BROKEN_GLASS", args);
            }
            if (vol.kind != MapVolume::Kind::Region) continue;
            const std::uint64_t mask = bit < 64 ? std::uint64_t{1} << bit : 0;
            ++bit;
            if (mask && Inside(vol.box, b.pos)) inside |= mask;
        }
        Track& t = tracks_[b.e];
        const std::uint64_t entered = inside & ~t.regions, left = t.regions & ~inside;
        t.regions = inside;
        if (!entered && !left) continue;
        bit = 0;
        for (const MapVolume& vol : volumes) {
            if (vol.kind != MapVolume::Kind::Region) continue;
            const std::uint64_t mask = bit < 64 ? std::uint64_t{1} << bit : 0;
            ++bit;
            if (entered & mask) {
                const EventArg args[] = {Ent(b.e), EventArg::Text(vol.name)};
                Send(game, "REGION_ENTERED", args);
            } else if (left & mask) {
                const EventArg args[] = {Ent(b.e)};
                Send(game, "REGION_LEFT", args);
            }
        }
    }
    // Death zones test every entity whose test is on, body or not.
    for (const MapVolume& vol : volumes) {
        if (vol.kind != MapVolume::Kind::DeathZone) continue;
        store_.ForEach([&](EntityHandle e, const EntityState& s) {
            if (!s.deathZoneTest || !Inside(vol.box, s.pos)) return;
            zoneHits_.push_back({e, s.pos});
        });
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
