// RifleFlameThrower, the weapon of slot 6 ("RifleFlameThrower.CWeapon"): rifle bursts of hitscan
// shots by primary fire, each burst ended by a reload, and, in a single game only, a flamethrower
// by alternative fire whose ticks run a fan of traces that burns and hurts what they find or
// leaves burning gas on bare surfaces; fire pressed during the flame throws a burning gas
// container. Shots are made on every machine; traces, damage and burst counting on the
// game-logic machine, whose effect methods bring the counts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/CWeapon/CWeapon.h"
#include "Templates/Weapons/WeaponFX.h"

namespace grim {

class CPlayer;

// The weapon's tunables of one mode, checked once when the template loads: an entry out of its
// bounds keeps its default, with a log line; so does a flame fan that is empty or holds a point
// that is not three finite numbers.
struct RifleTunables {
    double FireTimeout = 4, RifleBurst = 3, ReloadTimeout = 20, RifleRange = 100, RifleDamage = 15;
    double EnemyThrowBack = 6, EnemyThrowUp = 2, AltFireTimeout = 3, FlameDamage = 10;
    std::vector<Vec3> FlameRangePoints{{0, 0, 4}, {0.6, 0, 3.5}, {-0.6, 0, 3.5}, {0, 0.5, 3.5}, {0, -0.5, 3.5}};
    static constexpr std::size_t kMaxFlamePoints = 64;
    static RifleTunables Read(const WeaponTunables& t, const Value& table, SYSTEM* log, const std::string& where);
};

class RifleFlameThrower : public Derived<RifleFlameThrower, CWeapon> {
public:
    static constexpr std::string_view kKey = "RifleFlameThrower.CWeapon";
    static constexpr std::string_view kName = "RifleFlameThrower";
    // The flame units a gas container costs.
    static constexpr double kContainerCost = 50;

    static void DeclareFields(FieldList<RifleFlameThrower>& f);
    static void DeclareHooks(HookList<RifleFlameThrower>& h) {
        h.Add(&CWeaponHooks::Fire, &RifleFlameThrower::Fire)
            .Add(&CWeaponHooks::OnFinishFire, &RifleFlameThrower::OnFinishFire)
            .Add(&CWeaponHooks::AltFire, &RifleFlameThrower::AltFire)
            .Add(&CWeaponHooks::OnFinishAltFire, &RifleFlameThrower::OnFinishAltFire)
            .Add(&CWeaponHooks::ComboCheck, &RifleFlameThrower::ComboCheck)
            .Add(&CWeaponHooks::OnUpdate, &RifleFlameThrower::OnUpdate)
            .Add(&CWeaponHooks::Render, &RifleFlameThrower::Render)
            .Add(&CWeaponHooks::OnCreateEntity, &RifleFlameThrower::OnCreateEntity)
            .Add(&CWeaponHooks::OnReleaseEntity, &RifleFlameThrower::OnReleaseEntity)
            .Add(&CWeaponHooks::ReloadTextures, &RifleFlameThrower::ReloadTextures)
            .Add(&CWeaponHooks::OnPrecache, &RifleFlameThrower::OnPrecache);
    }
    static void RegisterNetMethods(GameContext& S);

    const RifleTunables& Tunables() const;
    void ReadTunables() const;

    // ---- the rifle (Rifle.cpp) ----
    void Fire(bool first);
    void OnFinishFire(const std::string& state);
    // The rifle's cadence and the flame's ticks, once per logic step on every machine.
    void OnUpdate();
    // One shot's ammunition, timing and effects for the entity's player (a local call).
    static void FireSFX(GameContext& S, EntityHandle e);
    void HitTest(CObject* target) override;
    void HitWallSFX(EntityHandle e, Vec3 at, Vec3 normal);
    void MuzzleFlashFX();

    // ---- the flamethrower (Flame.cpp) ----
    void AltFire(bool first);
    void OnFinishAltFire(const std::string& state);
    void FlameThrowerTest();
    void ComboCheck();
    void EnableFX(int mode);
    void Render(double delta) override;
    void OnChangeWeapon() override;
    void OnCreateEntity(EntityHandle e);
    void OnReleaseEntity();
    void ReloadTextures();
    void OnPrecache();
    void LoadHUDData() override;
    void DrawHUD(double delta) override;

    static void StartFireFX(GameContext& S, std::span<const Value> args);
    static void OnReloadFX(GameContext& S, std::span<const Value> args);
    static void StartAltFireFX(GameContext& S, std::span<const Value> args);
    static void FinishAltFireFX(GameContext& S, std::span<const Value> args);
    static void OutOfAmmoFX(GameContext& S, std::span<const Value> args);
    static void ComboFX(GameContext& S, std::span<const Value> args);

    // What this weapon did on this machine's game logic: rifle shots and hits, flame ticks,
    // objects set burning, gas left and containers thrown.
    int RifleShots = 0, RifleHits = 0, FlameTicks = 0, Burned = 0, GasMade = 0, Containers = 0;

    int _shotNr = 0;
    double _ShotInterval = 0;
    SoundHandle _sndLoop = NoSound;
    EntityHandle _fxStart = NoEntity, _fxEnd = NoEntity, _fxEnd2 = NoEntity;
    int _oldmode = 0;
    std::string _LightName;
    MaterialHandle _matAmmoIcon = NoMaterial, _matAmmoElectroIcon = NoMaterial;

private:
    void ReleaseFX();
    double _lightEnds = 0;
    mutable std::shared_ptr<const RifleTunables> sp_, mp_;
};

}  // namespace grim
