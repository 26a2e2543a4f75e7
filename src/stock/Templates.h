// Templates: the template registry, from a template key ("Alastor.CActor") to its prototype;
// an object is a copy of its template.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "stock/CObject.h"

namespace grim {

class TemplateRegistry {
public:
    void Add(const std::string& key, std::unique_ptr<CObject> prototype);
    CObject* Find(std::string_view key) const;
    // A new object, a deep copy of the template; nothing for an unknown key.
    std::unique_ptr<CObject> CloneTemplate(std::string_view key) const;
    void Clear() { byKey_.clear(); }
    std::size_t Size() const { return byKey_.size(); }
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [k, p] : byKey_) f(k, *p);
    }

private:
    std::map<std::string, std::unique_ptr<CObject>, std::less<>> byKey_;
};

// A deep copy of a value.
inline Value Clone(const Value& v) { return v.DeepCopy(); }
// Gives a class record its base's fields that it does not define itself.
void Inherit(Table& cls, const Table& base);

}  // namespace grim
