// CLevel: the stock level class's fields, map and music, and the calls of its script's hooks.
#include "stock/CLevel.h"

#include <cmath>

#include "stock/StockContext.h"

namespace grim {

namespace {
// Logic steps run at 30 a second; the level's timers count in them.
constexpr double kStepSeconds = 1.0 / 30;
}  // namespace

CLevel::CLevel() {
    _Class = "CLevel";
    BaseObj = "CLevel";
}

// BindScript caches this result, so a hook added to LevelHooks needs its own line here before
// Defines can see it.
unsigned LevelHooks::Mask() const {
    unsigned m = 0;
    const auto bit = [&m](bool on, LevelHookBit b) { m |= on ? b : 0u; };
    bit(bool(OnPlay), LevelHook_OnPlay);
    bit(bool(GetCardStatus), LevelHook_GetCardStatus);
    bit(bool(Tick), LevelHook_Tick);
    bit(bool(Update), LevelHook_Update);
    bit(bool(OnCollision), LevelHook_OnCollision);
    bit(bool(CustomOnCollision), LevelHook_CustomOnCollision);
    bit(bool(OnExplodeMesh), LevelHook_OnExplodeMesh);
    bit(bool(OnPrecache), LevelHook_OnPrecache);
    bit(bool(RestoreFromSave), LevelHook_RestoreFromSave);
    bit(bool(CustomDelete), LevelHook_CustomDelete);
    bit(bool(CustomOnPlayerDeath), LevelHook_CustomOnPlayerDeath);
    bit(bool(Flash), LevelHook_Flash);
    return m;
}

// One shared empty set that lives until the program ends, so a level without a script still points
// at a real set and callers test a hook without testing the pointer.
const LevelHooks& NoLevelHooks() {
    static const LevelHooks none;
    return none;
}

namespace {

// The ambient colour as the level's data writes it: {R = .., G = .., B = ..}, each 0 to 255.
Value AmbientValue(const CLevel& l) {
    Value v = Value::NewTable();
    v.AsTable()->Set("R", l.Ambient.x);
    v.AsTable()->Set("G", l.Ambient.y);
    v.AsTable()->Set("B", l.Ambient.z);
    return v;
}
// All or nothing: the channels are gathered in a local array, so a missing or bad one leaves the
// old colour whole.
bool SetAmbient(CLevel& l, const Value& v) {
    const Table* t = v.AsTable();
    if (!t) return false;
    double rgb[3];
    const char* names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        const Value& c = t->Get(names[i]);
        // The range test is negated as a whole so that a NaN, which fails both comparisons, is
        // refused too.
        if (!c.IsNumber() || !(c.AsNumber() >= 0 && c.AsNumber() <= 255)) return false;
        rgb[i] = c.AsNumber();
    }
    l.Ambient = {rgb[0], rgb[1], rgb[2]};
    return true;
}

// The final level's references, shown by registry name: the demon effect (read-only, as the
// game's own demon process is taken back after a load) and the spawn points, which a save
// brings back by name.
Value DemonFxValue(const CLevel& l) {
    const CObject* o = l._demonfx.get();
    return o ? Value(o->_Name) : Value();
}
Value MonstersValue(const CLevel& l) {
    Value list = Value::NewTable();
    for (const Ref<CObject>& r : l._monsters) {
        // References whose object is gone are skipped, so the list can be shorter than
        // `_monsters`.
        if (const CObject* o = r.get()) list.AsTable()->list.emplace_back(o->_Name);
    }
    return list;
}
bool SetMonsters(CLevel& l, const Value& v) {
    const Table* t = v.AsTable();
    // Both refusals come before the clear, so a refused value keeps the old spawn points.
    if (!t || !l.HasContext()) return false;
    l._monsters.clear();
    // Names are looked up in the registry at this moment, so the spawn points must be registered
    // before the field is set; a name that finds nothing is dropped without a log line.
    for (const Value& name : t->Sequence()) {
        if (!name.IsString()) continue;
        // Only spawn points: the level marks these for deletion, so a save naming another object
        // is not followed.
        CObject* o = l.Ctx().GObjects.Find(name.AsString());
        if (o && o->_Class == "CSpawnPoint" && l._monsters.size() < 1024) l._monsters.emplace_back(o);
    }
    return true;
}

}  // namespace

std::unique_ptr<CLevel> CLevel::New(std::string map, std::string wpm, double scale) {
    auto l = std::make_unique<CLevel>();
    l->Map = std::move(map);
    l->Wpm = std::move(wpm);
    l->Scale = scale;
    return l;
}

