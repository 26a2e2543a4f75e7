// Field tables: a record's fields by name, so that data files, save games, the console and the
// host can read and set them. Each class lists its fields once, as (name, member) pairs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Types.h"
#include "stock/Value.h"

namespace grim {

// A value that an object owns: a copy of the object gets tables of its own, so that an object
// cloned from a template never writes into the template's tables.
class DeepValue : public Value {
public:
    DeepValue() = default;
    DeepValue(Value v) : Value(std::move(v)) {}
    DeepValue(const DeepValue& o) : Value(o.DeepCopy()) {}
    DeepValue(DeepValue&&) = default;
    DeepValue& operator=(const DeepValue& o) {
        if (this != &o) Value::operator=(o.DeepCopy());
        return *this;
    }
    DeepValue& operator=(DeepValue&&) = default;
    DeepValue& operator=(const Value& v) {
        Value::operator=(v);
        return *this;
    }
};

// Conversions between typed members and values. FromValue leaves the member as it was and
// answers false when the value is of a kind the member cannot hold.
inline Value ToValue(bool b) {
    return b;
}
inline Value ToValue(int n) {
    return n;
}
inline Value ToValue(unsigned n) {
    return n;
}
inline Value ToValue(double n) {
    return n;
}
inline Value ToValue(std::uint64_t n) {
    return static_cast<double>(n);
}
inline Value ToValue(const std::string& s) {
    return s;
}
inline Value ToValue(const Value& v) {
    return v;
}
inline Value ToValue(Vec3 p) {
    return Value::List({p.x, p.y, p.z});
}
template <class T>
Value ToValue(const std::optional<T>& o) {
    return o ? ToValue(*o) : Value();
}
template <class T, std::size_t N>
Value ToValue(const std::array<T, N>& a) {
    Value v = Value::NewTable();
    for (const T& e : a) v.AsTable()->list.push_back(ToValue(e));
    return v;
}
template <class T>
Value ToValue(const std::vector<T>& a) {
    Value v = Value::NewTable();
    for (const T& e : a) v.AsTable()->list.push_back(ToValue(e));
    return v;
}

inline bool FromValue(const Value& v, bool& out) {
    if (!v.IsBool()) return false;
    out = v.AsBool();
    return true;
}
inline bool FromValue(const Value& v, double& out) {
    if (!v.IsNumber()) return false;
    out = v.AsNumber();
    return true;
}
bool FromValue(const Value& v, int& out);
bool FromValue(const Value& v, unsigned& out);
bool FromValue(const Value& v, std::uint64_t& out);
inline bool FromValue(const Value& v, std::string& out) {
    if (!v.IsString()) return false;
    out = v.AsString();
    return true;
}
inline bool FromValue(const Value& v, Value& out) {
    out = v;
    return true;
}
inline bool FromValue(const Value& v, DeepValue& out) {
    out = v;
    return true;
}
bool FromValue(const Value& v, Vec3& out);
template <class T>
bool FromValue(const Value& v, std::optional<T>& out) {
    if (v.IsNil()) {
        out.reset();
        return true;
    }
    T t{};
    if (!FromValue(v, t)) return false;
    out = std::move(t);
    return true;
}
template <class T, std::size_t N>
bool FromValue(const Value& v, std::array<T, N>& out) {
    const Table* t = v.AsTable();
    if (!t) return false;
    std::array<T, N> copy = out;
    for (std::size_t i = 0; i < N && i < t->list.size(); ++i) {
        if (!FromValue(t->list[i], copy[i])) return false;
    }
    out = copy;
    return true;
}
template <class T>
bool FromValue(const Value& v, std::vector<T>& out) {
    const Table* t = v.AsTable();
    if (!t) return false;
    std::vector<T> copy(t->list.size());
    for (std::size_t i = 0; i < t->list.size(); ++i) {
        if (!FromValue(t->list[i], copy[i])) return false;
    }
    out = std::move(copy);
    return true;
}

template <class T>
class FieldTable {
public:
    struct Field {
        std::string name;
        std::function<Value(const T&)> get;
        std::function<bool(T&, const Value&)> set;
    };

    // A member of T or of one of its bases (a record made of sub-records).
    template <class M, class C>
    requires std::is_base_of_v<C, T> FieldTable& Add(std::string name, M C::*member) {
        fields_.push_back({std::move(name), [member](const T& r) { return ToValue(r.*member); },
                           [member](T& r, const Value& v) { return FromValue(v, r.*member); }});
        return *this;
    }

    const Field* Find(std::string_view name) const {
        for (const Field& f : fields_) {
            if (f.name == name) return &f;
        }
        return nullptr;
    }
    std::optional<Value> Get(const T& r, std::string_view name) const {
        const Field* f = Find(name);
        if (!f) return std::nullopt;
        return f->get(r);
    }
    // False for an unknown name or a value of the wrong kind; the field is then unchanged.
    bool Set(T& r, std::string_view name, const Value& v) const {
        const Field* f = Find(name);
        return f && f->set(r, v);
    }
    const std::vector<Field>& Fields() const { return fields_; }

private:
    std::vector<Field> fields_;
};

}  // namespace grim
