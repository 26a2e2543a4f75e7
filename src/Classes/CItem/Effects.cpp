// CItem's effects and sounds as the template defines them: particle effects by their local
// names (`ParticlesDefinitions`) and named sounds (`SoundsDefinitions`) of `s_SubClass`.
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Main/Session.h"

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
    if (const Table* defs = SubTable(s_SubClass, "ParticlesDefinitions")) {
        if (const Table* def = defs->Get(effect).AsTable()) {
            if (def->Get("pfx").IsString()) name = def->Get("pfx").AsString();
            if (const Value& sc = def->Get("scale"); sc.IsNumber() && std::isfinite(sc.AsNumber())) scale = sc.AsNumber();
            if (Vec3 off; FromValue(def->Get("offset"), off)) pos = {Pos.x + off.x, Pos.y + off.y, Pos.z + off.z};
        }
    }
    return S().AddPFX(name, scale, pos);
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
