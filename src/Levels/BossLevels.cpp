// The boss arenas, storms and collapsing structures: see BossLevels.h.
#include "Levels/BossLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Levels/LevelEffects.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "platform/ENGINELOG.h"
#include "platform/HUD.h"
#include "platform/LIGHT.h"
#include "platform/SOUND.h"
#include "platform/WORLD.h"
#include "stock/BossBlasts.h"
#include "stock/CLevel.h"
#include "stock/DataFiles.h"
#include "stock/EarthQuake.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// Gives nothing for a missing field, NaN or an infinity, so that callers can tell a bad entry from
// a real 0.
std::optional<double> FiniteField(const Table& t, std::string_view key) {
    const Value& v = t.Get(key);
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}

// The state of these levels that the level class does not declare lives in the level's own
// fields (its bag), where the level's data puts `meteorFREQ` and the like, the host prints it and
// a saved game keeps it. A bag field read directly, without the class's field list first.
const Value& BagField(const CLevel& lev, std::string_view key) {
    const auto& bag = lev.Bag();
    const auto it = bag.find(key);
    return it == bag.end() ? NilValue() : it->second;
}
bool BagFlag(const CLevel& lev, std::string_view key) {
    return BagField(lev, key).AsBool();
}
double BagNumber(const CLevel& lev, std::string_view key) {
    const double n = BagField(lev, key).AsNumber();
    return std::isfinite(n) ? n : 0;
}

std::string StoneImpactSound(CLevel& lev) {
    return "impacts/stonebig-impact" + std::to_string(DrawFrom1(lev, 6));
}

// The object of a struck entity takes a blow of a damage drawn from [lo, hi]; an entity without
// an object, or one whose object takes no damage, takes none.
void DamageStruck(CLevel& lev, EntityHandle other, Vec3 at, double lo, double hi) {
    // The tests all come before the damage draw, so a blow that strikes nothing uses up no random
    // number.
    if (other == NoEntity) return;
    CObject* hit = GameCtx(lev).EntityToObject.Find(other);
    if (!hit || !hit->TakesDamage()) return;
    DamageCall blow;
    blow.damage = LevelFRand(lev, lo, hi);
    blow.at = at;
    hit->OnDamage(blow);
}

// A quake from a parameter record (`eqMinDelay`, `eqTimeOut`, `eqRange`, `eqCameraMov`,
// `eqCameraRot`) under the record's own throttle `_lastTimeQuake`: it starts when the last
// quake's step plus `eqMinDelay` is below the game's step.
void RecordQuake(CLevel& lev, Table& params, const char* record, Vec3 at) {
    // The time of the last quake is written into `params` itself, so each record throttles its own
    // quakes. With a last step of 100 and a delay of 5, a collision at 105 is still refused, since
    // the test is strict; one after 105 passes.
    GameContext& S = GameCtx(lev);
    const auto delay = FiniteField(params, "eqMinDelay");
    const auto timeOut = FiniteField(params, "eqTimeOut");
    const auto range = FiniteField(params, "eqRange");
    if (!delay || !timeOut || !range) {
        WarnLevelOnce(lev, std::string(record) + " lacks a number eqMinDelay, eqTimeOut or eqRange; no quakes");
        return;
    }
    const double now = S.Game.currentTime;
    // Without a stored time the start is minus infinity, so the first quake passes at once.
    const double last = FiniteField(params, "_lastTimeQuake").value_or(-std::numeric_limits<double>::infinity());
    if (!(last + *delay < now)) return;
    // Stored before the quake is made, so the throttle runs even when no EarthQuake process takes
    // the call.
    params.Set("_lastTimeQuake", now);
    const auto move = FiniteField(params, "eqCameraMov"), rotate = FiniteField(params, "eqCameraRot");
    if (S.E.log) {
        const CallArg m = move ? CallArg(*move) : CallArg(), r = rotate ? CallArg(*rotate) : CallArg();
        S.E.log->Record("Add", {at.x, at.y, at.z, *timeOut, *range, m, r, 1.0});
    }
    if (auto* quake = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get()))
        quake->Add(at, *timeOut, *range, move, rotate, 1.0);
}

