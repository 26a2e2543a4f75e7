// CItem's effects and sounds as the template defines them: particle effects by their local
// names (`ParticlesDefinitions`), placed or bound to joints (`bindFX`), blood, and named sounds
// (`SoundsDefinitions`) of `s_SubClass`.
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Main/GameContext.h"
#include "stock/BindFX.h"
#include "stock/BloodDrops.h"

namespace grim {

namespace {

const Table* SubTable(const Value& subClass, const char* key) {
    const Table* sub = subClass.AsTable();
    return sub ? sub->Get(key).AsTable() : nullptr;
}

// The sample of a sound definition: a text, or the first text of a list or of its `samples`.
const std::string* SampleOf(const Value& def) {
    if (def.IsString()) return &def.AsString();
    const Table* t = def.AsTable();
    if (!t) return nullptr;
    const Value& list = t->Get("samples").IsTable() ? t->Get("samples") : def;
    const Table* l = list.AsTable();
    if (l && l->Length() > 0 && l->At(1).IsString()) return &l->At(1).AsString();
    return nullptr;
}

}  // namespace

EntityHandle CItem::AddPFX(const std::string& effect, double scale, Vec3 pos) {
    if (disablePFX || !HasContext()) return NoEntity;
    std::string name = effect;
    const auto& defs = sub_->common->ParticlesDefinitions;
    if (auto it = defs.find(effect); it != defs.end()) {
        const ParticleDefinition& d = it->second;
        name = d.pfx;
        if (d.scale) scale = *d.scale;
        if (d.offset) pos = {Pos.x + d.offset->x, Pos.y + d.offset->y, Pos.z + d.offset->z};
        // A joint the model lacks leaves the effect where the definition put it.
        if (d.joint && _Entity != NoEntity) {
            const int j = S().E.mdl->GetJointIndex(_Entity, *d.joint);
            if (j >= 0) pos = S().E.mdl->GetJointPos(_Entity, j);
        }
    }
    return S().AddPFX(name, scale, pos);
}

EntityHandle CItem::BindFX(const std::string& name, double scale, const std::string& joint, Vec3 offset,
                           std::optional<Vec3> childOffset) {
    if (!HasContext() || _Entity == NoEntity) return NoEntity;
    std::string effect = name, at = joint;
    const auto& defs = sub_->common->ParticlesDefinitions;
    if (auto it = defs.find(name); it != defs.end()) {
        // The definition's values stand, absent ones too: no scale is 1, no joint the origin.
        const ParticleDefinition& d = it->second;
        effect = d.pfx;
        scale = d.scale.value_or(1);
        at = d.joint.value_or(std::string());
        if (d.offset) offset = *d.offset;
    }
    return grim::BindFX(S(), _Entity, effect, scale, at, offset, childOffset);
}

void CItem::BindTemplateFX() {
    for (const ItemBindFX& e : sub_->bindFX) BindFX(e.name, e.scale, e.joint, e.offset, e.childOffset);
}

void CItem::BloodFX(Vec3 at) {
    if (HasContext()) BloodDrops(S(), at);
}

bool CItem::HasSound(const std::string& name) const {
    const Table* defs = SubTable(s_SubClass, "SoundsDefinitions");
    return defs && !defs->Get(name).IsNil();
}

SoundHandle CItem::Snd3D(const std::string& name, Vec3 at) const {
    if (!HasContext()) return NoSound;
    const Table* defs = SubTable(s_SubClass, "SoundsDefinitions");
    const std::string* sample = defs ? SampleOf(defs->Get(name)) : nullptr;
    if (!sample) return NoSound;
    return S().E.sound->Play3D(*sample, at, 10, 50);
}

}  // namespace grim
