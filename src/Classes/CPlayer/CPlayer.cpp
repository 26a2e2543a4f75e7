// CPlayer: defaults, the class's ammunition tables and the player's fields by name.
#include "Classes/CPlayer/CPlayer.h"

#include <array>
#include <cmath>
#include <string_view>

#include "stock/Fields.h"

namespace grim {

namespace {

// Kinds in table order: Ammo, MPAmmo, AmmoWarning, MaxAmmo, MPMaxAmmo, _666Ammo.
struct AmmoRow {
    std::string_view kind;
    std::array<double, 6> v;
};
constexpr AmmoRow kAmmoRows[] = {
    {"Shotgun", {999, 0, 5, 100, 100, 666}},     {"MiniGun", {999, 0, 10, 500, 250, 666}},
    {"Grenades", {999, 0, 5, 100, 100, 666}},    {"Stakes", {999, 0, 5, 100, 100, 666}},
    {"IceBullets", {999, 0, 5, 100, 100, 666}},  {"Shurikens", {999, 0, 5, 250, 200, 666}},
    {"Electro", {999, 0, 10, 500, 250, 666}},    {"Rifle", {999, 0, 10, 250, 250, 666}},
    {"FlameThrower", {999, 0, 10, 500, 0, 666}}, {"Bolt", {999, 0, 5, 500, 500, 666}},
    {"HeaterBomb", {999, 0, 10, 250, 250, 666}},
};

Value AmmoValue(const CPlayer& p) {
    Value v = Value::NewTable();
    for (const auto& [k, n] : p.Ammo) v.AsTable()->Set(k, n);
    return v;
}

// A table of counts by kind; the whole set is refused when any count is not a finite number.
bool SetAmmo(CPlayer& p, const Value& v) {
    const Table* t = v.AsTable();
    if (!t || !t->list.empty()) return false;
    AmmoTable ammo;
    for (const auto& [k, n] : t->fields) {
        if (!n.IsNumber() || !std::isfinite(n.AsNumber())) return false;
        ammo.emplace(k, n.AsNumber());
    }
    p.Ammo = std::move(ammo);
    return true;
}

Value WeaponsValue(const CPlayer& p) {
    Value v = Value::NewTable();
    for (const auto& [slot, name] : p.EnabledWeapons) v.AsTable()->Set(static_cast<std::size_t>(slot), name);
    return v;
}

// A list of template names by slot; an empty or missing name leaves the slot without a weapon.
bool SetWeapons(CPlayer& p, const Value& v) {
    const Table* t = v.AsTable();
    if (!t || !t->fields.empty()) return false;
    std::map<int, std::string> weapons;
    for (std::size_t i = 0; i < t->list.size(); ++i) {
        const Value& name = t->list[i];
        if (name.IsNil()) continue;
        if (!name.IsString()) return false;
        if (!name.AsString().empty()) weapons.emplace(static_cast<int>(i + 1), name.AsString());
    }
    p.EnabledWeapons = std::move(weapons);
    return true;
}

Value ClientIDValue(const CPlayer& p) { return static_cast<int>(p.ClientID); }

bool SetClientID(CPlayer& p, const Value& v) {
    int id = 0;
    if (!FromValue(v, id) || id < 0 || id > 255 || v.AsNumber() != id) return false;
    p.ClientID = static_cast<std::uint8_t>(id);
    return true;
}

}  // namespace

const CPlayerSubClass& CPlayer::s_SubClass() {
    static const CPlayerSubClass sub = [] {
        CPlayerSubClass s;
        AmmoTable* tables[] = {&s.Ammo, &s.MPAmmo, &s.AmmoWarning, &s.MaxAmmo, &s.MPMaxAmmo, &s._666Ammo};
        for (const AmmoRow& r : kAmmoRows) {
            for (std::size_t i = 0; i < 6; ++i) tables[i]->emplace(std::string(r.kind), r.v[i]);
        }
        return s;
    }();
    return sub;
}

std::map<int, std::string> DefaultEnabledWeapons() {
    return {{1, "GrimVane"},      {2, "Shotgun"},           {3, "StakeGunGL"},   {4, "MiniGunRL"},
            {5, "DriverElectro"}, {6, "RifleFlameThrower"}, {7, "BoltGunHeater"}};
}

CPlayer::CPlayer() : EnabledWeapons(DefaultEnabledWeapons()) {
    _Class = "CPlayer";
    Model.clear();
    Visible = true;
    Health = 1999;
}

void CPlayer::DeclareFields(FieldList<CPlayer>& f) {
    f.Add("Name", &CPlayer::Name)
        .Add("PlayerSpeed", &CPlayer::PlayerSpeed)
        .Add("SoulsCount", &CPlayer::SoulsCount)
        .Add("LevelBodyCount", &CPlayer::LevelBodyCount)
        .Add("HasWeaponModifier", &CPlayer::HasWeaponModifier)
        .Add("_WeaponModifierCounter", &CPlayer::_WeaponModifierCounter)
        .Custom("ClientID", ClientIDValue, SetClientID)
        .Custom("Ammo", AmmoValue, SetAmmo)
        .Custom("EnabledWeapons", WeaponsValue, SetWeapons);
}

}  // namespace grim
