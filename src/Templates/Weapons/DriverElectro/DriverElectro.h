// DriverElectro, the weapon of slot 5 ("DriverElectro.CWeapon"): spinning shurikens by primary
// fire and a continuous electric beam by alternative fire, which locks a target, damages it every
// tick (in multiplayer a ramp with life steal) and, in a single game, gives way to an electro
// disk when fire is pressed during it. The beam's picture (tip, strips, scorches, lock sounds,
// tip light) is drawn by Render (Beam.cpp) with the lightning strip of Templates/Weapons/Lightning.h.
#pragma once

#include <memory>
#include <string>

#include "Classes/CWeapon/CWeapon.h"
#include "Templates/Weapons/WeaponFX.h"
#include "platform/STRIPS.h"

namespace grim {

class CPlayer;

// The weapon's tunables of one mode, checked once when the template loads: an entry that is no
// finite number within its bounds keeps its default, with a log line.
struct ElectroTunables {
    double ShurikenSpeed = 40;
    double ShurikenExplosionStrength = 0, ShurikenExplosionRange = 0, ShurikenExplosionDamage = 0;
    double ShurikenDamage = 40, ShurikenExplodeAfterTime = 0;
    double FireTimeout = 10, AltFireTimeout = 3, MinBurst = 3;
    double ElectroLength = 30, ElectroDamage = 8, ElectroAutoLockTolerance = 0.9;
    double EnemyThrowBack = 5, EnemyThrowUp = 2, ElectroCenterSpeed = 4;
    double ElectroDiskCost = 20;
    double ElectroDiskExplosionStrength = 1000, ElectroDiskExplosionRange = 4, ElectroDiskExplosionDamage = 60;
    double ElectroDiskDamage = 60, ElectroDiskLifeTime = 5, ElectroDiskPinnedLifeTime = 3;
    static ElectroTunables Read(const WeaponTunables& t, SYSTEM* log, const std::string& where);
};

class DriverElectro : public Derived<DriverElectro, CWeapon> {
public:
    static constexpr std::string_view kKey = "DriverElectro.CWeapon";
    static constexpr std::string_view kName = "DriverElectro";
    static constexpr const char* kDiskMeshes[4] = {"polySurfaceShape509", "polySurfaceShape510", "polySurfaceShape511",
                                                   "polySurfaceShape512"};

    static void DeclareFields(FieldList<DriverElectro>& f);
    static void DeclareHooks(HookList<DriverElectro>& h) {
        h.Add(&CWeaponHooks::Fire, &DriverElectro::Fire)
            .Add(&CWeaponHooks::OnFinishFire, &DriverElectro::OnFinishFire)
            .Add(&CWeaponHooks::AltFire, &DriverElectro::AltFire)
            .Add(&CWeaponHooks::OnFinishAltFire, &DriverElectro::OnFinishAltFire)
            .Add(&CWeaponHooks::ComboCheck, &DriverElectro::ComboCheck)
            .Add(&CWeaponHooks::OnUpdate, &DriverElectro::OnUpdate)
            .Add(&CWeaponHooks::OnTick, &DriverElectro::OnTick)
            .Add(&CWeaponHooks::Render, &DriverElectro::Render)
            .Add(&CWeaponHooks::OnCreateEntity, &DriverElectro::OnCreateEntity)
            .Add(&CWeaponHooks::OnReleaseEntity, &DriverElectro::OnReleaseEntity)
            .Add(&CWeaponHooks::ReloadTextures, &DriverElectro::ReloadTextures)
            .Add(&CWeaponHooks::OnPrecache, &DriverElectro::OnPrecache);
    }
    static void RegisterNetMethods(GameContext& S);

    // The active tunables (of the mode the game plays); those of a template record by mode.
    const ElectroTunables& Tunables() const;
    const ElectroTunables& TunablesOf(bool multiplayer) const;
    void ReadTunables() const;

    // ---- shurikens and the disk (DriverElectro.cpp) ----
    void Fire(bool first);
    void OnFinishFire(const std::string&) {}
    void ComboCheck();

    // ---- the beam's logic (Beam.cpp) ----
    void AltFire(bool first);
    void OnFinishAltFire(const std::string& state);
    void OnUpdate();
    void HitTest(CObject* target) override;
    // Where the held target stands: its root joint 0.3 back along the view, else its entity.
    Vec3 GetLockedObjPos() const;
    void OnChangeWeapon() override;

    // ---- the shooter's view (View.cpp) ----
    // The beam's picture of one frame on the owner's machine.
    void Render(double delta) override;
    // 0 off, 1 idle, 2 beam free or locked, 3 beam on a wall.
    void EnableFX(int mode);
    void OnTick(double delta);
    void OnCreateEntity(EntityHandle e);
    void OnReleaseEntity();
    void ReloadTextures();
    void OnPrecache();
    void LoadHUDData() override;
    void DrawHUD(double delta) override;

    static void FireSFX(GameContext& S, std::span<const Value> args);
    static void StartAltFireFX(GameContext& S, std::span<const Value> args);
    static void FinishAltFireFX(GameContext& S, std::span<const Value> args);
    static void OnChangeLockedEntity(GameContext& S, std::span<const Value> args);
    static void ComboFX(GameContext& S, std::span<const Value> args);
    static void OutOfAmmoFX(GameContext& S, std::span<const Value> args);

    // What this weapon did on this machine's game logic: shurikens and disks launched, beam
    // ticks run, ticks that damaged a target and ticks that shook a dead body.
    int ShurikensFired = 0, DisksFired = 0, BeamTicks = 0, BeamHits = 0, BodiesShaken = 0;

    Vec3 TipPoint;
    EntityHandle _lockedEntity = NoEntity, _lastLockedEntity = NoEntity;
    Ref<CObject> _nearObj;
    std::optional<double> _damage;
    double _ShotInterval = 0;
    EntityHandle _lastEDisk = NoEntity;
    double _showDiskTime = -1;
    double _wallFryTimeOut = 0.03;
    double time = 0;
    std::optional<int> _oldmode;
    SoundHandle _sndLoop = NoSound, _sndLock = NoSound, _sndFry = NoSound, _sndGeoFry = NoSound;
    EntityHandle _fxStart = NoEntity, _fxEnd = NoEntity;
    LightHandle _light = NoLight;
    MaterialHandle _matAmmoIcon = NoMaterial, _matAmmoElectroIcon = NoMaterial;

private:
    void StopLoops();
    void ReleaseFX();
    void ShowDiskMeshes(bool on);
    // Samples made once with the weapon, so that a frame builds no names.
    std::string sndSpark_ = "weapons/DriverElectro/electro_spark";
    int muzzleJoint_ = -1;
    mutable std::shared_ptr<const ElectroTunables> sp_, mp_;
};

}  // namespace grim
