// BODY of the headless engine.
#include "headless/HeadlessBodies.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "headless/Geometry.h"

namespace grim::headless {

namespace {
// Eyes stand this far above an entity's origin for the sight line.
constexpr double kEyeHeight = 1.0;

// Whether the segment passes through any of the boxes: the first one found answers, and a box
// away from the segment's own bounds is passed over at once.
bool Occluded(const std::vector<Box>& boxes, Vec3 from, Vec3 to) {
    const Vec3 lo{std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)};
    const Vec3 hi{std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)};
    const double d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const double o[3] = {from.x, from.y, from.z};
    for (const Box& b : boxes) {
        // Strict comparisons: a box that just touches the segment's bounds goes on to the full
        // test.
        if (b.max.x < lo.x || b.min.x > hi.x || b.max.y < lo.y || b.min.y > hi.y || b.max.z < lo.z || b.min.z > hi.z)
            continue;
        const double bmin[3] = {b.min.x, b.min.y, b.min.z}, bmax[3] = {b.max.x, b.max.y, b.max.z};
        // t0 to t1 is the part of the segment, from 0 at its start to 1 at its end, that lies
        // between the box's faces on the axes tested so far. Going from x = 0 to x = 10, a box
        // from 4 to 6 narrows it to 0.4 to 0.6.
        double t0 = 0, t1 = 1;
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            // Along this axis the segment does not move, so dividing would fail. It either lies
            // between the two faces all the way or misses the box.
            if (d[k] == 0) {
                miss = o[k] < bmin[k] || o[k] > bmax[k];
                continue;
            }
            double a = (bmin[k] - o[k]) / d[k], c = (bmax[k] - o[k]) / d[k];
            // A segment that runs towards lower values meets the max face first, so the two are
            // put in order of entry and exit.
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            // An empty range means that the segment leaves one pair of faces before it enters
            // another. Equal ends still count as a hit, so touching a box blocks the sight.
            miss = t0 > t1;
        }
        if (!miss) return true;
    }
    return false;
}
}  // namespace

HeadlessBodies::HeadlessBodies(EntityStore& store, ModelCatalogue& models, const LevelGeometry& geometry)
    : store_(store), models_(models), geometry_(geometry) {
    // Drops the entity's record on release. Entries of bodies_ stay, since their places are the
    // body numbers.
    store_.OnRelease([this](EntityHandle e, const EntityState&) { entities_.erase(e); });
}

const ModelInfo* HeadlessBodies::ModelOf(EntityHandle e) const {
    const EntityState* s = store_.Find(e);
    return s ? &models_.Find(s->resource) : nullptr;
}

// The setters' way in: it makes a default record on first use and gives null only for an entity
// that the store lacks. Queries go through Ragdoll instead, which adds nothing.
RagdollState* HeadlessBodies::Record(EntityHandle e) {
    if (!store_.Contains(e)) return nullptr;
    return &entities_[e];
}

const RagdollState* HeadlessBodies::Ragdoll(EntityHandle e) const {
    auto it = entities_.find(e);
    return it == entities_.end() ? nullptr : &it->second;
}

namespace {
// A missing entity, one without a pawn and a pawn in the air all give the default answer. On the
// ground the direction is straight up, whatever the slope.
BODY::FloorTest FloorOf(const EntityState* s) {
    if (!s || !s->po || !s->po->grounded) return {};
    return {true, {0, 1, 0}};
}
}  // namespace

BODY::FloorTest HeadlessBodies::PO_IsOnFloor(EntityHandle e) const {
    return FloorOf(store_.Find(e));
}

BODY::PawnMotion HeadlessBodies::PO_GetPawnMotion(EntityHandle e, const ENTITY& entity) const {
    // Compared by address: the shortcut reads the velocity from store_, which is right only for
    // the ENTITY that answers from the same store.
    if (&entity != pairedEntity_) return BODY::PO_GetPawnMotion(e, entity);
    const EntityState* s = store_.Find(e);
    return {FloorOf(s), s ? s->vel : Vec3{}};
}

