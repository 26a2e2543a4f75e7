// CPlayer's input: the local player's actions and view angles of a frame, and their decoding
// into the player's action mask and view vectors (the same on the server for every client).
#include <cmath>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

constexpr double kPi = std::numbers::pi;
// Top of the quantised range: a full turn of heading and the half turn of the vertical angle each
// map onto 0 to 65535.
constexpr double kQuant = 65535;

// Sets the bits of `to` even when none of `from` were set, so callers test the mask first.
void Replace(std::uint32_t& mask, std::uint32_t from, std::uint32_t to) {
    mask = (mask & ~from) | to;
}

}  // namespace

// The heading is wrapped and the vertical angle clamped. fmod keeps the sign of its input, hence
// the added turn and second fmod: -π/2 becomes 3π/2, sent as 49151.25. A level view, b = 0, is
// shifted to π/2 and sent as 32767.5. SetupAction reverses both scalings.
QuantisedAngles QuantiseViewAngles(double a, double b) {
    if (!std::isfinite(a)) a = 0;
    if (!std::isfinite(b)) b = 0;
    const double turn = 2 * kPi;
    const double a1 = std::fmod(turn + std::fmod(a, turn), turn);
    const double b1 = std::clamp(b + kPi / 2, 0.0, kPi);
    return {a1 * kQuant / turn, b1 * kQuant / kPi};
}

void CPlayer::SetupAction(GameContext& S, int clientID, std::uint32_t action, double h, double v) {
    // Out-of-range angles from a client are held to their ranges.
    h = std::isfinite(h) ? std::clamp(h, 0.0, kQuant) : 0;
    // The fallback is the middle of the range, a level view; 0 would decode to -π/2, straight up.
    v = std::isfinite(v) ? std::clamp(v, 0.0, kQuant) : kQuant / 2;
    const double a = h * 2 * kPi / kQuant;
    const double b = v * kPi / kQuant - kPi / 2;
    CPlayer* p = S.Game.FindPlayerByClientID(clientID);
    if (!p) return;
    // The view rotation turns by the heading, then by the vertical angle; its inverse carries the
    // view's axis (0, 0, 1) into the world, and the view looks down its negative Z: (0, 0, -1) at
    // zero angles, a positive vertical angle looking down, as the camera's forward vector. The
    // heading alone carries (1, 0, 0) to the right vector.
    p->ForwardVector = {std::sin(a) * std::cos(b), -std::sin(b), -std::cos(a) * std::cos(b)};
    p->RightVector = {std::cos(a), 0, std::sin(a)};
    // The bit is dropped before the mask is stored, so whatever reads CurAction sees the filtered
    // actions.
    if (!S.Cfg.Frame().allowForwardRJ) action &= ~Actions::ForwardRocketJump;
    p->CurAction = action;
    // This field receives the vertical angle, not the heading.
    p->_yaw = b;
}