// The dust of a record's `particlesOnCollision` at the point, scaled by a draw from [0.7, 0.9].
void RecordDust(CLevel& lev, const Table& params, const char* record, Vec3 at) {
    const Value& fx = params.Get("particlesOnCollision");
    if (!fx.IsString()) {
        WarnLevelOnce(lev, std::string(record) + ".particlesOnCollision is no text; no dust");
        return;
    }
    DustAt(lev, fx.AsString(), LevelFRand(lev, 0.7, 0.9), at);
}

// The boss's StoneParams record, when the level has a boss (nil otherwise).
Value BossStoneParams(const CLevel& lev) {
    const CObject* boss = lev.ObjBoss.get();
    return boss ? boss->GetField("StoneParams") : Value();
}

// ---- C4L4_Alastor ----

constexpr int kFloor1Outer[] = {5, 18, 16, 6};
constexpr int kFloor2Outer[] = {18};
constexpr int kHiddenAtFirstPlay[] = {5, 6, 10, 9, 16, 18, 12, 8};

// For a floor other than 1 or 2, or none, the list is empty and AlastorChangeVisibility touches no
// group.
std::span<const int> OuterGroups(std::optional<int> floor) {
    if (floor == 1) return kFloor1Outer;
    if (floor == 2) return kFloor2Outer;
    return {};
}

// The meteors' mean interval: nothing without `meteorFREQ`, and nothing (logged) for one that
// is no number above 0, which would drop a meteor every frame.
std::optional<double> MeteorInterval(CLevel& lev) {
    const Value& given = BagField(lev, "meteorFREQ");
    if (given.IsNil()) return std::nullopt;
    // A value that is no number reads as 0 here and so falls to the warning; only a missing one is
    // passed over silently.
    const double f = given.AsNumber(0);
    if (std::isfinite(f) && f > 0) return f;
    WarnLevelOnce(lev, "meteorFREQ is no number above 0; no meteors");
    return std::nullopt;
}

// The meteors' mean scale: 1 (logged) when it is missing or no number above 0.
double MeteorScale(CLevel& lev) {
    const double scale = BagField(lev, "meteorScale").AsNumber(0);
    if (std::isfinite(scale) && scale > 0) return scale;
    WarnLevelOnce(lev, "meteorScale is no number above 0; meteors take the scale 1");
    return 1;
}

void DropMeteor(CLevel& lev) {
    GameContext& S = GameCtx(lev);
    const double x = LevelFRand(lev, -50, 50), z = LevelFRand(lev, -50, 50);
    // With a mean of 1 the scale lies between 0.8 and 1.4. The place is drawn from a square of 100
    // by 100 around the world's origin, not around TowerAxis.
    const double scale = MeteorScale(lev) * LevelFRand(lev, 0.8, 1.4);
    CObject* stone = S.AddObject("GStone.CItem", scale, {x, 420, z}, {}, true);
    if (!stone) {
        WarnLevelOnce(lev, "there is no GStone.CItem template; no meteors fall");
        return;
    }
    stone->SetField("heig", 360);
    stone->SetField("soundBindPosY", 280);
    stone->SetField("mode", 4);
}

// ---- C6L10_Shadowland ----

constexpr const char* kPlatformObject = "Platform";
constexpr const char* kDefaultPlatformFX = "shadow_platform_flame";

struct MarkerEffect {
    std::string name;
    double scale = 1;
};

// The platforms' marker effect: the level's `pfx` pair (effect name, scale). Without a usable
// pair (logged), the `Platform` object's own `Effect` or the default flame at scale 1.
MarkerEffect PlatformMarker(CLevel& lev, const CObject& platform) {
    // The pair is taken whole or not at all: a good name with a scale of 0 is dropped too, and the
    // scale then stays 1. Lists count from 1, so At(1) is the name and At(2) the scale.
    MarkerEffect m;
    const Value pfx = lev.GetField("pfx");
    const Table* t = pfx.AsTable();
    const Value& name = t ? t->At(1) : NilValue();
    const Value& scale = t ? t->At(2) : NilValue();
    if (name.IsString() && !name.AsString().empty() && scale.IsNumber() && std::isfinite(scale.AsNumber()) &&
        scale.AsNumber() > 0) {
        m.name = name.AsString();
        m.scale = scale.AsNumber();
        return m;
    }
    WarnLevelOnce(lev, "pfx is no pair {effect name, scale above 0}; the platforms take the default flame");
    const Value& own = platform.GetField("Effect");
    m.name = own.IsString() && !own.AsString().empty() ? own.AsString() : kDefaultPlatformFX;
    return m;
}

