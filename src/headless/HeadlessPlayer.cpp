// PLAYER of the headless engine: walking along the view, jumping, falling back to the floor.
#include "headless/HeadlessPlayer.h"

#include <algorithm>
#include <cmath>

#include "headless/Geometry.h"

namespace grim::headless {

namespace {

// The action bits this controller reads (the values of the layer's Actions).
constexpr std::uint32_t kForward = 1u << 1, kBackward = 1u << 2, kLeft = 1u << 3, kRight = 1u << 4, kJump = 1u << 5;
constexpr double kFloorSlack = 1e-6;

// The horizontal part of a vector at unit length; zero for a vertical, zero or non-finite one.
Vec3 Flat(Vec3 v) {
    // Too short a length would make the division below blow up, so it yields zero. For example (3,
    // 5, 4) has length 5 and becomes (0.6, 0, 0.8).
    const double len = std::hypot(v.x, v.z);
    if (!std::isfinite(len) || len < 1e-9) return {};
    return {v.x / len, 0, v.z / len};
}

// Turns a negative, NaN or infinite speed into 0, so a bad setting stops the pawn and cannot
// reverse it or spoil its velocity.
double Sane(double v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

HeadlessPlayer::HeadlessPlayer(EntityStore& store, const SYSTEM& system, const LevelGeometry& geometry)
    : store_(store), system_(system), geometry_(geometry) {
    // Drops the pawn's state with its entity, so a later entity under the same handle would start
    // with a fresh floor and no actions. The hook captures this object, which must therefore stay
    // alive while the store can release entities.
    store_.OnRelease([this](EntityHandle e, const EntityState&) { pawns_.erase(e); });
}

// Finds the pawn's state or creates it on first use; null only when the store has no such entity.
// The pointer stays valid while other pawns are added, since unordered_map does not move its
// elements.
HeadlessPlayer::Pawn* HeadlessPlayer::Driven(EntityHandle pawn) {
    EntityState* s = store_.Find(pawn);
    if (!s) return nullptr;
    auto [it, added] = pawns_.try_emplace(pawn);
    // The floor is fixed at the first driving call and not measured again: a pawn first driven at
    // height 5 falls back to 5 wherever it walks.
    if (added) it->second.floorY = s->pos.y;
    return &it->second;
}

const HeadlessPlayer::Pawn* HeadlessPlayer::Find(EntityHandle pawn) const {
    auto it = pawns_.find(pawn);
    return it == pawns_.end() ? nullptr : &it->second;
}

// Replaces all bits, where PO_AddAction only adds some. The mask is kept for TakeLastSetAction
// even if the store does not know the pawn.
void HeadlessPlayer::PO_SetAction(EntityHandle pawn, std::uint32_t mask) {
    if (Pawn* p = Driven(pawn)) p->actions = mask;
    lastSetAction_ = mask;
}

void HeadlessPlayer::PO_AddAction(EntityHandle pawn, std::uint32_t mask) {
    if (Pawn* p = Driven(pawn)) p->actions |= mask;
}

// One matching bit is enough; a mask of 0 gives false.
bool HeadlessPlayer::PO_IsActionState(EntityHandle pawn, std::uint32_t mask) const {
    const Pawn* p = Find(pawn);
    return p && (p->actions & mask) != 0;
}

bool HeadlessPlayer::PO_IsOnLadder(EntityHandle pawn) const {
    const EntityState* s = store_.Find(pawn);
    return s && s->pawn && geometry_.OnLadder(s->pos);
}

bool HeadlessPlayer::PO_JumpedInLastAction(EntityHandle pawn) const {
    const Pawn* p = Find(pawn);
    return p && p->jumped;
}

// False for a pawn that was never driven, since this lookup creates no state and so has no floor
// to compare with.
bool HeadlessPlayer::FloorCheck(EntityHandle pawn) const {
    const Pawn* p = Find(pawn);
    const EntityState* s = store_.Find(pawn);
    return p && s && s->pos.y <= p->floorY + kFloorSlack;
}

// Changes only the velocity; the position follows in Step. The action bits are left set, so they
// act again on the next call until PO_SetAction replaces them.
void HeadlessPlayer::ExecAction(EntityHandle pawn, int flags, Vec3 forward, Vec3 right) {
    Pawn* p = Driven(pawn);
    EntityState* s = store_.Find(pawn);
    if (!p || !s) return;
    double speed = 0, jump = 0;
    system_.GetPlayerSpeed(speed, jump);
    speed = Sane(speed);
    const Vec3 f = Flat(forward), r = Flat(right);
    // Opposite keys cancel: Forward with Backward gives 1 - 1 = 0.
    const double along = ((p->actions & kForward) ? 1 : 0) - ((p->actions & kBackward) ? 1 : 0);
    const double side = ((p->actions & kRight) ? 1 : 0) - ((p->actions & kLeft) ? 1 : 0);
    // Cleared ahead of the ladder's early return, so PO_JumpedInLastAction speaks of this call
    // alone.
    p->jumped = false;
    if (geometry_.OnLadder(s->pos)) {
        // On the rungs: up and down, and along them.
        s->vel = {r.x * side * speed, along * speed, r.z * side * speed};
        return;
    }
    Vec3 walk = f * along + r * side;
    const double len = std::hypot(walk.x, walk.z);
    // Forward plus Right at right angles has length 1.414 and is scaled back to 1; shorter sums
    // stay as they are.
    if (len > 1) walk = walk * (1 / len);  // a diagonal is no faster
    // Step skips a pawn with a non-finite velocity, so a bad vertical part is reset here to let it
    // move again.
    double vy = std::isfinite(s->vel.y) ? s->vel.y : 0;
    // The sign test blocks a second jump when two calls come before a Step: the pawn is still at
    // floor height but already rising.
    if ((p->actions & kJump) && FloorCheck(pawn) && vy <= 0) {
        vy = Sane(jump);
        p->jumped = vy > 0;
    }
    s->vel = {walk.x * speed, vy, walk.z * speed};
}

void HeadlessPlayer::ExecMultiPlayerAction(EntityHandle pawn, int flags, Vec3 forward, Vec3 right) {
    ExecAction(pawn, flags, forward, right);
}

void HeadlessPlayer::SetMPByte(EntityHandle pawn, std::uint8_t state) {
    if (Pawn* p = Driven(pawn)) p->mpByte = state;
}

std::uint8_t HeadlessPlayer::MPByte(EntityHandle pawn) const {
    const Pawn* p = Find(pawn);
    return p ? p->mpByte : 0;
}

void HeadlessPlayer::Step(double delta) {
    if (!std::isfinite(delta) || delta <= 0) return;
    for (auto& [e, p] : pawns_) {
        EntityState* s = store_.Find(e);
        if (!s || !IsFinite(s->vel) || !s->bodyEnabled) continue;
        // The horizontal move comes first, so the ladder test below uses the new place and a pawn
        // can step onto or off a ladder within this step.
        s->pos = s->pos + Vec3{s->vel.x, 0, s->vel.z} * delta;
        if (geometry_.OnLadder(s->pos)) {
            // No gravity here: the height changes only by the climbing speed and stops at the
            // pawn's floor.
            s->pos.y = std::max(p.floorY, s->pos.y + s->vel.y * delta);
            store_.SyncBody(*s);
            continue;
        }
        // The upward-speed test lets a jump leave the floor. Height uses the speed from before
        // gravity: from floor 0 at speed 8 with delta 0.1, the pawn rises to 0.8 and its speed
        // drops to 8 - 20 * 0.1 = 6.
        if (s->pos.y > p.floorY + kFloorSlack || s->vel.y > 0) {
            s->pos.y += s->vel.y * delta;
            s->vel.y -= kGravity * delta;
        }
        // Landing: from 0.1 at speed -6 with delta 0.1 the height would be -0.5, so it is set to
        // the floor and the fall speed cleared.
        if (s->pos.y <= p.floorY) {
            s->pos.y = p.floorY;
            if (s->vel.y < 0) s->vel.y = 0;
        }
        store_.SyncBody(*s);
    }
}

}  // namespace grim::headless
