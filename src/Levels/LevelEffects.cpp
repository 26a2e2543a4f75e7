// The level scripts' effect calls.
#include "Levels/LevelEffects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "stock/DataFiles.h"
#include "stock/EarthQuake.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// A stream name of the level's data as the engine may open it: parts of a relative path.
bool PlainStreamName(const std::string& name) {
    // The name is walked part by part between slashes, and each part must pass IsSafePathPart. A
    // name such as "a/b" is tested as "a" and then "b". At the last part `slash` is npos, so the
    // length handed to substr runs past the end and is cut to what remains; that part is still
    // tested before the function returns true.
    if (name.empty() || name.size() > 256) return false;
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = name.find('/', from);
        if (!IsSafePathPart(std::string_view(name).substr(from, slash - from))) return false;
        if (slash == std::string::npos) return true;
        from = slash + 1;
    }
}

// The zone check's fade time and the period of its timer, in seconds.
constexpr double kZoneFade = 0.5;
// The check that deletes a faded sound comes one period after the check that started the fade, so
// a period shorter than kZoneFade would cut the sound off before it is silent.
constexpr double kZonePeriod = 0.5;
// Steps between two hits of hazard ground: a hit comes once the counter is more than this
// past the last one.
constexpr int kHazardHitGap = 20;

// isfinite comes first in effect: NaN and infinity are refused as well as negative distances,
// while zero is accepted.
bool FiniteDistances(double d1, double d2) {
    return std::isfinite(d1) && std::isfinite(d2) && d1 >= 0 && d2 >= 0;
}
}  // namespace

bool ThrottledQuake(CLevel& lev, Vec3 at, const QuakeParams& q) {
    if (!lev.HasContext()) return false;
    GameContext& ctx = GameCtx(lev);
    // The comparison is strict: after a quake stored at step 500, step 501 is refused and step 502
    // passes. `_lastTimeQuake` is one field for the whole level, so a quake at one point also
    // holds back quakes at others.
    if (!(ctx.Game.currentTime > lev._lastTimeQuake + 1.0)) return false;
    lev._lastTimeQuake = ctx.Game.currentTime;
    if (auto* quake = dynamic_cast<EarthQuake*>(ctx.Game._EarthQuakeProc.get())) {
        if (ctx.E.log) ctx.E.log->Record("Add", {at.x, at.y, at.z, q.timeOut, q.range, q.move, q.rotate, 1.0});
        quake->Add(at, q.timeOut, q.range, false);
    }
    return true;
}

// For n below 1 the answer is 1 and no random number is drawn, so the generator's sequence does
// not move.
int DrawFrom1(CLevel& lev, int n) {
    return n < 1 ? 1 : DrawWhole(lev.Ctx().Rng, 1, n);
}

double LevelFRand(CLevel& lev, double a, double b) {
    return FRand(lev.Ctx().Rng, a, b);
}

// Bad input is dropped silently here, so the callers that pick samples from data need no test of
// their own for an empty name.
void PlayAt(CLevel& lev, const std::string& sample, Vec3 at, double dist1, double dist2) {
    if (!lev.HasContext() || sample.empty() || !FiniteDistances(dist1, dist2)) return;
    lev.Ctx().PlaySound3D(sample, at, dist1, dist2);
}

void DustAt(CLevel& lev, const std::string& effect, double scale, Vec3 at) {
    if (!lev.HasContext() || effect.empty()) return;
    lev.Ctx().AddPFX(effect, scale, at);
}

// Every reason to stay silent is tested before PickIndex, so a call that plays nothing for lack of
// a set, samples, context or valid distances draws no random number. PickIndex also needs the list
// to be non-empty.
void PlayFromSet(CLevel& lev, std::string_view set, Vec3 at, std::optional<double> dist1, std::optional<double> dist2) {
    const SoundsDef* def = SoundsDefs(set);
    if (!def || def->samples.empty() || !lev.HasContext()) return;
    // Each distance falls back on its own: a caller may give only dist1 and still get the set's
    // dist2.
    const double d1 = dist1.value_or(def->dist1), d2 = dist2.value_or(def->dist2);
    if (!FiniteDistances(d1, d2)) return;
    const std::string_view sample = def->samples[PickIndex(lev.Ctx().Rng, def->samples.size())];
    std::string path(def->path.value_or(""));
    // The set's path and the sample are joined with no separator, so a set's path has to bring its
    // own trailing slash.
    path += sample;
    PlayAt(lev, path, at, d1, d2);
}

