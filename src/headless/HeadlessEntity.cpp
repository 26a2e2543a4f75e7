// ENTITY of the headless engine: a call on a released or unknown handle reaches nothing, and
// neither does a PO_ setting on an entity without a pawn; a position or velocity that is not
// finite is refused.
#include "headless/HeadlessEntity.h"

#include <cmath>

#include "headless/Geometry.h"
#include "headless/HeadlessModels.h"
#include "platform/Codes.h"

namespace grim::headless {

namespace {

// The children a parent has room for at its first, as the store gives its light children.
constexpr std::size_t kChildRoom = 4;

struct BodyRay {
    int bodyType;
    double ray;
};
// The headless pawn is one sphere per body shape, sized as the engine's shapes are roughly.
constexpr BodyRay kBodyRays[] = {
    {BodyTypes::Default, 0.6},
    {BodyTypes::Simple, 0.5},
    {BodyTypes::Fatter, 0.8},
    {BodyTypes::DefaultSweep, 0.6},
    {BodyTypes::FromMesh, 0.5},
    {BodyTypes::FromMeshNonConvex, 0.5},
    {BodyTypes::FromMeshNotCentered, 0.5},
    {BodyTypes::SphereSweep, 0.5},
    {BodyTypes::FatterSweep, 0.8},
    {BodyTypes::FromMeshSweep, 0.5},
    {BodyTypes::FromRagdoll, 0.6},
    {BodyTypes::Player, 0.9},
};

// Sounds and effects start light (headless/EntityStore.h); a named one is a full entity at once.
bool StartsLight(int type, const std::string& name) {
    return (type == ETypes::Sound || type == ETypes::ParticleFX) && name.empty();
}

}  // namespace

HeadlessEntity::HeadlessEntity(EntityStore& store, const HeadlessModels& mdl, const LevelGeometry& geometry)
    : store_(store), mdl_(mdl), physics_(geometry), motion_(store, geometry) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) { trails_.erase(e); });
}

EntityHandle HeadlessEntity::Create(int type, const std::string& resource) {
    if (StartsLight(type, {})) return store_.AddLight(type, resource, 1);
    return store_.Add(type, resource).handle;
}

EntityHandle HeadlessEntity::Create(int type, const std::string& resource, const std::string& name, double scale) {
    if (StartsLight(type, name)) return store_.AddLight(type, resource, scale);
    auto [e, s] = store_.Add(type, resource);
    s.name = name;
    if (std::isfinite(scale) && scale > 0) s.scale = scale;
    return e;
}

void HeadlessEntity::Release(EntityHandle e) {
    store_.Remove(e);
}
bool HeadlessEntity::Exists(EntityHandle e) const {
    return store_.IsLive(e);
}

void HeadlessEntity::SetPosition(EntityHandle e, Vec3 p) {
    if (LightRecord* r = store_.FindLight(e)) {
        if (!IsFinite(p)) return;
        // Kept until the parent's next step moves it, as a full child's is.
        r->pos = p;
        r->posStep = steps_;
        return;
    }
    if (auto* s = store_.Find(e); s && IsFinite(p)) {
        s->pos = p;
        store_.SyncBody(*s);
    }
}
Vec3 HeadlessEntity::GetPosition(EntityHandle e) const {
    if (LightRecord* r = store_.FindLight(e)) return LightPosition(*r);
    const auto* s = store_.Find(e);
    return s ? s->pos : Vec3{};
}

void HeadlessEntity::SetRotation(EntityHandle e, Vec3 euler) {
    auto* s = store_.Find(e);
    if (!s || !IsFinite(euler)) return;
    s->rot = euler;
    s->quat = EulerQuat(euler);
    s->yaw = YawOf(s->quat);
}
Vec3 HeadlessEntity::GetRotation(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s ? s->rot : Vec3{};
}

void HeadlessEntity::SetOrientation(EntityHandle e, double yaw) {
    auto* s = store_.Find(e);
    if (!s || !std::isfinite(yaw)) return;
    s->yaw = yaw;
    s->quat = YawQuat(yaw);
    s->rot = {0, yaw, 0};
}
double HeadlessEntity::GetOrientation(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s ? s->yaw : 0;
}

void HeadlessEntity::SetQuaternion(EntityHandle e, Quat q) {
    auto* s = store_.Find(e);
    if (!s || !Normalize(q)) return;
    s->quat = q;
    s->yaw = YawOf(q);
    s->rot = EulerOf(q);
}
Quat HeadlessEntity::GetQuaternion(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s ? s->quat : Quat{};
}

