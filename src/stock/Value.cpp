// Value and Table: construction, deep copies and the config.ini text form of values.
#include "stock/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace grim {

namespace {
// Builds, copies, indexes and prints dynamic values. Accessors that return a reference fall back
// to a shared constant when the type does not match or the entry is lacking, so callers can read
// without testing first. Copying a Value shares its table, while DeepCopy rebuilds the tables
// below it. A list may hold nils; Sequence ends at the first of them, and FormatValue prints only
// that far.
const std::string kEmptyString;
const std::shared_ptr<Table> kNoTable;
}  // namespace

// The static is made on the first call, so initialisers of other globals can use it already.
const Value& NilValue() {
    static const Value nil;
    return nil;
}

Value Value::NewTable() {
    return Value(std::make_shared<Table>());
}

Value Value::List(std::initializer_list<Value> items) {
    auto t = std::make_shared<Table>();
    t->list.assign(items.begin(), items.end());
    return Value(std::move(t));
}

// The reference points into this value and lasts only until the value is changed or destroyed.
const std::string& Value::AsString() const {
    return IsString() ? std::get<std::string>(v_) : kEmptyString;
}

const std::shared_ptr<Table>& Value::TablePtr() const {
    return IsTable() ? std::get<std::shared_ptr<Table>>(v_) : kNoTable;
}

// The recursion ends at scalars, so a table must not contain itself. A table reached by two paths
// becomes two separate copies.
Value Value::DeepCopy() const {
    const Table* t = AsTable();
    if (!t) return *this;
    auto copy = std::make_shared<Table>();
    copy->list.reserve(t->list.size());
    for (const Value& e : t->list) copy->list.push_back(e.DeepCopy());
    for (const auto& [k, e] : t->fields) copy->fields.emplace(k, e.DeepCopy());
    return Value(std::move(copy));
}

const char* Value::TypeName() const {
    if (IsNil()) return "nil";
    if (IsBool()) return "boolean";
    if (IsNumber()) return "number";
    if (IsString()) return "string";
    return "table";
}

const Value& Table::At(std::size_t i) const {
    return (i >= 1 && i <= list.size()) ? list[i - 1] : NilValue();
}

void Table::Set(std::size_t i, Value v) {
    // Elements count from 1; index 0 would wrap around in the subtraction below.
    if (i == 0) return;
    // Setting element 5 of a list of two makes 3 and 4 nil, so Length() still gives 2.
    if (i > list.size()) list.resize(i);
    list[i - 1] = std::move(v);
}

const Value& Table::Get(std::string_view key) const {
    auto it = fields.find(key);
    return it == fields.end() ? NilValue() : it->second;
}

void Table::Set(std::string_view key, Value v) {
    auto it = fields.find(key);
    // Setting nil removes the field, so a walk over the fields does not meet it.
    if (v.IsNil()) {
        if (it != fields.end()) fields.erase(it);
    } else if (it == fields.end()) {
        fields.emplace(std::string(key), std::move(v));
    } else {
        it->second = std::move(v);
    }
}

std::span<const Value> Table::Sequence() const {
    std::size_t n = 0;
    while (n < list.size() && !list[n].IsNil()) ++n;
    return std::span<const Value>(list.data(), n);
}

std::string FormatNumber(double n) {
    // A comparison with NaN is false, so the sign bit alone decides here.
    if (std::isnan(n)) return n > 0 || !std::signbit(n) ? "nan" : "-nan";
    if (std::isinf(n)) return n > 0 ? "inf" : "-inf";
    // std::to_chars ignores the locale; general format with 14 significant digits is "%.14g".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::general, 14);
    // std::to_chars writes no terminating zero; res.ptr marks the end.
    return std::string(buf, res.ptr);
}

std::string QuoteString(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                // A line break becomes a backslash followed by a real line break, not by the
                // letter n.
                out += "\\\n";
                break;
            case '\0':
                // All three digits are written so that a digit next in the text stays out of the
                // escape.
                out += "\\000";
                break;
            default:
                out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string FormatValue(const Value& v) {
    if (v.IsBool()) return v.AsBool() ? "true" : "false";
    if (v.IsNumber()) return FormatNumber(v.AsNumber());
    if (v.IsString()) return QuoteString(v.AsString());
    if (const Table* t = v.AsTable()) {
        std::string out = "{";
        for (const Value& e : t->Sequence()) {
            // A nested table leaves no trace, not even a comma: the list 1, {}, "a" gives
            // {1,"a",}. Named fields are not written either.
            if (e.IsTable()) continue;
            out += FormatValue(e);
            out += ',';
        }
        out += '}';
        return out;
    }
    return "nil";
}

}  // namespace grim
