// CWeapon: the weapon base class of every weapon template ("MiniGunRL.CWeapon"). A player holds
// its weapons in its `Weapons` and drives them; they are no objects of the registry. The class is
// split by concern: CWeapon.cpp (fields, view model, animation, ticks), Actions.cpp (the action
// state machine of fire, alternative fire and combination fire).
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "stock/CObject.h"

namespace grim {

class CWeapon;
class CPlayer;

// The hooks the weapon base calls when a weapon template defines them, as members of the
// template's class named like the hook.
struct CWeaponHooks : ObjectHooks {
    void (*OnCreateEntity)(CWeapon&, EntityHandle) = nullptr;
    void (*OnReleaseEntity)(CWeapon&) = nullptr;
    void (*ComboCheck)(CWeapon&) = nullptr;
    // The flag is true on a fresh press, false while the button stays held.
    void (*Fire)(CWeapon&, bool first) = nullptr;
    void (*AltFire)(CWeapon&, bool first) = nullptr;
    // The action state before the release.
    void (*OnFinishFire)(CWeapon&, const std::string& state) = nullptr;
    void (*OnFinishAltFire)(CWeapon&, const std::string& state) = nullptr;
    void (*Client_FirePrediction)(CWeapon&, bool first) = nullptr;
    void (*Client_AltFirePrediction)(CWeapon&, bool first) = nullptr;
    void (*OnTick)(CWeapon&, double delta) = nullptr;
    void (*OnFinishAnim)(CWeapon&, const std::string& anim) = nullptr;
    void (*OnUpdate)(CWeapon&) = nullptr;
    void (*OnClientTick)(CWeapon&, double delta) = nullptr;
    void (*OnTick2)(CWeapon&, double delta) = nullptr;
    void (*Render)(CWeapon&, double delta) = nullptr;
    void (*OnPrecache)(CWeapon&) = nullptr;
    void (*ReloadTextures)(CWeapon&) = nullptr;

    template <class Self>
    void Fill();
};

class CWeapon : public Derived<CWeapon, CObject> {
public:
    using HookSet = CWeaponHooks;
    CWeapon() { _Class = "CWeapon"; }
    static void DeclareFields(FieldList<CWeapon>& f);
    const CWeaponHooks& WeaponHooks() const { return *static_cast<const CWeaponHooks*>(Info().hooks); }

    // ---- life cycle (CWeapon.cpp) ----
    // Makes the view model's entity at a tenth of `Scale` when there is no previous copy or the
    // previous copy had another `Model` (the old entity is released first), marked for the gun
    // pass and shown as `ViewWeaponModel` says; it is not put into the world. Then the template's
    // HUD data, and the fire counters start again.
    void Apply(const CWeapon* previous);
    void Apply() override { Apply(nullptr); }
    // Releases the view model's entity, after the template's `OnReleaseEntity`. A second call
    // finds no entity and does nothing.
    void Delete() override;
    // After a restored game: the animation's length again, and the cool-down counts afresh.
    void RestoreFromSave();
    // The active tunables: `s_MPSubClass` in any mode but single game, else `s_SubClass`.
    const Value& GetSubClass() const;

    // ---- animation ----
    // Starts an animation of the view model unless it is the current one; absent speed and blend
    // come from the tunables' `Animations` entry, else 1 and 0.5 s.
    void SetAnim(const std::string& name, std::optional<bool> loop = {}, std::optional<double> speed = {},
                 std::optional<double> blend = {});
    // Starts it again even when it is the current one.
    void ForceAnim(const std::string& name, std::optional<bool> loop = {}, std::optional<double> speed = {},
                   std::optional<double> blend = {});

    // ---- per frame and per step ----
    // The action state machine (Actions.cpp); once a frame on the server and in single game, and
    // under WEAPON_PREDICTION on a multiplayer client.
    void InterpretAction();
    // The cool-down in real time, the return to idle, the animation's end, then `OnTick`.
    void Tick(double delta) override;
    void Update() override;
    void ClientTick(double delta);
    // Places the view model relative to the camera of the frame, then `OnTick2`.
    void ClientTick2(double delta);
    virtual void ClientRender(double delta) {}
    // The template's `Render`, when it has one; true when it ran.
    bool RenderHook(double delta);

    // ---- operations that templates replace; the base's do nothing or refuse ----
    // Whether a combination action now runs; the base accepts none.
    virtual bool Combo(bool first);
    virtual void OnChangeWeapon() {}
    virtual void HitTest(CObject* target) {}
    virtual void LoadHUDData() {}
    virtual void DrawHUD(double delta) {}
    void PositionParticle(EntityHandle particle, EntityHandle entity) {}
    // The muzzle's point in front of the camera.
    Vec3 GetTopPos() const;
    // Starts a muzzle flash at a joint of the view model (MuzzleFlash.cpp): a sprite `size` times
    // the usual (1 when absent) at the joint plus `offset`, of the texture stem `tex` (the stock
    // flash without one), turned by `rot` (random without one). Nothing while the view model is off.
    void MuzzleFlash(const std::string& joint, Vec3 offset, std::optional<double> size = {},
                     std::optional<std::string> tex = {}, std::optional<double> rot = {});

