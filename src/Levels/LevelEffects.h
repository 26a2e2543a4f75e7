// The level scripts' effect calls: the throttled camera quake, impact sounds from a sound set or
// a list, collision dust, collision reports from a level's parameters, the sound zones and the
// hazard ground. Each reaches the engine and the stock library through the level's context.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "stock/CLevel.h"

namespace grim {

// Quake parameters of one hook: time-out, range, camera movement, camera rotation.
struct QuakeParams {
    double timeOut, range, move, rotate;
};

// Starts a quake at the point when the level's throttle passes (the step counter above
// `_lastTimeQuake` + 1), and stores the step; true when it started.
bool ThrottledQuake(CLevel& lev, Vec3 at, const QuakeParams& q);
// Plays a sample of the named sound set at the point with the given distances (the set's own
// when absent); nothing for an unknown set or one without samples.
void PlayFromSet(CLevel& lev, std::string_view set, Vec3 at, std::optional<double> dist1 = {},
                 std::optional<double> dist2 = {});
// Plays an entry drawn from the list at the point; nothing, and no draw, for an empty list.
void PlayFromList(CLevel& lev, std::span<const std::string> list, Vec3 at, double dist1, double dist2);
// A positional one-shot sound, and a dust effect, at the point.
void PlayAt(CLevel& lev, const std::string& sample, Vec3 at, double dist1, double dist2);
void DustAt(CLevel& lev, const std::string& effect, double scale, Vec3 at);
// A whole number drawn evenly from 1 to n.
int DrawFrom1(CLevel& lev, int n);
double LevelFRand(CLevel& lev, double a, double b);
// Collision reports of the level's physical meshes from its parameters, and, for a group, the
// activation of that group's pieces.
void EnableCollisionReports(CLevel& lev, const CollisionParams& p);
void ActivateMeshGroup(CLevel& lev, int group, const CollisionParams& p);

// A sound zone: an area object of the level, its timer method and its looping sound.
struct SoundZone {
    const char* area;
    const char* method;
    const char* sound;
};
// At first play: the zone's timer every 0.5 s, when the area exists.
void StartSoundZone(CLevel& lev, const SoundZone& z);
// One check of the zone: fades the sound in or out as the player stands inside or not.
void CheckSoundZone(CLevel& lev, const SoundZone& z);
// Deletes the zone's sound when it still exists.
void ReleaseSoundZone(CLevel& lev);
// Whether an area object holds a point: its `Pos` corner and `Size` box (the map's box form).
bool AreaIsInside(const CObject& area, Vec3 p);

// One logic step of hazard ground: `inside` tells whether the ground point lies in the region
// and gives the slow-down factor there.
struct HazardAnswer {
    bool inside = false;
    double slowDown = 1;
};
using HazardRegion = HazardAnswer (*)(const CLevel& lev, Vec3 ground);
void HazardStep(CLevel& lev, HazardRegion region);

// Loads a music of the level's data into a stream at a volume; false (with a log line naming the
// field) for a name that is no relative path of plain parts; false, silently, when absent.
bool LoadMusicStream(CLevel& lev, int stream, const std::optional<std::string>& name, const char* field, double volume);
// A volume setting of `Cfg` ("AmbientVolume", "MusicVolume"), 0 to 100; 100 when it is no number.
double VolumeSetting(CLevel& lev, const char* setting);

// Logs a problem with the level's data the first time it shows (the texts logged, at most 64, are
// kept in the level's `_dataWarned`); hooks that run every frame or every collision would
// otherwise repeat it.
void WarnLevelOnce(CLevel& lev, const std::string& what);

// Switches the player's light on (the light object the game made at first play).
void SwitchPlayerLightOn(CLevel& lev);

}  // namespace grim