// IsActor must be asked first, as the cast to CActor has no check of its own. The golem must be
// alive, with its AI off, and have no `_ABdo` field.
bool SleepingGolem(const CObject& o) {
    if (!o.IsActor()) return false;
    const auto& a = static_cast<const CActor&>(o);
    return a.Model == "stonegolem" && a.Health > 0 && !a.AIenabled && !a._died && o.GetField("_ABdo").IsNil();
}

// Overwrites the stored handle without ending the old effect, so the entry must hold no live one
// by then; `i` must lie within both lists.
void LightPlatform(CLevel& lev, const CObject& platform, std::size_t i) {
    const MarkerEffect m = PlatformMarker(lev, platform);
    lev._platformFX[i] = GameCtx(lev).AddPFX(m.name, m.scale, lev._platformPoints[i]);
}

// ---- the storm ----

constexpr const char* kStormTimer = "Flash";
constexpr const char* kCityLight = "Point_White_001";

// The level's directional light from its data: `DirLight` with `Dir` {x, y, z}, `Color`
// {R = .., G = .., B = ..} (or a list {r, g, b}) and `Intensity`.
struct DirLightData {
    Vec3 dir{0, -1, 0};
    Vec3 color{255, 255, 255};
    double intensity = 1;
};

// The named form needs all three of R, G and B; when one is missing, the value is tried as a list
// instead.
bool ColourOf(const Value& v, Vec3& out) {
    const Table* t = v.AsTable();
    if (!t) return false;
    const auto r = FiniteField(*t, "R"), g = FiniteField(*t, "G"), b = FiniteField(*t, "B");
    if (r && g && b) {
        out = {*r, *g, *b};
        return true;
    }
    return FromValue(v, out) && Finite(out);
}

std::optional<DirLightData> LevelDirLight(CLevel& lev) {
    const Value v = lev.GetField("DirLight");
    const Table* t = v.AsTable();
    DirLightData d;
    const auto intensity = t ? FiniteField(*t, "Intensity") : std::nullopt;
    // One bad part rejects the whole record, so the light is never set from a mixture of level
    // data and the defaults of DirLightData.
    if (!t || !FromValue(t->Get("Dir"), d.dir) || !Finite(d.dir) || !ColourOf(t->Get("Color"), d.color) || !intensity) {
        WarnLevelOnce(lev,
                      "DirLight is no record {Dir = {x, y, z}, Color = {R, G, B}, Intensity = n}; the storm "
                      "leaves the directional light alone");
        return std::nullopt;
    }
    d.intensity = *intensity;
    return d;
}

// Clamped before the cast, so 300 packs as 255 and -5 as 0 and no channel spills into its
// neighbour.
int Channel(double v) {
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

// The world's directional light: a direction, a packed colour and an intensity.
void SetDirLight(StockContext& ctx, Vec3 dir, std::uint32_t color, double intensity) {
    ctx.E.world->SetDirLight(dir, color, intensity);
}

void SetCityLight(CLevel& lev, double intensity) {
    GameContext& S = GameCtx(lev);
    const EntityHandle light = S.E.world->FindEntityByName(kCityLight);
    if (light == NoEntity) {
        WarnLevelOnce(lev, std::string("the map has no ") + kCityLight + "; the storm lights nothing");
        return;
    }
    S.E.light->SetIntensity(light, intensity);
}

// ---- C4L1_Oriental_Castle ----

// Sets the activation of the groups from a record of the level's data; a missing record is
// logged and arms nothing.
void ActivateFromRecord(CLevel& lev, const char* record, std::span<const int> groups) {
    if (!lev.HasContext()) return;
    // A missing record must stop here, before ReadCollisionParams, or the groups would be armed
    // without the level's own numbers.
    if (!lev.GetField(record).AsTable()) {
        WarnLevelOnce(lev, std::string(record) + " is missing or no record; its mesh groups are not armed");
        return;
    }
    const CollisionParams p = lev.ReadCollisionParams(record);
    for (int g : groups) ActivateMeshGroup(lev, g, p);
}

}  // namespace