    // The owning player, or nothing.
    CPlayer* Owner() const;

    std::string Model = "shotgun";
    Vec3 Pos, Ang;
    double Scale = 1;
    // Logic steps until the weapon may act again; below 0 is ready.
    double ShotTimeOut = -1;
    std::string AmmoType1, AmmoType2;
    std::string Animation;
    double Type = 0;
    std::string _ActionState = "Idle";
    double _CurAnimLength = 0, _CurAnimTime = 0, _LastAnimTime = -1;
    bool _fire = false, _altfire = false, _combo = false;
    int FireCount = 0, AltFireCount = 0, ComboFireCount = 0;
    int _CurAnimIndex = -1;
    std::optional<double> _zoom;      // absent for weapons that do not zoom
    std::optional<double> _lastTime;  // real time of the last Tick; none counts afresh
    EntityHandle _pfx = NoEntity;     // a particle a template may keep
    // Template data: the single-game and the multiplayer tunables.
    Value s_SubClass = Value::NewTable();
    Value s_MPSubClass;
};

template <class Self>
void CWeaponHooks::Fill() {
    ObjectHooks::Fill<Self>();
    using S = const std::string&;
    if constexpr (requires(Self & s) { s.OnCreateEntity(EntityHandle{}); })
        OnCreateEntity = [](CWeapon& w, EntityHandle e) { static_cast<Self&>(w).OnCreateEntity(e); };
    if constexpr (requires(Self & s) { s.OnReleaseEntity(); })
        OnReleaseEntity = [](CWeapon& w) { static_cast<Self&>(w).OnReleaseEntity(); };
    if constexpr (requires(Self & s) { s.ComboCheck(); })
        ComboCheck = [](CWeapon& w) { static_cast<Self&>(w).ComboCheck(); };
    if constexpr (requires(Self & s) { s.Fire(true); })
        Fire = [](CWeapon& w, bool f) { static_cast<Self&>(w).Fire(f); };
    if constexpr (requires(Self & s) { s.AltFire(true); })
        AltFire = [](CWeapon& w, bool f) { static_cast<Self&>(w).AltFire(f); };
    if constexpr (requires(Self & s, S st) { s.OnFinishFire(st); })
        OnFinishFire = [](CWeapon& w, S st) { static_cast<Self&>(w).OnFinishFire(st); };
    if constexpr (requires(Self & s, S st) { s.OnFinishAltFire(st); })
        OnFinishAltFire = [](CWeapon& w, S st) { static_cast<Self&>(w).OnFinishAltFire(st); };
    if constexpr (requires(Self & s) { s.Client_FirePrediction(true); })
        Client_FirePrediction = [](CWeapon& w, bool f) { static_cast<Self&>(w).Client_FirePrediction(f); };
    if constexpr (requires(Self & s) { s.Client_AltFirePrediction(true); })
        Client_AltFirePrediction = [](CWeapon& w, bool f) { static_cast<Self&>(w).Client_AltFirePrediction(f); };
    if constexpr (requires(Self & s) { s.OnTick(0.0); })
        OnTick = [](CWeapon& w, double d) { static_cast<Self&>(w).OnTick(d); };
    if constexpr (requires(Self & s, S a) { s.OnFinishAnim(a); })
        OnFinishAnim = [](CWeapon& w, S a) { static_cast<Self&>(w).OnFinishAnim(a); };
    if constexpr (requires(Self & s) { s.OnUpdate(); }) OnUpdate = [](CWeapon& w) { static_cast<Self&>(w).OnUpdate(); };
    if constexpr (requires(Self & s) { s.OnClientTick(0.0); })
        OnClientTick = [](CWeapon& w, double d) { static_cast<Self&>(w).OnClientTick(d); };
    if constexpr (requires(Self & s) { s.OnTick2(0.0); })
        OnTick2 = [](CWeapon& w, double d) { static_cast<Self&>(w).OnTick2(d); };
    // The object base has a Render of its own: only a template's override counts.
    if constexpr (!std::is_same_v<decltype(&Self::Render), void (CObject::*)(double)>)
        Render = [](CWeapon& w, double d) { static_cast<Self&>(w).Render(d); };
    if constexpr (requires(Self & s) { s.OnPrecache(); })
        OnPrecache = [](CWeapon& w) { static_cast<Self&>(w).OnPrecache(); };
    if constexpr (requires(Self & s) { s.ReloadTextures(); })
        ReloadTextures = [](CWeapon& w) { static_cast<Self&>(w).ReloadTextures(); };
}

}  // namespace grim
