// The plain line files of the headless engine.
#include "headless/NamedNumberLines.h"

#include <sstream>

namespace grim::headless {

std::vector<NamedNumbers> ReadNamedNumberLines(const std::string& text, std::size_t count,
                                               const std::function<void(int line)>& bad) {
    std::vector<NamedNumbers> entries;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        NamedNumbers e{lineNo, {}, std::vector<double>(count)};
        if (!(fields >> e.name)) continue;
        bool ok = true;
        for (double& n : e.numbers) ok = ok && static_cast<bool>(fields >> n);
        std::string rest;
        if (!ok || (fields >> rest)) {
            bad(lineNo);
            continue;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace grim::headless
