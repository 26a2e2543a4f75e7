// CConsole: the game's console: typed lines, commands, chat and voting.
#pragma once

#include <string>

namespace grim {

class Session;

class CConsole {
public:
    explicit CConsole(Session& s) : S(s) {}
    // One typed or bound console line.
    void OnCommand(const std::string& line);
    Session& S;
};

}  // namespace grim
