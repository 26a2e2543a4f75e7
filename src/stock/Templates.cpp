// The template registry and the cloning helpers.
#include "stock/Templates.h"

namespace grim {

void TemplateRegistry::Add(const std::string& key, std::unique_ptr<CObject> prototype) {
    if (!prototype) return;
    prototype->BaseObj = key;
    byKey_[key] = std::move(prototype);
}

CObject* TemplateRegistry::Find(std::string_view key) const {
    auto it = byKey_.find(key);
    if (it != byKey_.end()) return it->second.get();
    if (!loader_) return nullptr;
    std::unique_ptr<CObject> loaded = loader_(key);
    if (!loaded) return nullptr;
    loaded->BaseObj = std::string(key);
    return byKey_.emplace(std::string(key), std::move(loaded)).first->second.get();
}

std::unique_ptr<CObject> TemplateRegistry::CloneTemplate(std::string_view key) const {
    const CObject* t = Find(key);
    return t ? t->Clone() : nullptr;
}

void Inherit(Table& cls, const Table& base) {
    for (const auto& [k, v] : base.fields) cls.fields.try_emplace(k, v);
}

}  // namespace grim
