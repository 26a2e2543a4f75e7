// MiniGunRL, the weapon of slot 4 ("MiniGunRL.CWeapon"): rockets by primary fire, one per
// cool-down while the button is held, and a minigun by alternative fire that shoots one hitscan
// bullet every few logic steps with a minimum burst. The server (or the single game) decides
// every shot; the effects travel as the weapon's network methods (Templates/Weapons/WeaponFX.h),
// and the shooter's multiplayer client shows its own rockets at once by prediction.
#pragma once

#include <memory>
#include <string>

#include "Classes/CWeapon/CWeapon.h"
#include "Templates/Weapons/WeaponFX.h"

namespace grim {

class CPlayer;

// The weapon's tunables of one mode, checked once when the template loads: an entry that is
// no finite number within its bounds keeps its default, with a log line.
struct MiniGunTunables {
    double FireTimeout = 20;
    double RocketSpeed = 40;
    double RocketExplosionStrength = 2000, RocketExplosionRange = 5, RocketDamage = 100;
    double AltFireTimeout = 2;
    double MinBurst = 5;
    double AltFireRange = 100, AltFireDamage = 7;
    double EnemyThrowBack = 10, EnemyThrowUp = 3;
    double ShotCamMove = 0.1, ShotCamRotate = 0.1;
    // `where` names the table in the log lines.
    static MiniGunTunables Read(const WeaponTunables& t, SYSTEM* log, const std::string& where);
};

class MiniGunRL : public Derived<MiniGunRL, CWeapon> {
public:
    static constexpr std::string_view kKey = "MiniGunRL.CWeapon";
    static constexpr std::string_view kName = "MiniGunRL";
    // Steps after which a predicted rocket that the server never confirmed is forgotten.
    static constexpr int kPredictionTimeOut = 90;

    static void DeclareFields(FieldList<MiniGunRL>& f);
    static void DeclareHooks(HookList<MiniGunRL>& h) {
        h.Add(&CWeaponHooks::Fire, &MiniGunRL::Fire)
            .Add(&CWeaponHooks::Client_FirePrediction, &MiniGunRL::Client_FirePrediction)
            .Add(&CWeaponHooks::AltFire, &MiniGunRL::AltFire)
            .Add(&CWeaponHooks::OnFinishAltFire, &MiniGunRL::OnFinishAltFire)
            .Add(&CWeaponHooks::OnUpdate, &MiniGunRL::OnUpdate)
            .Add(&CWeaponHooks::OnClientTick, &MiniGunRL::OnClientTick)
            .Add(&CWeaponHooks::OnFinishAnim, &MiniGunRL::OnFinishAnim)
            .Add(&CWeaponHooks::OnCreateEntity, &MiniGunRL::OnCreateEntity)
            .Add(&CWeaponHooks::OnReleaseEntity, &MiniGunRL::OnReleaseEntity)
            .Add(&CWeaponHooks::ReloadTextures, &MiniGunRL::ReloadTextures)
            .Add(&CWeaponHooks::OnPrecache, &MiniGunRL::OnPrecache)
            .Add(&CWeaponHooks::Render, &MiniGunRL::Render);
    }
    // The network methods of the weapon, registered once per session.
    static void RegisterNetMethods(GameContext& S);

    // The active tunables (of the mode the game plays), read when first asked for and again
    // whenever the view model is made.
    const MiniGunTunables& Tunables() const;
    void ReadTunables() const;

    // ---- rockets (Rockets.cpp) ----
    // Launches a rocket from the owner's head, or refuses with the out-of-ammunition sound.
    void Fire(bool first);
    void Client_FirePrediction(bool first);
    static void FireSFX(GameContext& S, std::span<const Value> args);

    // ---- the minigun (Minigun.cpp) ----
    void AltFire(bool first);
    void OnFinishAltFire(const std::string& state);
    // The cadence of the bullets, once per logic step on every machine.
    void OnUpdate();
    // One bullet's trace, damage and push (server or single game).
    void HitTest(CObject* target) override;
    void HitWallSFX(EntityHandle e, Vec3 at, Vec3 normal, Vec3 forward);
    void HitWaterSFX(Vec3 at, Vec3 normal, Vec3 forward, EntityHandle e);
    static void StartAltFireFX(GameContext& S, std::span<const Value> args);
    static void FinishAltFireFX(GameContext& S, std::span<const Value> args);
    static void OutOfAmmoFX(GameContext& S, std::span<const Value> args);

    // ---- the shooter's view (View.cpp) ----
    void OnClientTick(double delta);
    // The tracer of a bullet now and then, with the weapon modifier, in the shooter's view.
    void Render(double delta) override;
    void OnFinishAnim(const std::string& anim);
    void OnChangeWeapon() override;
    void OnCreateEntity(EntityHandle e);
    void OnReleaseEntity();
    void ReloadTextures();
    void OnPrecache();
    void LoadHUDData() override;
    void DrawHUD(double delta) override;
    // The muzzle light with the flash: mode 0 for a bullet, any other for a rocket.
    void MuzzleFlashFX(int mode, double size);

    // Whether the barrels spin on this machine: the rotor sounds loop without end.
    bool RotorsSpinning() const { return rotorsLooping_; }

    // What this weapon did on this machine's game logic: rockets launched, bullets fired, and the
    // hits (bullets that struck an object that takes damage, rockets that burst on one).
    int RocketsFired = 0, BulletsFired = 0, Hits = 0;

    double _ShotInterval = 0;
    bool shotFX = false;
    bool AfterPrediction = false;
    std::string _LightName;
    EntityHandle _smokepfx = NoEntity;
    // Made with the view model, kept until it is released.
    SoundHandle _sndRotor = NoSound, _sndRotor2 = NoSound;
    MaterialHandle _matAmmoMiniIcon = 0, _matAmmoRocketIcon = 0;

private:
    void StopRotors();
    bool rotorsLooping_ = false;
    // The samples of every bullet's frame effect, made once with the weapon.
    std::string sndShot_ = "weapons/MiniGunRL/shot", sndShell_ = "weapons/MiniGunRL/shell";
    double _lightEnds = 0;
    int _predictedAt = 0;
    mutable std::shared_ptr<const MiniGunTunables> sp_, mp_;
};

// The owner's count of an ammunition kind, 0 when it has none.
double AmmoCount(const CPlayer& p, std::string_view kind);
// Sets it (a count below 0 or not finite becomes 0).
void SetAmmoCount(CPlayer& p, std::string_view kind, double n);

}  // namespace grim
