// MDL of the headless engine: a model lacking an animation or joint answers as the contract says
// for one (a negative index, a length and time of 0, the entity's origin).
#include "headless/HeadlessModels.h"

#include <algorithm>
#include <cmath>

#include "headless/Geometry.h"

namespace grim::headless {

namespace {

void Advance(AnimClock& c, double delta) {
    const double step = delta * c.scale;
    if (!std::isfinite(step)) return;
    if (!c.loop) {
        c.time = std::clamp(c.time + step, 0.0, c.length);
        return;
    }
    // The step is reduced first, so that a huge one cannot overflow the sum. The remainders of
    // the usual frame, a step shorter than the length and a sum within twice the length, are
    // taken without fmod: they are exact (x - length has no rounding for x within [length,
    // 2 length]), so they equal fmod's to the bit.
    const double L = c.length;
    const double sum = c.time + (std::abs(step) < L ? step : std::fmod(step, L));
    double t;
    if (sum >= 0 && sum < L) {
        t = sum;
    } else if (sum >= L && sum < 2 * L) {
        t = sum - L;
    } else {
        t = std::fmod(sum, L);
    }
    if (t < 0) t += L;
    if (t >= c.length) t = 0;  // a tiny negative time rounded up to the length
    c.time = t;
}

}  // namespace

HeadlessModels::HeadlessModels(EntityStore& store, const FS& fs, SYSTEM& sys) : store_(store), catalogue_(fs, sys) {
    store_.OnRelease([this](EntityHandle e, const EntityState& s) {
        if (!s.modelRecord && s.animClock < 0) return;
        // The state is read by the listeners after this one: it must not point to the record or
        // the clock.
        if (const int slot = s.animClock; slot >= 0) {
            const auto at = static_cast<std::size_t>(slot);
            EntityState* gone = clockStates_[at];
            clocks_[at] = clocks_.back();
            clockStates_[at] = clockStates_.back();
            clockStates_[at]->animClock = slot;
            clocks_.pop_back();
            clockStates_.pop_back();
            gone->animClock = -1;
        }
        if (!s.modelRecord) return;
        entities_.erase(e);
        if (EntityState* live = store_.Find(e)) live->modelRecord = nullptr;
    });
}

const ModelInfo* HeadlessModels::ModelOf(EntityHandle e) const {
    EntityState* s = store_.Find(e);
    return s ? &ModelOf(*s) : nullptr;
}

const ModelInfo& HeadlessModels::ModelOf(EntityState& s) const {
    // An entity's resource never changes, nor does the catalogue's entry for it.
    if (!s.model) s.model = &catalogue_.Find(s.resource);
    return *s.model;
}

const HeadlessModels::PerEntity* HeadlessModels::Find(EntityHandle e) const {
    const EntityState* s = store_.Find(e);
    return s ? s->modelRecord : nullptr;
}

HeadlessModels::PerEntity* HeadlessModels::Record(EntityHandle e) {
    EntityState* s = store_.Find(e);
    if (!s) return nullptr;
    // The map's elements stay where they are until erased, with their entity.
    if (!s->modelRecord) s->modelRecord = &entities_[e];
    return s->modelRecord;
}

AnimClock& HeadlessModels::RunClock(EntityState& s) {
    if (s.animClock < 0) {
        s.animClock = static_cast<int>(clocks_.size());
        clocks_.emplace_back();
        clockStates_.push_back(&s);
    }
    return clocks_[static_cast<std::size_t>(s.animClock)];
}

int HeadlessModels::SetAnim(EntityHandle e, const std::string& anim, bool loop, double speed, double blend,
                            std::optional<int> movingCurve, const std::string& rotationMarker) {
    EntityState* s = store_.Find(e);
    if (!s) return -1;
    s->anim = anim;
    s->animLoop = loop;
    const ModelInfo& model = catalogue_.Find(s->resource);
    const int index = model.AnimationIndex(anim);
    PerEntity& r = *Record(e);
    r.lastStart = AnimStart{anim, loop, speed, blend, movingCurve, rotationMarker, index};
    // A model lacking the animation goes on with the one it plays.
    if (index < 0) return -1;
    RunClock(*s) = {index, 0, std::isfinite(speed) ? speed : 1, model.animations[index].length, loop};
    return index;
}

double HeadlessModels::GetAnimLength(EntityHandle e, int index) const {
    const ModelInfo* m = ModelOf(e);
    if (!m || index < 0 || static_cast<std::size_t>(index) >= m->animations.size()) return 0;
    return m->animations[index].length;
}

double HeadlessModels::GetAnimTime(EntityHandle e, int index) const {
    const EntityState* s = store_.Find(e);
    const AnimClock* c = s ? ClockOf(*s) : nullptr;
    return c && index >= 0 && c->index == index ? c->time : 0;
}

double HeadlessModels::GetAnimTimeScale(EntityHandle e, int index) const {
    const EntityState* s = store_.Find(e);
    const AnimClock* c = s ? ClockOf(*s) : nullptr;
    return c && index >= 0 && c->index == index ? c->scale : 0;
}

Vec3 HeadlessModels::GetAnimMovement(EntityHandle e, double span) const {
    EntityState* s = store_.Find(e);
    const AnimClock* clock = s ? ClockOf(*s) : nullptr;
    const ModelInfo* m = s ? &ModelOf(*s) : nullptr;
    if (!clock || !m || clock->index < 0 || static_cast<std::size_t>(clock->index) >= m->animations.size() ||
        !std::isfinite(span))
        return {};
    const AnimClock& c = *clock;
    if (!c.loop && (c.scale >= 0 ? c.time >= c.length : c.time <= 0)) return {};
    const Vec3 v = m->animations[c.index].velocity * (span * c.scale);
    return IsFinite(v) ? v : Vec3{};
}

void HeadlessModels::SetAnimTimeScale(EntityHandle e, int index, double scale) {
    const EntityState* s = store_.Find(e);
    if (!s || s->animClock < 0 || index < 0 || !std::isfinite(scale)) return;
    AnimClock& c = clocks_[static_cast<std::size_t>(s->animClock)];
    if (c.index == index) c.scale = scale;
}

void HeadlessModels::Step(double delta) {
    if (!std::isfinite(delta)) return;
    for (AnimClock& c : clocks_) Advance(c, delta);
}

int HeadlessModels::GetJointIndex(EntityHandle e, const std::string& name, bool ragdollOnly) const {
    const ModelInfo* m = ModelOf(e);
    return m ? m->JointIndex(name, ragdollOnly) : -1;
}

Vec3 HeadlessModels::GetJointPos(EntityHandle e, int joint) const {
    return TransformPointByJoint(e, joint, {});
}

Vec3 HeadlessModels::TransformPointByJoint(EntityHandle e, int joint, Vec3 offset) const {
    EntityState* s = store_.Find(e);
    if (!s) return {};
    const ModelInfo& m = ModelOf(*s);
    const AnimClock* c = ClockOf(*s);
    const Vec3 local = JointPoint(m, c ? c->index : -1, c ? c->time : 0, joint, offset);
    return s->pos + TurnByHeading(*s, local * s->scale);
}

Vec3 HeadlessModels::JointPoint(const ModelInfo& m, int clockIndex, double clockTime, int joint, Vec3 offset) {
    Vec3 local = offset;
    if (joint >= 0 && static_cast<std::size_t>(joint) < m.joints.size()) {
        // A joint with a track in the animation that plays stands where the track has it now.
        const JointTrack* track = nullptr;
        if (clockIndex >= 0 && static_cast<std::size_t>(clockIndex) < m.animations.size())
            track = m.animations[static_cast<std::size_t>(clockIndex)].TrackOf(joint);
        local = local + (track ? track->OffsetAt(clockTime) : m.joints[joint].offset);
    }
    return local;
}

void HeadlessModels::ApplyJointRotation(EntityHandle e, int joint, Vec3 angles) {
    if (PerEntity* r = Record(e)) r->look.jointRotations[joint] = angles;
}

void HeadlessModels::SetTexture(EntityHandle e, const std::string& texture, const std::string& replacement) {
    if (PerEntity* r = Record(e)) r->look.textures[texture] = replacement;
}

void HeadlessModels::CreateShadowMap(EntityHandle e, double shadow) {
    if (PerEntity* r = Record(e)) r->look.shadow = shadow;
}

void HeadlessModels::ResetMaterialSpecular(EntityHandle e) {
    if (PerEntity* r = Record(e)) {
        ++r->look.specularResets;
        r->look.specular.clear();
    }
}

void HeadlessModels::SetMaterialSpecular(EntityHandle e, const std::string& material,
                                         const std::array<double, 4>& values) {
    const ModelInfo* m = ModelOf(e);
    if (!m || !m->HasMaterial(material)) return;
    Record(e)->look.specular[material] = values;
}

void HeadlessModels::SetMaterialRefractFresnel(EntityHandle e, const std::string& material, double refract,
                                               double fresnel, Vec3 reflTint, Vec3 refrTint) {
    const ModelInfo* m = ModelOf(e);
    if (!m || !m->HasMaterial(material)) return;
    Record(e)->look.refractFresnel[material] = {refract, fresnel, reflTint, refrTint};
}

void HeadlessModels::SetMaterial(EntityHandle e, const std::string& material) {
    if (PerEntity* r = Record(e)) r->look.material = material;
}

void HeadlessModels::ReplaceMaterial(const std::string& material, const std::string& with) {
    replaced_[material] = with;
}

void HeadlessModels::EnableNormalMaps(EntityHandle e, bool on) {
    if (PerEntity* r = Record(e)) r->look.normalMaps = on;
}

void HeadlessModels::EnableMeshLighting(EntityHandle e, const std::string& mesh, bool on) {
    if (PerEntity* r = Record(e)) r->look.meshLighting[mesh] = on;
}

void HeadlessModels::SetHeadTrackRot(EntityHandle e, Vec3 rot) {
    if (!IsFinite(rot)) return;
    if (PerEntity* r = Record(e)) r->look.headTrackRot = rot;
}

const AnimClock* HeadlessModels::Clock(EntityHandle e) const {
    // An entity with a record but no animation running reads as a clock that never started.
    static const AnimClock kNotStarted;
    const EntityState* s = store_.Find(e);
    if (!s || !s->modelRecord) return nullptr;
    const AnimClock* c = ClockOf(*s);
    return c ? c : &kNotStarted;
}

const AnimStart* HeadlessModels::LastStart(EntityHandle e) const {
    const PerEntity* r = Find(e);
    return r && r->lastStart ? &*r->lastStart : nullptr;
}

const ModelLook* HeadlessModels::Look(EntityHandle e) const {
    const PerEntity* r = Find(e);
    return r ? &r->look : nullptr;
}

}  // namespace grim::headless
