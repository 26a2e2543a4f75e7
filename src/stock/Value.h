// Value: the dynamic datum of the layer (nil, boolean, number, string, table). It carries what
// has no fixed C++ type: settings added at run time, fields read from data files, network
// arguments and save games. Tables have reference semantics, as the game's records do; use
// DeepCopy where a copy of its own is wanted.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace grim {

struct Table;

class Value {
public:
    struct Nil {
        bool operator==(const Nil&) const = default;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(unsigned n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(double n) : v_(n) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(std::shared_ptr<Table> t) : v_(std::move(t)) {}

    // A new empty table.
    static Value NewTable();
    // A list table of the given elements.
    static Value List(std::initializer_list<Value> items);

    bool IsNil() const { return std::holds_alternative<Nil>(v_); }
    bool IsBool() const { return std::holds_alternative<bool>(v_); }
    bool IsNumber() const { return std::holds_alternative<double>(v_); }
    bool IsString() const { return std::holds_alternative<std::string>(v_); }
    bool IsTable() const { return std::holds_alternative<std::shared_ptr<Table>>(v_); }

    // Truthiness as the game's scripts see it: only nil and false are false.
    bool Truthy() const { return !IsNil() && !(IsBool() && !std::get<bool>(v_)); }

    bool AsBool(bool fallback = false) const { return IsBool() ? std::get<bool>(v_) : fallback; }
    double AsNumber(double fallback = 0) const { return IsNumber() ? std::get<double>(v_) : fallback; }
    const std::string& AsString() const;
    Table* AsTable() const { return IsTable() ? std::get<std::shared_ptr<Table>>(v_).get() : nullptr; }
    const std::shared_ptr<Table>& TablePtr() const;

    // A copy whose tables are new tables, recursively.
    Value DeepCopy() const;

    // Equality of scalars by value and of tables by identity.
    bool operator==(const Value& o) const { return v_ == o.v_; }

    const char* TypeName() const;

private:
    std::variant<Nil, bool, double, std::string, std::shared_ptr<Table>> v_;
};

// A table: a list part (element 1 is list[0]) and named fields, ordered by name so that
// walks over it are deterministic.
struct Table {
    std::vector<Value> list;
    std::map<std::string, Value, std::less<>> fields;

    // Element i counted from 1; nil outside the list.
    const Value& At(std::size_t i) const;
    void Set(std::size_t i, Value v);
    const Value& Get(std::string_view key) const;
    void Set(std::string_view key, Value v);
    // The length as the scripts count it: elements up to the last before the first nil.
    std::size_t Length() const { return Sequence().size(); }
    // Those elements, for a walk over the list that finds its end once: a loop that asks Length()
    // at every step is quadratic.
    std::span<const Value> Sequence() const;
};

const Value& NilValue();

// A number as a whole number of T, rounded down; nothing when it is not finite or its whole part
// lies outside T. Every number from data, the configuration or the console that becomes an integer
// goes through here: a plain cast of such a number is undefined behaviour once it is out of range.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> WholeNumber(double n) {
    if (!std::isfinite(n)) return std::nullopt;
    const double whole = std::floor(n);
    // T's bounds as doubles: the least value and one past the greatest are powers of two, so both
    // are exact, where the greatest value itself may round up to one past it.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double pastHighest = 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    if (whole < lowest || whole >= pastHighest) return std::nullopt;
    return static_cast<T>(whole);
}

// Numbers as "%.14g" writes them, whatever the process's locale says.
std::string FormatNumber(double n);
// A string literal in double quotes with the escapes that the configuration writer uses.
std::string QuoteString(std::string_view s);
// A value as config.ini writes it: lists up to the first missing element, scalars only.
std::string FormatValue(const Value& v);

}  // namespace grim
