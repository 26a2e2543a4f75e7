// Test fixture for the campaign level scripts: a level folder of a campaign name written by the
// test (its script is found by that name), loaded and started, and the engine's call record.
#pragma once

#include <string>
#include <vector>

#include "Main/LevelWorld.h"

namespace grim::test {

// The lines of the engine's call record past `seen`, which then moves to its end.
std::vector<std::string> CallsSince(const headless::HeadlessEngineLog& log, std::uint64_t& seen);

struct CampaignWorld {
    // Writes the level (an empty map and the given lines), loads it and starts first play.
    explicit CampaignWorld(const std::string& level, const std::string& lines = "", bool play = true);
    CLevel& Lev() { return *w.s->Lev; }
    CGame& Game() { return w.s->Game; }
    CPlayer& Player() { return *w.s->Player.get(); }
    Session& S() { return *w.s; }
    // The calls recorded since the last Calls(), each as text.
    std::vector<std::string> Calls();
    // The recorded calls whose name begins with `prefix`, since the last Calls().
    std::vector<std::string> Calls(const std::string& prefix);
    // Stands the local player's pawn with its feet at `ground`.
    void StandAt(Vec3 ground);
    // One logic step of the level, as the frame loop runs it.
    void Step();

    LevelWorld w;
    std::uint64_t seen = 0;
};

}  // namespace grim::test
