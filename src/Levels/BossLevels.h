// The boss arenas, storms and collapsing structures of the campaign: the tower of C4L4_Alastor
// (its outer parts by distance, the meteors, the debris), the platforms and stone golems of
// C6L10_Shadowland, the lightning storm of C3L5_Ruins and C6L4_City, the boss stones of
// C3L5_Ruins, the tower and columns of C4L1_Oriental_Castle, and the walk areas (`Points`) of
// level objects. The campaign scripts of those rows bind these hooks (CampaignScripts.cpp).
//
// Bad data never stops a level: each problem is logged once, naming the level file, and the
// part it concerns does nothing (no meteors, no platform, no quake, no arming).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Types.h"

namespace grim {

class CLevel;
class CObject;
struct Precache;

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
// The distance from the tower's axis beyond which the outer parts of the current floor show;
// exactly this far counts as near.
inline constexpr double kOuterFloorDistance = 44;
// The level's method `ChangeVisibility(vis)`.
void AlastorTowerAttach(CLevel& lev);
// First play: breaking off for groups 2 to 18, the static mesh of 14 on, groups 5, 6, 8, 9, 10,
// 12, 16 and 18 hidden without their static mesh, 11 drawn with it; floor 1, outer parts hidden;
// music stream 0 holds `Music1stPhase` and plays at the ambient volume setting, stream 1 holds
// `Music2ndPhase` at volume 0 (a stream name that is no plain relative path is logged and not
// loaded); the first meteor interval when `meteorFREQ` is given.
void AlastorTowerFirstPlay(CLevel& lev);
// The outer parts of the current floor drawn with their static mesh (vis) or hidden without it:
// floor 1 groups 5, 18, 16, 6; floor 2 group 18; other floors nothing.
void AlastorChangeVisibility(CLevel& lev, bool vis);
// Each frame: the outer parts switch once on each crossing of kOuterFloorDistance from the axis
// by the player's ground point; meteors fall every `meteorFREQ` × [0.7, 1.5] seconds.
void AlastorTowerTick(CLevel& lev, double delta);
// The distance test of a frame alone (AlastorTowerTick's first half).
void AlastorTowerDistanceTest(CLevel& lev);
// A piece of the breaking tower strikes: once a boss has registered, its StoneParams dust and a
// stone impact sound at the point.
void AlastorTowerCollision(CLevel& lev, Vec3 at);

// ---- C6L10_Shadowland: platforms waking stone golems ----
inline constexpr int kPlatformDarkSteps = 900;
inline constexpr double kPlatformReach = 4;  // on the ground plane, and in height; strictly less
// The level's method `Respawn(x, y, z)`: a new "StoneGolem.CActor" at the point.
void ShadowlandAttach(CLevel& lev);
// First play: a marker effect (`pfx` of the level: effect name, scale) on each point of the level
// object `Platform`; every platform armed.
void ShadowlandFirstPlay(CLevel& lev);
// Each step: a dark platform counts down and is armed again on its 901st step; a player hurt in
// this step or the one before, less than kPlatformReach from an armed platform, wakes one
// sleeping golem (drawn at random, when there is one) and puts that platform out.
void ShadowlandStep(CLevel& lev);

// ---- the lightning storm of C3L5_Ruins and C6L4_City ----
enum class StormKind { Ruins, City };
// The level's method `Flash`, which the storm's timer "Flash" calls.
void StormAttach(CLevel& lev);
// First play: one storm step, then the sky's frame 0, its set (second set on the city) and
// `_fps` 0.
void StormFirstPlay(CLevel& lev, StormKind kind);
// One step of the storm: the waiting step removed, lit or dark with even chances, the frame set
// flipped one time in three, and the next step in 0.1 to 0.2 s (lit) or 1 to 3 s (dark).
void StormFlash(CLevel& lev, StormKind kind);
// Each frame: while a flash is lit, the sky's frame moves on at most 24 times a second through
// the four frames of its current set.
void StormTick(CLevel& lev, double delta);
inline constexpr double kSkyFrameSeconds = 1.0 / 24;

// ---- C3L5_Ruins: the boss's stones ----
// A stone collision below the boss's `minYwhenPFXandSound`: 50 to 80 damage to the object hit, a
// quake at most every `eqMinDelay` steps, dust and a stone impact sound.
void RuinsStoneCollision(CLevel& lev, Vec3 at, EntityHandle other);

// ---- C4L1_Oriental_Castle: the tower (group 33) and the columns (66, 67) ----
inline constexpr int kCastleTowerGroup = 33;
inline constexpr int kCastleColumnGroups[] = {66, 67};
// `TowerParams._lastTimeQuake` becomes 0; the level's methods `ActivateTower` and `ActivateColumns`.
void CastleAttach(CLevel& lev);
void CastlePrecache(CLevel& lev, Precache& cache);
// The activation parameters of the groups from `TowerParams` / `ColumnsParams`, the reported
// share as a percentage; a record that is missing or holds no finite number is logged and its
// groups are not armed.
void CastleActivateTower(CLevel& lev);
void CastleActivateColumns(CLevel& lev);
// A falling piece strikes, at any height: 30 to 40 damage to the object hit, a quake under the
// tower's throttle, dust, and with 49 chances in 100 a stone impact sound.
void CastleCollision(CLevel& lev, Vec3 at, EntityHandle other);

}  // namespace grim
