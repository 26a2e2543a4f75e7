// The host program's options and the folders of a run.
#include "HostOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "HostMatch.h"
#include "Main/Definitions.h"
#include "ScriptText.h"
#include "headless/HeadlessDemo.h"

namespace grim::host {

namespace {

namespace fs = std::filesystem;

// The whole text has to be the number: "12x" stops at the x, short of the end, and
// 18446744073709551616 comes back as out of range. On "12x" `out` has already been written by
// then, so its value counts only when the result is true.
bool ParseSeed(const std::string& text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, out);
    return !text.empty() && text[0] != '-' && res.ec == std::errc() && res.ptr == end;
}

// "WxH" (or "WXH"): two whole numbers of pixels, each 0 to 16384.
bool ParseScreen(const std::string& text, int& w, int& h) {
    // The first x splits the text. A second one falls into the height part and fails there:
    // "1x2x3" leaves "2x3", where parsing stops early.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    // The range test alone would let "-0" through as 0, so a leading minus is refused by itself.
    auto whole = [](std::string_view s, int& out) {
        const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
        return !s.empty() && s[0] != '-' && s[0] != '+' && res.ec == std::errc() && res.ptr == s.data() + s.size() &&
               out >= 0 && out <= 16384;
    };
    // Both numbers go to locals first, so a half-good text such as "800x" leaves the caller's
    // width and height as they were.
    int pw = 0, ph = 0;
    if (!whole(std::string_view(text).substr(0, x), pw) || !whole(std::string_view(text).substr(x + 1), ph))
        return false;
    w = pw, h = ph;
    return true;
}

// Makes each missing folder of a path, private to the user as the XDG rules ask.
bool MakeFolders(const fs::path& target, std::error_code& ec) {
    // Grows the path one part at a time, parents first, because create_directory makes only the
    // last folder of a path: "/a/b" is tried as "/", "/a" and "/a/b".
    fs::path at;
    for (const fs::path& part : target) {
        at /= part;
        if (fs::is_directory(at, ec)) continue;
        if (!fs::create_directory(at, ec)) {
            // create_directory can return false with no error set when it made nothing. The caller
            // prints the error's message, so one is filled in here; otherwise the text would speak
            // of success.
            if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
            return false;
        }
        std::error_code ignored;  // a folder left with the default permissions still works
        // Only folders made here reach this line; those that existed were skipped above and keep
        // their permissions.
        fs::permissions(at, fs::perms::owner_all, ignored);
    }
    return true;
}

// `error` is written only on failure, and `what` begins the message, as in "data folder /x does
// not exist". A link to a folder passes, since is_directory follows links.
bool CheckFolder(const std::string& what, const fs::path& dir, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    error = what + " " + dir.string() + (fs::exists(dir, ec) ? " is not a folder" : " does not exist");
    return false;
}

}  // namespace

