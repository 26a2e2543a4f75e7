// Conversions of values into typed members that need a range check.
#include "stock/Fields.h"

#include <cmath>
#include <limits>

namespace grim {

bool FromValue(const Value& v, int& out) {
    if (!v.IsNumber()) return false;
    const double n = v.AsNumber();
    if (!std::isfinite(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(std::floor(n));
    return true;
}

bool FromValue(const Value& v, unsigned& out) {
    if (!v.IsNumber()) return false;
    const double n = v.AsNumber();
    if (!std::isfinite(n) || n < 0 || n > std::numeric_limits<unsigned>::max()) return false;
    out = static_cast<unsigned>(n);
    return true;
}

bool FromValue(const Value& v, std::uint64_t& out) {
    if (!v.IsNumber()) return false;
    const double n = v.AsNumber();
    if (!std::isfinite(n) || n < 0 || n >= 18446744073709551616.0) return false;
    out = static_cast<std::uint64_t>(n);
    return true;
}

bool FromValue(const Value& v, Vec3& out) {
    const Table* t = v.AsTable();
    if (!t || !t->At(1).IsNumber() || !t->At(2).IsNumber() || !t->At(3).IsNumber()) return false;
    out = {t->At(1).AsNumber(), t->At(2).AsNumber(), t->At(3).AsNumber()};
    return true;
}

}  // namespace grim
