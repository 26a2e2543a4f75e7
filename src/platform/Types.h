// Shared plain types of the engine contract: entity handles, vectors and materials.
#pragma once

#include <cstdint>
#include <string>

namespace grim {

// An engine entity handle. 0 is "no entity"; the engine never hands out the same handle twice
// within a run, so a stale handle can never reach a newer entity.
using EntityHandle = std::uint64_t;
inline constexpr EntityHandle NoEntity = 0;

// A material (texture) handle of the renderer; 0 is "no material".
using MaterialHandle = std::uint64_t;
inline constexpr MaterialHandle NoMaterial = 0;

struct Vec3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

// An orientation as a unit quaternion (w, x, y, z); the identity faces +z.
struct Quat {
    double w = 1, x = 0, y = 0, z = 0;
    bool operator==(const Quat&) const = default;
};

// A positional sound played by the engine; 0 is "no sound".
using SoundHandle = std::uint64_t;
inline constexpr SoundHandle NoSound = 0;

// A path of the engine's path finder; 0 is "no path".
using PathHandle = std::uint64_t;
inline constexpr PathHandle NoPath = 0;

// A joint of a model, as callers name it: by index (>= 0) or, when the index is negative, by name.
struct JointId {
    int index = -1;
    std::string name;
};

}  // namespace grim
