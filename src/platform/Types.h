// Shared plain types of the engine contract: entity handles, vectors and materials.
#pragma once

#include <cstdint>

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

}  // namespace grim