void PlayFromList(CLevel& lev, std::span<const std::string> list, Vec3 at, double dist1, double dist2) {
    if (list.empty() || !lev.HasContext()) return;
    PlayAt(lev, list[PickIndex(lev.Ctx().Rng, list.size())], at, dist1, dist2);
}

void EnableCollisionReports(CLevel& lev, const CollisionParams& p) {
    if (!lev.HasContext()) return;
    lev.Ctx().E.entity->EnableCollisionsToAll(true, p.collisionMinimumFrequency, p.collisionMinimumStrength,
                                              p.miminalMassReportingCollision, p.maximalMassReportingCollision,
                                              p.amountReportingCollisions * 100);
}

// The reporting values are the same as in EnableCollisionReports, including the factor of 100 on
// the amount; the two time-to-live values apply only to the activated group.
void ActivateMeshGroup(CLevel& lev, int group, const CollisionParams& p) {
    if (!lev.HasContext()) return;
    lev.Ctx().E.physics->ActiveMeshGroupSetActivationParams(
        group, true, p.collisionMinimumFrequency, p.collisionMinimumStrength, p.miminalMassReportingCollision,
        p.maximalMassReportingCollision, p.amountReportingCollisions * 100, p.timeToLive, p.timeToLiveRandomize);
}

bool AreaIsInside(const CObject& area, Vec3 p) {
    Vec3 corner, size;
    // A missing or unreadable `Pos` or `Size` counts as outside, so a zone with broken data stays
    // silent.
    if (!FromValue(area.GetField("Pos"), corner) || !FromValue(area.GetField("Size"), size)) return false;
    if (!Finite(corner) || !Finite(size) || !Finite(p)) return false;
    // `Pos` is the low corner and both faces belong to the box: a corner x of 10 with a size of 5
    // holds 10 to 15. A negative size holds no point.
    return p.x >= corner.x && p.x <= corner.x + size.x && p.y >= corner.y && p.y <= corner.y + size.y &&
           p.z >= corner.z && p.z <= corner.z + size.z;
}

void StartSoundZone(CLevel& lev, const SoundZone& z) {
    if (!lev.HasContext() || !lev.Ctx().GObjects.Find(z.area)) return;
    lev.AddTimer(z.method, kZonePeriod);
}

// The state lies in two level fields, `_beltSound` and `_beltSoundFadeOut`. Inside, a sound is
// created or a running fade-out is reversed; outside, the first check starts the fade and the next
// one deletes the sound. As there is one pair of fields per level, two zones in one level would
// disturb each other.
void CheckSoundZone(CLevel& lev, const SoundZone& z) {
    if (!lev.HasContext()) return;
    GameContext& ctx = GameCtx(lev);
    const CObject* area = ctx.GObjects.Find(z.area);
    if (!area) return;
    SOUND2D& snd = *ctx.E.sound2d;
    // A sound the engine dropped meanwhile is forgotten, so that the zone can start it again.
    if (lev._beltSound != NoSound && !snd.Exists(lev._beltSound)) lev._beltSound = NoSound;
    const bool inside = AreaIsInside(*area, {ctx.PX, ctx.PY + 1, ctx.PZ});
    if (inside) {
        if (lev._beltSound == NoSound) {
            lev._beltSound = snd.Create(z.sound);
            snd.DisableRandomize(lev._beltSound);
            snd.SetLoopCount(lev._beltSound, 0);
            snd.Play(lev._beltSound);
            // The volume is put to 0 at once before the rise to 100, so that the fade starts from
            // silence.
            snd.SetVolume(lev._beltSound, 0, 0);
            snd.SetVolume(lev._beltSound, 100, kZoneFade);
            lev._beltSoundFadeOut = false;
        } else if (lev._beltSoundFadeOut) {
            // The player came back before the deleting check: the same sound rises again, and
            // clearing the flag makes the next exit begin with a fade instead of a deletion.
            lev._beltSoundFadeOut = false;
            snd.SetVolume(lev._beltSound, 100, kZoneFade);
        }
    } else if (lev._beltSound != NoSound) {
        if (!lev._beltSoundFadeOut) {
            snd.SetVolume(lev._beltSound, 0, kZoneFade);
            lev._beltSoundFadeOut = true;
        } else {
            snd.Delete(lev._beltSound);
            lev._beltSound = NoSound;
            lev._beltSoundFadeOut = false;
        }
    }
}