// Broken entries are skipped, so a point's place in the result can differ from its place in the
// data: if the second of three lacks Y, the third comes back at position 1. The list ends at
// kMaxLevelPoints. `A` may be missing.
std::vector<LevelPoint> PointsOf(const CObject& area) {
    std::vector<LevelPoint> out;
    const Value points = area.GetField("Points");
    const Table* t = points.AsTable();
    if (!t) return out;
    for (const Value& p : t->Sequence()) {
        if (out.size() >= kMaxLevelPoints) break;
        const Table* e = p.AsTable();
        if (!e) continue;
        const auto x = FiniteField(*e, "X"), y = FiniteField(*e, "Y"), z = FiniteField(*e, "Z");
        if (!x || !y || !z) continue;
        out.push_back({{*x, *y, *z}, FiniteField(*e, "A")});
    }
    return out;
}

// ---- C4L4_Alastor ----

void AlastorTowerAttach(CLevel& lev) {
    // A call without an argument hides the walls. The cast is valid because the function is
    // attached to a CLevel.
    lev.ReplaceFunction("ChangeVisibility", [](CObject& o, std::span<const Value> args) {
        AlastorChangeVisibility(static_cast<CLevel&>(o), !args.empty() && args[0].AsBool());
    });
}

// Floor 1 is set and its outer groups 5, 18, 16 and 6 are all hidden below, which is why
// `_wallsNotVisible` begins as true; the distance test relies on flag and groups agreeing.
void AlastorTowerFirstPlay(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    WORLD& world = *S.E.world;
    lev._floorNo = 1;
    for (int g = 2; g <= 18; ++g) world.SetActiveMeshGroup(g, false);
    world.SetStaticMeshGroup(14, true);
    for (int g : kHiddenAtFirstPlay) {
        world.SetMeshGroupDrawn(g, false);
        world.SetStaticMeshGroup(g, false);
    }
    world.SetMeshGroupDrawn(11, true);
    world.SetStaticMeshGroup(11, true);
    lev.SetField("_wallsNotVisible", true);
    if (LoadMusicStream(lev, 0, lev.Music1stPhase, "Music1stPhase", VolumeSetting(lev, "AmbientVolume")))
        S.E.sound->StreamPlay(0);
    LoadMusicStream(lev, 1, lev.Music2ndPhase, "Music2ndPhase", 0);
    // `meteorFREQ` is used as an interval, not a rate. The count starts at 0 with a wait of 0.7 to
    // 1.5 times the mean, so 10 gives 7 to 15.
    if (const auto every = MeteorInterval(lev)) {
        lev.SetField("_lastTimeMeteor", 0);
        lev.SetField("_meteorFreq", *every * LevelFRand(lev, 0.7, 1.5));
    }
}

// Leaves `_wallsNotVisible` to its caller; AlastorTowerDistanceTest updates it after the call.
void AlastorChangeVisibility(CLevel& lev, bool vis) {
    if (!lev.HasContext()) return;
    WORLD& world = *lev.Ctx().E.world;
    for (int g : OuterGroups(lev._floorNo)) {
        world.SetMeshGroupDrawn(g, vis);
        world.SetStaticMeshGroup(g, vis);
    }
}

void AlastorTowerDistanceTest(CLevel& lev) {
    const CPlayer* p = GameCtx(lev).Player.get();
    if (!p) return;
    const Vec3 axis = lev.TowerAxis.value_or(Vec3{});
    const double d = Dist2D(p->_groundx, p->_groundz, axis.x, axis.z);
    if (!std::isfinite(d)) return;
    const bool far = d > kOuterFloorDistance;
    // Equal flags mean the walls are in the wrong state: far away but hidden, or near but shown.
    // Otherwise nothing is sent to the world, so the groups change only when the player crosses
    // the distance.
    if (far != BagFlag(lev, "_wallsNotVisible")) return;
    AlastorChangeVisibility(lev, far);
    lev.SetField("_wallsNotVisible", !far);
}

void AlastorTowerTick(CLevel& lev, double delta) {
    if (!lev.HasContext()) return;
    // Runs before the meteor tests, so the walls follow the player on a level without meteors too.
    AlastorTowerDistanceTest(lev);
    const auto every = MeteorInterval(lev);
    if (!every || !std::isfinite(delta) || delta < 0) return;
    // With a wait of 10 and 9.9 gone, a delta of 0.2 gives 10.1: one meteor drops and the count
    // restarts at 0. The extra 0.1 is not carried over, and a long frame still drops only one.
    const double waited = BagNumber(lev, "_lastTimeMeteor") + delta;
    if (!(waited > BagNumber(lev, "_meteorFreq"))) {
        lev.SetField("_lastTimeMeteor", waited);
        return;
    }
    lev.SetField("_lastTimeMeteor", 0);
    lev.SetField("_meteorFreq", *every * LevelFRand(lev, 0.7, 1.5));
    DropMeteor(lev);
}

