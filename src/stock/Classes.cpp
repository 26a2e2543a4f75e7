// The class registry: classes and template classes by name.
#include "stock/Classes.h"

namespace grim {

// Looks up object factories by exact, case-sensitive name in two separate lists, one for classes
// and one for template keys, and stamps the objects they make with a class name. The pointer
// returned here lasts only until its list next grows.
const ClassRegistry::Entry* ClassRegistry::FindIn(const std::vector<Entry>& entries, std::string_view name) {
    for (const Entry& e : entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

void ClassRegistry::Add(const std::string& name, ObjectFactory make) {
    for (Entry& e : classes_) {
        if (e.name == name) {
            // Replacing in place keeps names unique and leaves the entry's position in Names() as
            // it was.
            e.make = std::move(make);
            return;
        }
    }
    classes_.push_back({name, std::move(make)});
}

void ClassRegistry::AddTemplateClass(const std::string& key, ObjectFactory make) {
    for (Entry& e : templates_) {
        if (e.name == key) {
            e.make = std::move(make);
            return;
        }
    }
    templates_.push_back({key, std::move(make)});
}

bool ClassRegistry::Has(std::string_view name) const {
    return FindIn(classes_, name) != nullptr;
}

std::unique_ptr<CObject> ClassRegistry::Make(std::string_view name) const {
    const Entry* e = FindIn(classes_, name);
    if (!e) return nullptr;
    auto o = e->make();
    // Overwrites whatever name the factory set, so one factory registered under two names yields
    // objects named as requested.
    if (o) o->_Class = std::string(name);
    return o;
}

std::unique_ptr<CObject> ClassRegistry::MakeForTemplate(std::string_view key, std::string_view cls) const {
    // The base class must be registered even if the key has its own factory: "FadeInOut.CProcess"
    // gives nothing while "CProcess" is unknown.
    if (!Has(cls)) return nullptr;
    if (const Entry* t = FindIn(templates_, key)) {
        auto o = t->make();
        if (o) o->_Class = std::string(cls);
        return o;
    }
    return Make(cls);
}

std::vector<std::string> ClassRegistry::Names() const {
    std::vector<std::string> out;
    out.reserve(classes_.size());
    for (const Entry& e : classes_) out.push_back(e.name);
    return out;
}

}  // namespace grim
