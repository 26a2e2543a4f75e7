// The host's monster operations: a monster of a template spawned before the player, facing him,
// as the game spawns one at run time (its template hook gives it its brain before its Apply), and
// a monster's blow at whatever is before it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace grim {

class Session;

// `call Monster:Spawn KEY NAME DISTANCE`: spawns a monster of the actor template KEY
// ("Zombie_Soldier.CActor") registered as NAME, DISTANCE units (1 to 100) ahead of the local player on his ground,
// facing him; without a local player (a dedicated server), ahead of the level's start point along +z, facing it.
// An error text for a key that is no actor template with AI parameters, a name that is no plain name (letters,
// digits, "_", 1 to 64) or is taken, a distance out of range, or neither a player nor a level.
std::optional<std::string> SpawnMonster(Session& S, const std::vector<std::string>& args);
// `call Monster:Strike ACTOR`: the named monster plays its "attack" animation once: its blow lands on the enemy within
// reach or misses. An error text when there is no such living monster or it has no "attack".
std::optional<std::string> MonsterStrike(Session& S, const std::vector<std::string>& args);
// `call Monster:HitHeld ACTOR DAMAGE`: the object that the named monster holds to throw takes DAMAGE (0 to 100000)
// from the player's minigun at its own point. An error text when there is no such monster or it holds nothing.
std::optional<std::string> HitHeld(Session& S, const std::vector<std::string>& args);

}  // namespace grim
