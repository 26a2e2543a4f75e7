// The registry of level scripts: the campaign's own scripts by level folder.
#include "Levels/LevelScripts.h"

#include "Levels/CampaignScripts.h"
#include "Levels/FinalLevel.h"

namespace grim {

LevelScriptRegistry::LevelScriptRegistry() {
    AddCampaignScripts(*this);
    AddFinalLevelScript(*this);
}

void LevelScriptRegistry::Add(const std::string& folder, const LevelHooks& hooks) {
    for (auto& [name, h] : scripts_) {
        if (name == folder) {
            h = &hooks;
            return;
        }
    }
    scripts_.emplace_back(folder, &hooks);
}

const LevelHooks* LevelScriptRegistry::Find(std::string_view folder) const {
    for (const auto& [name, h] : scripts_) {
        if (name == folder) return h;
    }
    return nullptr;
}

}  // namespace grim
