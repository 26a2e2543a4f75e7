// The plain line files of the headless engine.
#include "headless/NamedNumberLines.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace grim::headless {

// Splits line-based text into fields and turns lines of one name and a fixed count of numbers into
// entries. ReadNamedNumberLines drives the work: ForEachFieldLine hands it one line's fields at a
// time, and ParseNumber reads each field after the first. The fields are views into the caller's
// text, held in a vector that the next line reuses, so a callback must copy what it keeps, as the
// entry's name is copied into a string.
void ForEachFieldLine(const std::string& text,
                      const std::function<void(int line, const std::vector<std::string_view>& fields)>& f) {
    std::vector<std::string_view> fields;
    const std::string_view all(text);
    int lineNo = 0;
    // The bound is inclusive so that empty text and the stretch after a final newline still pass
    // through once; having no fields, they call nothing.
    for (std::size_t start = 0; start <= all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        fields.clear();
        constexpr std::string_view kBlanks = " \t\r\v\f";
        for (std::size_t p = line.find_first_not_of(kBlanks); p != std::string_view::npos;
             p = line.find_first_not_of(kBlanks, p)) {
            const std::size_t q = std::min(line.find_first_of(kBlanks, p), line.size());
            fields.push_back(line.substr(p, q - p));
            p = q;
        }
        if (!fields.empty()) f(lineNo, fields);
        if (end == all.size()) break;
    }
}

std::optional<double> ParseNumber(std::string_view token) {
    // from_chars takes no leading plus; a second sign after it stays refused.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+') token.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // from_chars must use up the whole token, so "12x" is refused although 12 was read.
    if (ec == std::errc::invalid_argument || end != token.data() + token.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        const double inf = std::numeric_limits<double>::infinity();
        return token[0] == '-' ? -inf : inf;
    }
    return v;
}

std::vector<NamedNumbers> ReadNamedNumberLines(const std::string& text, std::size_t count,
                                               const std::function<void(int line)>& bad) {
    std::vector<NamedNumbers> entries;
    ForEachFieldLine(text, [&](int line, const std::vector<std::string_view>& fields) {
        NamedNumbers e{line, std::string(fields[0]), {}};
        // Index 0 exists because lines without fields never get here. One bad field drops the
        // whole entry.
        if (fields.size() != count + 1) return bad(line);
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const auto n = ParseNumber(fields[i]);
            if (!n) return bad(line);
            e.numbers.push_back(*n);
        }
        entries.push_back(std::move(e));
    });
    return entries;
}

}  // namespace grim::headless