bool HeadlessBodies::SeesEntity(EntityHandle e, EntityHandle target) const {
    const EntityState* me = store_.Find(e);
    const EntityState* other = store_.Find(target);
    // Only an entity with a pawn that has sight set can see, and none sees itself.
    if (!me || !other || e == target || !me->po || !me->po->sight) return false;
    const PhysicsPawn::Sight& sight = *me->po->sight;
    const Vec3 eye = me->pos + Vec3{0, kEyeHeight, 0};
    const Vec3 to = other->pos + Vec3{0, kEyeHeight, 0};
    const Vec3 d = to - eye;
    const double dist = std::sqrt(Dot(d, d));
    if (!std::isfinite(dist)) return false;
    // Within distance360 the heading does not matter. Farther out, up to distance, the target must
    // also lie in the view angle.
    bool inView = dist < sight.distance360;
    if (!inView && dist < sight.distance) {
        double off = std::atan2(d.x, d.z) - me->yaw;
        // Brings the difference into -pi to pi, so that headings on either side of the wrap
        // compare as close: 3.1 against -3.1 differs by 6.2, which becomes about -0.08.
        off = std::remainder(off, 2 * std::numbers::pi);
        // The angle is the full width in degrees, so 90 allows 45 to each side. Only the level
        // direction counts, not the height.
        inView = std::abs(off) * 180 / std::numbers::pi <= sight.angle / 2;
    }
    // The walk over the boxes comes last, so it is spared for targets out of view.
    return inView && !Occluded(geometry_.Boxes(), eye, to);
}

void HeadlessBodies::PO_ScaleInertiaTensor(EntityHandle e, double factor) {
    // Record runs before the factor is tested, so a non-finite factor leaves the scale alone but
    // may still create the record.
    if (auto* r = Record(e); r && std::isfinite(factor)) r->inertiaScale = factor;
}

void HeadlessBodies::AddRagdollToIntersectionSolver(EntityHandle e) {
    if (auto* s = store_.Find(e)) {
        s->inTracer = true;
        // Called after the flag is set, so that it works from the new state.
        store_.SyncBody(*s);
    }
}

void HeadlessBodies::SetTimeToDie(EntityHandle e, double seconds) {
    // A negative or non-finite time becomes 0, which runs out at the next Step.
    if (auto* r = Record(e)) r->timeToDie = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
}

void HeadlessBodies::Step(double delta) {
    // Removal is put off until the loop is done, because the release callback erases from
    // entities_, the very map being walked.
    std::vector<EntityHandle> ended;
    for (auto& [e, r] : entities_) {
        if (!r.timeToDie) continue;
        *r.timeToDie -= delta;
        // A time of 0.05 with steps of 0.02 goes to 0.03, 0.01 and -0.01, so the entity ends on
        // the third step.
        if (*r.timeToDie <= 0) ended.push_back(e);
    }
    for (EntityHandle e : ended) store_.Remove(e);
}

bool HeadlessBodies::IsRagdoll(EntityHandle e) const {
    const RagdollState* r = Ragdoll(e);
    return r && r->ragdoll;
}

void HeadlessBodies::EnableRagdoll(EntityHandle e, bool on, int collisionGroup) {
    // Logged before the look-up, so calls for an entity that the store lacks are in the record
    // too.
    if (callLog) callLog->Record("EnableRagdoll", {static_cast<double>(e), on, collisionGroup});
    if (auto* r = Record(e)) {
        r->ragdoll = on;
        r->collisionGroup = collisionGroup;
    }
}

void HeadlessBodies::RemoveRagdoll(EntityHandle e) {
    if (auto* r = Record(e)) {
        // Friction, damping, collision group and the other settings stay in the record and hold
        // again if the ragdoll is enabled later.
        r->ragdoll = false;
        r->jointVelocities.clear();
    }
}

void HeadlessBodies::SetRagdollFriction(EntityHandle e, double friction) {
    if (auto* r = Record(e)) r->friction = friction;
}
void HeadlessBodies::SetRagdollCollisionGroup(EntityHandle e, int group) {
    if (auto* r = Record(e)) r->collisionGroup = group;
}
void HeadlessBodies::SetRagdollLinearDamping(EntityHandle e, double damping) {
    if (callLog) callLog->Record("SetRagdollLinearDamping", {static_cast<double>(e), damping});
    if (auto* r = Record(e)) r->linearDamping = damping;
}
void HeadlessBodies::SetRagdollAngularDamping(EntityHandle e, double damping) {
    if (callLog) callLog->Record("SetRagdollAngularDamping", {static_cast<double>(e), damping});
    if (auto* r = Record(e)) r->angularDamping = damping;
}
void HeadlessBodies::SetRagdollMovedByExplosions(EntityHandle e, bool on) {
    if (auto* r = Record(e)) r->movedByExplosions = on;
}

void HeadlessBodies::RagdollSelfExplosion(EntityHandle e, Vec3 at, double strength, double range) {
    // Each call adds an entry, so repeated explosions can be counted.
    if (auto* r = Record(e)) r->selfExplosions.push_back({at, strength, range});
}

bool HeadlessBodies::IsPinned(EntityHandle e) const {
    const RagdollState* r = Ragdoll(e);
    return r && r->pinned;
}

void HeadlessBodies::SetPinned(EntityHandle e, bool on) {
    if (auto* r = Record(e)) r->pinned = on;
}