// Both fields are reset even when the engine has already dropped the sound, so a later check
// starts from a clean state.
void ReleaseSoundZone(CLevel& lev) {
    if (lev._beltSound == NoSound || !lev.HasContext()) return;
    SOUND2D& snd = *lev.Ctx().E.sound2d;
    if (snd.Exists(lev._beltSound)) snd.Delete(lev._beltSound);
    lev._beltSound = NoSound;
    lev._beltSoundFadeOut = false;
}

void HazardStep(CLevel& lev, HazardRegion region) {
    if (!lev.HasContext()) return;
    GameContext& ctx = GameCtx(lev);
    CPlayer* p = ctx.Player.get();
    if (!p || !(p->Health > 0)) return;
    double speed = 0, jump = 0;
    ctx.E.sys->GetPlayerSpeed(speed, jump);
    const double normal = p->PlayerSpeed * ctx.Game.SpeedFactor;
    // The normal speed is set on every step before the region is asked. This is what ends a
    // slow-down: once the player steps out, nothing below lowers the speed again. The jump value
    // goes back as it was read.
    ctx.E.sys->SetPlayerSpeed(normal, jump);
    const Vec3 ground = p->_Entity != NoEntity ? ctx.E.entity->PO_GetPawnFloorPos(p->_Entity) : p->Pos;
    if (!Finite(ground)) return;
    const HazardAnswer in = region(lev, ground);
    if (!in.inside || p->_Entity == NoEntity || !ctx.E.entity->PO_IsEnabled(p->_Entity)) return;
    // The factor applies to the normal speed and not to the current one, so it does not build up
    // from step to step.
    if (in.slowDown != 1 && std::isfinite(in.slowDown)) ctx.E.sys->SetPlayerSpeed(normal * in.slowDown, jump);
    // After a hit at step 100 the next comes at step 121. The stored step is kept when the player
    // leaves, so stepping out and in again brings no earlier hit.
    if (ctx.Game.currentTime > lev._lastTimeDamage + kHazardHitGap) {
        lev._lastTimeDamage = ctx.Game.currentTime;
        DamageCall hit;
        hit.damage = lev.swampDamage;
        p->OnDamage(hit);
    }
}

void SwitchPlayerLightOn(CLevel& lev) {
    CObject* light = lev._r_FlashLight.get();
    if (!light) return;
    light->SetField("Enabled", true);
    if (light->HasContext() && light->Ctx().E.log)
        light->Ctx().E.log->Record("Light.On", {std::string_view(light->BaseObj)});
}

bool LoadMusicStream(CLevel& lev, int stream, const std::optional<std::string>& name, const char* field,
                     double volume) {
    GameContext& S = GameCtx(lev);
    if (!name) return false;
    if (!PlainStreamName(*name)) {
        lev.DataWarning(std::string(field) + " is no plain music name");
        return false;
    }
    S.E.sound->StreamLoad(stream, *name);
    S.E.sound->StreamSetVolume(stream, volume);
    return true;
}

double VolumeSetting(CLevel& lev, const char* setting) {
    const Value v = GameCtx(lev).Cfg.Get(setting);
    // The finite test has to come before the clamp, which would let NaN through. A setting of 130
    // gives 100, -5 gives 0, and NaN gives 100.
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? std::clamp(v.AsNumber(), 0.0, 100.0) : 100.0;
}

void WarnLevelOnce(CLevel& lev, const std::string& what) {
    constexpr std::size_t kMaxWarnings = 64;
    const auto it = lev.Bag().find("_dataWarned");
    // The test for repeats relies on `warned` sharing its table with the level's field, since new
    // texts are added through this local value and not stored again.
    Value warned = it == lev.Bag().end() ? Value() : it->second;
    if (!warned.IsTable()) {
        warned = Value::NewTable();
        lev.SetField("_dataWarned", warned);
    }
    std::vector<Value>& list = warned.AsTable()->list;
    // Once 64 texts are kept, new ones are dropped without a log line; this also bounds the search
    // below, which runs on each call.
    if (list.size() >= kMaxWarnings) return;
    for (const Value& v : list)
        if (v.IsString() && v.AsString() == what) return;
    list.emplace_back(what);
    lev.DataWarning(what);
}

}  // namespace grim
