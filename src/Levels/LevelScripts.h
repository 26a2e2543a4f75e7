// The level scripts by level folder name. A level's script attaches itself to the level object
// when the level loads: it sets the level's fields and gives it the hooks it defines. The game
// finds a level's script only here; a level without one simply has no hooks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace grim {

class CLevel;
class Session;

// Attaches a script to a level object of the session.
using LevelScript = std::function<void(Session&, CLevel&)>;

class LevelScriptRegistry {
public:
    // Holds the game's own level scripts.
    LevelScriptRegistry();
    // Adds or replaces the script of a level folder.
    void Add(const std::string& folder, LevelScript script);
    const LevelScript* Find(std::string_view folder) const;

private:
    std::vector<std::pair<std::string, LevelScript>> scripts_;
};

}  // namespace grim