void AlastorTowerCollision(CLevel& lev, Vec3 at) {
    if (!lev.ObjBoss.get() || !Finite(at) || !lev.HasContext()) return;
    const Value params = BossStoneParams(lev);
    // Missing parameters cost only the dust; the impact sound below plays all the same.
    if (const Table* stones = params.AsTable()) {
        RecordDust(lev, *stones, "the boss's StoneParams", at);
    } else {
        WarnLevelOnce(lev, "the boss has no StoneParams; its debris raises no dust");
    }
    PlayAt(lev, StoneImpactSound(lev), at, 40, 260 * LevelFRand(lev, 0.9, 1.1));
}

// ---- C6L10_Shadowland ----

void ShadowlandAttach(CLevel& lev) {
    lev.ReplaceFunction("Respawn", [](CObject& o, std::span<const Value> args) {
        const EventArgs a(args);
        const auto x = a.Number(0), y = a.Number(1), z = a.Number(2);
        // A point within the world's range: the engine makes nothing beyond it.
        constexpr double kWorld = 1e6;
        // The bounds are written as negated tests so that NaN is refused. The log needs the
        // context as well, so without one the call ends silently.
        if (!x || !y || !z || !o.HasContext() || !(std::abs(*x) <= kWorld) || !(std::abs(*y) <= kWorld) ||
            !(std::abs(*z) <= kWorld)) {
            if (o.HasContext()) o.Ctx().E.sys->Log("Respawn: the point is no three numbers within the world");
            return;
        }
        if (!o.Ctx().AddObject("StoneGolem.CActor", 1, {*x, *y, *z}, {}, true))
            o.Ctx().E.sys->Log("Respawn: no StoneGolem.CActor template; no golem is added");
    });
}

void ShadowlandFirstPlay(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    // The old effects must be ended before their handles are cleared, or a repeated first play
    // could no longer reach them.
    for (EntityHandle e : lev._platformFX)
        if (e != NoEntity) S.E.particle->Die(e);
    lev._platformFX.clear();
    lev._platformPoints.clear();
    lev._platformDarkUntil.clear();
    lev.SetField("_enableIn", Value::NewTable());
    const CObject* platform = S.GObjects.Find(kPlatformObject);
    if (!platform) {
        WarnLevelOnce(lev, "the level has no Platform object; no platforms");
        return;
    }
    if (!platform->GetField("Points").AsTable()) WarnLevelOnce(lev, "Platform has no Points list; no platforms");
    for (const LevelPoint& p : PointsOf(*platform)) lev._platformPoints.push_back(p.at);
    // Both lists get the same length before any platform is lit, since LightPlatform reads the
    // point and writes the handle at the same index.
    lev._platformFX.assign(lev._platformPoints.size(), NoEntity);
    for (std::size_t i = 0; i < lev._platformPoints.size(); ++i) LightPlatform(lev, *platform, i);
}

