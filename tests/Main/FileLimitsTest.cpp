// Bounds on the files that the game reads whole from its home and data folders: a file above the
// size bound is refused with a line that names it, a file of many bad lines logs only the first
// few and their count, and a write that finds no room says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "CfgTestSupport.h"
#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using testsupport::Fixture;

// A file of `bytes` bytes that reads as one line of blanks (cheap to make: sparse, then a tail).
void BigFile(const std::filesystem::path& p, std::uintmax_t bytes) {
    testsupport::WriteFile(p, "");
    std::filesystem::resize_file(p, bytes);
}

int CountLogged(const headless::HeadlessEngine& eng, const std::string& part) {
    int n = 0;
    for (const auto& l : eng.LogLines()) n += l.find(part) != std::string::npos;
    return n;
}

// Each home file that the game reads whole, with what reading it does and a setting that shows
// whether it was read.
struct HomeFile {
    const char* name;
    std::string path;  // below the home folder
    std::function<void(Fixture&)> read;
};

const HomeFile kHomeFiles[] = {
    {"config.ini", "config.ini", [](Fixture& f) { f.S.Cfg.Load(); }},
    {"LevelsStats.ini", "LevelsStats.ini", [](Fixture& f) { f.S.Game.LoadLevelsStats(); }},
    {"a save", "SaveGames/q1/SaveGame.State", [](Fixture& f) { EXPECT_FALSE(f.S.Saves.Load("q1", false, false)); }},
};

TEST(FileLimits, AHomeFileAboveTheSizeBoundIsRefusedWithALineThatNamesIt) {
    for (const HomeFile& h : kHomeFiles) {
        Fixture f;
        BigFile(f.home.path() / h.path, kMaxFileBytes + 1);
        h.read(f);
        EXPECT_EQ(CountLogged(f.game.engine, "is larger than 16 MB; not read"), 1) << h.name;
        EXPECT_TRUE(f.game.Logged(std::filesystem::path(h.path).filename().string())) << h.name;
        // The refused file is left as it was.
        EXPECT_EQ(std::filesystem::file_size(f.home.path() / h.path), kMaxFileBytes + 1) << h.name;
    }
}

TEST(FileLimits, AFileAtTheBoundIsStillRead) {
    Fixture f;
    const std::string line = "Cfg.FOV = 80\n";
    std::string text = line;
    text.resize(kMaxFileBytes, ' ');  // the setting, then blanks up to the bound
    f.WriteConfig(text);
    f.S.Cfg.Load();
    EXPECT_EQ(f.Cfg("FOV"), "80");
    EXPECT_FALSE(f.game.Logged("larger than 16 MB"));
}

TEST(FileLimits, LevelStatisticsThatWereNotReadAreNotWrittenOver) {
    Fixture f;
    BigFile(f.home.path() / "LevelsStats.ini", kMaxFileBytes + 1);
    f.S.Game.LoadLevelsStats();
    EXPECT_FALSE(f.S.Game.SaveLevelsStats());
    EXPECT_EQ(std::filesystem::file_size(f.home.path() / "LevelsStats.ini"), kMaxFileBytes + 1);
}

TEST(FileLimits, AFileOfManyBadLinesLogsTheFirstFewAndACount) {
    const struct {
        const char* name;
        std::string path;
        std::string badLine;
        std::function<void(Fixture&)> read;
    } cases[] = {
        {"unreadable lines of config.ini", "config.ini", "Cfg.FOV = = 3\n", [](Fixture& f) { f.S.Cfg.Load(); }},
        {"lines of config.ini for another record", "config.ini", "Other.FOV = 3\n", [](Fixture& f) { f.S.Cfg.Load(); }},
        {"unreadable lines of LevelsStats.ini", "LevelsStats.ini", "\x01\x02 garbage\n",
         [](Fixture& f) { f.S.Game.LoadLevelsStats(); }},
    };
    constexpr int kLines = 5000;
    for (const auto& c : cases) {
        Fixture f;
        std::string text;
        for (int i = 0; i < kLines; ++i) text += c.badLine;
        testsupport::WriteFile(f.home.path() / c.path, text);
        const std::size_t before = f.game.engine.LogLines().size();
        c.read(f);
        const std::size_t lines = f.game.engine.LogLines().size() - before;
        EXPECT_LE(lines, static_cast<std::size_t>(BadLineLog::kShown + 4)) << c.name;
        EXPECT_EQ(CountLogged(f.game.engine, c.path + ": " + std::to_string(kLines - BadLineLog::kShown) +
                                                 " more bad lines not shown"),
                  1)
            << c.name;
    }
}

TEST(FileLimits, ADataFileOfManyBadLinesLogsTheFirstFewAndACount) {
    Fixture f;
    std::string text = "o.Health = 5\n";
    for (int i = 0; i < 3000; ++i) text += "x.Health = 1\n";  // another record
    for (int i = 0; i < 3000; ++i) text += "o.Health = }\n";  // unreadable
    testsupport::WriteFile(f.data.path() / "Thing.CObject", text);
    CObject obj;
    ASSERT_TRUE(DoFile(f.S, obj, "../Data/Thing.CObject"));
    EXPECT_EQ(obj.GetField("Health"), Value(5));
    EXPECT_EQ(CountLogged(f.game.engine, "Thing.CObject:"), BadLineLog::kShown + 1);  // and the count
    EXPECT_TRUE(f.game.Logged("../Data/Thing.CObject: " + std::to_string(6000 - BadLineLog::kShown) +
                              " more bad lines not shown"));
}

TEST(FileLimits, AFewBadLinesAreAllLoggedWithoutACount) {
    Fixture f;
    f.WriteConfig("Cfg.FOV = = 1\nCfg.FOV = 70\nOther.X = 1\n");
    f.S.Cfg.Load();
    EXPECT_EQ(f.Cfg("FOV"), "70");
    EXPECT_EQ(CountLogged(f.game.engine, "config.ini:"), 2);
    EXPECT_FALSE(f.game.Logged("not shown"));
}

TEST(FileLimits, AWriteThatFindsNoRoomSaysSo) {
    Fixture f;
    f.WriteConfig("Cfg.FOV = 80\n");
    f.game.engine.SetWriteFailure(WriteStatus::NoSpace);
    f.S.Cfg.Set("FOV", 100);
    f.S.Cfg.Save();
    EXPECT_TRUE(f.game.Logged("config.ini could not be written: no space left on the disk"));
    EXPECT_FALSE(f.game.Logged("read-only"));
    EXPECT_EQ(*testsupport::ReadFile(f.ConfigPath()), "Cfg.FOV = 80\n");
    EXPECT_FALSE(f.S.Game.SaveLevelsStats());
    EXPECT_TRUE(f.game.Logged("cannot write LevelsStats.ini: no space left on the disk"));
}

}  // namespace
}  // namespace grim::test
