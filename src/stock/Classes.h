// Classes: the object classes by name, as data files name them ("CActor", "EMesh"), and the
// template keys whose objects have a class of their own ("FadeInOut.CProcess"). The loader fills
// it once at start-up; data loading makes every object through it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stock/CObject.h"

namespace grim {

using ObjectFactory = std::function<std::unique_ptr<CObject>()>;

class ClassRegistry {
public:
    // Registers a class by name; a second registration of the name replaces the first.
    void Add(const std::string& name, ObjectFactory make);
    // Registers the class of a template key's objects.
    void AddTemplateClass(const std::string& key, ObjectFactory make);
    bool Has(std::string_view name) const;
    // A new object of the class, with `_Class` set to its name; nothing for an unknown class.
    std::unique_ptr<CObject> Make(std::string_view name) const;
    // A new prototype for a template key of a base class: the template's own class when it has
    // one, else the base class; nothing when neither is known.
    std::unique_ptr<CObject> MakeForTemplate(std::string_view key, std::string_view cls) const;
    // Class names in the order registered.
    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::string name;
        ObjectFactory make;
    };
    static const Entry* FindIn(const std::vector<Entry>& entries, std::string_view name);
    std::vector<Entry> classes_, templates_;
};

// A factory of objects of C++ class T that carry the class name `cls`.
template <class T>
ObjectFactory FactoryOf(std::string cls) {
    return [cls = std::move(cls)] {
        auto o = std::make_unique<T>();
        o->_Class = cls;
        return std::unique_ptr<CObject>(std::move(o));
    };
}

}  // namespace grim
