// The model catalogue: model files are assignment files of `m.Joints`, `m.Animations` and
// `m.Materials`; an entry that is not well formed is logged with its file and line and left out,
// and the rest of the file still loads.
#include "headless/ModelCatalogue.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "headless/Geometry.h"
#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"
#include "stock/Value.h"

namespace grim::headless {

namespace {

// Where one assignment's entries are reported.
struct Reporter {
    // Both references are borrowed: a Reporter lives for one assignment's reading and must not
    // outlive the log or the path it was built from.
    BadLineLog& log;
    const std::string& path;
    int line;
    void operator()(const std::string& what) const { log(path + ":" + std::to_string(line) + ": " + what); }
};

// Three numbers, each at most `bound` from 0.
std::optional<Vec3> ReadVec3(const Value& v, double bound) {
    const Table* t = v.AsTable();
    // A table with any named entry is refused even when its list holds three values, so a stray
    // key is reported by the caller rather than dropped unseen.
    if (!t || !t->fields.empty() || t->list.size() != 3) return std::nullopt;
    for (const Value& n : t->list) {
        // Written as a negated "at most" so that NaN, for which every comparison is false, is
        // refused too; an infinity fails the bound itself.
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
        // An unknown key, or a ragdoll that is not true or false, refuses the whole joint, so a
        // misspelt key cannot pass as an ordinary joint.
        if (key != "ragdoll" || !value.IsBool()) return std::nullopt;
        j.ragdoll = value.AsBool();
    }
    return j;
}

// {length = seconds} or {length = seconds, velocity = {x, y, z}}
std::optional<ModelAnimation> ReadAnimation(const std::string& name, const Value& v) {
    const Table* t = v.AsTable();
    if (!t || !t->list.empty()) return std::nullopt;
    // Length starts at 0, which the range check after the loop refuses; an entry that gives no
    // length is thus left out without a test of its own.
    ModelAnimation a{name, 0, {}, {}};
    for (const auto& [key, value] : t->fields) {
        if (key == "length" && value.IsNumber()) {
            a.length = value.AsNumber();
        } else if (const auto velocity = key == "velocity" ? ReadVec3(value, kMaxModelSpeed) : std::nullopt) {
            a.velocity = *velocity;
        } else {
            return std::nullopt;
        }
    }
    // Checked after the loop because the fields may come in any order. The negated form also
    // refuses a NaN length.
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
            // Stops at the first joint past the limit: those already read stay, and nothing after
            // it is looked at or reported. The repeat test comes first, so a repeated name never
            // counts towards the limit.
            return;
        } else {
            m.joints.push_back(std::move(*j));
        }
    }
    if (!list.fields.empty()) report("joints are a list; named entries are left out");
}

// The name is the key and the table its value, so an entry's place in a list plays no part. As
// with joints, the first animation past the limit ends the reading and the ones already kept stay.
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

// File order is kept, but an entry left out leaves no gap: {"a", "", "b"} reports material 2 and
// puts "b" at index 1. Of a repeated name the first stays.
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

// m.Tracks = {anim = {joint = {{time, {x, y, z}}, ...}, ...}, ...}: read once the joints and
// animations of the whole file are known.
void ReadTracks(ModelInfo& m, const Table& named, const Reporter& report) {
    for (ModelAnimation& a : m.animations) a.tracks.clear();
    if (!named.list.empty()) report("tracks are named by animation; unnamed ones are left out");
    for (const auto& [animName, perJoint] : named.fields) {
        // Looked up among the animations that were kept, so the tracks of an animation refused
        // earlier are reported here as well.
        const int ai = m.AnimationIndex(animName);
        const Table* joints = perJoint.AsTable();
        if (ai < 0 || !joints) {
            report("tracks of " + animName + ": no such animation, or not a table of joints");
            continue;
        }
        // The reference holds through the joint loop because only this animation's tracks grow
        // there, never m.animations.
        ModelAnimation& anim = m.animations[static_cast<std::size_t>(ai)];
        for (const auto& [jointName, keys] : joints->fields) {
            const int ji = m.JointIndex(jointName, false);
            const Table* list = keys.AsTable();
            if (ji < 0 || !list || list->list.empty() || !list->fields.empty() || list->list.size() > kMaxTrackKeys) {
                report("track " + animName + "." + jointName + ": no such joint, or not a list of 1 to " +
                       std::to_string(kMaxTrackKeys) + " keys");
                continue;
            }
            // Built aside and added only once every key has passed, so one bad key drops the whole
            // track and never leaves half of it in the animation.
            JointTrack track{ji, {}};
            bool good = true;
            for (const Value& k : list->list) {
                const Table* kt = k.AsTable();
                const bool timed = kt && kt->fields.empty() && kt->list.size() == 2 && kt->list[0].IsNumber();
                // The -1 only fills in for a key of the wrong shape; such a key has no offset
                // either and is refused below.
                const double t = timed ? kt->list[0].AsNumber() : -1;
                const auto offset = timed ? ReadVec3(kt->list[1], kMaxModelOffset) : std::nullopt;
                // Times must rise strictly, which keeps the divisor in OffsetAt above 0. In an
                // animation of length 2, keys at 0, 1 and 2 pass, while 0, 1, 1 fails at the
                // third.
                if (!offset || !(t >= 0 && t <= anim.length) ||
                    (!track.keys.empty() && !(t > track.keys.back().time))) {
                    good = false;
                    break;
                }
                track.keys.push_back({t, *offset});
            }
            if (!good) {
                report("track " + animName + "." + jointName +
                       ": a key is not {time, {x, y, z}} with times rising within the animation's length");
                continue;
            }
            if (anim.TrackOf(ji)) {
                report("track " + animName + "." + jointName + " given twice");
                continue;
            }
            anim.tracks.push_back(std::move(track));
        }
        if (!joints->list.empty()) report("tracks of " + animName + " are named by joint; unnamed ones are left out");
    }
}