// A name declared here is read and written through its member; SetField puts a name that no class
// declares into the bag instead.
void CLevel::DeclareFields(FieldList<CLevel>& f) {
    f.Add("Map", &CLevel::Map)
        .Add("Wpm", &CLevel::Wpm)
        .Add("Scale", &CLevel::Scale)
        .Add("Pos", &CLevel::Pos)
        .Add("AddOn", &CLevel::AddOn)
        .Add("Actions", &CLevel::Actions)
        .Add("PlayerLightTemplate", &CLevel::PlayerLightTemplate)
        .Add("Music", &CLevel::Music)
        .Add("_CardTask", &CLevel::_CardTask)
        .Add("AmbushesDisabled", &CLevel::AmbushesDisabled)
        .Add("_floorNo", &CLevel::_floorNo)
        .Add("_lastTimeQuake", &CLevel::_lastTimeQuake)
        .Add("_beltSoundFadeOut", &CLevel::_beltSoundFadeOut)
        .Add("swampDamage", &CLevel::swampDamage)
        .Add("playerSlowDown", &CLevel::playerSlowDown)
        .Add("_lastTimeDamage", &CLevel::_lastTimeDamage)
        .Add("LiczOgien", &CLevel::LiczOgien)
        .Add("_VolumetricEnabled", &CLevel::_VolumetricEnabled)
        .Add("AI_walkUp", &CLevel::AI_walkUp)
        .Custom("Ambient", AmbientValue, SetAmbient)
        .Add("GunAmbientMultiplier", &CLevel::GunAmbientMultiplier)
        .Add("_fade", &CLevel::_fade)
        .Add("TowerAxis", &CLevel::TowerAxis)
        .Add("_outerFloorShown", &CLevel::_outerFloorShown)
        .Add("Music1stPhase", &CLevel::Music1stPhase)
        .Add("Music2ndPhase", &CLevel::Music2ndPhase)
        .Add("flash", &CLevel::flash)
        .Add("_skyTex", &CLevel::_skyTex)
        .Add("_skyTwo", &CLevel::_skyTwo)
        .Add("_fps", &CLevel::_fps)
        .Add("SpawnRange", &CLevel::SpawnRange)
        .Add("HowManyMonsters", &CLevel::HowManyMonsters)
        .Add("HowManyTemplates", &CLevel::HowManyTemplates)
        .Add("killsToDemon", &CLevel::killsToDemon)
        .Add("demonTimer", &CLevel::demonTimer)
        .Add("startTime", &CLevel::startTime)
        .Add("Music3rdPhase", &CLevel::Music3rdPhase)
        .Add("_mode", &CLevel::_mode)
        .Add("_kills", &CLevel::_kills)
        .Add("_timer", &CLevel::_timer)
        .Add("_mstart", &CLevel::_mstart)
        .Add("_mcounter", &CLevel::_mcounter)
        .Custom("_demonfx", DemonFxValue)
        .Custom("_monsters", MonstersValue, SetMonsters)
        .Custom("ObjBoss", [](const CLevel& l) {
            const CObject* boss = l.ObjBoss.get();
            return boss ? Value(boss->_Name) : Value();
        });
}

// Takes the fields of this class's own table in the order declared, then the bag. Fields that read
// as nil are left out, so an empty boss reference gives no entry.
std::vector<std::pair<std::string, Value>> CLevel::DataFields() const {
    std::vector<std::pair<std::string, Value>> out;
    for (const ObjectField& f : StaticInfo().fields) {
        Value v = f.get(*this);
        if (!v.IsNil()) out.emplace_back(f.name, std::move(v));
    }
    for (const auto& [k, v] : Bag()) out.emplace_back(k, v);
    return out;
}

void CLevel::Apply() {
    if (!HasContext()) return;
    // A Map of "a.map" gives "../Data/Maps/a.map"; an empty one stays empty instead of naming the
    // folder.
    const std::string path = Map.empty() ? std::string() : "../Data/Maps/" + Map;
    // A failed load is only logged; the caller gets no result to test.
    if (!Ctx().E.world->LoadMap(path)) Ctx().E.sys->Log("CLevel: no map " + path);
}

void CLevel::ReloadSky() {
    if (HasContext() && Ctx().E.log) Ctx().E.log->Record("ReloadSky", {});
}

void CLevel::ReloadDetailMaps() {
    if (HasContext() && Ctx().E.log) Ctx().E.log->Record("ReloadDetailMaps", {});
}

void CLevel::StartMusic() {
    // A call made before the music is named or the context is set leaves the mark unset, so a
    // later call can still start it.
    if (musicPlaying_ || !Music || Music->empty() || !HasContext()) return;
    Ctx().E.sound->Play2D(*Music, 100, false);
    musicPlaying_ = true;
}

void CLevel::BindScript(const LevelHooks* hooks) {
    // The set is kept by pointer, not copied, so it has to outlive the level's use of it.
    Hooks = hooks ? hooks : &NoLevelHooks();
    hookMask_ = Hooks->Mask();
    // Attach runs last, so the script's setup already sees its own hooks and mask in place.
    if (Hooks->Attach) Hooks->Attach(*this);
}

// An empty result means that no script judges the card, which differs from the hook's -1 for a
// card still open.
std::optional<int> CLevel::CardStatus() {
    if (!Hooks->GetCardStatus) return std::nullopt;
    return Hooks->GetCardStatus(*this);
}