EntityHandle HeadlessBodies::MakeGib(EntityHandle e, int collisionGroup, const std::optional<std::string>& model) {
    const EntityState* s = store_.Find(e);
    if (!s || gibsFail_) return NoEntity;
    const EntityState old = *s;  // adding may move the store's entries
    auto added = store_.Add(old.type, model.value_or(old.resource));
    EntityState& g = added.state;
    // These are copied one by one, so the gib takes neither the old entity's velocity nor its pawn
    // from here.
    g.pos = old.pos, g.rot = old.rot, g.quat = old.quat, g.yaw = old.yaw, g.scale = old.scale;
    g.name = old.name;
    g.inWorld = true;
    // The handle has just been added to the store, so the entry is made directly, without the
    // check in Record.
    RagdollState& r = entities_[added.handle];
    r.ragdoll = true;
    r.collisionGroup = collisionGroup;
    r.gibOf = e;
    return added.handle;
}

std::optional<Vec3> HeadlessBodies::GetVelocitiesFromJoint(EntityHandle e, int joint) const {
    const RagdollState* r = Ragdoll(e);
    const ModelInfo* m = ModelOf(e);
    if (!r || !r->ragdoll || !m || joint < 0 || static_cast<std::size_t>(joint) >= m->joints.size())
        return std::nullopt;
    auto it = r->jointVelocities.find(joint);
    // A ragdoll joint that was never given a velocity answers with a default Vec3. No value at all
    // means no ragdoll or no such joint.
    return it == r->jointVelocities.end() ? Vec3{} : it->second;
}

void HeadlessBodies::ApplyVelocitiesToJoint(EntityHandle e, int joint, Vec3 velocity) {
    const ModelInfo* m = ModelOf(e);
    if (!m || joint < 0 || static_cast<std::size_t>(joint) >= m->joints.size() || !IsFinite(velocity)) return;
    // Record cannot give null here, since ModelOf has already found the entity in the store. The
    // velocity is kept even while the entity is no ragdoll, but GetVelocitiesFromJoint answers
    // only once it is one.
    Record(e)->jointVelocities[joint] = velocity;
}

void HeadlessBodies::ApplyVelocitiesToAllJoints(EntityHandle e, Vec3 velocity) {
    const ModelInfo* m = ModelOf(e);
    if (!m || !IsFinite(velocity)) return;
    RagdollState* r = Record(e);
    // Walks the model's joints, so earlier values of single joints are overwritten.
    for (std::size_t j = 0; j < m->joints.size(); ++j) r->jointVelocities[static_cast<int>(j)] = velocity;
}

std::string HeadlessBodies::GetJointName(EntityHandle e, int joint) const {
    const ModelInfo* m = ModelOf(e);
    if (!m || joint < 0 || static_cast<std::size_t>(joint) >= m->joints.size()) return {};
    return m->joints[static_cast<std::size_t>(joint)].name;
}

void HeadlessBodies::EnableCollisionsToRagdoll(EntityHandle e, int joint, double minTime, double minStrength) {
    const ModelInfo* m = ModelOf(e);
    if (!m || joint < 0 || static_cast<std::size_t>(joint) >= m->joints.size()) return;
    // A second registration of the same joint replaces the first.
    Record(e)->boneReports[joint] = {minTime, minStrength};
}

int HeadlessBodies::BodyOf(EntityHandle e, int joint) {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        // Numbers are the index plus one, so the first body is 1 and 0 is never a body. Entries
        // are not removed or reordered, which keeps a number fixed once given.
        if (bodies_[i].entity == e && bodies_[i].joint == joint) return static_cast<int>(i) + 1;
    }
    bodies_.push_back({e, joint});
    return static_cast<int>(bodies_.size());
}

std::optional<BODY::BodyInfo> HeadlessBodies::GetHavokBodyInfo(int body) const {
    if (body < 1 || static_cast<std::size_t>(body) > bodies_.size()) return std::nullopt;
    const BodyInfo& b = bodies_[static_cast<std::size_t>(body) - 1];
    // A number outlives its entity, but stops answering once the store no longer holds it.
    if (!store_.Contains(b.entity)) return std::nullopt;
    return b;
}

int HeadlessBodies::GetJointFromHavokBody(EntityHandle e, int body) const {
    auto info = GetHavokBodyInfo(body);
    // Also -1 when the body belongs to another entity.
    return info && info->entity == e ? info->joint : -1;
}

void HeadlessBodies::RecreateRagdollIfNone(EntityHandle e) {
    // A body that is a ragdoll, or was given one already, keeps it.
    const RagdollState* had = Ragdoll(e);
    if (had && (had->ragdoll || had->recreated)) return;
    // A record that another setter made does not count as a ragdoll, so such an entity is marked
    // as well.
    if (RagdollState* r = Record(e)) r->recreated = true;
}

}  // namespace grim::headless
