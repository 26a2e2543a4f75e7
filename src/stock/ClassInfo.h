// ClassInfo: what a class of world objects declares once: its fields by name (a table that
// points to its base class's table), its methods callable by name, the registry calls it does
// work in, and the set of hooks its template defines. `Derived<Self, Base>` builds it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "stock/Fields.h"
#include "stock/Value.h"

namespace grim {

class CObject;

// A method callable by name (timers, animation events, statement texts, network bodies).
using Method = std::function<void(CObject&, std::span<const Value>)>;

// The registry calls in which a class has work to do; objects of a class without the bit are
// not visited in that call.
enum WorkBits : unsigned {
    WorkTick = 1u << 0,
    WorkPreUpdate = 1u << 1,
    WorkUpdate = 1u << 2,
    WorkSynchronize = 1u << 3,
    WorkTick2 = 1u << 4,
    WorkTick3 = 1u << 5,
    WorkRender = 1u << 6,
    WorkPostRender = 1u << 7,
};
inline constexpr int kWorkCalls = 8;
// Not a call: the registry's list of the objects whose timers the logic step advances.
inline constexpr unsigned WorkTimers = 1u << kWorkCalls;

// Told of what a field's setter passed over in a value it took (an entry of a table of the
// wrong form), so that the caller can say where the value came from.
using FieldWarn = std::function<void(const std::string&)>;

// One declared field of a class. `set` answers false for a value of a kind the field cannot
// hold (the field is then unchanged); an empty `set` makes the field read-only.
struct ObjectField {
    std::string name;
    std::function<Value(const CObject&)> get;
    std::function<bool(CObject&, const Value&, const FieldWarn&)> set;
    bool anyKind = false;  // a field of type Value takes every kind
};

class ClassInfo {
public:
    // The field of that name declared by this class or a base; nothing when none declares it.
    const ObjectField* FindField(std::string_view name) const;
    // Builds the name index FindField answers from, once the fields of this class and its bases
    // are declared; without it FindField walks the tables.
    void IndexFields();
    // The method of that name of this class or a base (the nearest wins).
    const Method* FindMethod(std::string_view name) const;
    // Every declared field, the base's first.
    template <class F>
    void ForEachField(F&& f) const {
        if (base) base->ForEachField(f);
        for (const ObjectField& field : fields) f(field);
    }

    std::string name;  // the C++ class, for messages
    const ClassInfo* base = nullptr;
    const std::type_info* type = nullptr;
    std::vector<ObjectField> fields;
    std::vector<std::pair<std::string, Method>> methods;
    unsigned work = 0;
    const void* hooks = nullptr;  // the class's hook set, of its base's HookSet type

private:
    // Where the nearest field of a name lies: `up` bases above this class, at `at` in its table.
    // Relative, so that the index stays right when the ClassInfo is copied or moved.
    struct FieldAt {
        std::uint32_t up = 0, at = 0;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    const ObjectField* ScanFields(std::string_view name) const;
    std::unordered_map<std::string, FieldAt, NameHash, std::equal_to<>> index_;
    bool indexed_ = false;
};

// The builder a class's `DeclareFields` fills: (name, member) pairs, and custom entries for
// fields that are no plain member.
template <class Self>
class FieldList {
public:
    explicit FieldList(std::vector<ObjectField>& out) : out_(out) {}

    template <class M, class C>
    FieldList& Add(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, Self>, "a field of another class");
        out_.push_back({std::move(name),
                        [member](const CObject& o) { return ToValue(static_cast<const Self&>(o).*member); },
                        [member](CObject& o, const Value& v, const FieldWarn&) {
                            return FromValue(v, static_cast<Self&>(o).*member);
                        },
                        std::is_same_v<std::remove_cv_t<M>, Value> || std::is_same_v<std::remove_cv_t<M>, DeepValue>});
        return *this;
    }
    // A field read and written through functions; no setter makes it read-only.
    FieldList& Custom(std::string name, Value (*get)(const Self&), bool (*set)(Self&, const Value&) = nullptr) {
        ObjectField f{std::move(name), [get](const CObject& o) { return get(static_cast<const Self&>(o)); }, {}, false};
        if (set) f.set = [set](CObject& o, const Value& v, const FieldWarn&) { return set(static_cast<Self&>(o), v); };
        out_.push_back(std::move(f));
        return *this;
    }
    // A custom field whose setter reports what it passes over in a value it takes.
    FieldList& Custom(std::string name, Value (*get)(const Self&), bool (*set)(Self&, const Value&, const FieldWarn&)) {
        ObjectField f{std::move(name), [get](const CObject& o) { return get(static_cast<const Self&>(o)); }, {}, false};
        f.set = [set](CObject& o, const Value& v, const FieldWarn& warn) {
            return set(static_cast<Self&>(o), v, warn);
        };
        out_.push_back(std::move(f));
        return *this;
    }

private:
    std::vector<ObjectField>& out_;
};

// The builder a class's `DeclareMethods` fills: methods by name.
template <class Self>
class MethodList {
public:
    explicit MethodList(std::vector<std::pair<std::string, Method>>& out) : out_(out) {}
    MethodList& Add(std::string name, void (*fn)(Self&, std::span<const Value>)) {
        out_.emplace_back(std::move(name),
                          [fn](CObject& o, std::span<const Value> a) { fn(static_cast<Self&>(o), a); });
        return *this;
    }

private:
    std::vector<std::pair<std::string, Method>>& out_;
};

}  // namespace grim
