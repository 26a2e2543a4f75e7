// The plain line files of the headless engine (maps, sample lengths): one entry a line, a name
// and then numbers, separated by blanks; "#" starts a comment and blank lines are skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace grim::headless {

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