// Options are stored as they are read, so a repeated one overwrites the earlier value, except that
// --port-value adds up and a second script is an error. Rules between options wait until after the
// loop, which lets them come in any order. After a false return `cl` may be partly filled.
bool ParseArgs(int argc, char** argv, CommandLine& cl, std::string& error) {
    Options& opt = cl.options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The value of an option; false with a message when it is missing or empty.
        // An option in its place (`--data --home DIR`) means that the value was left out.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = "option " + a + " needs a value";
                return false;
            }
            // Only a double dash is refused here. A single one goes on to the option's own check,
            // so `--seed -5` gets the message about the seed's range, and `-` alone is still a
            // value.
            if (std::string_view(argv[i + 1]).starts_with("--")) {
                error = "option " + a + " needs a value, not the option " + Visible(argv[i + 1]);
                return false;
            }
            // Moving `i` on keeps the loop from taking the value for a script name, and leaves
            // argv[i] at the value for the code after the call.
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a bad option later on the line still fails.
            cl.help = true;
        } else if (a == "--data") {
            if (!value(opt.dataDir)) return false;
        } else if (a == "--home") {
            if (!value(opt.homeDir)) return false;
        } else if (a == "--mode") {
            if (!value(opt.mode)) return false;
            // The comma expression stores the message and then returns false. The test asks
            // whether there is a code at all, so a mode whose code is 0 would still count as
            // known.
            if (!ModeCode(opt.mode)) return error = "--mode takes single, server, dedicated or client", false;
        } else if (a == "--lang") {
            if (!value(opt.lang)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseSeed(v, opt.seed))
                return error = "--seed takes a whole number from 0 to 18446744073709551615, not " + v, false;
        } else if (a == "--fps") {
            double n = 0;
            if (!value(v)) return false;
            if (!ParseFinite(v, n) || n < 1 || n > 1000)
                return error = "--fps takes a number from 1 to 1000, not " + v, false;
            opt.fps = n;
        } else if (a == "--screen") {
            if (!value(v)) return false;
            if (!ParseScreen(v, opt.screenW, opt.screenH))
                return error = "--screen takes a width and height in pixels, each 0 to 16384, as 1024x768, not " +
                               Visible(v),
                       false;
        } else if (a == "--record" || a == "--play") {
            if (!value(a == "--record" ? opt.record : opt.play)) return false;
            // `value` has moved `i`, so argv[i] is the file name here while `a` is still the
            // option.
            if (!headless::HeadlessDemo::PathOf(argv[i]))
                return error = a + " takes a plain file name (letters, digits, _ - .), not " + Visible(argv[i]), false;
        } else if (a == "--screenshot-at") {
            double n = 0;
            if (!value(v)) return false;
            if (!ParseFinite(v, n) || n < 0 || n > kMaxScreenshotAt)
                return error = "--screenshot-at takes seconds of the main job, a number from 0 to " +
                               std::to_string(static_cast<int>(kMaxScreenshotAt)) + ", not " + Visible(v),
                       false;
            // An optional keeps "at 0 seconds", which is allowed, apart from "not given".
            opt.screenshotAt = n;
        } else if (a == "--port") {
            opt.port = true;
        } else if (a == "--port-value") {
            if (!value(v)) return false;
            const std::size_t eq = v.find('=');
            double n = 0;
            // For "displayWidth=800" `eq` is 12, the key is the first 12 characters and the number
            // is read from "800". Without a "=" the key is the whole text.
            const std::string key = v.substr(0, std::min(eq, v.size()));
            const bool named = !key.empty() && key.size() <= 32 && std::all_of(key.begin(), key.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            });
            // The test for a missing "=" has to come first: npos + 1 wraps to 0, so the number
            // would be read from the whole text and a plain "5" would pass as key 5 with value 5.
            if (eq == std::string::npos || !named || !ParseFinite(v.substr(eq + 1), n))
                return error = "--port-value takes KEY=N, a name of letters and digits and a finite number, not " +
                               Visible(v),
                       false;
            // Tested before adding, so the 64th value is taken and the 65th refused. A key given
            // twice takes two places, both kept in order.
            if (opt.portValues.size() >= kMaxPortValues)
                return error = "at most " + std::to_string(kMaxPortValues) + " --port-value options", false;
            opt.portValues.emplace_back(key, n);
        } else if (a == "--developer-log") {
            opt.developerLog = true;
        } else if (a == "--clients") {
            double n = 0;
            if (!value(v)) return false;
            // The range is settled while `n` is still a double, which keeps the later cast to int
            // within bounds; the floor test turns away values such as 2.5.
            if (!ParseFinite(v, n) || n < 1 || n > Match::kMaxClients || n != std::floor(n))
                return error = "--clients takes a whole number from 1 to " + std::to_string(Match::kMaxClients) +
                               ", not " + Visible(v),
                       false;
            opt.clients = static_cast<int>(n);
        } else if (a.size() > 1 && a[0] == '-') {
            // The length test lets a lone "-" through to the next branch, where it becomes the
            // script that means standard input.
            error = "unknown option " + a;
            return false;
        } else if (cl.script.empty() && !a.empty()) {
            cl.script = a;
        } else {
            error = a.empty() ? "an empty script name" : "only one script may be given";
            return false;
        }
    }
    // These checks see the finished options, so `--port-value a=1 --port` is as good as the other
    // order. The first conflict found gives the message.
    if (!opt.portValues.empty() && !opt.port) return error = "--port-value needs --port", false;
    if (opt.clients > 0 && opt.mode != "server") return error = "--clients needs --mode server", false;
    if (opt.clients > 0 && !cl.script.empty())
        return error = "a match of clients runs no script: give --clients or a script, not both", false;
    if (!opt.record.empty() && !opt.play.empty()) return error = "--record and --play do not go together", false;
    if (opt.clients > 0 && (!opt.record.empty() || !opt.play.empty()))
        return error = "a match of clients is neither recorded nor played back", false;
    if (!opt.play.empty() && !cl.script.empty()) return error = "--play plays the demo instead of a script", false;
    if (opt.screenshotAt && (!cl.script.empty() || !opt.play.empty() || opt.clients > 0))
        return error = "--screenshot-at is for the main job; a script takes one with `press Screenshot`", false;
    return true;
}

