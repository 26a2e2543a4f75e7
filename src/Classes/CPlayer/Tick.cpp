// CPlayer's ticks: the server's execution of a player's actions (movement, weapon switches,
// rocket jumps, firing), the per-frame and after-physics work, and the per-step status rules.
#include <algorithm>
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "stock/EarthQuake.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// The code carries a player from input to effect. ServerTick puts the player's actions into the
// engine, runs the movement and then calls InterpretAction, which settles weapon switches and
// rocket jumps before the current weapon reads its buttons. Tick, ClientTick2 and Update pass
// their calls on to that weapon and add the player's own effects, from jump sounds to poison and
// regeneration. A rocket jump spans two server ticks through _frjump: InterpretAction sets it to
// 0, the next ServerTick applies the upward speed and makes it 1, and InterpretAction then fires
// and clears it.
constexpr std::uint32_t kSpecialFire = Actions::FireBestWeapon1 | Actions::FireBestWeapon2;
constexpr std::uint32_t kRocketJumps = Actions::ForwardRocketJump | Actions::RocketJump;

// The real-time regeneration of the silver cards: one point per 0.3 s below 75, starting 10 s
// after the last hit with a surface normal. True when a point was added.
bool Regenerate(double& value, double now, double lastHit, double& lastInc) {
    // The comparisons are negated so that a value that is no number fails them and nothing is
    // added. A whole point is added to anything below 75, so 74.5 ends at 75.5. With a last hit at
    // 20 s the first point comes just after 30 s.
    if (!(value < 75) || !(now - lastHit > 10) || !(now - lastInc >= 0.3)) return false;
    value += 1;
    lastInc = now;
    return true;
}

}  // namespace

void CPlayer::ServerTick(double delta) {
    if (!HasContext()) return;
    GameContext& s = S();
    // This stands before the _died test so that a dead player's impulse still goes out. The
    // request is cleared whether or not an explosion was on record, so it is handled once.
    if (_sendRagdollImpulse) {
        const int t = *_sendRagdollImpulse;
        if (s.LastExplosion && (t == AttackTypes::Explosion || t == AttackTypes::Grenade || t == AttackTypes::Rocket)) {
            const auto& x = *s.LastExplosion;
            // Strength and range travel as unsigned whole numbers.
            auto whole = [](double v) { return std::isfinite(v) ? std::max(0.0, std::round(v)) : 0.0; };
            const Value args[] = {static_cast<double>(_OldEntity), x[0], x[1], x[2], whole(x[3]), whole(x[4])};
            s.Net.Call("CPlayer.RagdollSelfExplosion", args);
        }
        _OldEntity = NoEntity;
        _sendRagdollImpulse.reset();
    }
    if (_died) {
        if (s.Game.GMode != GModes::SingleGame && _timeToRespawn) {
            *_timeToRespawn -= delta;
            // Nothing here resets the timer, so the request is repeated on each tick for as long
            // as the timer stays set.
            if (*_timeToRespawn <= 0) s.Game.PlayerRespawnRequest(ClientID);
        }
        return;
    }
    if (_Entity == NoEntity) return;
    ApplyModeAmmoRules();
    PLAYER& pl = *s.E.player;
    if (_frjump && *_frjump == 0) {
        _frjump = 1;
        const Vec3 v = s.E.entity->GetVelocity(_Entity);
        const Value& move = s.Tweak.AsTable() ? s.Tweak.AsTable()->Get("MultiPlayerMove") : NilValue();
        const double strength = move.AsTable() ? move.AsTable()->Get("JumpStrength").AsNumber(1) : 1;
        const double jump = 8.0 * strength;
        // Only the vertical speed is replaced, and only when the player stands on a floor and is
        // not already rising faster. A JumpStrength of 1.2 gives 9.6; without the setting it is 8.
        if (jump > v.y && pl.FloorCheck(_Entity)) s.E.entity->SetVelocity(_Entity, {v.x, jump, v.z});
    }
    // The actions must be stored first: InterpretAction and the weapon read them back through
    // PO_IsActionState, not from CurAction.
    pl.PO_SetAction(_Entity, CurAction);
    if (s.Game.GMode == GModes::SingleGame) {
        pl.ExecAction(_Entity, 0, ForwardVector, RightVector);
    } else {
        pl.ExecMultiPlayerAction(_Entity, 0, ForwardVector, RightVector);
    }
    InterpretAction(delta);
    // Without the clamp a State of 256 would wrap to 0 in the byte.
    pl.SetMPByte(_Entity, static_cast<std::uint8_t>(std::clamp(State, 0, 255)));
}