// Builds the frame's action mask in steps that depend on their order: best-weapon choice, fire
// swap, weapon cycling, ammo switch, then the fire hold-back. SetupAction stores the result, and
// only then do the movement and weapon calls use it.
void CPlayer::ClientTick(double delta) {
    if (_died || _Entity == NoEntity || !HasContext()) return;
    GameContext& s = S();
    const INP& inp = *s.E.inp;
    const Vec3 ang = s.E.cam->GetAngRad();
    const QuantisedAngles q = QuantiseViewAngles(ang.x, ang.y);
    // With this process present in a network game the player can still look around, but every
    // action is cleared and the weapon isn't ticked.
    if (s.Game.GMode != GModes::SingleGame && s.Game._procStats) {
        SetupAction(s, ClientID, 0, q.h, q.v);
        return;
    }
    Synchronize();
    if (_JumpSndDelay > 0) _JumpSndDelay -= delta;
    if (_GroundSndDelay > 0) _GroundSndDelay -= delta;

    std::uint32_t mask = inp.GetActionStatus();
    // -1 means that no weapon change is asked for.
    int slot = -1, mode = 0;
    if (inp.Action(Actions::SelectBestWeapon1) || inp.Action(Actions::FireBestWeapon1)) {
        const Table* l = s.Cfg.Get("BestWeapons1").AsTable();
        std::tie(slot, mode) = SelectBestWeapon(l ? l->Sequence() : std::span<const Value>{});
    }
    // With both choices pressed, this result replaces the first one.
    if (inp.Action(Actions::SelectBestWeapon2) || inp.Action(Actions::FireBestWeapon2)) {
        const Table* l = s.Cfg.Get("BestWeapons2").AsTable();
        std::tie(slot, mode) = SelectBestWeapon(l ? l->Sequence() : std::span<const Value>{});
    }
    const bool bestFire = inp.Action(Actions::FireBestWeapon1) || inp.Action(Actions::FireBestWeapon2);
    // The chosen mode already names the fire to use, so this branch bypasses the swap below.
    if (slot != -1 && bestFire) {
        mask &= ~(Actions::Fire | Actions::AltFire);
        mask |= mode == 2 ? Actions::AltFire : Actions::Fire;
    } else if (mask & (Actions::Fire | Actions::AltFire)) {
        const int fireSlot = slot != -1 ? slot : _CurWeaponIndex;
        const bool cfg = s.Cfg.SwitchFire(fireSlot);
        const bool game = fireSlot >= 1 && fireSlot <= static_cast<int>(s.Game.SwitchFire.size()) &&
                          s.Game.SwitchFire[static_cast<std::size_t>(fireSlot - 1)];
        // Two swaps cancel out, so only a difference between the settings exchanges the fires.
        // With both fires held, just AltFire remains.
        if (cfg != game) {
            if (mask & Actions::Fire) {
                Replace(mask, Actions::Fire, Actions::AltFire);
            } else {
                Replace(mask, Actions::AltFire, Actions::Fire);
            }
        }
    }

    CWeapon* cur = GetCurWeapon();
    const bool zoomed = cur && cur->_zoom && *cur->_zoom > 0;
    if (!zoomed && (inp.Action(Actions::NextWeapon) || inp.Action(Actions::PrevWeapon))) {
        const int step = inp.Action(Actions::NextWeapon) ? 1 : -1;
        int at = _CurWeaponIndex;
        // Seven steps visit each slot once and end on the current one: from 6 forwards, 7, 1, 2
        // and so on to 6. If none is enabled, the earlier choice stands.
        for (int i = 0; i < 7; ++i) {
            at = step > 0 ? (at >= 7 || at < 1 ? 1 : at + 1) : (at <= 1 || at > 7 ? 7 : at - 1);
            if (SlotEnabled(at)) {
                slot = at;
                break;
            }
        }
    }
    // Runs after the swap, so ammunition is sought for the fire that will really happen; AltFire
    // decides if both are set.
    if (s.Game.GMode != GModes::SingleGame && s.Cfg.Frame().noAmmoSwitch && slot == -1) {
        std::optional<int> fireMode;
        if (mask & Actions::Fire) fireMode = 1;
        if (mask & Actions::AltFire) fireMode = 2;
        if (fireMode) slot = TryToSelectNextWeaponWithAmmo(_CurWeaponIndex, fireMode).first;
    }
    if (auto bit = Slot2Action(slot)) mask |= *bit;
    // Fire held from before must be released first. Both fires are still removed on the frame that
    // sees the release.
    if (_waitingForFirstFire) {
        if (!(mask & Actions::Fire)) _waitingForFirstFire = false;
        mask &= ~(Actions::Fire | Actions::AltFire);
    }
    if (cur) {
        const bool hide = s.Game.TPP || !s.Cfg.Frame().viewWeaponModel || zoomed;
        s.E.entity->EnableDraw(cur->_Entity, !hide);
    }
    SetupAction(s, ClientID, mask, q.h, q.v);
    // Must follow SetupAction, which would otherwise overwrite the camera's vectors.
    if (s.Game._loonyProc) {
        ForwardVector = s.E.cam->GetForwardVector();
        RightVector = s.E.cam->GetRightVector();
    }
    const bool client = s.Game.GMode == GModes::MultiplayerClient;
    if (client) {
        s.E.player->PO_SetAction(_Entity, CurAction);
        s.E.player->ExecMultiPlayerAction(_Entity, 0, ForwardVector, RightVector);
    }
    if (cur) {
        // The client interprets the action ahead only if no other weapon is requested, or the
        // current one is requested while idle. The flag covers this single call, so the tick below
        // runs without it.
        if (client && s.Game.Active && (slot == -1 || (slot == _CurWeaponIndex && cur->_ActionState == "Idle"))) {
            s.WEAPON_PREDICTION = true;
            cur->InterpretAction();
            s.WEAPON_PREDICTION = false;
        }
        cur->ClientTick(delta);
    }
}

}  // namespace grim