void HeadlessEntity::SetVelocity(EntityHandle e, Vec3 v) {
    auto* s = store_.Find(e);
    if (!s || !IsFinite(v)) return;
    s->vel = v;
    if (s->po)
        s->po->bodyVelocity = v;
    else
        motion_.VelocitySet(e);
}
Vec3 HeadlessEntity::GetVelocity(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s ? s->vel : Vec3{};
}
void HeadlessEntity::SetScale(EntityHandle e, double scale) {
    if (auto* s = store_.Find(e)) s->scale = scale;
}
void HeadlessEntity::EnableDraw(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->visible = on;
}
void HeadlessEntity::EnableDraw(EntityHandle e, bool on, bool withChildren) {
    auto* s = store_.Find(e);
    if (!s) return;
    s->visible = on;
    if (!withChildren) return;
    // Children form a tree (a child has one parent), so the walk ends; a copy of the list, as
    // the store may move while it is walked.
    std::vector<EntityHandle> todo = s->children;
    while (!todo.empty()) {
        auto* c = store_.Find(todo.back());
        todo.pop_back();
        if (!c) continue;
        c->visible = on;
        todo.insert(todo.end(), c->children.begin(), c->children.end());
    }
}
bool HeadlessEntity::IsDrawEnabled(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s && s->visible;
}
void HeadlessEntity::EnableGunPass(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->gunPass = on;
}
void HeadlessEntity::RemoveFromIntersectionSolver(EntityHandle e) {
    SetInTracer(e, false);
}
void HeadlessEntity::RemoveRagdollFromIntersectionSolver(EntityHandle e) {
    SetInTracer(e, false);
}
void HeadlessEntity::AddToIntersectionSolver(EntityHandle e) {
    SetInTracer(e, true);
}
void HeadlessEntity::SetInTracer(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) {
        s->inTracer = on;
        store_.SyncBody(*s);
    }
}
bool HeadlessEntity::IsInIntersectionSolver(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s && s->inTracer;
}
void HeadlessEntity::ReloadDecalSystem() {
    ++decalReloads_;
}
void HeadlessEntity::EnableDeathZoneTest(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->deathZoneTest = on;
    store_.List(e, WorkList::DeathZoneTests, on);
}
void HeadlessEntity::PO_SetMovedByExplosions(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->movedByExplosions = on;
}
void HeadlessEntity::EnableNetworkSynchronization(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->networkSync = on;
}

// ---- children ----

Vec3 HeadlessEntity::ChildPosition(const EntityState& parent, EntityHandle parentHandle, int joint, Vec3 offset) const {
    // The parent's origin needs no look-up of its model.
    const Vec3 at = joint < 0 ? parent.pos : mdl_.GetJointPos(parentHandle, joint);
    return at + TurnByHeading(parent, offset);
}

Vec3 HeadlessEntity::ChildPosition(const EntityState& parent, EntityHandle parentHandle,
                                   const EntityState& child) const {
    return ChildPosition(parent, parentHandle, child.parentJoint, child.childOffset);
}

Vec3 HeadlessEntity::LightPosition(LightRecord& r) const {
    if (r.parent == NoEntity) return r.pos;
    const EntityState* p = store_.FindFull(r.parent);
    if (!p || p->pose.step <= r.posStep) return r.pos;
    // Where ChildPosition put it at that step, from the parent as it stood then: the same sums
    // over the same numbers.
    const EntityState::Pose& pose = p->pose;
    Vec3 at = pose.pos;
    if (r.parentJoint >= 0) {
        const Vec3 local = HeadlessModels::JointPoint(*p->model, pose.clockIndex, pose.clockTime, r.parentJoint, {});
        at = pose.pos + TurnByCosSin(pose.cos, pose.sin, local * pose.scale);
    }
    r.pos = at + TurnByCosSin(pose.cos, pose.sin, r.childOffset);
    r.posStep = pose.step;
    return r.pos;
}

void HeadlessEntity::TakePose(EntityHandle e, EntityState& s) {
    // A parent with a child on a joint had its model found when the child was bound; one bound
    // at its origin may have none yet.
    if (!s.model) (void)mdl_.GetJointPos(e, -1);
    (void)TurnByHeading(s, {});  // the heading's cosine and sine, up to date
    EntityState::Pose& pose = s.pose;
    pose.step = steps_;
    pose.pos = s.pos;
    pose.cos = s.turnCos, pose.sin = s.turnSin;
    pose.scale = s.scale;
    const AnimClock* clock = mdl_.ClockOf(s);
    pose.clockIndex = clock ? clock->index : -1;
    pose.clockTime = clock ? clock->time : 0;
}