void CPlayer::InterpretAction(double delta) {
    GameContext& s = S();
    if (!s.Game.Active) return;
    PLAYER& pl = *s.E.player;
    // Kept to tell below whether a change has already gone through during this call.
    const int before = _CurWeaponIndex;
    const bool forwardRJ = pl.PO_IsActionState(_Entity, Actions::ForwardRocketJump);
    if (forwardRJ || pl.PO_IsActionState(_Entity, Actions::RocketJump)) {
        // Slot 4 holds the weapon a rocket jump needs. TryToChangeWeapon sees the jump action and
        // remembers the slot to return to.
        TryToChangeWeapon(4);
    } else {
        // The lowest pressed slot wins; the loop stops there even if the change is refused.
        for (int slot = 1; slot <= 7; ++slot) {
            if (pl.PO_IsActionState(_Entity, *Slot2Action(slot))) {
                TryToChangeWeapon(slot);
                break;
            }
        }
    }
    // Serves two cases: a switch asked for during the cool-down is tried again, and the weapon
    // held before a special action comes back. It waits while a rocket jump is pending, which
    // would otherwise lose its weapon.
    if (_CurWeaponIndex == before && !pl.PO_IsActionState(_Entity, kSpecialFire) && _SwitchToWeapon && !_frjump)
        TryToChangeWeapon(_SwitchToWeapon);
    CWeapon* w = GetCurWeapon();
    if (!w) return;
    // A jump is armed only with the right weapon already in hand and cooled down, so the actual
    // jump and shot follow on the next tick.
    if (w->ShotTimeOut <= 0 && !_frjump && pl.PO_IsActionState(_Entity, kRocketJumps) &&
        w->BaseObj == "MiniGunRL.CWeapon")
        _frjump = 0;
    const bool jumping = _frjump && *_frjump == 1;
    if (jumping) {
        // The horizontal direction is turned round while the weapon handles its buttons: (3, 1,
        // -2) becomes (-3, 1, 2). The same flip afterwards restores it for the movement of the
        // next tick.
        if (forwardRJ) ForwardVector = {-ForwardVector.x, ForwardVector.y, -ForwardVector.z};
        pl.PO_AddAction(_Entity, Actions::Fire);
    }
    w->InterpretAction();
    if (jumping) {
        _frjump.reset();
        if (forwardRJ) ForwardVector = {-ForwardVector.x, ForwardVector.y, -ForwardVector.z};
    }
}

void CPlayer::Tick(double delta) {
    if (_died || !HasContext()) return;
    GameContext& s = S();
    if (CWeapon* w = GetCurWeapon()) w->Tick(delta);
    if (s.Game.GMode == GModes::SingleGame && _Entity != NoEntity && !s.E.player->PO_IsOnLadder(_Entity)) {
        const Vec3 f = s.E.entity->PO_GetPawnFloorPos(_Entity);
        _groundx = f.x;
        _groundy = f.y;
        _groundz = f.z;
        // The delay keeps one jump from sounding twice, and Steps counts the player as not walking
        // while it runs.
        if (s.E.player->PO_JumpedInLastAction(_Entity) && _JumpSndDelay <= 0) {
            const int n = CoinFlip(s.Rng) ? 1 : 2;
            s.E.sound->Play2D("hero/hero_jump_" + std::to_string(n), 100, false);
            _JumpSndDelay = 0.5;
        }
    }
}

void CPlayer::ClientTick2(double delta) {
    if (!HasContext()) return;
    GameContext& s = S();
    // Steps goes first because it works out _CamDisplacement, which is handed to the camera below.
    Steps(delta);
    CWeapon* w = GetCurWeapon();
    if (!_died && w) w->ClientTick2(delta);
    const auto* quake = dynamic_cast<const EarthQuake*>(s.Game._EarthQuakeProc.get());
    const bool noQuake = !quake || quake->_noEquake;
    // During an earthquake, or in slot 6's alternative fire, the camera's displacement is left
    // untouched by the head bob.
    if (noQuake && !(_CurWeaponIndex == 6 && w && w->_altfire))
        s.E.cam->SetPositionDisplacement({0, _CamDisplacement, 0});
}

