// The helpers that the console's command groups share: texts, numbers as the console reads and
// prints them, the game mode, and the multiplayer map check.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "HUD/ConsoleCommands.h"
#include "Main/Session.h"

namespace grim::console {

std::string Trim(std::string_view s) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool IsSingleGame(const Session& S) {
    const int m = S.Game.GMode;
    return m != GModes::MultiplayerServer && m != GModes::MultiplayerClient && m != GModes::DedicatedServer;
}

const std::string* Arg(ConsoleArgs args, std::size_t i) {
    return i < args.size() ? &args[i] : nullptr;
}

std::optional<double> Number(ConsoleArgs args, std::size_t i) {
    const std::string* a = Arg(args, i);
    if (!a) return std::nullopt;
    // An argument may carry blanks of the argument set around it ("20 ").
    const std::string text = Trim(*a);
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    double v = 0;
    const auto [p, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

}  // namespace grim::console