void HeadlessEntity::RegisterChild(EntityHandle parent, EntityHandle child, bool keep, int joint) {
    EntityState* p = store_.Find(parent);
    // A sound stays light bound; an effect bound stops burning and is made full for it.
    if (LightRecord* r = store_.FindLight(child); r && r->type == ETypes::Sound) {
        if (!p) return;
        store_.SetLightParent(*r, parent, p);
        r->parentJoint = joint < 0 ? -1 : joint;
        if (!keep) r->childOffset = {};
        r->pos = ChildPosition(*p, parent, r->parentJoint, r->childOffset);
        r->posStep = steps_;
        return;
    }
    EntityState* c = store_.Find(child);
    if (!p || !c || parent == child) return;
    // A child may not become its own ancestor: the chain above the parent is free of cycles, so
    // the walk ends.
    for (const EntityState* a = p; a; a = store_.Find(a->parent)) {
        if (a->parent == child) return;
    }
    if (EntityState* old = store_.Find(c->parent)) std::erase(old->children, child);
    c->parent = parent;
    c->parentState = p;
    store_.List(child, WorkList::Children, true);
    c->parentJoint = joint < 0 ? -1 : joint;
    if (!keep) c->childOffset = {};
    if (p->children.capacity() == 0) p->children.reserve(kChildRoom);
    p->children.push_back(child);
    c->pos = ChildPosition(*p, parent, *c);
    store_.SyncBody(*c);
}

void HeadlessEntity::UnregisterChild(EntityHandle parent, EntityHandle child) {
    if (LightRecord* r = store_.FindLight(child)) {
        if (r->parent != parent || parent == NoEntity) return;
        (void)LightPosition(*r);  // it stays where the last step put it
        store_.SetLightParent(*r, NoEntity, nullptr);
        r->parentJoint = -1;
        return;
    }
    EntityState* c = store_.Find(child);
    if (!c || c->parent != parent || parent == NoEntity) return;
    if (EntityState* p = store_.Find(parent)) std::erase(p->children, child);
    c->parent = NoEntity;
    c->parentState = nullptr;
    c->parentJoint = -1;
    store_.List(child, WorkList::Children, false);
}

void HeadlessEntity::UnregisterAllChildren(EntityHandle parent) {
    const EntityState* p = store_.Find(parent);
    if (!p) return;
    // Each release changes the parent's list: it is copied first.
    const std::vector<EntityHandle> children = p->children;
    for (EntityHandle c : children) UnregisterChild(parent, c);
}

void HeadlessEntity::ComputeChildMatrix(EntityHandle child, EntityHandle parent, int joint) {
    EntityState* c = store_.Find(child);
    const EntityState* p = store_.Find(parent);
    if (!c || !p) return;
    c->childOffset = TurnByYaw(c->pos - mdl_.GetJointPos(parent, joint), -p->yaw);
}

Vec3 HeadlessEntity::GetWorldPosition(EntityHandle e) const {
    const EntityState* s = store_.Find(e);
    if (!s) return {};
    // Up the chain of parents, each link adding the joint's place on its parent and the offset
    // turned by the parent's heading, to the position of the topmost.
    Vec3 sum;
    for (;;) {
        const EntityState* p = store_.Find(s->parent);
        if (!p) return sum + s->pos;
        sum = sum + (ChildPosition(*p, s->parent, *s) - p->pos);
        s = p;
    }
}

void HeadlessEntity::Step(double delta) {
    ++steps_;
    const bool moves = std::isfinite(delta) && delta > 0;
    std::vector<EntityHandle>& work = stepWork_;
    work.clear();
    // A player's pawn (made by CreatePlayer) is the player controller's to move.
    if (moves) {
        for (const ListedEntity& b : store_.Listed(WorkList::Bodies)) {
            EntityState& s = *b.state;
            if (s.po && s.bodyEnabled && s.inWorld && !s.pawn && !s.po->pinned && s.parent == NoEntity) {
                physics_.Move(s, *s.po, delta);
                store_.SyncBody(s);
            }
        }
        motion_.Step(delta);
    }
    // The children of the roots follow them; a child's own children are walked after, top down,
    // so that a child of a child follows where its parent has just been put.
    for (const ListedEntity& c : store_.Listed(WorkList::Children)) {
        EntityState& s = *c.state;
        const EntityState* p = s.parentState;
        if (!p || p->parent != NoEntity) continue;
        s.pos = ChildPosition(*p, s.parent, s);
        store_.SyncBody(s);
        if (!s.children.empty()) work.push_back(c.handle);
    }
    while (!work.empty()) {
        const EntityHandle e = work.back();
        work.pop_back();
        const EntityState* p = store_.FindFull(e);
        if (!p) continue;
        for (EntityHandle ch : p->children) {
            if (EntityState* c = store_.FindFull(ch)) {
                c->pos = ChildPosition(*p, e, *c);
                store_.SyncBody(*c);
                if (!c->children.empty()) work.push_back(ch);
            }
        }
    }
    // Light children are not walked: their parents' poses are taken, once each, where every
    // parent stands now, and a child reads its place from them when asked.
    for (const ListedEntity& p : store_.Listed(WorkList::LightParents)) {
        if (p.state->lightChildren != 0) TakePose(p.handle, *p.state);
    }
}