void CPlayer::Update() {
    if (_died || !HasContext()) return;
    GameContext& s = S();
    FloorDamage();
    // FloorDamage can kill the player, so the test is made again before any rule for the living
    // runs.
    if (_died) return;
    const bool single = s.Game.GMode == GModes::SingleGame;
    if (!single && Health > 100) {
        // The counter climbs from 0 to 30 in thirty calls and the next one takes the point, so
        // health above 100 falls by one every 31 calls.
        if (_healthDecCnt >= 30) {
            Health -= 1;
            _healthDecCnt = 0;
        } else {
            ++_healthDecCnt;
        }
    }
    if (single) {
        const double now = s.E.inp->GetTime();
        bool healthGained = false;
        if (s.Game.HealthRegen) healthGained = Regenerate(Health, now, _lastTimeHitInc, _lastHealthInc);
        // Both values share _lastHealthInc, and health is served first. With both cards armor
        // therefore gains nothing until Health has reached 75.
        if (s.Game.ArmorRegen && ArmorType != 0 && !healthGained)
            Regenerate(Armor, now, _lastTimeHitInc, _lastHealthInc);
    }
    if (CWeapon* w = GetCurWeapon()) w->Update();
    if (!single) return;

    if (!GetCurWeapon()) {
        for (int slot = 1; slot <= 7; ++slot) {
            if (!SlotEnabled(slot)) continue;
            if (CWeapon* w = AddWeapon(slot)) {
                s.E.world->AddEntity(w->_Entity);
                _CurWeaponIndex = slot;
            }
            // Only the lowest enabled slot is tried, even when its weapon could not be made.
            break;
        }
    }
    if (_jammed) {
        *_jammed -= 1;
        // A count of 2 goes to 1, 0 and -1, so it ends on the third call. While it is set, the
        // weapon starts no new fire.
        if (*_jammed < 0) _jammed.reset();
    }
    UpdatePoison();
    if (_Entity != NoEntity) {
        if (!s.Game._loonyProc) {
            const Vec3 v = s.E.entity->GetVelocity(_Entity);
            _velocityx = v.x;
            _velocityy = v.y;
            _velocityz = v.z;
            _velocity = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        }
        _orientation = s.E.entity->GetOrientation(_Entity);
    }
    if (EnergySucker) {
        const Vec3 to{s.PX, s.PY + 1.5, s.PZ};
        s.GObjects.Elements([&](CObject& o) {
            if (o.BaseObj != "Energy.CItem" && o.BaseObj != "Energyred.CItem") return;
            auto* soul = dynamic_cast<CItem*>(&o);
            if (!soul) return;
            const Vec3 at = soul->Pos;
            // Each call covers 40 percent of the distance left: 10 units away becomes 6, then 3.6.
            soul->Pos = {at.x + (to.x - at.x) * 0.4, at.y + (to.y - at.y) * 0.4, at.z + (to.z - at.z) * 0.4};
        });
    }
}

void CPlayer::UpdatePoison() {
    if (!_poisoned) return;
    GameContext& s = S();
    *_poisoned -= 1;
    // An unset counter becomes -1, so the first dose falls on the first call. With a Freq of 10
    // the next ones come on calls 11 and 21.
    _poisonedTime = _poisonedTime.value_or(0) - 1;
    double jump = 0, speed = 0;
    if (*_poisonedTime <= 0) {
        // A copy, so the slow-down below can still be read if OnDamage changes _poison.
        const PoisonRecord poison = _poison.value_or(PoisonRecord{});
        // A poison without a frequency ticks every step, never at no interval at all.
        _poisonedTime = std::max(1.0, poison.Freq.value_or(1));
        if (poison.DamageHp) OnDamage({.damage = *poison.DamageHp, .attackType = AttackTypes::Poison});
        if (poison.SlowDown) {
            _slowDown = true;
            s.E.sys->GetPlayerSpeed(speed, jump);
            // The speed is worked out from PlayerSpeed, not from the current one, so repeated
            // doses of 0.5 stay at half and do not multiply. The jump value is read first only to
            // be passed back unchanged.
            s.E.sys->SetPlayerSpeed(PlayerSpeed * s.Game.SpeedFactor * *poison.SlowDown, jump);
        }
    }
    // _poisoned is tested again because OnDamage has run since the first test. A count of 3 ends
    // on the fourth call, when the normal speed returns.
    if (_poisoned && *_poisoned < 0) {
        _slowDown.reset();
        s.E.sys->GetPlayerSpeed(speed, jump);
        s.E.sys->SetPlayerSpeed(PlayerSpeed * s.Game.SpeedFactor, jump);
        _poisoned.reset();
        _poisonedTime.reset();
        _poison.reset();
    }
}

void CPlayer::Synchronize(double) {
    // A dead player keeps the last position and angle copied here.
    if (_died || _Entity == NoEntity || !HasContext()) return;
    Pos = Ctx().E.entity->GetPosition(_Entity);
    angle = Ctx().E.entity->GetOrientation(_Entity);
}

}  // namespace grim
