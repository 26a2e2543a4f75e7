// The services that the boss levels give their bosses: the tower floors of C4L4_Alastor, the
// platforms and stone golems of C6L10_Shadowland, the stones and lightning storm of C3L5_Ruins,
// the stones that the boss's collisions report, and the walk areas (`Points`) of level objects.
// The campaign scripts of those rows bind these hooks (CampaignScripts.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Types.h"

namespace grim {

class CLevel;
class CObject;
struct CollisionReport;

// A point of a level object's `Points`: where (X, Y, Z) and, when given, the yaw A in radians.
struct LevelPoint {
    Vec3 at;
    std::optional<double> A;
};
// The points of a level object's `Points` list; an entry without finite X, Y and Z is left out,
// and at most kMaxLevelPoints are read.
std::vector<LevelPoint> PointsOf(const CObject& area);
inline constexpr std::size_t kMaxLevelPoints = 1024;

// ---- C4L4_Alastor: the tower ----
// The distance from the tower's axis beyond which the outer groups of the current floor show.
inline constexpr double kOuterFloorDistance = 44;
// First play: the active groups 2 to 18 off, the lower floors hidden, the floor 1; music stream
// 0 holds `Music1stPhase` and plays at the ambient volume setting, stream 1 holds `Music2ndPhase`
// at volume 0, not playing (the boss switches to it). A stream name that is no plain relative
// path is logged and not loaded.
void AlastorTowerFirstPlay(CLevel& lev);
// Each frame: shows the outer groups of the current floor (floor 1: 5, 6, 16, 18; floor 2: 18)
// while the player stands beyond kOuterFloorDistance from the axis, hides them when he is back.
void AlastorTowerTick(CLevel& lev);
// A stone of the boss hits something: the boss's StoneParams dust and a stone impact sound.
void AlastorTowerCollision(CLevel& lev, Vec3 at);

// ---- C6L10_Shadowland: platforms waking stone golems ----
inline constexpr int kPlatformDarkSteps = 900;
inline constexpr double kPlatformReach = 4;  // on the ground plane, and in height
// First play: the effect of each point of the level object `Platform` is lit; `Respawn` (x, y, z)
// becomes a method of the level that adds a "StoneGolem.CActor" there.
void ShadowlandFirstPlay(CLevel& lev);
// Each step: a player hurt within the last 2 steps near a lit platform wakes one sleeping golem
// (drawn at random) and puts that platform out for kPlatformDarkSteps; a dark platform whose
// time is over is lit again.
void ShadowlandStep(CLevel& lev);

// ---- C3L5_Ruins: the boss's stones and the storm ----
// A stone collision reported below the boss's `minYwhenPFXandSound`: 50 to 80 damage to the
// object hit, a quake at most every `eqMinDelay` steps, dust and a stone impact sound.
void RuinsStoneCollision(CLevel& lev, Vec3 at, EntityHandle other);
// One step of the lightning storm, then its timer again (see CLevel's `Flash`).
void RuinsFlash(CLevel& lev);
// First play: the storm's timer starts; the sky shows its first frame set from frame 0.
void RuinsFirstPlay(CLevel& lev);
// Each frame: while a flash is lit, the sky's frame moves on at most 24 times a second through
// the four frames of its current set.
void RuinsTick(CLevel& lev, double delta);
inline constexpr double kSkyFrameSeconds = 1.0 / 24;

}  // namespace grim
