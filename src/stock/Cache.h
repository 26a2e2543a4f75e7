// Cache: the stock precache of a level's resources, and its switches.
#pragma once

#include <optional>
#include <string>

namespace grim {

struct Precache {
    // Set from outside to skip the precache at level load.
    bool PrecacheDisabled = false;
    // What the last precache left cached (the level's name); the level clear forgets it.
    std::optional<std::string> Cached;
    void PrecacheLevel(const std::string& levelName) { Cached = levelName; }
};

}  // namespace grim
