// Templates: the template registry, from a template key ("Alastor.CActor") to its prototype;
// an object is a copy of its template.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stock/CObject.h"
#include "stock/Replaceable.h"

namespace grim {

class TemplateRegistry {
public:
    // Makes the prototype of a key the registry lacks, or nothing.
    using MissingLoader = std::function<std::unique_ptr<CObject>(std::string_view key)>;

    void Add(const std::string& key, std::unique_ptr<CObject> prototype);
    // The template of a key; a key it lacks is asked of the missing-key loader, when one is set.
    // A key asked for again while its own load runs (templates that name each other in a cycle)
    // is not loaded again: nothing, and a line to the cycle log.
    CObject* Find(std::string_view key) const;
    // The template of a key among those loaded, never asking the loader (for keys from outside).
    CObject* FindLoaded(std::string_view key) const {
        auto it = byKey_.find(key);
        return it == byKey_.end() ? nullptr : it->second.get();
    }
    // Sets (or, with nothing, removes) the loader that answers keys on first use.
    void SetMissingLoader(MissingLoader loader) { loader_ = std::move(loader); }
    void SetCycleLog(std::function<void(const std::string&)> log) { cycleLog_ = std::move(log); }
    // A new object, a deep copy of the template; nothing for an unknown key. It runs what stands in
    // CloneTemplateSlot, which other code may replace; its body is BaseCloneTemplate.
    std::unique_ptr<CObject> CloneTemplate(std::string_view key) const { return CloneTemplateSlot(key); }
    std::unique_ptr<CObject> BaseCloneTemplate(std::string_view key) const;
    Replaceable<std::unique_ptr<CObject>(std::string_view)> CloneTemplateSlot{
        [this](std::string_view key) { return BaseCloneTemplate(key); }};
    void Clear() { byKey_.clear(); }
    std::size_t Size() const { return byKey_.size(); }
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [k, p] : byKey_) f(k, *p);
    }

private:
    // Filled on first use by Find: a template loaded then is the registry's like any other.
    mutable std::map<std::string, std::unique_ptr<CObject>, std::less<>> byKey_;
    MissingLoader loader_;
    std::function<void(const std::string&)> cycleLog_;
    // The keys whose loads are running, outermost first.
    mutable std::vector<std::string> loading_;
};

// A deep copy of a value.
inline Value Clone(const Value& v) {
    return v.DeepCopy();
}
// Gives a class record its base's fields that it does not define itself.
void Inherit(Table& cls, const Table& base);

}  // namespace grim
