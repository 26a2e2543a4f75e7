// The stock multiplayer rules' shared records: the match configuration and its states.
#pragma once

#include <map>
#include <string>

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
};

}  // namespace grim
