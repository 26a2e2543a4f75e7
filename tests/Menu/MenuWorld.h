// Test fixture of the menus: a started session over the bundled language file, so that the
// screens carry their real texts, with the headless menu library at hand.
#pragma once

#include <string>
#include <vector>

#include "HUD/GrimMenu.h"
#include "Main/LevelWorld.h"

namespace grim::test {

class MenuWorld : public LevelWorld {
public:
    explicit MenuWorld(int mode = GModes::SingleGame);

    CGrimMenu& M() { return *s->GrimMenu; }
    headless::HeadlessMenus& Lib() { return eng.Menus(); }
    const std::string& Txt(std::string_view path) const { return s->Languages.TXT->Text(path); }
    // Shows a registered screen and forgets the calls made so far.
    void Show(const std::string& screen);
    // The calls of the library, from the first that starts with `from`, `n` of them.
    std::vector<std::string> CallsFrom(const std::string& from, std::size_t n);
    bool Called(const std::string& call);
    // Engine log lines that hold `part`.
    int LogLinesWith(const std::string& part) const;
};

}  // namespace grim::test
