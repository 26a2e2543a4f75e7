// ENTITY of the headless engine: a call on a released or unknown handle reaches nothing.
#include "headless/HeadlessEntity.h"

namespace grim::headless {

EntityHandle HeadlessEntity::Create(int type, const std::string& resource) { return store_.Add(type, resource).handle; }
void HeadlessEntity::Release(EntityHandle e) { store_.Remove(e); }
bool HeadlessEntity::Exists(EntityHandle e) const { return store_.Contains(e); }

void HeadlessEntity::SetPosition(EntityHandle e, Vec3 p) {
    if (auto* s = store_.Find(e)) s->pos = p;
}
Vec3 HeadlessEntity::GetPosition(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s ? s->pos : Vec3{};
}
void HeadlessEntity::SetRotation(EntityHandle e, Vec3 euler) {
    if (auto* s = store_.Find(e)) s->rot = euler;
}
Vec3 HeadlessEntity::GetRotation(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s ? s->rot : Vec3{};
}
void HeadlessEntity::SetVelocity(EntityHandle e, Vec3 v) {
    if (auto* s = store_.Find(e)) s->vel = v;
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
bool HeadlessEntity::IsDrawEnabled(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s && s->visible;
}
void HeadlessEntity::EnableGunPass(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->gunPass = on;
}
void HeadlessEntity::RemoveFromIntersectionSolver(EntityHandle e) {
    if (auto* s = store_.Find(e)) s->inTracer = false;
}
void HeadlessEntity::RemoveRagdollFromIntersectionSolver(EntityHandle e) {
    if (auto* s = store_.Find(e)) s->inTracer = false;
}
void HeadlessEntity::AddToIntersectionSolver(EntityHandle e) {
    if (auto* s = store_.Find(e)) s->inTracer = true;
}
bool HeadlessEntity::IsInIntersectionSolver(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s && s->inTracer;
}
void HeadlessEntity::ReloadDecalSystem() { ++decalReloads_; }
void HeadlessEntity::EnableDeathZoneTest(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->deathZoneTest = on;
}
void HeadlessEntity::PO_SetMovedByExplosions(EntityHandle e, bool on) {
    if (auto* s = store_.Find(e)) s->movedByExplosions = on;
}

}  // namespace grim::headless
