// The stock multiplayer rules' shared records: the match configuration and its states.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "platform/ENGINELOG.h"
#include "platform/Types.h"

namespace grim {

namespace GameStates {
inline constexpr int WarmUp = 0;
inline constexpr int Counting = 1;
inline constexpr int Playing = 2;
inline constexpr int Finished = 3;
}  // namespace GameStates

struct MPCfgT {
    std::string GameMode = "Free For All";
    int GameState = GameStates::Playing;
    // The match's limits and rules: team damage, frags and captures that end it, the lives of a
    // last-man-standing player.
    bool TeamDamage = false;
    int FragLimit = 0;
    int CaptureLimit = 10;
    int LMSLives = 3;
    // The match time limit in minutes.
    double TimeLimit = 0;
    // Whether this machine joined its server to watch.
    bool Spectator = false;
    // Whether players may take bright skins, and whether the server forbids clients to run
    // console commands (sent with every configuration request).
    bool AllowBrightskins = true;
    bool ClientConsoleLockdown = false;
};

// BrightSkin of the stock Game: a player's model takes its team's bright skin (`bright` true, as
// the multiplayer players and a released preview get it) or keeps its own (false, the menu's
// preview). The engine only shows skins, so the call goes to its call record.
void BrightSkin(ENGINELOG& log, EntityHandle entity, bool bright, int team);

// `Teams` of the mode's entry in the stock MPGameRules: whether its players play in two teams.
inline bool MPGameRulesTeams(std::string_view mode) {
    constexpr std::string_view kTeamModes[] = {"Team Deathmatch", "Capture The Flag"};
    return std::find(std::begin(kTeamModes), std::end(kTeamModes), mode) != std::end(kTeamModes);
}

}  // namespace grim
