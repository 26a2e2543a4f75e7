// Test fixture for start-up and levels: a session on the headless engine over a data folder that
// the test writes, brought up by the loader and Init as the engine does.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Main/Session.h"
#include "TestWorld.h"
#include "headless/HeadlessEngine.h"

namespace grim::test {

struct LevelWorldOptions {
    int mode = GModes::SingleGame;
    bool dedicated = false;
    bool start = true;  // the constructor runs the loader (and Init, as `init` says)
    bool init = true;   // Start runs Init after the loader
    std::optional<std::string> launcherLanguage = std::nullopt;
    std::string engineVersion = "1.4", gameVersion = "1.4";
};

class LevelWorld {
public:
    explicit LevelWorld(const LevelWorldOptions& opt = {});

    // Writes a file under the data folder ("Levels/L/L.CLevel" is "../Data/Levels/L/L.CLevel").
    void Write(const std::string& rel, const std::string& text) const;
    // Writes a level folder's level file with the given lines.
    void WriteLevel(const std::string& name, const std::string& lines = "") const;
    // Runs the loader and, as the options say, Init (the constructor does this).
    void Start(const LevelWorldOptions& opt);

    CGame& Game() { return s->Game; }
    // Messages of the console and message boxes, and the engine log, as recorded.
    const std::vector<std::string>& Console() const { return eng.ConsoleMessages(); }
    const std::vector<std::string>& Boxes() const { return eng.MsgBoxes(); }

    TempDir data, home;
    headless::HeadlessEngine eng;
    std::unique_ptr<Session> s;
};

}  // namespace grim::test
