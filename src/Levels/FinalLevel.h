// C5L4_Hell, the last level of the base campaign: monsters spawned around the player without end,
// in kinds that grow stronger, and every 66 kills a Lucifer phase in a second world with the
// lights out, the player a demon for 60 seconds against the final boss `Lucifer_001`. The level's
// script binds these (LevelScripts.cpp); each takes the level object, which is `Lev`.
#pragma once

#include "stock/CLevel.h"

namespace grim {

class LevelScriptRegistry;

namespace hell {

// Spawn points are raised this far above their waypoint.
inline constexpr double kSpawnRaise = 2.5;
// Lucifer's points lie strictly between these ground-plane distances from the player's ground.
inline constexpr double kLuciferNear = 40, kLuciferFar = 160;
// The fade rate of every music stream change.
inline constexpr double kMusicFadeRate = 0.1;

// Binds the constants of the level.
void Attach(CLevel& lev);
// First play: the hell world, the start delay, the music streams.
void FirstPlay(CLevel& lev);
// Each frame: the count of kills, the end of a Lucifer phase, the spawner.
void Tick(CLevel& lev, double delta);
// One spawn point around the player; false when no waypoint was found (the place stays free).
bool SpawnRandomMonster(CLevel& lev);
void ToLucifer(CLevel& lev);
void Escape(CLevel& lev);
// The level's timer, 0.2 s after a phase began.
void switchback(CLevel& lev);
void ShowLights(CLevel& lev, bool show);
void CustomOnPlayerDeath(CLevel& lev);
void RestoreFromSave(CLevel& lev);

}  // namespace hell

// Puts the level's script into the registry, in the place of its campaign row.
void AddFinalLevelScript(LevelScriptRegistry& registry);

}  // namespace grim
