// CallText: an engine call written as "Name(arg, arg, ...)", numbers as %.14g, for the headless
// libraries that record what the layer asked of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>

namespace grim::headless {

inline void PutCallArg(std::string& out, const std::string& s) {
    out += s;
}
inline void PutCallArg(std::string& out, const char* s) {
    out += s;
}
template <class T>
requires std::is_arithmetic_v<T>
void PutCallArg(std::string& out, T n) {
    if constexpr (std::is_same_v<T, bool>) {
        out += n ? "true" : "false";
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(n));
        out += buf;
    }
}

template <class T>
void PutCallArg(std::string& out, const std::optional<T>& o) {
    if (o) {
        PutCallArg(out, *o);
    } else {
        out += "nil";
    }
}

template <class... A>
std::string CallText(const char* op, const A&... args) {
    std::string line = op;
    line += '(';
    bool first = true;
    ((line += first ? "" : ", ", PutCallArg(line, args), first = false), ...);
    line += ')';
    return line;
}

}  // namespace grim::headless
