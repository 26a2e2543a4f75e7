// The level scripts by level folder name. A level's script is the set of hooks it defines,
// declared once; the level object takes it when the level loads. The game finds a level's
// script only here; a level without one simply has no hooks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stock/CLevel.h"

namespace grim {

class LevelScriptRegistry {
public:
    // Holds the game's own level scripts.
    LevelScriptRegistry();
    // Adds or replaces the script of a level folder; the hooks outlive the registry.
    void Add(const std::string& folder, const LevelHooks& hooks);
    const LevelHooks* Find(std::string_view folder) const;

private:
    std::vector<std::pair<std::string, const LevelHooks*>> scripts_;
};

}  // namespace grim