// The match is exact, capitals included. ParseArgs uses the empty result to reject a mode.
std::optional<int> ModeCode(std::string_view mode) {
    if (mode == "single") return GModes::SingleGame;
    if (mode == "server") return GModes::MultiplayerServer;
    if (mode == "dedicated") return GModes::DedicatedServer;
    if (mode == "client") return GModes::MultiplayerClient;
    return std::nullopt;
}

// The defaults and limits are written out as plain text, so a change to Options, to the ranges in
// ParseArgs or to Match::kMaxClients has to be repeated here.
std::string Usage() {
    return "usage: grimvane [OPTIONS] [SCRIPT|-]\n"
           "Makes a game session on the headless engine. Without a script it plays the first\n"
           "campaign level by its plan and sums it up; with one (a file, or - for standard\n"
           "input) it runs the script's steps, one a line.\n"
           "\n"
           "  --data DIR     the game's data (default: data)\n"
           "  --home DIR     config.ini, saves and screenshots (default: $XDG_DATA_HOME/grimvane,\n"
           "                 else ~/.local/share/grimvane; made when missing)\n"
           "  --mode MODE    single, server, dedicated or client (default: single); the main job\n"
           "                 plays in single, server and dedicated, a client only runs scripts\n"
           "  --lang CODE    the launcher's language (default: english)\n"
           "  --seed N       the random seed, a whole number (default: 1)\n"
           "  --screen WxH   the screen in pixels (default 1024x768), each 0 to 16384\n"
           "  --fps N        frames a second of `seconds` and the default frame time, 1 to 1000\n"
           "                 (default: 30)\n"
           "  --record FILE  records the run as a demo, Demos/FILE in the home folder\n"
           "  --play FILE    plays the demo Demos/FILE of the home folder back\n"
           "  --clients N    with --mode server: a short match of N scripted clients (1 to 16)\n"
           "  --developer-log  prints the developer log as it comes (dev: ...)\n"
           "  --port         installs the handheld port layer after start-up; the commands it\n"
           "                 sends to its host are recorded (Port.Sent) and counted in the summary\n"
           "  --port-value KEY=N  a value of PortValues (repeatable; displayWidth and\n"
           "                 displayHeight default to --screen)\n"
           "  --screenshot-at SECONDS  the main job takes a screenshot (Screenshots/ in the home\n"
           "                 folder) once its plan has played that many seconds\n"
           "  --help         this text\n"
           "\n"
           "Exit status: 0 when every step ran and every expectation held, 1 when an expectation\n"
           "failed, 2 when an option, a folder or a step could not be used or the game did not start.\n";
}

std::optional<fs::path> DefaultHome(const char* xdgDataHome, const char* home) {
    // A relative XDG value is to be ignored, as the XDG rules say.
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "grimvane";
    // The null test comes first because a path cannot be built from a null pointer. With
    // XDG_DATA_HOME as "data" and HOME as "/home/u" the result is /home/u/.local/share/grimvane.
    if (home && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "share" / "grimvane";
    return std::nullopt;
}

bool PrepareFolders(Options& opt, std::string& error) {
    // The data folder is checked before anything is made, so a wrong --data leaves no new home
    // folder behind.
    if (!CheckFolder("data folder", opt.dataDir, error)) return false;
    if (opt.homeDir.empty()) {
        auto home = DefaultHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (!home) {
            error = "no home folder: neither XDG_DATA_HOME nor HOME is an absolute path; give --home DIR";
            return false;
        }
        // The folder found is stored back in the options, so code that reads them later sees the
        // path in use.
        opt.homeDir = home->string();
    }
    std::error_code ec;
    // A path that exists, even as a file, skips the making; the last check then reports a file as
    // "is not a folder".
    if (!fs::exists(opt.homeDir, ec) && !MakeFolders(opt.homeDir, ec)) {
        error = "cannot make the home folder " + opt.homeDir + ": " + ec.message();
        return false;
    }
    return CheckFolder("home folder", opt.homeDir, error);
}

}  // namespace grim::host
