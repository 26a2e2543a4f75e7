// The plain line files of the headless engine (maps, sample lengths): one entry a line, fields
// separated by blanks; "#" starts a comment and blank lines are skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grim::headless {

// Calls `f` with the number (from 1) and the fields of every line that has any.
void ForEachFieldLine(const std::string& text,
                      const std::function<void(int line, const std::vector<std::string_view>& fields)>& f);

// A decimal number ("12", "-0.5", "+3e2", "inf", "nan"), whatever the locale; one too large or
// too small to hold is an infinity of its sign. Nothing for any other text.
std::optional<double> ParseNumber(std::string_view token);

struct NamedNumbers {
    int line = 0;  // from 1
    std::string name;
    std::vector<double> numbers;
};

// The entries of a text; a line with a name but not exactly `count` numbers after it goes to
// `bad` with its number and is left out.
std::vector<NamedNumbers> ReadNamedNumberLines(const std::string& text, std::size_t count,
                                               const std::function<void(int line)>& bad);

}  // namespace grim::headless
