// The host's calls that stage scripted play on a level: a monster sent walking to a point, and a
// weapon put into the local player's hands as its pick-up would. Each gives the reason when its
// arguments are wrong or the game refuses, as `call` reports it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace grim {
class Session;
}

namespace grim::host {

// NAME X Y Z [run]: the registered actor NAME walks to the point (along the level's waypoints
// where they lead there), at its run speed with "run".
std::optional<std::string> WalkActorTo(Session& S, const std::vector<std::string>& args);
// SLOT: the local player takes the slot's weapon (slots 1 to 7): the slot is enabled with its
// weapon and the automatic change of a pick-up runs.
std::optional<std::string> PlayerTakesWeapon(Session& S, const std::vector<std::string>& args);
// KIND N: the local player is given N of an ammunition kind (a whole number from 0 to 999),
// within its caps, as an ammunition pick-up gives it.
std::optional<std::string> PlayerGetsAmmo(Session& S, const std::vector<std::string>& args);
// NAME: the local player's view turns to face the registered object NAME (its entity's centre),
// as a turn of the mouse would.
std::optional<std::string> PlayerAimsAt(Session& S, const std::vector<std::string>& args);

}  // namespace grim::host
