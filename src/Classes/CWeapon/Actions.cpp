// CWeapon's action state machine: the owner's held buttons become starts and releases of
// primary, alternative and combination fire, gated by the cool-down.
#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/GameContext.h"

namespace grim {

// Turns the owner's held buttons into calls of the weapon's hooks. Releases are settled first,
// which brings the state back to Idle, and only then may one new action start: combination fire
// before primary, primary before alternative. The flags _fire, _altfire and _combo remember what
// was running, so a hook can be told whether this is the first call of a held button. With
// prediction on, the prediction hooks run in place of the normal ones and _ActionState is not set
// to a firing state.
void CWeapon::InterpretAction() {
    CPlayer* owner = Owner();
    if (!owner || owner->_died || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const PLAYER& pl = *S.E.player;
    const EntityHandle pawn = owner->_Entity;
    const bool prediction = S.WEAPON_PREDICTION;
    const bool fireHeld = pl.PO_IsActionState(pawn, Actions::Fire);
    const bool altHeld = pl.PO_IsActionState(pawn, Actions::AltFire);
    const CWeaponHooks& h = WeaponHooks();

    // Slot 2 fires its primary right after its alternative fire, past the cool-down.
    bool special = false;
    if (_altfire && fireHeld && !owner->_SwitchToWeapon && owner->_CurWeaponIndex == 2) {
        special = true;
        _altfire = false;
    }
    if (!prediction && h.ComboCheck) h.ComboCheck(*this);
    // The cool-down holds back releases too, so a button let go and pressed again during it still
    // counts as held.
    if (!special && !(ShotTimeOut < 0)) return;

    if (!fireHeld && _fire) {
        const std::string was = _ActionState;
        _ActionState = "Idle";
        _fire = false;
        if (!prediction && h.OnFinishFire) h.OnFinishFire(*this, was);
    }
    if (!altHeld && _altfire) {
        const std::string was = _ActionState;
        _ActionState = "Idle";
        _altfire = false;
        if (!prediction && h.OnFinishAltFire) h.OnFinishAltFire(*this, was);
    }
    if (_combo && !(fireHeld && altHeld)) {
        _ActionState = "Idle";
        _combo = false;
    }

    // A weapon that leaves its state at Fire blocks further shots until the state becomes Idle or
    // End, or the button is released.
    const bool ready = special || _ActionState == "Idle" || _ActionState == "End";
    if (!ready || owner->_jammed) return;
    if (!special && pl.PO_IsActionState(pawn, Actions::ComboFire)) {
        const bool first = !_combo;
        _ActionState = "Combo";
        if (!prediction) _combo = Combo(first);
        // Combo reports whether the attack took place, and only then is it counted.
        if (_combo) ++ComboFireCount;
        return;
    }
    if (fireHeld) {
        const bool first = !_fire;
        _fire = true;
        if (prediction) {
            if (h.Client_FirePrediction) h.Client_FirePrediction(*this, first);
        } else {
            _ActionState = "Fire";
            if (h.Fire) h.Fire(*this, first);
        }
        ++FireCount;
        return;
    }
    if (!special && altHeld) {
        const bool first = !_altfire;
        _altfire = true;
        if (prediction) {
            if (h.Client_AltFirePrediction) h.Client_AltFirePrediction(*this, first);
        } else {
            _ActionState = "AltFire";
            if (h.AltFire) h.AltFire(*this, first);
        }
        ++AltFireCount;
    }
}

}  // namespace grim
