// GrimVane, the weapon of slot 1 ("GrimVane.CWeapon"): fire spins a rotor of blades that hurts and
// pushes what it touches every logic step; alternative fire launches the head (GrimHead.CItem),
// joined to the weapon by an energy ray while the crosshair holds it, and recalls it on a second
// press; alternative fire after 15 steps of the rotor launches a spinning head that passes
// through actors. The server (or the single game) decides; the effects travel as the weapon's
// four network methods. Neither mode uses ammunition, and there is no client prediction.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>

#include "Classes/CWeapon/CWeapon.h"
#include "Templates/Weapons/WeaponFX.h"

namespace grim {

class CPlayer;
class GrimHead;

// The weapon's tunables of one mode, checked once when the template loads: an entry that is no
// finite number within its bounds keeps its default, with a log line. Speeds and the range must
// be above 0, so that every head moves and turns back.
struct GrimVaneTunables {
    double GrimHeadDamage = 40, GrimHeadSpinningDamage = 20;
    double GrimHeadSpeed = 30, GrimHeadSpinningSpeed = 20, GrimHeadBackSpeed = 30;
    double GrimHeadBackImpulse = 50, GrimHeadMonstersBackVelocity = 1;
    double GrimHeadRange = 40;
    double GrimRayDamage = 5, GrimRayTolerance = 1.5;
    double GrimKnifeDamage = 10, GrimKnifeImpulse = 20;
    static GrimVaneTunables Read(const WeaponTunables& t, SYSTEM* log, const std::string& where);
};

class GrimVane : public Derived<GrimVane, CWeapon> {
public:
    static constexpr std::string_view kKey = "GrimVane.CWeapon";
    static constexpr std::string_view kName = "GrimVane";
    // Logic steps of the rotor before the spinning head may fly.
    static constexpr int kComboDelay = 15;
    // The view model's sub-meshes that show the head on the weapon.
    static constexpr std::array<std::string_view, 9> kHeadMeshes = {
        "polySurfaceShape28", "polySurfaceShape49", "polySurfaceShape46", "polySurfaceShape50", "polySurfaceShape47",
        "polySurfaceShape44", "pCylinderShape14",   "polySurfaceShape29", "kolekShape"};

    static void DeclareFields(FieldList<GrimVane>& f);
    static void DeclareHooks(HookList<GrimVane>& h) {
        h.Add(&CWeaponHooks::Fire, &GrimVane::Fire)
            .Add(&CWeaponHooks::OnFinishFire, &GrimVane::OnFinishFire)
            .Add(&CWeaponHooks::AltFire, &GrimVane::AltFireHook)
            .Add(&CWeaponHooks::ComboCheck, &GrimVane::ComboCheck)
            .Add(&CWeaponHooks::OnUpdate, &GrimVane::OnUpdate)
            .Add(&CWeaponHooks::OnTick, &GrimVane::OnTick)
            .Add(&CWeaponHooks::OnFinishAnim, &GrimVane::OnFinishAnim)
            .Add(&CWeaponHooks::Render, &GrimVane::Render)
            .Add(&CWeaponHooks::OnCreateEntity, &GrimVane::OnCreateEntity)
            .Add(&CWeaponHooks::OnReleaseEntity, &GrimVane::OnReleaseEntity)
            .Add(&CWeaponHooks::ReloadTextures, &GrimVane::ReloadTextures)
            .Add(&CWeaponHooks::OnPrecache, &GrimVane::OnPrecache);
    }
    // The network methods of the weapon, its head and its pick-up, registered once per session.
    static void RegisterNetMethods(GameContext& S);

    // The active tunables (of the mode the game plays).
    const GrimVaneTunables& Tunables() const;
    void ReadTunables() const;

    // ---- the rotor (Rotor.cpp) ----
    void Fire(bool first);
    void OnFinishFire(const std::string& state);
    // The combo delay, the ray's damage, the rotor's hits and the jam, once per logic step.
    void OnUpdate();
    // The spinning head: alternative fire held after the rotor spun kComboDelay steps.
    void ComboCheck();
    static void StartFireSFX(GameContext& S, std::span<const Value> args);
    static void FinishFireSFX(GameContext& S, std::span<const Value> args);

