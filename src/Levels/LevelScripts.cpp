// The registry of level scripts. The campaign's own scripts join its table as they are written,
// one line each: the level folder and the script class.
#include "Levels/LevelScripts.h"

#include "Levels/C1L4_Cemetery/C1L4_Cemetery.h"

namespace grim {

namespace {

template <class Script>
const LevelHooks& ScriptHooks() {
    static const LevelHooks hooks = HooksOf<Script, LevelHooks>();
    return hooks;
}

}  // namespace

LevelScriptRegistry::LevelScriptRegistry() {
    Add("C1L4_Cemetery", ScriptHooks<C1L4_Cemetery>());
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
