// grimvane: the engine's place in this repository. It makes a session on the headless engine
// and plays the bundled game data, or runs a script of engine-side steps.
#include <fstream>
#include <iostream>

#include "HostScript.h"

int main(int argc, char** argv) {
    grim::host::Options opt;
    std::string script, error;
    if (!grim::host::ParseArgs(argc, argv, opt, script, error)) {
        std::cerr << "grimvane: " << error << "\n"
                  << "usage: grimvane [--data DIR] [--home DIR] [--mode single|server|dedicated|client]"
                     " [--lang CODE] [--seed N] [--fps N] [SCRIPT|-]\n";
        return 2;
    }
    grim::host::Host host(opt, std::cout);
    bool ok = true;
    if (script.empty()) {
        ok = host.RunMainJob();
    } else if (script == "-") {
        ok = host.RunScript(std::cin);
    } else {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "grimvane: cannot open script " << script << "\n";
            return 2;
        }
        ok = host.RunScript(in);
    }
    if (!host.ExpectationsHeld()) return 1;
    return ok ? 0 : 2;
}