    // ---- the head (Head.cpp) ----
    // Launches a head (spinning for the combo) or recalls the one that is out.
    void AltFire(bool first, bool combo);
    void AltFireHook(bool first) { AltFire(first, false); }
    // Sends the head-back message once the head's entity is gone or the weapon is being changed.
    void OnTick(double delta);
    void OnChangeWeapon() override;
    // The head object that is out, on the game-logic machine.
    GrimHead* Head() const;
    static void AltFireSFX(GameContext& S, std::span<const Value> args);
    static void BackHeadSFX(GameContext& S, std::span<const Value> args);

    // ---- the shooter's view (View.cpp) ----
    void OnFinishAnim(const std::string& anim);
    // The ray's picture and the energy effect, on the owner's machine.
    void Render(double delta) override;
    void EnableEnergyFX(bool enable);
    void OnCreateEntity(EntityHandle e);
    void OnReleaseEntity();
    void ReloadTextures();
    void OnPrecache();
    void LoadHUDData() override;
    void DrawHUD(double delta) override;
    // Whether the energy ray works now: a plain head out, not on its way back.
    bool RayActive() const;
    // Whether the owner's view holds the head (or the weapon modifier holds the ray anyway).
    bool RayHolds() const;
    // The point the ray starts from: the view model's joint in a single game, below the eye else.
    Vec3 RaySource() const;
    // The three loop sounds: played, paused (stopped keeps them for the next play).
    enum Loop { LoopRotor, LoopElectro, LoopShock };
    void PlayLoop(Loop which);
    void PauseLoop(Loop which);
    bool LoopPlaying(Loop which) const { return loopOn_[which]; }
    // The hidden head meshes of the view model on or off.
    void ShowHeadMeshes(bool on);

    // What this weapon did on this machine's game logic: heads launched and recalled, rotor hits
    // and ray hits on objects that take damage.
    int HeadsLaunched = 0, HeadsRecalled = 0, RotorHits = 0, RayHits = 0;
    // The heads' hits of objects that take damage, the name of the last one struck, and the
    // heads that stuck in the level's geometry.
    int HeadHits = 0, HeadsStuck = 0;
    std::string LastHeadStruck;

    EntityHandle _grimHeadEntity = NoEntity;
    Ref<CObject> r_GrimHead;
    bool _spinning = false;
    double _ComboDelay = 0;
    std::array<Vec3, 5> _points = {Vec3{0, 0, 1.8}, Vec3{1, 1, 1.5}, Vec3{1, -1, 1.5}, Vec3{-1, 1, 1.5},
                                   Vec3{-1, -1, 1.5}};
    bool _changed = false;
    EntityHandle _fx = NoEntity;
    SoundHandle _sndRotor = NoSound, _sndElectro = NoSound, _sndShock = NoSound;
    MaterialHandle _matAmmoOpenIcon = 0, _matAmmoCloseIcon = 0, _matInfinity = 0;

private:
    // The rotor's five traces; true when one struck, with what it struck.
    bool RotorTrace(WORLD::TraceHit& hit, int& body) const;
    void RayDamage();
    SoundHandle& LoopHandle(Loop which);
    std::array<bool, 3> loopOn_{};
    mutable std::shared_ptr<const GrimVaneTunables> sp_, mp_;
};

// A trace from one point to another with an entity kept out of it (the owner), as the weapon and
// its head trace: the struck physics body comes with the hit (0 for none).
WORLD::TraceHit TraceSkipping(GameContext& S, Vec3 from, Vec3 to, EntityHandle skip, int* body = nullptr);

// The eye point and view direction of a player.
Vec3 EyeOf(GameContext& S, const CPlayer& p);
Vec3 ViewOf(const CPlayer& p);

}  // namespace grim
