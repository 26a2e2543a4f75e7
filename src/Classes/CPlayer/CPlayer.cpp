// CPlayer: defaults, the class's ammunition tables and the player's fields by name.
#include "Classes/CPlayer/CPlayer.h"

#include <array>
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

Value AmmoValue(const AmmoTable& t) {
    Value v = Value::NewTable();
    for (const auto& [k, n] : t) v.AsTable()->Set(k, n);
    return v;
}

Value WeaponsValue(const std::map<int, std::string>& w) {
    Value v = Value::NewTable();
    for (const auto& [slot, name] : w) v.AsTable()->Set(static_cast<std::size_t>(slot), name);
    return v;
}

const FieldTable<CPlayer>& PlayerFields() {
    static const FieldTable<CPlayer> table = [] {
        FieldTable<CPlayer> t;
        t.Add("Name", &CPlayer::Name)
            .Add("Model", &CPlayer::Model)
            .Add("Visible", &CPlayer::Visible)
            .Add("PlayerSpeed", &CPlayer::PlayerSpeed)
            .Add("Pos", &CPlayer::Pos)
            .Add("Health", &CPlayer::Health)
            .Add("SoulsCount", &CPlayer::SoulsCount)
            .Add("LevelBodyCount", &CPlayer::LevelBodyCount)
            .Add("HasWeaponModifier", &CPlayer::HasWeaponModifier)
            .Add("_WeaponModifierCounter", &CPlayer::_WeaponModifierCounter);
        return t;
    }();
    return table;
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
}

CPlayer::CPlayer(const CPlayer& o)
    : CActor(o),
      Name(o.Name),
      Model(o.Model),
      Visible(o.Visible),
      PlayerSpeed(o.PlayerSpeed),
      Pos(o.Pos),
      Health(o.Health),
      SoulsCount(o.SoulsCount),
      ClientID(o.ClientID),
      LevelBodyCount(o.LevelBodyCount),
      HasWeaponModifier(o.HasWeaponModifier),
      _WeaponModifierCounter(o._WeaponModifierCounter),
      EnabledWeapons(o.EnabledWeapons),
      Ammo(o.Ammo) {
    for (const auto& [slot, w] : o.Weapons) {
        if (!w) continue;
        auto copy = w->Clone();
        Weapons[slot].reset(static_cast<CWeapon*>(copy.release()));
    }
}

Value CPlayer::GetField(std::string_view name) const {
    if (auto v = PlayerFields().Get(*this, name)) return *v;
    if (name == "ClientID") return static_cast<int>(ClientID);
    if (name == "_died") return _died;
    if (name == "Ammo") return AmmoValue(Ammo);
    if (name == "EnabledWeapons") return WeaponsValue(EnabledWeapons);
    return CActor::GetField(name);
}

void CPlayer::SetField(std::string_view name, const Value& v) {
    if (PlayerFields().Find(name)) {
        PlayerFields().Set(*this, name, v);
        return;
    }
    if (name == "ClientID") {
        int id = 0;
        if (FromValue(v, id) && id >= 0 && id <= 255) ClientID = static_cast<std::uint8_t>(id);
        return;
    }
    CActor::SetField(name, v);
}

}  // namespace grim
