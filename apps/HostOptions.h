// The host program's command line and folders: the options, the usage, and the data and home
// folders that a run needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace grim::host {

struct Options {
    std::string dataDir = "data";
    std::string homeDir;  // empty: no home folder, and files under home do not exist
    std::string mode = "single";
    std::string lang = "english";
    std::uint64_t seed = 1;
    double fps = 30;
    // The headless screen in pixels.
    int screenW = 1024, screenH = 768;
    // Demos by name in the home folder's Demos: the run recorded, or a recording played.
    std::string record, play;
    // Scripted clients of a server's match (with --mode server), 0 for none.
    int clients = 0;
    // The developer log's lines are printed as they come (`dev: ...`).
    bool developerLog = false;
    // The main job takes a screenshot once its plan has played this many seconds.
    std::optional<double> screenshotAt;
    // The handheld port layer is installed after Init, with these values of PortValues in the order
    // given (the display's size is the screen's unless given).
    bool port = false;
    std::vector<std::pair<std::string, double>> portValues;
};

// The most --port-value options of a run.
inline constexpr std::size_t kMaxPortValues = 64;

// The latest --screenshot-at, in seconds of the main job's plan.
inline constexpr double kMaxScreenshotAt = 1e6;

struct CommandLine {
    Options options;
    std::string script;  // empty: the main job; "-": standard input
    bool help = false;
};

// Parses the command line; false with a message for a bad option or value.
bool ParseArgs(int argc, char** argv, CommandLine& cl, std::string& error);

// The game mode of a --mode value ("single", "server", "dedicated", "client").
std::optional<int> ModeCode(std::string_view mode);

// What --help prints.
std::string Usage();

// The user's data folder for the program: $XDG_DATA_HOME/grimvane when that is an absolute path,
// else $HOME/.local/share/grimvane when HOME is one; nothing otherwise. Either may be null.
std::optional<std::filesystem::path> DefaultHome(const char* xdgDataHome, const char* home);

// Readies the folders of a run: the data folder must be a folder; the home folder (the user's
// data folder when none was given) is made when missing and must be a folder. False with a
// message that names the folder.
bool PrepareFolders(Options& opt, std::string& error);

}  // namespace grim::host
