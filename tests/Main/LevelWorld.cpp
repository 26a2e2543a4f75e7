// The level fixture: data written by the test, the loader and Init.
#include "Main/LevelWorld.h"

#include <fstream>

#include "port/Loader.h"

namespace grim::test {

// Mode, versions and launcher language are set before Start, so the loader and Init already run
// with them. A test that needs its own files in place first passes start = false and calls Start
// itself.
LevelWorld::LevelWorld(const LevelWorldOptions& opt) : eng(data.path(), home.path()) {
    eng.SetDedicatedServer(opt.dedicated);
    eng.SetVersions(opt.engineVersion, opt.gameVersion);
    s = std::make_unique<Session>(eng.engine());
    s->Game.GMode = opt.mode;
    s->launcherLanguage = opt.launcherLanguage;
    Write("LScripts/Main/Lang_English.txt", "1: Yes\n2: No\n");
    if (opt.start) Start(opt);
}

void LevelWorld::Start(const LevelWorldOptions& opt) {
    RunLoader(*s);
    if (opt.init) s->Game.Init();
}

// Creates the folders on the way. The temporary stream closes within the statement, so the file is
// complete on return.
void LevelWorld::Write(const std::string& rel, const std::string& text) const {
    const auto p = data.path() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

void LevelWorld::WriteLevel(const std::string& name, const std::string& lines) const {
    Write("Levels/" + name + "/" + name + ".CLevel", lines);
}

}  // namespace grim::test
