// CPlayer: the class record with its defaults and tables, the player's fields by name, its
// life cycle and its sounds.
#include "Classes/CPlayer/CPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "Main/GameContext.h"
#include "stock/Fields.h"

namespace grim {

namespace {

// Kinds in table order: Ammo, MPAmmo, AmmoWarning, MaxAmmo, MPMaxAmmo, _666Ammo.
struct AmmoRow {
    std::string_view kind;
    std::array<double, 6> v;
};
// The columns must keep the order of the `tables` array in `s_SubClass`. Shotgun reads as 999
// Ammo, 0 MPAmmo, a warning at 5, maxima of 100 and 100, and 666 for `_666Ammo`.
constexpr AmmoRow kAmmoRows[] = {
    {"Shotgun", {999, 0, 5, 100, 100, 666}},     {"MiniGun", {999, 0, 10, 500, 250, 666}},
    {"Grenades", {999, 0, 5, 100, 100, 666}},    {"Stakes", {999, 0, 5, 100, 100, 666}},
    {"IceBullets", {999, 0, 5, 100, 100, 666}},  {"Shurikens", {999, 0, 5, 250, 200, 666}},
    {"Electro", {999, 0, 10, 500, 250, 666}},    {"Rifle", {999, 0, 10, 250, 250, 666}},
    {"FlameThrower", {999, 0, 10, 500, 0, 666}}, {"Bolt", {999, 0, 5, 500, 500, 666}},
    {"HeaterBomb", {999, 0, 10, 250, 250, 666}},
};

// Sound ids with their distances and samples: the stem followed by 1..count (just the stem for
// a single unnumbered sample).
struct SoundRow {
    std::string_view id;
    // Handed on unchanged as the two distances of `Play3D`.
    double near, far;
    std::string_view stem;
    int count;
    // Matters only for a count of 1; a longer row is numbered in any case.
    bool numbered = true;
    int first = 1;
};
// A stem that starts with "$/" carries its own folder; the others are looked up in the folder of
// the player's voice, as `SndEnt` does it.
constexpr SoundRow kSoundRows[] = {
    {"Death", 15, 75, "manplayer_death", 7},
    {"Death_Gib", 15, 75, "manplayer_telefrag2", 1, false},
    {"Death_Telefrag", 10, 30, "manplayer_telefrag", 3},
    {"Hurt_Small", 10, 50, "manplayer_hurt_small", 5},
    {"Hurt_Medium", 10, 50, "manplayer_hurt_medium", 4},
    {"Hurt_Big", 10, 50, "manplayer_hurt_big", 3},
    {"Hurt_OnHitGround", 10, 50, "manplayer_jump_end-hurt", 2},
    {"Hurt_Pent", 10, 50, "$/actor/leper_monk/lepper-odrzut", 1, false},
    {"Hurt_Lava", 10, 50, "$/actor/evilmonkv3/evil-fire-hit", 1, false},
    {"Body_Falls", 10, 30, "manplayer_bodyfalls", 1, false},
    {"Jump", 10, 30, "manplayer_jump_", 2},
    {"Jump_Double", 10, 30, "manplayer_double_", 2},
    {"Jump_End", 10, 30, "manplayer-jump_end", 2},
};

// Ties a pawn's model to the template whose `SoundsFolder` gives its voice. A model that is not
// listed keeps the default folder.
constexpr std::pair<std::string_view, std::string_view> kModel2Player[] = {
    {"mp-model-demon", "Demon.CPlayer"},       {"mp-model-fallenangel", "FallenAngel.CPlayer"},
    {"mp-model-knight", "Knight.CPlayer"},     {"mp-model-beast", "Beast.CPlayer"},
    {"mp-model-grimvane", "Grimvane.CPlayer"}, {"mp-model-player6", "HellKing.CPlayer"},
    {"mp-model-player7", "Commando.CPlayer"},
};

// Builds a new table on each read, so changing the result does not change the player; a change has
// to come back through `SetAmmo`.
Value AmmoValue(const CPlayer& p) {
    Value v = Value::NewTable();
    for (const auto& [k, n] : p.Ammo) v.AsTable()->Set(k, n);
    return v;
}

// A table of counts by kind; the whole set is refused when any count is not a finite number.
bool SetAmmo(CPlayer& p, const Value& v) {
    const Table* t = v.AsTable();
    // Kinds are text keys, so a table with list entries is refused. An empty table passes and
    // clears the ammo.
    if (!t || !t->list.empty()) return false;
    // Filled aside and moved in at the end, so a refusal halfway leaves the player's ammo
    // untouched. The kinds themselves are not compared with the class tables.
    AmmoTable ammo;
    for (const auto& [k, n] : t->fields) {
        if (!n.IsNumber() || !std::isfinite(n.AsNumber())) return false;
        ammo.emplace(k, n.AsNumber());
    }
    p.Ammo = std::move(ammo);
    return true;
}

// The slot number is the index in the table, which is the form `SetWeapons` reads back.
Value WeaponsValue(const CPlayer& p) {
    Value v = Value::NewTable();
    for (const auto& [slot, name] : p.EnabledWeapons) v.AsTable()->Set(static_cast<std::size_t>(slot), name);
    return v;
}

// A list of template names by slot; an empty or missing name leaves the slot without a weapon.
bool SetWeapons(CPlayer& p, const Value& v) {
    const Table* t = v.AsTable();
    // The reverse of the ammo: slots are list positions, so a table with named fields is refused.
    if (!t || !t->fields.empty()) return false;
    std::map<int, std::string> weapons;
    for (std::size_t i = 0; i < t->list.size(); ++i) {
        const Value& name = t->list[i];
        // A gap keeps the later slots in place: "Shotgun" at 1, nothing at 2 and "GrimVane" at 3
        // fill slots 1 and 3.
        if (name.IsNil()) continue;
        if (!name.IsString()) return false;
        // Slots count from 1 and the list from 0, hence the added one.
        if (!name.AsString().empty()) weapons.emplace(static_cast<int>(i + 1), name.AsString());
    }
    // Reached only when every entry has passed; before this the old weapons still stand.
    p.EnabledWeapons = std::move(weapons);
    return true;
}

Value ClientIDValue(const CPlayer& p) {
    // The id is held in eight bits; widening it to int makes sure it becomes a number and not a
    // character.
    return static_cast<int>(p.ClientID);
}

bool SetClientID(CPlayer& p, const Value& v) {
    int id = 0;
    // The last comparison refuses a number with a fraction, such as 2.5, and the range check keeps
    // the cast to eight bits from wrapping, as 256 would to 0.
    if (!FromValue(v, id) || id < 0 || id > 255 || v.AsNumber() != id) return false;
    p.ClientID = static_cast<std::uint8_t>(id);
    return true;
}

// The weapon objects by slot, as their template names: the player owns them, data never sets them.
Value WeaponObjectsValue(const CPlayer& p) {
    Value v = Value::NewTable();
    for (const auto& [slot, w] : p.Weapons) {
        // An empty pointer has no name to show, and a slot below 1 cannot be a list position: cast
        // to an unsigned index, a negative one would become huge.
        if (w && slot > 0) v.AsTable()->Set(static_cast<std::size_t>(slot), w->BaseObj);
    }
    return v;
}

// The poison as a record `Freq`, `DamageHp`, `SlowDown`; the code that poisons the player sets it.
Value PoisonValue(const CPlayer& p) {
    // A player without poison reads as nil, which differs from a poison whose parts are all unset:
    // that one reads as an empty table.
    if (!p._poison) return Value();
    Value v = Value::NewTable();
    const std::pair<const char*, const std::optional<double>*> parts[] = {
        {"Freq", &p._poison->Freq}, {"DamageHp", &p._poison->DamageHp}, {"SlowDown", &p._poison->SlowDown}};
    for (const auto& [name, part] : parts) {
        // The first star follows the pointer to the optional, the second takes its number. A part
        // that is not set is left out, so a poison with only `Freq` gives a record of one field.
        if (*part) v.AsTable()->Set(name, **part);
    }
    return v;
}

}  // namespace

// Built on the first call and then shared by all players, so it is const: whatever changes for one
// player belongs in the player's own fields.
const CPlayerSubClass& CPlayer::s_SubClass() {
    static const CPlayerSubClass sub = [] {
        CPlayerSubClass s;
        AmmoTable* tables[] = {&s.Ammo, &s.MPAmmo, &s.AmmoWarning, &s.MaxAmmo, &s.MPMaxAmmo, &s._666Ammo};
        for (const AmmoRow& r : kAmmoRows) {
            // One index walks both the tables and the columns of the row, so a seventh kind of
            // count needs an entry in each and a new bound here.
            for (std::size_t i = 0; i < 6; ++i) tables[i]->emplace(std::string(r.kind), r.v[i]);
        }
        // Keyed by the same numbers 1 to 7 as the default weapons, with the ammo of that slot's
        // weapon: slot 3 lists 10 Stakes and 0 Grenades, and slot 1 lists none.
        s.MPStartAmmo = {{1, {}},
                         {2, {{"Shotgun", 20}, {"IceBullets", 0}}},
                         {3, {{"Stakes", 10}, {"Grenades", 0}}},
                         {4, {{"Grenades", 5}, {"MiniGun", 0}}},
                         {5, {{"Shurikens", 25}, {"Electro", 0}}},
                         {6, {{"Rifle", 25}, {"FlameThrower", 0}}},
                         {7, {{"Bolt", 50}, {"HeaterBomb", 0}}}};
        for (const SoundRow& r : kSoundRows) {
            PlayerSound snd;
            snd.near = r.near;
            snd.far = r.far;
            // "Jump" with a count of 2 gives "manplayer_jump_1" and "manplayer_jump_2";
            // "Body_Falls", single and unnumbered, keeps its bare stem.
            for (int i = 1; i <= r.count; ++i)
                snd.samples.push_back(r.count > 1 || r.numbered ? std::string(r.stem) + std::to_string(r.first + i - 1)
                                                                : std::string(r.stem));
            s.SoundsDefinitions.emplace(std::string(r.id), std::move(snd));
        }
        // Only the samples are set here; the distances 10 and 30 stay as the row gave them.
        s.SoundsDefinitions["Death_Telefrag"].samples = {"manplayer_telefrag1", "manplayer_telefrag2",
                                                         "manplayer_telefrag3"};
        s.SoundsDefinitions["Hurt_OnHitGround"].samples = {"manplayer_jump_end-hurt1", "manplayer_jump_end-hurt2"};
        return s;
    }();
    return sub;
}

// Weapon names by slot, returned as a new map so that each player can change its own set.
std::map<int, std::string> DefaultEnabledWeapons() {
    return {{1, "GrimVane"},      {2, "Shotgun"},           {3, "StakeGunGL"},   {4, "MiniGunRL"},
            {5, "DriverElectro"}, {6, "RifleFlameThrower"}, {7, "BoltGunHeater"}};
}

CPlayer::CPlayer() : EnabledWeapons(DefaultEnabledWeapons()) {
    _Class = "CPlayer";
    // While the model is empty, `Apply` creates no pawn, so a bare player has no entity.
    Model.clear();
    Visible = true;
    Health = 1999;
}

// The view points into the constant table above, so it stays valid after the call.
std::optional<std::string_view> CPlayer::Model2Player(std::string_view model) {
    for (const auto& [m, key] : kModel2Player) {
        if (m == model) return key;
    }
    return std::nullopt;
}

// Callers here ask `HasContext` first, since a player can exist outside a game, as a template
// does.
GameContext& CPlayer::S() const {
    return GameCtx(*this);
}

std::unique_ptr<CPlayer> CPlayer::New() {
    return std::make_unique<CPlayer>();
}

void CPlayer::Apply(const CPlayer* old) {
    // A new pawn is made on the first apply or when the model differs from the old one; with the
    // same model the present entity is kept.
    if (HasContext() && !Model.empty() && (!old || old->Model != Model)) {
        GameContext& s = S();
        if (_Entity != NoEntity) {
            // The map entry goes before the release, so no lookup can find this player under a
            // handle that is already freed.
            s.EntityToObject.Erase(_Entity);
            s.E.entity->Release(_Entity);
        }
        _Entity = s.E.sys->CreatePlayer(Model, true);
        s.E.entity->EnableDraw(_Entity, true);
        // This entry is what leads from an entity handle back to the player, as `SndEnt` and the
        // take message need it.
        s.EntityToObject.Set(_Entity, this);
        s.E.entity->SetPosition(_Entity, Pos);
    }
    // Runs in every case, so an apply that keeps the pawn still sets the animation.
    ForceAnim(Animation);
}

void CPlayer::Delete() {
    // Asked once, so that the log lines and the map entry all go by the same answer.
    const bool ctx = HasContext();
    auto log = [&](const char* head) {
        if (ctx) S().E.sys->Log(std::string(head) + _Name + "\n");
    };
    log("CPlayer:Delete():..");
    // The items the player holds go free; the player is dead from now on.
    FreeBlockedObjects();
    log("CPlayer:Delete #1():..");
    // The pawn belongs to the game's player list: the actor's release must not take it.
    if (ctx && _Entity != NoEntity) S().EntityToObject.Erase(_Entity);
    // Cleared before the base's `Delete`, which then has no handle to release. The map entry had
    // to go first, while the handle was still known.
    _Entity = NoEntity;
    CActor::Delete();
    log("CPlayer:Delete #2():..");
    for (auto& [slot, w] : Weapons) {
        // Only slots 1 to 7 are ended, and an empty slot is passed over. The entries themselves
        // stay in the map.
        if (slot >= 1 && slot <= 7 && w) w->Delete();
    }
    log("CPlayer:Delete #3():..");
}

// Picks one of the id's samples at random and plays it at the entity's position. The entity also
// decides the voice, so it may be another player's pawn.
void CPlayer::SndEnt(const std::string& id, EntityHandle e) {
    if (!HasContext()) return;
    GameContext& s = S();
    // The class's own folder is the fallback, and a single game always uses it.
    std::string folder = s_SubClass().SoundsFolder;
    if (s.Game.GMode != GModes::SingleGame) {
        // The pawn's model names its voice: a voice template that is loaded gives its folder.
        const auto* who = dynamic_cast<const CPlayer*>(s.EntityToObject.Find(e));
        // Each link may be missing: no player under the handle, a model without a voice, a
        // template not loaded, or a folder that is no text. Any of these keeps the default folder.
        if (auto key = who ? Model2Player(who->Model) : std::nullopt) {
            const CObject* voice = s.Templates.Find(*key);
            if (const Value f = voice ? voice->GetField("SoundsFolder") : Value(); f.IsString()) folder = f.AsString();
        }
    }
    auto it = s_SubClass().SoundsDefinitions.find(id);
    // An unknown id is silent. Turning away an empty list here also means the pick below has at
    // least one sample to choose from.
    if (it == s_SubClass().SoundsDefinitions.end() || it->second.samples.empty()) return;
    const PlayerSound& snd = it->second;
    const std::size_t n = snd.samples.size();
    const std::size_t pick = PickIndex(s.Rng, n);
    const std::string& sample = snd.samples[pick];
    // "$/actor/evilmonkv3/evil-fire-hit" loses its first two characters and is used as a whole
    // path; "manplayer_jump_1" gets the voice's folder and a slash in front.
    const std::string path = sample.rfind("$/", 0) == 0 ? sample.substr(2) : folder + "/" + sample;
    s.E.sound->Play3D(path, s.E.entity->GetPosition(e), snd.near, snd.far);
}

// Ties the names that data uses to the members, so renaming a text here breaks the data that uses
// it. `Add` binds a member directly. `Custom` goes through functions: with two, a write passes the
// checks of the setter, as for `Ammo`; with one, as for `Weapons` and `_poison`, there is only a
// reader.
void CPlayer::DeclareFields(FieldList<CPlayer>& f) {
    f.Add("Name", &CPlayer::Name)
        .Add("IsMovedByExplosions", &CPlayer::IsMovedByExplosions)
        .Add("ExplosiveFired", &CPlayer::ExplosiveFired)
        .Add("State", &CPlayer::State)
        .Add("ForwardVector", &CPlayer::ForwardVector)
        .Add("RightVector", &CPlayer::RightVector)
        .Add("HealthWarning", &CPlayer::HealthWarning)
        .Add("Armor", &CPlayer::Armor)
        .Add("ArmorWarning", &CPlayer::ArmorWarning)
        .Add("ArmorType", &CPlayer::ArmorType)
        .Add("ArmorRescueFactor", &CPlayer::ArmorRescueFactor)
        .Add("ArmorFound", &CPlayer::ArmorFound)
        .Add("FrozenArmor", &CPlayer::FrozenArmor)
        .Add("WalkBobSpeed", &CPlayer::WalkBobSpeed)
        .Add("QuadedEnemies", &CPlayer::QuadedEnemies)
        .Add("_CamDisplacement", &CPlayer::_CamDisplacement)
        .Add("Money", &CPlayer::Money)
        .Add("HolyItems", &CPlayer::HolyItems)
        .Add("BonusItems", &CPlayer::BonusItems)
        .Add("SecretsFound", &CPlayer::SecretsFound)
        .Add("Comments", &CPlayer::Comments)
        .Add("_lava", &CPlayer::_lava)
        .Add("_waitingForFirstFire", &CPlayer::_waitingForFirstFire)
        .Add("HasQuad", &CPlayer::HasQuad)
        .Add("HasPentagram", &CPlayer::HasPentagram)
        .Add("TotalSoulsCount", &CPlayer::TotalSoulsCount)
        .Add("MinimalHealth", &CPlayer::MinimalHealth)
        .Add("WasHurt", &CPlayer::WasHurt)
        .Add("_CurWeaponIndex", &CPlayer::_CurWeaponIndex)
        .Add("_JumpSndDelay", &CPlayer::_JumpSndDelay)
        .Add("_GroundSndDelay", &CPlayer::_GroundSndDelay)
        .Add("_Walking", &CPlayer::_Walking)
        .Add("_yaw", &CPlayer::_yaw)
        .Add("_healthDecCnt", &CPlayer::_healthDecCnt)
        .Add("_slowDown", &CPlayer::_slowDown)
        .Add("_velocity", &CPlayer::_velocity)
        .Add("_orientation", &CPlayer::_orientation)
        .Add("_lastTimeHit", &CPlayer::_lastTimeHit)
        .Add("_lastHealthInc", &CPlayer::_lastHealthInc)
        .Add("_lastTimeHitInc", &CPlayer::_lastTimeHitInc)
        .Add("_col", &CPlayer::_col)
        .Add("Team", &CPlayer::Team)
        .Add("_SwitchToWeapon", &CPlayer::_SwitchToWeapon)
        .Add("_frjump", &CPlayer::_frjump)
        .Add("_poisoned", &CPlayer::_poisoned)
        .Add("_jammed", &CPlayer::_jammed)
        .Add("EnergySucker", &CPlayer::EnergySucker)
        .Add("PlayerSpeed", &CPlayer::PlayerSpeed)
        .Add("SoulsCount", &CPlayer::SoulsCount)
        .Add("LevelBodyCount", &CPlayer::LevelBodyCount)
        .Add("HasWeaponModifier", &CPlayer::HasWeaponModifier)
        .Add("_WeaponModifierCounter", &CPlayer::_WeaponModifierCounter)
        .Custom("ClientID", ClientIDValue, SetClientID)
        .Custom("Ammo", AmmoValue, SetAmmo)
        .Custom("EnabledWeapons", WeaponsValue, SetWeapons)
        .Custom("Weapons", WeaponObjectsValue)
        .Add("CurAction", &CPlayer::CurAction)
        .Add("LastAction", &CPlayer::LastAction)
        .Add("_RunTime", &CPlayer::_RunTime)
        .Add("_LastStep", &CPlayer::_LastStep)
        .Add("_LastStepTime", &CPlayer::_LastStepTime)
        .Add("_LastPos", &CPlayer::_LastPos)
        .Add("_Leg", &CPlayer::_Leg)
        .Add("_WalkTime", &CPlayer::_WalkTime)
        .Add("_velocityx", &CPlayer::_velocityx)
        .Add("_velocityy", &CPlayer::_velocityy)
        .Add("_velocityz", &CPlayer::_velocityz)
        .Add("_lastPosHit", &CPlayer::_lastPosHit)
        .Add("_lastTimePlayedSoundHit", &CPlayer::_lastTimePlayedSoundHit)
        .Add("minTimeBetweenHit", &CPlayer::minTimeBetweenHit)
        .Add("collisionMinSpeed", &CPlayer::collisionMinSpeed)
        .Add("collisionMaxSpeed", &CPlayer::collisionMaxSpeed)
        .Add("collisionDamageModif", &CPlayer::collisionDamageModif)
        .Add("_LastWeaponIndex", &CPlayer::_LastWeaponIndex)
        .Add("_timeToRespawn", &CPlayer::_timeToRespawn)
        .Add("_sendRagdollImpulse", &CPlayer::_sendRagdollImpulse)
        .Custom("_OldEntity", [](const CPlayer& p) { return Value(static_cast<double>(p._OldEntity)); })
        .Add("TickCount", &CPlayer::TickCount)
        .Add("TickCountDamage", &CPlayer::TickCountDamage)
        .Add("_poisonedTime", &CPlayer::_poisonedTime)
        .Custom("_poison", PoisonValue)
        .Add("_DrawColorQuad", &CPlayer::_DrawColorQuad)
        .Add("_ColorOfQuad", &CPlayer::_ColorOfQuad)
        .Add("_QuadAlphaMax", &CPlayer::_QuadAlphaMax)
        .Add("_score", &CPlayer::_score)
        .Add("_diedInDeathZone", &CPlayer::_diedInDeathZone)
        .Add("_lastRespawnPoint", &CPlayer::_lastRespawnPoint)
        .Custom("_procDemonFX", [](const CPlayer& p) { return RefName(p._procDemonFX); })
        .Custom("_procHit", [](const CPlayer& p) { return RefName(p._procHit); })
        .Add("_oldSND", &CPlayer::_oldSND);
}

}  // namespace grim
