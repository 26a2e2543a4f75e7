// The registry of level scripts. The campaign's own scripts join its table as they are written.
#include "Levels/LevelScripts.h"

#include "Levels/C1L4_Cemetery/C1L4_Cemetery.h"

namespace grim {

LevelScriptRegistry::LevelScriptRegistry() {
    Add("C1L4_Cemetery", AttachC1L4_Cemetery);
}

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