void ShadowlandStep(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    const CObject* platform = S.GObjects.Find(kPlatformObject);
    // The lists as the first play made them; a step reads nothing else of the data.
    const std::size_t n = std::min(lev._platformPoints.size(), lev._platformFX.size());
    Value enableIn = BagField(lev, "_enableIn");
    if (!enableIn.IsTable()) {
        enableIn = Value::NewTable();
        lev.SetField("_enableIn", enableIn);
    }
    Table& waits = *enableIn.AsTable();
    if (!platform || n == 0) return;
    const CPlayer* p = S.Player.get();
    const double now = S.Game.currentTime;
    // True for less than 2 units of game time after a hit: a hit at 10 counts until just before
    // 12. A hit time of 0 or below counts as no hit.
    const bool hurt = p && p->_lastTimeHit > 0 && p->_lastTimeHit + 2 > now;
    const Vec3 at{S.PX, S.PY, S.PZ};
    for (std::size_t i = 0; i < n; ++i) {
        // The platform's entry, counted from 1 as the level's lists are: steps left; nil: armed.
        const Value& entry = waits.At(i + 1);
        bool dark = entry.IsNumber();
        if (dark) {
            // `left` is worked out before the entry is changed, because `entry` refers into the
            // table. An entry of 2 becomes 1, then 0, and on the third step the platform is lit
            // again; it can go dark once more in that same step.
            const double left = entry.AsNumber() - 1;
            if (!(left >= 0)) {
                waits.Set(i + 1, Value());
                LightPlatform(lev, *platform, i);
                dark = false;
            } else {
                waits.Set(i + 1, left);
            }
        }
        if (dark || !hurt) continue;
        const Vec3 c = lev._platformPoints[i];
        if (!(Dist2D(at.x, at.z, c.x, c.z) < kPlatformReach && std::abs(at.y - c.y) < kPlatformReach)) continue;
        // The golems are collected first and one is woken afterwards, so WakeUp runs outside the
        // walk over the actors. With none asleep the platform goes dark all the same.
        std::vector<CObject*> sleeping;
        S.GObjects.Actors([&](CObject& o) {
            if (SleepingGolem(o)) sleeping.push_back(&o);
        });
        if (!sleeping.empty()) sleeping[PickIndex(S.Rng, sleeping.size())]->CallMethod("WakeUp");
        waits.Set(i + 1, kPlatformDarkSteps);
        if (lev._platformFX[i] != NoEntity) S.E.particle->Die(lev._platformFX[i]);
        lev._platformFX[i] = NoEntity;
    }
}

// ---- the storm ----

void StormAttach(CLevel& lev) {
    // The timer call brings no StormKind, so it goes through the level's Flash hook. The function
    // must bear the name under which StormFlash adds the timer.
    lev.ReplaceFunction(kStormTimer, [](CObject& o, std::span<const Value>) {
        auto& l = static_cast<CLevel&>(o);
        if (l.Hooks->Flash) l.Hooks->Flash(l, true);
    });
}

void StormFirstPlay(CLevel& lev, StormKind kind) {
    // The flash comes first because it may flip `_skyTwo`; the lines after it then fix the
    // starting values, so City begins with the second set and Ruins with the first.
    StormFlash(lev, kind);
    lev._skyTex = 0;
    lev._skyTwo = kind == StormKind::City;
    lev._fps = 0;
}

void StormFlash(CLevel& lev, StormKind kind) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    // Removing the timer first keeps a single one pending, also when a flash is called from
    // outside the timer.
    lev.RemoveTimer(kStormTimer);
    // This short wait stands after lightning; the dark branch replaces it with one of 1 to 3.
    double next = LevelFRand(lev, 0.1, 0.2);
    const bool ruins = kind == StormKind::Ruins;
    lev.flash = CoinFlip(S.Rng);
    if (lev.flash) {
        if (ruins) {
            const double grey = DrawWhole(S.Rng, 40, 60);
            AmbientColor(S, {grey, grey, grey}, lev.GunAmbientMultiplier);
        }
        S.E.sound->Play2D("impacts/lightning_" + std::to_string(DrawWhole(S.Rng, 1, 2)), 100, true);
        if (ruins) {
            const int grey = DrawWhole(S.Rng, 200, 255);
            if (const auto light = LevelDirLight(lev)) SetDirLight(S, light->dir, RGB(grey, grey, grey), 3);
        } else if (!BagFlag(lev, "_disableStormLighting")) {
            SetCityLight(lev, 1);
        }
    } else {
        if (ruins) {
            AmbientColor(S, lev.Ambient, lev.GunAmbientMultiplier);
            // The dark phase puts back the level's own ambient and directional light, which the
            // lightning had replaced.
            if (const auto light = LevelDirLight(lev))
                SetDirLight(S, light->dir,
                            RGB(Channel(light->color.x), Channel(light->color.y), Channel(light->color.z)),
                            light->intensity);
        } else {
            // Not tied to `_disableStormLighting`: the flag stops the light from being raised,
            // while lowering it to 0 goes on.
            SetCityLight(lev, 0);
        }
        next = LevelFRand(lev, 1, 3);
        // StormTick returns early while `flash` is false, so the sky must be reset here.
        S.E.world->FlashSkyTexture(0, 0);
    }
    if (DrawWhole(S.Rng, 1, 3) == 1) lev._skyTwo = !lev._skyTwo;
    lev.AddTimer(kStormTimer, next);
}

