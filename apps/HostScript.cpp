// The host program's steps: frames, input, console lines, calls, prints and expectations.
#include "HostScript.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>

#include "HUD/Levels.h"
#include "Main/Cfg.h"
#include "port/Loader.h"

namespace grim::host {

namespace {

std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool ParseNumber(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto res = std::from_chars(s.data(), end, out);
    return res.ec == std::errc() && res.ptr == end && std::isfinite(out);
}

int ModeCode(const std::string& mode) {
    if (mode == "single") return GModes::SingleGame;
    if (mode == "server") return GModes::MultiplayerServer;
    if (mode == "dedicated") return GModes::DedicatedServer;
    if (mode == "client") return GModes::MultiplayerClient;
    return -1;
}

}  // namespace

Host::Host(const Options& opt, std::ostream& out)
    : opt_(opt), out_(out), engine_(opt.dataDir, opt.homeDir) {
    engine_.onConsoleMessage = [this](const std::string& m) { out_ << "console: " << m << "\n"; };
    engine_.onLog = [this](const std::string& m) { out_ << "log: " << m << "\n"; };
    if (opt.mode == "dedicated") engine_.SetDedicatedServer(true);
    session_ = std::make_unique<Session>(engine_.engine(), opt.seed);
    const int mode = ModeCode(opt.mode);
    if (mode >= 0) session_->Game.GMode = mode;
    // As the engine starts the layer: the launcher's language ahead of the loader, which reads the
    // configuration while the language module comes up; then Init, which reads it again.
    if (!opt.lang.empty()) session_->launcherLanguage = opt.lang;
    RunLoader(*session_);
    session_->Game.Init();
    // With the console's commands loaded and the configuration read, the engine re-applies the
    // stored key binds.
    if (!session_->Inert) Cfg_BindKeyCommands(*session_);
    session_->Rng.Seed(opt.seed);  // the host's seed wins over the start-up's clock seed
}

void Host::RunFrames(int n, double delta) {
    for (int i = 0; i < n; ++i) {
        engine_.RunFrame(*session_, delta);
        for (int code : keysToRelease_) engine_.ReleaseKey(code);
        keysToRelease_.clear();
    }
}

std::string Host::Format(const std::string& path) const {
    auto v = session_->GetPath(path);
    return v ? FormatValue(*v) : "nil";
}

const std::map<std::string, Host::Operation>& Host::Operations() {
    static const std::map<std::string, Operation> ops = {
        {"Hud:LoadData", [](Host& h, const std::vector<std::string>&) { return h.S().Hud.LoadData(), true; }},
        {"Hud:Clear", [](Host& h, const std::vector<std::string>&) { return h.S().Hud.Clear(), true; }},
        {"Game:Update", [](Host& h, const std::vector<std::string>&) { return h.S().Game.Update(), true; }},
        {"Game:LoadLevel",
         [](Host& h, const std::vector<std::string>& a) {
             // "not found" is the game's own answer, on the console; the step itself ran.
             if (a.size() != 1) return false;
             h.S().Game.LoadLevel(a[0]);
             return true;
         }},
        {"Game:OnPlay",
         [](Host& h, const std::vector<std::string>& a) {
             if (a.size() != 1 || (a[0] != "true" && a[0] != "false")) return false;
             h.S().Game.OnPlay(a[0] == "true");
             return true;
         }},
        {"Game:Clear", [](Host& h, const std::vector<std::string>&) { return h.S().Game.Clear(), true; }},
        {"Game:Close", [](Host& h, const std::vector<std::string>&) { return h.S().Game.Close(), true; }},
        {"GrimMenu:LoadLevel",
         [](Host& h, const std::vector<std::string>& a) {
             if (a.size() != 1 || !h.S().GrimMenu) return false;
             const std::size_t before = h.Engine().PostedMessages().size();
             h.S().GrimMenu->LoadLevel(a[0]);
             // The engine answers the menu's reload message (1, 0) by loading the level that the
             // level object names and starting play on it.
             for (std::size_t i = before; i < h.Engine().PostedMessages().size(); ++i) {
                 if (h.Engine().PostedMessages()[i] != std::pair<int, int>{1, 0} || !h.S().Lev) continue;
                 const std::string level = h.S().Lev->_Name;
                 if (!h.S().Game.LoadLevel(level)) h.S().Game.OnPlay(true);
             }
             return true;
         }},
        {"Cfg:Load", [](Host& h, const std::vector<std::string>&) { return h.S().Cfg.Load(), true; }},
        {"Cfg:Save", [](Host& h, const std::vector<std::string>&) { return h.S().Cfg.Save(), true; }},
        {"Game:Print",
         [](Host& h, const std::vector<std::string>& a) {
             std::string text;
             for (const auto& w : a) text += (text.empty() ? "" : " ") + w;
             h.S().Game.Print(text);
             return true;
         }},
    };
    return ops;
}

bool Host::RunLine(const std::string& raw) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') return true;
    const auto words = SplitWords(line);
    const std::string& step = words[0];
    auto fail = [&](const std::string& why) {
        out_ << "error: " << why << ": " << line << "\n";
        return false;
    };
    const double frameTime = 1.0 / opt_.fps;