// One row for each field of m that a model file may set. A null reader marks a field that
// ReadModel holds back until the other lines are read.
struct ModelField {
    const char* name;
    void (*read)(ModelInfo&, const Table&, const Reporter&);
};
constexpr ModelField kModelFields[] = {
    {"Joints", &ReadJoints}, {"Animations", &ReadAnimations}, {"Materials", &ReadMaterials}, {"Tracks", nullptr}};

}  // namespace

// Gives the index of the first match, or -1. Tracks store this index, so the joint list must not
// be reordered once they are read. With ragdollOnly, a joint of that name without the flag is
// passed over.
int ModelInfo::JointIndex(const std::string& name, bool ragdollOnly) const {
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].name == name && (!ragdollOnly || joints[i].ragdoll)) return static_cast<int>(i);
    }
    return -1;
}

// Linear between the two keys around the time, and held at the first or last offset outside them.
// With x = 0 at time 1 and x = 4 at time 3, time 2 gives f = 0.5 and x = 2. No keys give a zero
// offset.
Vec3 JointTrack::OffsetAt(double time) const {
    if (keys.empty()) return {};
    if (!(time > keys.front().time)) return keys.front().offset;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        // The first key not before the time ends the span; the one before it is known to be
        // earlier, since the previous step or the test above the loop ruled it out.
        if (time <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const double f = (time - a.time) / (b.time - a.time);
            return a.offset + (b.offset - a.offset) * f;
        }
    }
    return keys.back().offset;
}

// Null when the animation does not move the joint. The pointer is into tracks, so adding a track
// may invalidate it.
const JointTrack* ModelAnimation::TrackOf(int joint) const {
    for (const JointTrack& t : tracks) {
        if (t.joint == joint) return &t;
    }
    return nullptr;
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

// Each model is read at most once, at its first request. A file that could not be read is kept as
// an empty model too, so later requests neither try it again nor log again.
const ModelInfo& ModelCatalogue::Find(const std::string& model) {
    static const ModelInfo kNone;
    // Tested before the name is used, because Load joins it into a file path as it stands.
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
    // Held back because tracks name joints and animations that may stand on later lines. A later
    // table of m.Tracks replaces an earlier one whole.
    std::optional<Assignment> tracks;
    for (Assignment& a : ReadAssignments(text, path, bad.Sink())) {
        const Reporter report{bad, path, a.line};
        if (a.record != "m") {
            report("only fields of m are read here");
            continue;
        }
        const auto* f = std::find_if(std::begin(kModelFields), std::end(kModelFields),
                                     [&](const ModelField& mf) { return a.field == mf.name; });
        if (f == std::end(kModelFields)) {
            report("no model field " + a.field + " (Joints, Animations, Materials, Tracks)");
            continue;
        }
        const Table* t = a.value.AsTable();
        if (!t) {
            report("m." + a.field + " is not a table");
            continue;
        }
        if (!f->read) {
            // Moves the assignment out, so neither it nor t may be used afterwards in this pass.
            // The table test above has already passed, which is what lets the call after the loop
            // dereference AsTable().
            tracks = std::move(a);
            continue;
        }
        f->read(m, *t, report);
    }
    // Runs against the final lists: if m.Joints was given twice, tracks are matched to the joints
    // of the later one. The kept line number makes reports point at the m.Tracks line.
    if (tracks) ReadTracks(m, *tracks->value.AsTable(), Reporter{bad, path, tracks->line});
    return m;
}

}  // namespace grim::headless