void StormTick(CLevel& lev, double delta) {
    if (!lev.HasContext() || !std::isfinite(delta) || delta < 0) return;
    // `_fps` holds the time since the last sky picture, not a rate. It also grows while there is
    // no lightning, so the first tick of a new flash can change the picture at once.
    lev._fps += delta;
    if (!lev.flash || !(lev._fps > kSkyFrameSeconds)) return;
    // The picture runs 0, 1, 2, 3 and back to 0; with `_skyTwo` set, 4 is added, so the pictures
    // are 4 to 7.
    lev._skyTex = lev._skyTex >= 3 ? 0 : lev._skyTex + 1;
    lev.Ctx().E.world->FlashSkyTexture(10, lev._skyTex + (lev._skyTwo ? 4 : 0));
    lev._fps = 0;
}

// ---- C3L5_Ruins ----

void RuinsStoneCollision(CLevel& lev, Vec3 at, EntityHandle other) {
    if (!lev.ObjBoss.get() || !Finite(at) || !lev.HasContext()) return;
    const Value params = BossStoneParams(lev);
    Table* stones = params.AsTable();
    if (!stones) {
        WarnLevelOnce(lev, "the boss has no StoneParams; its stones do nothing");
        return;
    }
    const auto minY = FiniteField(*stones, "minYwhenPFXandSound");
    if (!minY) {
        WarnLevelOnce(lev, "the boss's StoneParams.minYwhenPFXandSound is no number; its stones do nothing");
        return;
    }
    // Height decides before anything else: at or above the limit the stone does no damage, raises
    // no dust and makes no quake or sound.
    if (!(at.y < *minY)) return;
    DamageStruck(lev, other, at, 50, 80);
    RecordQuake(lev, *stones, "the boss's StoneParams", at);
    RecordDust(lev, *stones, "the boss's StoneParams", at);
    PlayAt(lev, StoneImpactSound(lev), at, 40, 260);
}

// ---- C4L1_Oriental_Castle ----

void CastleAttach(CLevel& lev) {
    const Value tower = lev.GetField("TowerParams");
    // With a stored time of 0 the first quake waits until the game's time exceeds `eqMinDelay`,
    // unlike a record without the field, which passes at once.
    if (Table* t = tower.AsTable()) t->Set("_lastTimeQuake", 0.0);
    lev.ReplaceFunction("ActivateTower",
                        [](CObject& o, std::span<const Value>) { CastleActivateTower(static_cast<CLevel&>(o)); });
    lev.ReplaceFunction("ActivateColumns",
                        [](CObject& o, std::span<const Value>) { CastleActivateColumns(static_cast<CLevel&>(o)); });
}

void CastlePrecache(CLevel& lev, Precache& cache) {
    const Value tower = lev.GetField("TowerParams");
    const Table* t = tower.AsTable();
    if (!t) return;
    const Value& fx = t->Get("particlesOnCollision");
    if (fx.IsString() && !fx.AsString().empty()) cache.PrecacheParticleFX(fx.AsString());
}

void CastleActivateTower(CLevel& lev) {
    const int tower[] = {kCastleTowerGroup};
    ActivateFromRecord(lev, "TowerParams", tower);
}

void CastleActivateColumns(CLevel& lev) {
    ActivateFromRecord(lev, "ColumnsParams", kCastleColumnGroups);
}

void CastleCollision(CLevel& lev, Vec3 at, EntityHandle other) {
    if (!Finite(at) || !lev.HasContext()) return;
    // The blow comes before the record is looked up, so a missing TowerParams costs the dust and
    // the quake but not the damage.
    DamageStruck(lev, other, at, 30, 40);
    const Value tower = lev.GetField("TowerParams");
    if (Table* t = tower.AsTable()) {
        RecordQuake(lev, *t, "TowerParams", at);
        RecordDust(lev, *t, "TowerParams", at);
    } else {
        WarnLevelOnce(lev, "TowerParams is missing or no record; falling pieces raise no dust or quake");
    }
    if (Chances(GameCtx(lev).Rng, 49)) PlayAt(lev, StoneImpactSound(lev), at, 160, 320);
}

}  // namespace grim
