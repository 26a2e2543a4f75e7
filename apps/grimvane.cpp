// grimvane: the engine's place in this repository. It makes a session on the headless engine
// and plays the bundled game data, or runs a script of engine-side steps.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "HUD/Levels.h"
#include "HostMatch.h"
#include "HostScript.h"

int main(int argc, char** argv) {
    grim::host::CommandLine cl;
    std::string error;
    if (!grim::host::ParseArgs(argc, argv, cl, error)) {
        std::cerr << "grimvane: " << error << "\n"
                  << "usage: grimvane [--data DIR] [--home DIR] [--mode single|server|dedicated|client]"
                     " [--lang CODE] [--seed N] [--fps N] [--record FILE|--play FILE] [--clients N] [--developer-log] "
                     "[SCRIPT|-]; "
                     "grimvane --help tells more\n";
        return 2;
    }
    if (cl.help) {
        std::cout << grim::host::Usage();
        return 0;
    }
    // The script is opened before start-up, so that a bad name costs no start and prints nothing else.
    std::ifstream file;
    if (!cl.script.empty() && cl.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(cl.script, ec)) {
            std::cerr << "grimvane: " << cl.script << " is a folder, not a script\n";
            return 2;
        }
        file.open(cl.script);
        if (!file) {
            std::cerr << "grimvane: cannot open script " << cl.script << "\n";
            return 2;
        }
    }
    if (!grim::host::PrepareFolders(cl.options, error)) {
        std::cerr << "grimvane: " << error << "\n";
        return 2;
    }
    if (cl.options.clients > 0) {
        grim::host::Match match(cl.options, cl.options.clients);
        const std::string level(grim::LevelsMain().chapters[0][0].folder);
        return match.RunScripted(level, 5, cl.options.fps, std::cout) ? 0 : 2;
    }
    grim::host::Host host(cl.options, std::cout, std::cerr);
    if (!cl.options.record.empty()) host.RecordDemo(cl.options.record);
    bool ok = true;
    if (!cl.options.play.empty()) {
        ok = host.PlayDemo(cl.options.play);
    } else if (cl.script.empty()) {
        ok = host.RunMainJob();
    } else {
        ok = host.RunScript(cl.script == "-" ? std::cin : file);
    }
    if (ok) ok = host.FinishRecording();
    if (!ok) return 2;
    return host.ExpectationsHeld() ? 0 : 1;
}
