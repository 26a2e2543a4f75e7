// The model catalogue: model files are assignment files of `m.Joints`, `m.Animations` and
// `m.Materials`; an entry that is not well formed is logged with its file and line and left out,
// and the rest of the file still loads.
#include "headless/ModelCatalogue.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"
#include "stock/Value.h"

namespace grim::headless {

namespace {

// Where one assignment's entries are reported.
struct Reporter {
    BadLineLog& log;
    const std::string& path;
    int line;
    void operator()(const std::string& what) const { log(path + ":" + std::to_string(line) + ": " + what); }
};

// Three numbers, each at most `bound` from 0.
std::optional<Vec3> ReadVec3(const Value& v, double bound) {
    const Table* t = v.AsTable();
    if (!t || !t->fields.empty() || t->list.size() != 3) return std::nullopt;
    for (const Value& n : t->list) {
        if (!n.IsNumber() || !(std::abs(n.AsNumber()) <= bound)) return std::nullopt;
    }
    return Vec3{t->list[0].AsNumber(), t->list[1].AsNumber(), t->list[2].AsNumber()};
}

// {"name", {x, y, z}} or {"name", {x, y, z}, ragdoll = true}
std::optional<ModelJoint> ReadJoint(const Value& v) {
    const Table* t = v.AsTable();
    if (!t || t->list.size() != 2 || !t->list[0].IsString() || t->list[0].AsString().empty()) return std::nullopt;
    auto offset = ReadVec3(t->list[1], kMaxModelOffset);
    if (!offset) return std::nullopt;
    ModelJoint j{t->list[0].AsString(), *offset, false};
    for (const auto& [key, value] : t->fields) {
        if (key != "ragdoll" || !value.IsBool()) return std::nullopt;
        j.ragdoll = value.AsBool();
    }
    return j;
}

// {length = seconds} or {length = seconds, velocity = {x, y, z}}
std::optional<ModelAnimation> ReadAnimation(const std::string& name, const Value& v) {
    const Table* t = v.AsTable();
    if (!t || !t->list.empty()) return std::nullopt;
    ModelAnimation a{name, 0, {}};
    for (const auto& [key, value] : t->fields) {
        if (key == "length" && value.IsNumber()) {
            a.length = value.AsNumber();
        } else if (const auto velocity = key == "velocity" ? ReadVec3(value, kMaxModelSpeed) : std::nullopt) {
            a.velocity = *velocity;
        } else {
            return std::nullopt;
        }
    }
    if (!(a.length > 0 && a.length <= kMaxAnimationLength)) return std::nullopt;
    return a;
}

// Each reader replaces what an earlier line of the same field gave.
void ReadJoints(ModelInfo& m, const Table& list, const Reporter& report) {
    m.joints.clear();
    for (std::size_t i = 0; i < list.list.size(); ++i) {
        auto j = ReadJoint(list.list[i]);
        if (!j) {
            report("joint " + std::to_string(i + 1) +
                   " is not {\"name\", {x, y, z}} (each within 1e6) with an optional ragdoll = true");
        } else if (m.JointIndex(j->name, false) >= 0) {
            report("joint " + QuoteString(j->name) + " given twice");
        } else if (m.joints.size() >= kMaxModelJoints) {
            report("more than " + std::to_string(kMaxModelJoints) + " joints");
            return;
        } else {
            m.joints.push_back(std::move(*j));
        }
    }
    if (!list.fields.empty()) report("joints are a list; named entries are left out");
}

void ReadAnimations(ModelInfo& m, const Table& named, const Reporter& report) {
    m.animations.clear();
    if (!named.list.empty()) report("animations are named (name = {length = seconds}); unnamed ones are left out");
    for (const auto& [name, value] : named.fields) {
        auto a = ReadAnimation(name, value);
        if (!a) {
            report("animation " + name +
                   " is not {length = seconds above 0, at most 3600} with an optional velocity = {x, y, z} (each "
                   "within 1000)");
        } else if (m.animations.size() >= kMaxModelAnimations) {
            report("more than " + std::to_string(kMaxModelAnimations) + " animations");
            return;
        } else {
            m.animations.push_back(std::move(*a));
        }
    }
}

void ReadMaterials(ModelInfo& m, const Table& list, const Reporter& report) {
    m.materials.clear();
    for (std::size_t i = 0; i < list.list.size(); ++i) {
        const Value& v = list.list[i];
        if (!v.IsString() || v.AsString().empty()) {
            report("material " + std::to_string(i + 1) + " is not a name in quotes");
        } else if (m.HasMaterial(v.AsString())) {
            report("material " + QuoteString(v.AsString()) + " given twice");
        } else {
            m.materials.push_back(v.AsString());
        }
    }
    if (!list.fields.empty()) report("materials are a list; named entries are left out");
}

struct ModelField {
    const char* name;
    void (*read)(ModelInfo&, const Table&, const Reporter&);
};
constexpr ModelField kModelFields[] = {
    {"Joints", &ReadJoints}, {"Animations", &ReadAnimations}, {"Materials", &ReadMaterials}};

}  // namespace

int ModelInfo::JointIndex(const std::string& name, bool ragdollOnly) const {
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].name == name && (!ragdollOnly || joints[i].ragdoll)) return static_cast<int>(i);
    }
    return -1;
}

int ModelInfo::AnimationIndex(const std::string& name) const {
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (animations[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool ModelInfo::HasMaterial(const std::string& name) const {
    return std::find(materials.begin(), materials.end(), name) != materials.end();
}

const ModelInfo& ModelCatalogue::Find(const std::string& model) {
    static const ModelInfo kNone;
    if (!IsSafePathPart(model)) return kNone;
    auto it = models_.find(model);
    if (it == models_.end()) it = models_.emplace(model, Load(model)).first;
    return it->second;
}

ModelInfo ModelCatalogue::Load(const std::string& model) {
    const std::string path = "../Data/Models/" + model + ".model";
    auto text = ReadWholeFile(fs_, sys_, path);
    if (!text) return {};
    return ReadModel(*text, path, [this](const std::string& msg) { sys_.Log(msg); });
}

ModelInfo ReadModel(std::string_view text, const std::string& path,
                    const std::function<void(const std::string&)>& log) {
    ModelInfo m;
    BadLineLog bad(log, path);
    for (const Assignment& a : ReadAssignments(text, path, bad.Sink())) {
        const Reporter report{bad, path, a.line};
        if (a.record != "m") {
            report("only fields of m are read here");
            continue;
        }
        const auto* f = std::find_if(std::begin(kModelFields), std::end(kModelFields),
                                     [&](const ModelField& mf) { return a.field == mf.name; });
        if (f == std::end(kModelFields)) {
            report("no model field " + a.field + " (Joints, Animations, Materials)");
            continue;
        }
        const Table* t = a.value.AsTable();
        if (!t) {
            report("m." + a.field + " is not a table");
            continue;
        }
        f->read(m, *t, report);
    }
    return m;
}

}  // namespace grim::headless
