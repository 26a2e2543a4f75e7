// CWeapon: the weapon base class of every weapon template ("MiniGunRL.CWeapon"). A player holds
// its weapons in its `Weapons` and drives them; they are no objects of the registry.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "stock/CObject.h"
#include "stock/Kit.h"

namespace grim {

class CWeapon;
class CPlayer;

// The hooks the weapon base calls when a weapon template's class declares them; a template binds
// its own members to them, so that none of them needs the name of an operation of the base.
struct CWeaponHooks : ObjectHooks {
    Hook<void(CWeapon&, EntityHandle)> OnCreateEntity{};
    Hook<void(CWeapon&)> OnReleaseEntity{};
    Hook<void(CWeapon&)> ComboCheck{};
    // The flag is true on a fresh press, false while the button stays held.
    Hook<void(CWeapon&, bool first)> Fire{};
    Hook<void(CWeapon&, bool first)> AltFire{};
    // The action state before the release.
    Hook<void(CWeapon&, const std::string& state)> OnFinishFire{};
    Hook<void(CWeapon&, const std::string& state)> OnFinishAltFire{};
    Hook<void(CWeapon&, bool first)> Client_FirePrediction{};
    Hook<void(CWeapon&, bool first)> Client_AltFirePrediction{};
    Hook<void(CWeapon&, double delta)> OnTick{};
    Hook<void(CWeapon&, const std::string& anim)> OnFinishAnim{};
    Hook<void(CWeapon&)> OnUpdate{};
    Hook<void(CWeapon&, double delta)> OnClientTick{};
    Hook<void(CWeapon&, double delta)> OnTick2{};
    Hook<void(CWeapon&, double delta)> Render{};
    Hook<void(CWeapon&)> OnPrecache{};
    Hook<void(CWeapon&)> ReloadTextures{};
};

// A weapon's tunables (`s_SubClass`, `s_MPSubClass`) as a typed record, read once when the data
// sets them. `Animations`: by animation name, its speed and blend time; an entry that is no
// number is absent.
struct WeaponTunables {
    struct Anim {
        std::optional<double> speed, blend;
    };
    std::map<std::string, Anim, std::less<>> Animations;
    // Entries of particular weapons that other classes read, finite numbers only: the freeze of
    // the freezing shot, and what the electro does to a dead body.
    std::optional<double> FrozenTime, FrozenFadeInTime, FrozenFadeOutTime;
    std::optional<double> ragdollShockTime, impulseAfterDeathXZ, impulseAfterDeathY, ragdollShockStren, ragdoll_fxscale;
    std::optional<std::string> ragdoll_fx, ragdoll_sound;
    // Every number entry of the table as the data gave it, for a template to check and read.
    std::map<std::string, double, std::less<>> Numbers;
    // The record of a tunables table; an absent or malformed one reads as empty.
    static std::shared_ptr<const WeaponTunables> Read(const Value& v);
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
    const WeaponTunables& GetSubClass() const;
    // The same for a weapon's template record, which is no weapon of a game: another class reads
    // a weapon's tunables through it in the game's mode.
    static const WeaponTunables& GetSubClass(const CWeapon& record, int gmode);
    // The tunables of one mode: `s_MPSubClass`'s or `s_SubClass`'s.
    const WeaponTunables& SubClassOf(bool multiplayer) const { return multiplayer ? *mpSub_ : *sub_; }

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
    // Runs what stands in the session's WeaponClientTick2 slot, which other code may replace; its
    // body is BaseClientTick2.
    void ClientTick2(double delta);
    // Places the view model relative to the camera of the frame, then `OnTick2`.
    void BaseClientTick2(double delta);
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
    // A weapon keeps its flash process and restarts it at the next flash.
    void MuzzleFlash(const std::string& joint, Vec3 offset, std::optional<double> size = {},
                     std::optional<std::string> tex = {}, std::optional<double> rot = {});

    // The owning player, or nothing.
    CPlayer* Owner() const;

    std::string Model = "shotgun";
    Vec3 Pos, Ang;
    double Scale = 1;
    // Logic steps until the weapon may act again; below 0 is ready. `Tick` holds it to a finite
    // number of at most kMaxShotTimeOut.
    double ShotTimeOut = -1;
    static constexpr double kMaxShotTimeOut = 3000;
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
    // The muzzle flash and muzzle light processes that the weapon reuses shot after shot.
    Ref<CObject> _flashProc, _lightProc;

private:
    // Template data: the single-game and the multiplayer tunables, as the data gave them; their
    // fields set them, and read them into the typed records.
    Value s_SubClass = Value::NewTable();
    Value s_MPSubClass;
    std::shared_ptr<const WeaponTunables> sub_ = WeaponTunables::Read(Value()), mpSub_ = sub_;
    static bool SetTunables(CWeapon& w, const Value& v, bool mp);
};

}  // namespace grim
