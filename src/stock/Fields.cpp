// Conversions of values into typed members that need a range check.
#include "stock/Fields.h"

#include <optional>

namespace grim {

namespace {

// A number member takes the value's whole part when it fits; anything else leaves it as it was.
template <class T>
bool WholeFromValue(const Value& v, T& out) {
    if (!v.IsNumber()) return false;
    const std::optional<T> n = WholeNumber<T>(v.AsNumber());
    if (!n) return false;
    out = *n;
    return true;
}

}  // namespace

bool FromValue(const Value& v, int& out) {
    return WholeFromValue(v, out);
}

bool FromValue(const Value& v, unsigned& out) {
    return WholeFromValue(v, out);
}

bool FromValue(const Value& v, std::uint64_t& out) {
    return WholeFromValue(v, out);
}

bool FromValue(const Value& v, Vec3& out) {
    const Table* t = v.AsTable();
    if (!t || !t->At(1).IsNumber() || !t->At(2).IsNumber() || !t->At(3).IsNumber()) return false;
    out = {t->At(1).AsNumber(), t->At(2).AsNumber(), t->At(3).AsNumber()};
    return true;
}

}  // namespace grim
