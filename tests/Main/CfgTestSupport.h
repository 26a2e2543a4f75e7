// Test support for the configuration, language and console tests: a temporary folder per test,
// and a session on a headless engine whose home and data folders are such folders.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace grim::testsupport {

// A new empty folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "grimvane-" + tag + "-" + (info ? std::string(info->name()) : "x") + "-" +
                           std::to_string(std::random_device{}()) + "-" + std::to_string(counter++);
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A session whose engine reads and writes the given folders.
struct Game {
    Game(const std::filesystem::path& data, const std::filesystem::path& home)
        : engine(data, home), S(std::make_unique<Session>(engine.engine())) {}
    headless::HeadlessEngine engine;
    std::unique_ptr<Session> S;

    std::string Cfg(const std::string& key) const { return FormatValue(S->Cfg.Get(key)); }
    bool Logged(const std::string& part) const {
        for (const auto& l : engine.LogLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// A home and a data folder with a session on them.
struct Fixture {
    TempDir home{"home"}, data{"data"};
    Game game{data.path(), home.path()};
    Session& S = *game.S;
    std::filesystem::path ConfigPath() const { return home.path() / "config.ini"; }
    void WriteConfig(const std::string& text) const { WriteFile(ConfigPath(), text); }
    std::string Cfg(const std::string& key) const { return game.Cfg(key); }
    // A second session on the same folders, as at the next start of the game.
    std::unique_ptr<Game> Restart() const { return std::make_unique<Game>(data.path(), home.path()); }
};

}  // namespace grim::testsupport
