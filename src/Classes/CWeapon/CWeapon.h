// CWeapon: the weapon base class of every weapon template ("MiniGunRL.CWeapon"). A player holds
// its weapons in its `Weapons` and drives them; they are no objects of the registry. Here: the
// fields the player and the game read or write, the view model's entity and its release.
#pragma once

#include <optional>
#include <string>

#include "stock/CObject.h"

namespace grim {

class CWeapon;

// The hooks the weapon base calls when a weapon template defines them.
struct CWeaponHooks : ObjectHooks {
    // Right after the view model's entity is made.
    void (*OnCreateEntity)(CWeapon&) = nullptr;
    // Right before the view model's entity is released.
    void (*OnReleaseEntity)(CWeapon&) = nullptr;

    template <class Self>
    void Fill() {
        ObjectHooks::Fill<Self>();
        if constexpr (requires(Self& s) { s.OnCreateEntity(); })
            OnCreateEntity = [](CWeapon& w) { static_cast<Self&>(w).OnCreateEntity(); };
        if constexpr (requires(Self& s) { s.OnReleaseEntity(); })
            OnReleaseEntity = [](CWeapon& w) { static_cast<Self&>(w).OnReleaseEntity(); };
    }
};

class CWeapon : public Derived<CWeapon, CObject> {
public:
    using HookSet = CWeaponHooks;
    CWeapon() { _Class = "CWeapon"; }
    static void DeclareFields(FieldList<CWeapon>& f);
    const CWeaponHooks& WeaponHooks() const { return *static_cast<const CWeaponHooks*>(Info().hooks); }

    // Makes the view model's entity at a tenth of `Scale` when there is no previous copy or the
    // previous copy had another `Model` (the old entity is released first); the entity may pass
    // guns, is shown as `showModel` says and is not put into the world. The template's
    // `OnCreateEntity` runs when it has one.
    void Apply(const CWeapon* previous, bool showModel);
    void Apply() override { Apply(nullptr, true); }
    // Releases the view model's entity, after the template's `OnReleaseEntity` when it has one.
    // A second call finds no entity and does nothing.
    void Delete() override;
    // Called at a weapon change, twice for one change; the base does nothing.
    virtual void OnChangeWeapon() {}

    std::string Model;
    double Scale = 1;
    // Logic steps until the weapon may act again; below 0 is ready.
    double ShotTimeOut = -1;
    std::string _ActionState = "Idle";
    bool _fire = false, _altfire = false, _combo = false;
    std::optional<double> _zoom;      // absent for weapons that do not zoom
    std::optional<double> _lastTime;  // real time of the last Tick; cleared at a weapon change
};

}  // namespace grim
