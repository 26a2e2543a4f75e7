// RIGID of the headless engine: see HeadlessRigid.h.
#include "headless/HeadlessRigid.h"

#include <algorithm>

#include "headless/Geometry.h"
#include "platform/Codes.h"

namespace grim::headless {

HeadlessRigid::HeadlessRigid(EntityStore& store, HeadlessBodies& bodies, HeadlessImpact& impact)
    : store_(store), bodies_(bodies), impact_(impact) {
    // When an entity is released, forgets the joints and fixed flags set for it, then removes the
    // children registered to live only as long as it does.
    store_.OnRelease([this](EntityHandle e, const EntityState&) {
        struck_.erase(e);
        loose_.erase(e);
        fixed_.erase(e);
        auto it = lifeChildren_.find(e);
        if (it == lifeChildren_.end()) return;
        // The list is moved out and its entry erased before any removal, because removing a child
        // can run this hook again and change the map. It also ends a cycle: if two entities are
        // each other's child, the second pass finds no entry for the first.
        const std::vector<EntityHandle> children = std::move(it->second);
        lifeChildren_.erase(it);
        for (EntityHandle c : children) store_.Remove(c);
    });
}

std::optional<BODY::BodyInfo> HeadlessRigid::Info(int body) const {
    return bodies_.GetHavokBodyInfo(body);
}

// Ignores the point of the hit: the answer is the joint set by SetStruckJoint, or joint 0, turned
// into a body number by HeadlessBodies. An unknown entity gives 0.
int HeadlessRigid::GetHitBody(EntityHandle e, Vec3) {
    const EntityState* s = store_.Find(e);
    if (!s) return 0;
    auto it = struck_.find(e);
    return bodies_.BodyOf(e, it == struck_.end() ? 0 : it->second);
}

int HeadlessRigid::GetEntityType(EntityHandle e) const {
    const EntityState* s = store_.Find(e);
    return s ? s->type : ETypes::None;
}

// No value means no such entity or no physics object, which keeps that case apart from group 0.
std::optional<int> HeadlessRigid::PO_GetCollisionGroup(EntityHandle e) const {
    const EntityState* s = store_.Find(e);
    if (!s || !s->po) return std::nullopt;
    return s->po->collisionGroup;
}

// An entry from SetFixedMesh wins over the map rule, even to say no.
bool HeadlessRigid::IsFixedMesh(EntityHandle e) const {
    const EntityState* s = store_.Find(e);
    if (!s) return false;
    if (auto it = fixed_.find(e); it != fixed_.end()) return it->second.mesh;
    return s->mapEntity && s->type == ETypes::Mesh;
}

bool HeadlessRigid::PO_IsFixed(EntityHandle e) const {
    const EntityState* s = store_.Find(e);
    if (!s) return false;
    // The same entry as in IsFixedMesh but its other flag, so a test can make the two answers
    // differ.
    if (auto it = fixed_.find(e); it != fixed_.end()) return it->second.object;
    return s->mapEntity && s->type == ETypes::Mesh;
}

// The entity itself stays in the store. Clearing bodyEnabled also makes HeadlessPlayer::Step pass
// it over, and it leaves the Bodies work list.
void HeadlessRigid::PO_Remove(EntityHandle e) {
    EntityState* s = store_.Find(e);
    if (!s) return;
    s->po.reset();
    s->bodyEnabled = false;
    store_.List(e, WorkList::Bodies, false);
}

// With joint 3 loose, joints 1 and 2 are linked, 1 and 3 are not, and 3 is linked to itself. Two
// different loose joints are not linked to each other. Negative joints give false.
bool HeadlessRigid::JointsLinked(EntityHandle e, int a, int b) const {
    if (!store_.Contains(e) || a < 0 || b < 0) return false;
    auto it = loose_.find(e);
    if (it == loose_.end()) return true;
    const auto& l = it->second;
    const bool looseA = std::find(l.begin(), l.end(), a) != l.end();
    const bool looseB = std::find(l.begin(), l.end(), b) != l.end();
    return a == b || (!looseA && !looseB);
}

// Does nothing for a joint that is not marked loose; otherwise removing one attached joint would
// hide the whole entity from traces.
void HeadlessRigid::RemoveBodyFromIntersectionSolver(int body) {
    const auto info = Info(body);
    if (!info) return;
    auto it = loose_.find(info->entity);
    if (it == loose_.end() || std::find(it->second.begin(), it->second.end(), info->joint) == it->second.end()) return;
    if (EntityState* s = store_.Find(info->entity)) {
        s->inTracer = false;
        store_.SyncBody(*s);
    }
}

// Unlike the removal, this does not ask whether the joint is loose: a body of any joint brings the
// entity back.
void HeadlessRigid::AddBodyToIntersectionSolver(int body) {
    const auto info = Info(body);
    if (!info) return;
    if (EntityState* s = store_.Find(info->entity)) {
        s->inTracer = true;
        store_.SyncBody(*s);
    }
}

// The flag belongs to the entity, so all its joints give the same answer.
bool HeadlessRigid::IsHavokBodyInWorld(int body) const {
    const auto info = Info(body);
    const EntityState* s = info ? store_.Find(info->entity) : nullptr;
    return s && s->inWorld;
}

// The number must still resolve to a body; a pin left on one that does not counts as false.
bool HeadlessRigid::IsHavokBodyPinned(int body) const {
    return Info(body) && pinned_.contains(body);
}

// Only recorded for Velocities; the entity's own velocity is unchanged.
void HeadlessRigid::SetHavokBodyVelocity(int body, Vec3 v) {
    if (!Info(body) || !IsFinite(v)) return;
    velocities_.push_back({body, v});
}

// A non-finite point or impulse is dropped before both the record and the push. The push goes to
// the whole entity, while the record keeps the body number.
void HeadlessRigid::HitPhysicObject(int body, Vec3 at, Vec3 impulse) {
    const auto info = Info(body);
    if (!info || !IsFinite(at) || !IsFinite(impulse)) return;
    hits_.push_back({body, at, impulse});
    impact_.PO_Hit(info->entity, at, impulse);
}

// Ties the child's life to the parent's: the release hook removes it with the parent. An entity
// cannot be its own child, and registering a pair twice keeps one entry.
void HeadlessRigid::RegisterLifeChild(EntityHandle parent, EntityHandle child) {
    if (parent == child || !store_.Contains(parent) || !store_.Contains(child)) return;
    auto& list = lifeChildren_[parent];
    // A child released before its parent stays in the parent's list, so dead handles are swept out
    // here before adding.
    std::erase_if(list, [&](EntityHandle c) { return !store_.Contains(c); });
    if (std::find(list.begin(), list.end(), child) == list.end()) list.push_back(child);
}

void HeadlessRigid::PO_SetMissile(EntityHandle e, int type) {
    if (store_.Contains(e)) missile_[e] = type;
}

void HeadlessRigid::PO_SetPlayerShocked(EntityHandle pawn) {
    if (store_.Contains(pawn)) ++shocked_[pawn];
}

// An entity no longer in the store has no kind, whatever was set earlier.
std::optional<int> HeadlessRigid::Missile(EntityHandle e) const {
    auto it = missile_.find(e);
    if (it == missile_.end() || !store_.Contains(e)) return std::nullopt;
    return it->second;
}

int HeadlessRigid::TimesShocked(EntityHandle pawn) const {
    auto it = shocked_.find(pawn);
    return it == shocked_.end() ? 0 : it->second;
}

// The last call wins, while SetLooseJoint adds to the joints already marked. Both ignore negative
// joints and unknown entities.
void HeadlessRigid::SetStruckJoint(EntityHandle e, int joint) {
    if (store_.Contains(e) && joint >= 0) struck_[e] = joint;
}

void HeadlessRigid::SetLooseJoint(EntityHandle e, int joint) {
    if (store_.Contains(e) && joint >= 0) loose_[e].push_back(joint);
}

void HeadlessRigid::SetFixedMesh(EntityHandle e, bool fixedMesh, bool fixedObject) {
    if (store_.Contains(e)) fixed_[e] = {fixedMesh, fixedObject};
}

// Accepts any number; IsHavokBodyPinned checks that it names a body when asked.
void HeadlessRigid::SetBodyPinned(int body, bool on) {
    if (on) {
        pinned_.insert(body);
    } else {
        pinned_.erase(body);
    }
}

}  // namespace grim::headless
