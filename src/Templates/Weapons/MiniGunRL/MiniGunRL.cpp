// MiniGunRL: its fields, its tunables and its network methods. The rockets are in Rockets.cpp,
// the minigun in Minigun.cpp, the shooter's view and panel in View.cpp.
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "stock/Fields.h"

namespace grim {

namespace {

// clang-format off
constexpr TunableBound<MiniGunTunables> kBounds[] = {
    {"FireTimeout",             &MiniGunTunables::FireTimeout,             0, 3000, false},
    {"RocketSpeed",             &MiniGunTunables::RocketSpeed,             0, 1000, false},
    {"RocketExplosionStrength", &MiniGunTunables::RocketExplosionStrength, 0, 1e6,  false},
    {"RocketExplosionRange",    &MiniGunTunables::RocketExplosionRange,    0, 1000, false},
    {"RocketDamage",            &MiniGunTunables::RocketDamage,            0, 1e6,  false},
    {"AltFireTimeout",          &MiniGunTunables::AltFireTimeout,          0, 3000, false},
    {"MinBurst",                &MiniGunTunables::MinBurst,                1, 1000, true},
    {"AltFireRange",            &MiniGunTunables::AltFireRange,            0, 1000, false},
    {"AltFireDamage",           &MiniGunTunables::AltFireDamage,           0, 1e6,  false},
    {"EnemyThrowBack",          &MiniGunTunables::EnemyThrowBack,          -1e4, 1e4, false},
    {"EnemyThrowUp",            &MiniGunTunables::EnemyThrowUp,            -1e4, 1e4, false},
    {"ShotCamMove",             &MiniGunTunables::ShotCamMove,             0, 100,  false},
    {"ShotCamRotate",           &MiniGunTunables::ShotCamRotate,           0, 100,  false},
};
// clang-format on

}  // namespace

// r starts from the struct's defaults, so whatever the bounded read does not accept stays at its
// default.
MiniGunTunables MiniGunTunables::Read(const WeaponTunables& t, SYSTEM* log, const std::string& where) {
    MiniGunTunables r;
    ReadBoundedTunables<MiniGunTunables>(t, kBounds, r, log, where);
    return r;
}

// Fields absent from this list, such as _smokepfx, the rotor sounds and _predictedAt, are not
// declared by name here.
void MiniGunRL::DeclareFields(FieldList<MiniGunRL>& f) {
    f.Add("_ShotInterval", &MiniGunRL::_ShotInterval)
        .Add("shotFX", &MiniGunRL::shotFX)
        .Add("AfterPrediction", &MiniGunRL::AfterPrediction)
        .Add("_LightName", &MiniGunRL::_LightName)
        .Add("RocketsFired", &MiniGunRL::RocketsFired)
        .Add("BulletsFired", &MiniGunRL::BulletsFired)
        .Add("Hits", &MiniGunRL::Hits);
}

// Fills both tables in one go, because Tunables() tests only sp_ before it may return *mp_. A new
// read replaces both objects, so a reference obtained from Tunables() must not be kept across it.
// The method is const and can write them because the pointers are mutable.
void MiniGunRL::ReadTunables() const {
    SYSTEM* log = HasContext() ? Ctx().E.sys : nullptr;
    sp_ =
        std::make_shared<const MiniGunTunables>(MiniGunTunables::Read(SubClassOf(false), log, "MiniGunRL s_SubClass"));
    mp_ =
        std::make_shared<const MiniGunTunables>(MiniGunTunables::Read(SubClassOf(true), log, "MiniGunRL s_MPSubClass"));
}

const MiniGunTunables& MiniGunRL::Tunables() const {
    if (!sp_) ReadTunables();
    // Without a context there is no game mode to ask, and the single-game table is used.
    const bool single = !HasContext() || GameCtx(*this).Game.GMode == GModes::SingleGame;
    return single ? *sp_ : *mp_;
}

double AmmoCount(const CPlayer& p, std::string_view kind) {
    auto it = p.Ammo.find(kind);
    // find does not insert, so asking for a kind the player lacks leaves the map as it was. A
    // stored NaN or infinity reads as 0.
    return it == p.Ammo.end() || !std::isfinite(it->second) ? 0 : it->second;
}

void SetAmmoCount(CPlayer& p, std::string_view kind, double n) {
    // A count of 1 less 2 would be stored as 0, so callers may subtract without checking first.
    const double v = std::isfinite(n) && n > 0 ? n : 0;
    // The lookup works on the view itself; a string is built only when the kind is new to the
    // player.
    if (auto it = p.Ammo.find(kind); it != p.Ammo.end()) {
        it->second = v;
    } else {
        p.Ammo.emplace(std::string(kind), v);
    }
}

void MiniGunRL::RegisterNetMethods(GameContext& S) {
    // These names must match the strings given to SendWeaponFX in Minigun.cpp and Rockets.cpp, and
    // to RawCallMethod in Client_FirePrediction. A name changed in one place alone no longer leads
    // to its method.
    static constexpr WeaponFXMethod kMethods[] = {
        {"MiniGunRL.StartAltFireFX", &MiniGunRL::StartAltFireFX},
        {"MiniGunRL.FinishAltFireFX", &MiniGunRL::FinishAltFireFX},
        {"MiniGunRL.FireSFX", &MiniGunRL::FireSFX},
        {"MiniGunRL.OutOfAmmoFX", &MiniGunRL::OutOfAmmoFX},
    };
    RegisterWeaponFX(S, kMethods);
}

}  // namespace grim