void HeadlessEntity::AttachTrailToBones(EntityHandle trail, EntityHandle model,
                                        const std::vector<std::string>& joints) {
    if (store_.Contains(trail)) trails_[trail] = {model, joints};
}

const TrailBinding* HeadlessEntity::Trail(EntityHandle e) const {
    auto it = trails_.find(e);
    return it == trails_.end() ? nullptr : &it->second;
}

// ---- pawns ----

double HeadlessEntity::SphereRayOf(int bodyType) {
    for (const BodyRay& b : kBodyRays) {
        if (b.bodyType == bodyType) return b.ray;
    }
    return SphereRayOf(BodyTypes::Default);
}

PhysicsPawn HeadlessEntity::MakePawn(int bodyType, double scale, int collisionGroup) {
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    PhysicsPawn po;
    po.bodyType = bodyType;
    po.scale = scale;
    po.collisionGroup = collisionGroup;
    po.sphereRay = SphereRayOf(bodyType) * scale;
    return po;
}

void HeadlessEntity::PO_Create(EntityHandle e, int bodyType, double scale, int collisionGroup) {
    if (auto* s = store_.Find(e)) {
        s->po = MakePawn(bodyType, scale, collisionGroup);
        s->bodyEnabled = true;  // a new body starts on
        store_.List(e, WorkList::Bodies, true);
        store_.SyncBody(*s);  // a body made again keeps its place in the list
    }
}

PhysicsPawn* HeadlessEntity::FindPawn(EntityHandle e) {
    auto* s = store_.Find(e);
    return s && s->po ? &*s->po : nullptr;
}

const PhysicsPawn* HeadlessEntity::Pawn(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s && s->po ? &*s->po : nullptr;
}

bool HeadlessEntity::PO_Exist(EntityHandle e) const {
    return Pawn(e) != nullptr;
}

double HeadlessEntity::PO_GetMaxSphereRay(EntityHandle e) const {
    const PhysicsPawn* po = Pawn(e);
    return po ? po->sphereRay : 0;
}

void HeadlessEntity::PO_SetMass(EntityHandle e, double mass) {
    if (auto* po = FindPawn(e)) po->mass = mass;
}
void HeadlessEntity::PO_SetFriction(EntityHandle e, double friction) {
    if (auto* po = FindPawn(e)) po->friction = friction;
}
void HeadlessEntity::PO_SetRestitution(EntityHandle e, double restitution) {
    if (auto* po = FindPawn(e)) po->restitution = restitution;
}
void HeadlessEntity::PO_SetMonsterType(EntityHandle e) {
    if (auto* po = FindPawn(e)) po->monsterType = true;
}
void HeadlessEntity::PO_SetPinned(EntityHandle e, bool on) {
    if (auto* po = FindPawn(e)) po->pinned = on;
}
void HeadlessEntity::PO_Activate(EntityHandle e, bool on) {
    if (auto* po = FindPawn(e)) po->active = on;
}
void HeadlessEntity::PO_Move(EntityHandle e, Vec3 velocity) {
    // A velocity that is not finite would poison the integration of later steps.
    if (auto* po = FindPawn(e); po && IsFinite(velocity)) po->velocity = velocity;
}
void HeadlessEntity::PO_SetMonsterMovementConst(EntityHandle e, double havokInfluence, bool dontCheckFloors) {
    if (auto* po = FindPawn(e)) po->havokInfluence = havokInfluence, po->dontCheckFloors = dontCheckFloors;
}
void HeadlessEntity::PO_SetSightParams(EntityHandle e, double distance, double distance360, double angle,
                                       double pitch) {
    if (auto* po = FindPawn(e)) po->sight = PhysicsPawn::Sight{distance, distance360, angle, pitch};
}
Vec3 HeadlessEntity::PO_GetPawnFloorPos(EntityHandle e) const {
    const auto* s = store_.Find(e);
    if (!s) return {};
    if (!s->po) return s->pos;
    return {s->pos.x, s->pos.y - s->po->sphereRay, s->pos.z};
}
ENTITY::PawnPlace HeadlessEntity::PO_GetPawnPlace(EntityHandle e) const {
    // One look-up for the three answers; it makes a light record full, as PO_GetPawnFloorPos does.
    const auto* s = store_.Find(e);
    if (!s) return {};
    if (!s->po) return {false, s->pos, s->pos};
    return {true, s->pos, {s->pos.x, s->pos.y - s->po->sphereRay, s->pos.z}};
}
void HeadlessEntity::PO_EnableGravity(EntityHandle e, bool on) {
    if (PhysicsPawn* po = FindPawn(e)) {
        po->gravity = on;
    } else {
        motion_.EnableGravity(e, on);
    }
}