void CLevel::Update() {
    // A script's hook calls StockUpdate itself, so calling it here as well would run it twice in a
    // step.
    if (Hooks->Update) {
        Hooks->Update(*this);
    } else {
        StockUpdate();
    }
    // Timers advance by a fixed step after the update: one of 0.1 seconds runs at the third step,
    // and one of 1/30 added during the update runs in the same step.
    TickTimers(kStepSeconds);
}

// Timers are not advanced here, as Update already counts them; doing both would make them run too
// fast.
void CLevel::Tick(double delta) {
    if (Hooks->Tick) Hooks->Tick(*this, delta);
}

void CLevel::OnMeshGroupCollision(int meshGroup, Vec3 at) {
    // A point that is not finite is dropped without a log line, and the script never sees it.
    if (Hooks->CustomOnCollision && std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
        Hooks->CustomOnCollision(*this, meshGroup, at);
}

void CLevel::Delete() {
    if (!deleted_) {
        // Marked before the hook runs, so a hook that leads back into Delete does not run a second
        // time.
        deleted_ = true;
        if (Hooks->CustomDelete) Hooks->CustomDelete(*this);
    }
    // The base deletion comes after the hook, which can therefore still use the level's entity and
    // timers. It runs on every call, but the first clears the entity, so a repeat does not release
    // it again.
    CObject::Delete();
}

void CLevel::DataWarning(const std::string& what) {
    if (!HasContext()) return;
    // A level without a data file is named by its object instead, as in "level Arena: ...".
    Ctx().E.sys->Log((_DataFile.empty() ? "level " + _Name : _DataFile) + ": " + what);
}

CollisionParams CLevel::ReadCollisionParams(std::string_view record, std::string_view sizeName) {
    CollisionParams p;
    // The table pointer below comes from this value, so the value must stay alive for as long as
    // the readers use it.
    const Value v = GetField(record);
    const Table* t = v.AsTable();
    if (!t) {
        DataWarning(std::string(record) + (v.IsNil() ? " is missing" : " is no record") +
                    "; no collision dust or reports");
        // The default share is 1, so a missing record has to set 0 explicitly to turn reports off;
        // the other parameters keep their defaults.
        p.amountReportingCollisions = 0;
        return p;
    }
    // An absent entry is normal and silent; one of the wrong kind is logged and leaves the text as
    // it was.
    const auto text = [&](const char* name, std::string& out) {
        const Value f = t->Get(name);
        if (f.IsString()) {
            out = f.AsString();
        } else if (!f.IsNil()) {
            DataWarning(std::string(record) + "." + name + " is no text; none taken");
        }
    };
    // The target already holds its default and is written only by a value that passes the tests.
    // An amountReportingCollisions of 1.5 lies outside 0 to 1, so it is logged and 1 stays.
    const auto number = [&](std::string_view name, double& out, double lo, double hi) {
        const Value f = t->Get(std::string(name));
        if (f.IsNil()) return;
        if (!f.IsNumber() || !std::isfinite(f.AsNumber()) || f.AsNumber() < lo || f.AsNumber() > hi) {
            DataWarning(std::string(record) + "." + std::string(name) + " is no number from " + FormatNumber(lo) +
                        " to " + FormatNumber(hi) + "; " + FormatNumber(out) + " taken");
            return;
        }
        out = f.AsNumber();
    };
    constexpr double kBig = 1e9;
    text("particlesOnCollision", p.particlesOnCollision);
    // The caller chooses the key for the size, while the other keys are fixed.
    number(sizeName, p.particlesOnCollisionSize, 0, 100);
    number("collisionMinimumStrength", p.collisionMinimumStrength, 0, kBig);
    number("collisionMinimumFrequency", p.collisionMinimumFrequency, 0, kBig);
    number("miminalMassReportingCollision", p.miminalMassReportingCollision, 0, kBig);
    number("maximalMassReportingCollision", p.maximalMassReportingCollision, 0, kBig);
    number("amountReportingCollisions", p.amountReportingCollisions, 0, 1);
    number("timeToLive", p.timeToLive, 0, kBig);
    number("timeToLiveRandomize", p.timeToLiveRandomize, 0, kBig);
    return p;
}

std::vector<std::string> CLevel::ReadTexts(std::string_view record) {
    std::vector<std::string> out;
    const Value v = GetField(record);
    // A missing list is silently empty, unlike a missing collision record, which is logged.
    if (v.IsNil()) return out;
    const Table* t = v.AsTable();
    if (!t) {
        DataWarning(std::string(record) + " is no list; it is taken as empty");
        return out;
    }
    // Only the list part is walked, so named keys are passed over without a warning. A list of
    // "a", 5 and "" yields just "a" and two log lines.
    for (const Value& e : t->list) {
        if (e.IsString() && !e.AsString().empty()) {
            out.push_back(e.AsString());
        } else {
            DataWarning(std::string(record) + " holds an entry that is no text; it is left out");
        }
    }
    return out;
}

}  // namespace grim
