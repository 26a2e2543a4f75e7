// CLanguages: the numbered texts of the language file.
#pragma once

#include <map>
#include <string>

namespace grim {

class CLanguages {
public:
    // Text n of the language file; empty when the file has none.
    const std::string& Text(int n) const {
        static const std::string none;
        auto it = Texts.find(n);
        return it == Texts.end() ? none : it->second;
    }
    std::map<int, std::string> Texts;
};

}  // namespace grim