void HeadlessEntity::PO_SetFlying(EntityHandle e, bool on) {
    if (auto* po = FindPawn(e)) po->flying = on;
}

void HeadlessEntity::SetSynchroString(EntityHandle e, const std::string& s) {
    if (EntityState* st = store_.Find(e)) st->synchro = s;
}

std::string HeadlessEntity::GetSynchroString(EntityHandle e) const {
    const EntityState* st = store_.Find(e);
    return st ? st->synchro : std::string();
}

const std::string& HeadlessEntity::GetName(EntityHandle e) const {
    static const std::string none;
    if (store_.FindLight(e)) return none;
    const EntityState* s = store_.Find(e);
    if (!s) return none;
    return s->mapEntity ? s->resource : s->name;
}

bool HeadlessEntity::PO_IsEnabled(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s && s->bodyEnabled;
}

void HeadlessEntity::PO_Enable(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->bodyEnabled = on;
}

Vec3 HeadlessEntity::PO_GetPawnHeadPos(EntityHandle e) const {
    const auto* s = store_.Find(e);
    if (!s) return {};
    return {s->pos.x, s->pos.y + kHeadHeight, s->pos.z};
}

Vec3 HeadlessEntity::GetCenter(EntityHandle e) const {
    const auto* s = store_.Find(e);
    if (!s) return {};
    // A player's pawn stands on its position; an actor's pawn reaches a sphere's ray below it.
    if (s->pawn) return {s->pos.x, s->pos.y + kHeadHeight / 2, s->pos.z};
    if (!s->po) return s->pos;
    return {s->pos.x, s->pos.y + (kHeadHeight - s->po->sphereRay) / 2, s->pos.z};
}

void HeadlessEntity::PO_SetPawnHeadPos(EntityHandle e, Vec3 head) {
    auto* s = store_.Find(e);
    if (!s || !std::isfinite(head.x) || !std::isfinite(head.y) || !std::isfinite(head.z)) return;
    s->pos = {head.x, head.y - kHeadHeight, head.z};
    store_.SyncBody(*s);
}

void HeadlessEntity::KillAllChildren(EntityHandle e, std::optional<int> type) {
    const EntityState* p = store_.Find(e);
    if (!p) return;
    // Removing a child changes the parent's list: the matching ones are taken first.
    std::vector<EntityHandle> doomed;
    for (EntityHandle c : p->children) {
        const std::optional<int> t = store_.TypeOf(c);
        if (t && (!type || *t == *type)) doomed.push_back(c);
    }
    for (EntityHandle c : doomed) store_.Remove(c);
}

void HeadlessEntity::KillAllChildrenByName(EntityHandle e, const std::string& name) {
    const EntityState* p = store_.Find(e);
    if (!p) return;
    std::vector<EntityHandle> doomed;
    for (EntityHandle c : p->children) {
        // A light record has no name of its own.
        const EntityState* cs = store_.FindFull(c);
        if (cs ? cs->name == name : store_.IsLive(c) && name.empty()) doomed.push_back(c);
    }
    for (EntityHandle c : doomed) store_.Remove(c);
}

int HeadlessEntity::EnableCollisionsToAll(bool on, double minFrequency, double minStrength, double minMass,
                                          double maxMass, double percent) {
    if (callLog) callLog->Record("EnableCollisionsToAll", {on, minFrequency, minStrength, minMass, maxMass, percent});
    return 0;  // the headless map has no physical meshes
}

}  // namespace grim::headless
