// What the host's tests share: the options of a run on the bundled game data.
#pragma once

#include <string>

#include "HostOptions.h"
#include "TestWorld.h"

namespace grim::test {

inline host::Options Bundled(const TempDir& home) {
    host::Options opt;
    opt.dataDir = std::string(GRIMVANE_SOURCE_DIR) + "/data";
    opt.homeDir = home.path().string();
    return opt;
}

}  // namespace grim::test
