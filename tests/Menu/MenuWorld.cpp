// The menus' test fixture.
#include "Menu/MenuWorld.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace grim::test {

namespace {

// Holds the start back, so that the fixture can still put files in place before the session reads
// them.
LevelWorldOptions Deferred(int mode) {
    LevelWorldOptions o;
    o.mode = mode;
    o.start = false;
    return o;
}

}  // namespace

// The language file has to be written before Start, or the session would come up without its
// texts. The mode is set once more after Start, so that it holds whatever the start left there.
MenuWorld::MenuWorld(int mode) : LevelWorld(Deferred(mode)) {
    std::ifstream in(std::string(GRIMVANE_SOURCE_DIR) + "/data/LScripts/Main/Lang_English.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Write("LScripts/Main/Lang_English.txt", text.str());
    Start(Deferred(mode));
    s->Game.GMode = mode;
}

// A test that needs the building calls must activate the screen again itself.
void MenuWorld::Show(const std::string& screen) {
    M().ActivateScreen(M().FindScreen(screen));
    Lib().ClearCalls();
}

// Takes consecutive calls, whichever item they concern. The result is shorter than n when the
// record ends early, and empty when nothing matches.
std::vector<std::string> MenuWorld::CallsFrom(const std::string& from, std::size_t n) {
    const auto& calls = eng.Menus().Calls();
    auto it = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(from, 0) == 0; });
    std::vector<std::string> out;
    for (; it != calls.end() && out.size() < n; ++it) out.push_back(*it);
    return out;
}

// Compares the whole call, arguments included.
bool MenuWorld::Called(const std::string& call) {
    const auto& calls = eng.Menus().Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Counts lines, not occurrences within a line.
int MenuWorld::LogLinesWith(const std::string& part) const {
    const auto& lines = eng.LogLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

}  // namespace grim::test
