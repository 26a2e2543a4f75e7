// The registry of level scripts. The campaign's own scripts join its table as they are written.
#include "Levels/LevelScripts.h"

namespace grim {

LevelScriptRegistry::LevelScriptRegistry() = default;

void LevelScriptRegistry::Add(const std::string& folder, LevelScript script) {
    for (auto& [name, s] : scripts_) {
        if (name == folder) {
            s = std::move(script);
            return;
        }
    }
    scripts_.emplace_back(folder, std::move(script));
}

const LevelScript* LevelScriptRegistry::Find(std::string_view folder) const {
    for (const auto& [name, s] : scripts_) {
        if (name == folder) return &s;
    }
    return nullptr;
}

}  // namespace grim