    if (step == "frames") {
        double n = 0, delta = frameTime;
        if (words.size() < 2 || words.size() > 3 || !ParseNumber(words[1], n) || n < 0 || n != std::floor(n) ||
            (words.size() == 3 && !ParseNumber(words[2], delta)))
            return fail("usage: frames N [DELTA]");
        RunFrames(static_cast<int>(n), delta);
        return true;
    }
    if (step == "seconds") {
        double s = 0;
        if (words.size() != 2 || !ParseNumber(words[1], s) || s < 0) return fail("usage: seconds S");
        RunFrames(static_cast<int>(std::llround(s * opt_.fps)), frameTime);
        return true;
    }
    if (step == "press" || step == "release") {
        if (words.size() != 2) return fail("usage: " + step + " ACTION");
        const bool down = step == "press";
        if (auto ui = FindUIAction(words[1])) {
            down ? engine_.PressUIAction(*ui) : engine_.ReleaseUIAction(*ui);
        } else if (auto a = FindAction(words[1])) {
            down ? engine_.PressAction(*a) : engine_.ReleaseAction(*a);
        } else {
            return fail("unknown action");
        }
        return true;
    }
    if (step == "key") {
        if (words.size() != 2) return fail("usage: key NAME");
        auto code = FindKeyCode(words[1]);
        if (!code) return fail("unknown key");
        engine_.PressKey(*code);
        keysToRelease_.push_back(*code);
        return true;
    }
    if (step == "console") {
        const std::string text = Trim(line.substr(step.size()));
        session_->Console.OnCommand(text);
        return true;
    }
    if (step == "call") {
        if (words.size() < 2) return fail("usage: call NAME [ARGS...]");
        auto it = Operations().find(words[1]);
        if (it == Operations().end()) return fail("unknown operation");
        if (!it->second(*this, std::vector<std::string>(words.begin() + 2, words.end())))
            return fail("operation failed");
        return true;
    }
    if (step == "print") {
        if (words.size() != 2) return fail("usage: print PATH");
        out_ << words[1] << " = " << Format(words[1]) << "\n";
        return true;
    }
    if (step == "expect") {
        if (words.size() < 3) return fail("usage: expect PATH VALUE");
        const std::string want = Trim(line.substr(line.find(words[1]) + words[1].size()));
        const std::string got = Format(words[1]);
        if (got != want) {
            ++expectFailures_;
            out_ << "expect failed: " << words[1] << " = " << got << " (expected " << want << ")\n";
        }
        return true;
    }
    return fail("unknown step");
}

bool Host::RunScript(std::istream& in) {
    if (session_->Inert) {
        out_ << "grimvane: the game did not start\n";
        return false;
    }
    bool ok = true;
    for (std::string line; std::getline(in, line);) {
        if (!RunLine(line)) ok = false;
    }
    return ok;
}

bool Host::RunMainJob() {
    if (session_->Inert) {
        out_ << "grimvane: the game did not start\n";
        return false;
    }
    CGame& g = session_->Game;
    const std::string level(LevelsMain().chapters[0][0].folder);
    if (g.LoadLevel(level)) {
        out_ << "grimvane: level " << level << " not found\n";
        return false;
    }
    g.OnPlay(true);
    const int frames = static_cast<int>(std::llround(5 * opt_.fps));
    RunFrames(frames, 1.0 / opt_.fps);
    out_ << "grimvane: level " << level << ", " << g.ObjectFilesLoaded << " objects loaded; totals: actors " << g.TotalActors
         << ", souls " << g.TotalSouls << ", secrets " << g.TotalSecrets << ", money " << g.TotalMoney
         << ", holy items " << g.TotalHolyItems << ", ammo " << g.TotalAmmo << ", armor " << g.TotalArmor
         << ", destroyed " << g.TotalDestroyed << "; " << frames << " frames, level time "
         << FormatNumber(g.LevelTime) << " s\n";
    return true;
}

bool ParseArgs(int argc, char** argv, Options& opt, std::string& script, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--data") {
            if (!value(opt.dataDir)) return false;
        } else if (a == "--home") {
            if (!value(opt.homeDir)) return false;
        } else if (a == "--mode") {
            if (!value(opt.mode)) return false;
            if (ModeCode(opt.mode) < 0) return error = "--mode takes single, server, dedicated or client", false;
        } else if (a == "--lang") {
            if (!value(opt.lang)) return false;
        } else if (a == "--seed") {
            double n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return error = error.empty() ? "--seed takes a number" : error, false;
            opt.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--fps") {
            double n = 0;
            if (!value(v) || !ParseNumber(v, n) || n <= 0 || n > 1000)
                return error = error.empty() ? "--fps takes a number from 1 to 1000" : error, false;
            opt.fps = n;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return false;
        } else if (script.empty()) {
            script = a;
        } else {
            error = "only one script may be given";
            return false;
        }
    }
    return true;
}

}  // namespace grim::host
