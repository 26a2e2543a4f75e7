// The headless engine's models: joints, animations and materials of each model, read from the
// game's data folder ("../Data/Models/<model>.model", format in data/Models/FORMAT.md) the first
// time a model is asked for, and kept for the run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FS.h"
#include "platform/SYSTEM.h"
#include "platform/Types.h"

namespace grim::headless {

struct ModelJoint {
    std::string name;
    Vec3 offset;  // from the model's origin, in model units (scaled by the entity's scale)
    bool ragdoll = false;
};

// Where a joint stands while an animation plays: offsets at times of the animation's clock,
// in ascending time; between two keys the offset is interpolated, outside them the nearest holds.
struct JointTrack {
    struct Key {
        double time;
        Vec3 offset;
    };
    int joint = -1;
    std::vector<Key> keys;
    Vec3 OffsetAt(double time) const;
};

struct ModelAnimation {
    std::string name;
    double length = 0;  // seconds, above 0
    Vec3 velocity;      // root motion in model units per second
    std::vector<JointTrack> tracks;
    // The joint's track in this animation; nothing when the joint keeps its rest offset.
    const JointTrack* TrackOf(int joint) const;
};

// A joint's and an animation's index is its position in its list.
struct ModelInfo {
    std::vector<ModelJoint> joints;
    std::vector<ModelAnimation> animations;  // by name in byte order
    std::vector<std::string> materials;

    // The index of a name, or -1.
    int JointIndex(const std::string& name, bool ragdollOnly) const;
    int AnimationIndex(const std::string& name) const;
    bool HasMaterial(const std::string& name) const;
};

// Entries beyond these are logged and left out, so an index always fits an int.
inline constexpr std::size_t kMaxModelJoints = 1024;
inline constexpr std::size_t kMaxModelAnimations = 1024;

// Joint offsets (model units), root-motion speeds (units per second) and animation lengths
// (seconds) beyond these are refused with the entry.
inline constexpr double kMaxModelOffset = 1e6;
inline constexpr double kMaxModelSpeed = 1000;
inline constexpr double kMaxAnimationLength = 3600;
inline constexpr std::size_t kMaxTrackKeys = 256;

// A model file's text read into its model; what is not well formed goes to `log` with `path` and
// its line (the first few lines and a count) and is left out.
ModelInfo ReadModel(std::string_view text, const std::string& path, const std::function<void(const std::string&)>& log);

class ModelCatalogue {
public:
    // Model files are read through `fs`; what cannot be read is logged through `sys`.
    ModelCatalogue(const FS& fs, SYSTEM& sys) : fs_(fs), sys_(sys) {}
    ModelCatalogue(const ModelCatalogue&) = delete;
    ModelCatalogue& operator=(const ModelCatalogue&) = delete;

    // The model of that name; an unknown model, or a name that is no plain file name, has no
    // joints, animations or materials.
    const ModelInfo& Find(const std::string& model);

private:
    ModelInfo Load(const std::string& model);

    const FS& fs_;
    SYSTEM& sys_;
    std::map<std::string, ModelInfo, std::less<>> models_;
};

}  // namespace grim::headless
