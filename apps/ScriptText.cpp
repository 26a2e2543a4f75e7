// The lexical rules of host scripts: white space, comments and words.
#include "ScriptText.h"

#include <charconv>
#include <cmath>

namespace grim::host {

namespace {

// The position just past the quoted text that opens at `open`, or the end of `s` when the quote
// is never closed.
std::size_t SkipQuoted(std::string_view s, std::size_t open) {
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        // The character after a backslash is skipped unread, so `\"` does not close the text. A
        // backslash at the very end takes `i` beyond the size, which ends the loop.
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return s.size();
}

}  // namespace

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view StripComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '"') {
            // An unclosed quote runs to the end of the line, so a `#` after it is kept as text.
            i = SkipQuoted(line, i);
        } else if (line[i] == '#') {
            return line.substr(0, i);
        } else {
            ++i;
        }
    }
    return line;
}

std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    std::size_t i = 0;
    while (i < rest.size() && !IsBlank(rest[i])) i = rest[i] == '"' ? SkipQuoted(rest, i) : i + 1;
    // Quotes and escapes stay in the word: `a"b c"d e` gives `a"b c"d` and leaves `e`.
    const std::string_view word = rest.substr(0, i);
    rest = Trim(rest.substr(i));
    return word;
}

std::string Visible(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where `char` is signed, bytes from 0x80 up would be negative and pass for control bytes;
        // unsigned, they are copied unchanged.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            out += "\\x";
            // High digit first: 0x1b gives `1`, then `b`.
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool ParseFinite(std::string_view text, double& out) {
    double n = 0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, n);
    // The `ptr` test refuses trailing text such as "30x"; on failure `out` keeps its old value.
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(n)) return false;
    out = n;
    return true;
}

}  // namespace grim::host
