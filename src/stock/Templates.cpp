// The template registry and the cloning helpers.
#include "stock/Templates.h"

#include <algorithm>

namespace grim {

// Holds one owned prototype per key and makes objects by copying it. Find answers from the map
// first; only a miss runs the loader, whose result is stored for the next call. BaseCloneTemplate
// goes through Find, so a clone may load its template. Adding a key again destroys the old
// prototype, and pointers that Find gave for it go stale.
void TemplateRegistry::Add(const std::string& key, std::unique_ptr<CObject> prototype) {
    if (!prototype) return;
    prototype->BaseObj = key;
    byKey_[key] = std::move(prototype);
}

CObject* TemplateRegistry::Find(std::string_view key) const {
    auto it = byKey_.find(key);
    if (it != byKey_.end()) return it->second.get();
    if (!loader_) return nullptr;
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
        if (cycleLog_) {
            std::string chain;
            for (const std::string& k : loading_) chain += k + " -> ";
            cycleLog_("Templates: " + chain + std::string(key) + " name each other in a cycle; " + std::string(key) +
                      " is not loaded again");
        }
        return nullptr;
    }
    // The key is listed only while its loader runs, so that a nested Find for it ends in the test
    // above.
    loading_.emplace_back(key);
    std::unique_ptr<CObject> loaded = loader_(key);
    loading_.pop_back();
    if (!loaded) return nullptr;
    loaded->BaseObj = std::string(key);
    // If the loader itself added this key meanwhile, emplace keeps that entry and the one just
    // loaded is dropped.
    return byKey_.emplace(std::string(key), std::move(loaded)).first->second.get();
}

std::unique_ptr<CObject> TemplateRegistry::BaseCloneTemplate(std::string_view key) const {
    const CObject* t = Find(key);
    return t ? t->Clone() : nullptr;
}

void Inherit(Table& cls, const Table& base) {
    // A table among the values is shared with the base, not copied.
    for (const auto& [k, v] : base.fields) cls.fields.try_emplace(k, v);
}

}  // namespace grim
