// DriverElectro's beam: its start and end on the game-logic machine and their effects on every
// machine, its ticks each logic step, and a tick's lock, damage, ramp, life steal and chain.
#include <algorithm>
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/MatchRules.h"
#include "Templates/Items/ElectroItems.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/DriverElectro/Launch.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"

namespace grim {

namespace {

// The most one multiplayer tick deals.
constexpr double kMaxTickDamage = 255;

// Nothing is gained outside a running match, nor from a team mate in a team deathmatch without
// team damage (teams as the match's player records hold them).
bool LifeStealAllowed(GameContext& S, const CPlayer& shooter, const CPlayer& target) {
    if (S.MPCfg.GameState != GameStates::Playing) return false;
    if (S.MPCfg.GameMode != "Team Deathmatch" || S.MPCfg.TeamDamage) return true;
    // A player without a record can't be shown to be a team mate, so the steal is allowed. It is
    // refused only when two different records hold the same team.
    const Table* a = PlayerStatsRecord(S, shooter.ClientID);
    const Table* b = PlayerStatsRecord(S, target.ClientID);
    return !(a && b && a != b && a->Get("Team") == b->Get("Team"));
}

}  // namespace

// Only announces the beam: with ammo left it sends StartAltFireFX, and that handler resets the
// lock and the timers. OnUpdate then spends ammo and calls HitTest at each tick, until
// OnFinishAltFire sends the end in the same way.
void DriverElectro::AltFire(bool) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const double count = AmmoCount(*owner, "Electro");
    if (count > 0) {
        const Value args[] = {static_cast<double>(owner->_Entity), count};
        SendWeaponFX(S, "DriverElectro.StartAltFireFX", args);
        return;
    }
    const Value args[] = {static_cast<double>(owner->_Entity), 2};
    SendWeaponFX(S, "DriverElectro.OutOfAmmoFX", args);
    // An empty weapon waits ten times the normal interval before it may try again: an
    // AltFireTimeout of 4 gives 40. It is also put back to idle here, as no beam ever began.
    ShotTimeOut = 10 * Tunables().AltFireTimeout;
    _ActionState = "Idle";
    _altfire = false;
}

void DriverElectro::StartAltFireFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    auto* w = p ? dynamic_cast<DriverElectro*>(p->GetCurWeapon()) : nullptr;
    // The ammo count is taken over even if the player no longer holds this weapon; only the beam's
    // own state needs it in hand.
    if (p) SetAmmoCount(*p, "Electro", ReceivedCount(args[1]));
    if (w) {
        const ElectroTunables& t = w->Tunables();
        w->_lockedEntity = w->_lastLockedEntity = NoEntity;
        w->_nearObj = {};
        const Vec3 eye = S.E.entity->PO_GetPawnHeadPos(p->_Entity);
        const Vec3 tip = Plus(eye, Scaled(p->ForwardVector, t.ElectroLength));
        // A tip that isn't finite is dropped and the earlier one stays, so bad values never get
        // into the distance and cone sums of HitTest.
        if (Finite(tip)) w->TipPoint = tip;
        // Zero makes the first update tick at once, since the countdown there drops below zero
        // straight away.
        w->_ShotInterval = 0;
        // Keeps the trigger busy for a minimum burst: a timeout of 4 and a MinBurst of 5 give 16.
        w->ShotTimeOut = t.AltFireTimeout * (t.MinBurst - 1);
        // The loop, the weapon animation and the AltFire state are set here only for this
        // machine's own player.
        if (p == S.Player.get()) {
            if (S.E.sound2d && w->_sndLoop != NoSound) {
                S.E.sound2d->SetLoopCount(w->_sndLoop, 0);
                S.E.sound2d->Play(w->_sndLoop);
            }
            w->SetAnim("ELshot");
            w->_ActionState = "AltFire";
        }
    }
    // Reached even when no player or weapon was found, so the start is heard from any valid
    // entity.
    QuadSound(S, *e);
    WeaponSndEnt(S, kName, "electro_start", *e);
}

void DriverElectro::OnUpdate() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (_ActionState == "AltFire" && AmmoCount(*owner, "Electro") > 0) {
        // Counts logic steps: with an AltFireTimeout of 4 the beam ticks on every fourth one.
        _ShotInterval -= 1;
        if (_ShotInterval <= 0) {
            const ElectroTunables& t = Tunables();
            if (!S.Game.NoAmmoLoss) SetAmmoCount(*owner, "Electro", AmmoCount(*owner, "Electro") - 1);
            _ShotInterval = t.AltFireTimeout;
            // Ammo falls on whichever machine runs this update, but hits, damage and the end of
            // the beam are decided only by the server or a single player game.
            if (S.IsServerOrSingle()) {
                ++BeamTicks;
                // Comes before the ammo test, so the tick that spends the last unit still hits.
                HitTest(nullptr);
                // Both may end the beam in one step; each sends its end, as the game always did.
                if (AmmoCount(*owner, "Electro") <= 0) {
                    SetAmmoCount(*owner, "Electro", 0);
                    OnFinishAltFire(_ActionState);
                }
                if (owner->_jammed) OnFinishAltFire(_ActionState);
            }
        }
        owner->State = 51;
    } else {
        EnableFX(1);
        owner->State = 5;
    }
}

void DriverElectro::HitTest(CObject*) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const ElectroTunables& t = Tunables();
    const bool single = S.Game.GMode == GModes::SingleGame;
    const EntityHandle previous = _lockedEntity;
    // In single player a lock lasts from tick to tick. In multiplayer it is dropped here and must
    // be won again by the trace, with `previous` kept to tell whether the target changed.
    if (!single) _lockedEntity = NoEntity;

    const WORLD::TraceHit hit = owner->Trace(t.ElectroLength);
    if (_lockedEntity == NoEntity && hit.hit && hit.entity != NoEntity) {
        CObject* obj = S.EntityToObject.Find(hit.entity);
        // Bodies are shaken but never locked, so they take no beam damage.
        if (obj && single && TargetDead(*obj)) {
            if (auto* a = dynamic_cast<CActor*>(obj)) {
                a->Electrize();
                ++BodiesShaken;
            }
        } else if (obj && obj->TakesDamage() && TargetHealth(*obj).value_or(0) > 0 && !TargetImmortal(*obj)) {
            _lockedEntity = hit.entity;
        }
    }
    CObject* locked = _lockedEntity != NoEntity ? S.EntityToObject.Find(_lockedEntity) : nullptr;
    // A lock kept from an earlier tick may point at something that has since died or gone, so it
    // is tested again before use.
    if (!locked || locked->Killed() || !(TargetHealth(*locked).value_or(0) > 0)) {
        _lockedEntity = NoEntity;
        _nearObj = {};
        locked = nullptr;
    }
    const Vec3 eye = S.E.entity->PO_GetPawnHeadPos(owner->_Entity);
    const Vec3 f = owner->ForwardVector;
    if (locked && single) {
        const Vec3 d = Minus(TipPoint, eye);
        const double len = std::sqrt(Dot(d, d));
        // A tip on the eye has no direction: it stays in the cone.
        if (len > 1e-9 && std::isfinite(len) && Dot(d, f) / len < t.ElectroAutoLockTolerance) {
            _lockedEntity = NoEntity;
            _nearObj = {};
            locked = nullptr;
        }
    }
    if (locked) {
        // OnDamage may kill the target, so this reference is held across the call and `locked` is
        // read from it again afterwards.
        const Ref<CObject> keep(locked);
        double damage = t.ElectroDamage;
        if (owner->HasQuad) damage = std::floor(damage * 4);
        auto* target = dynamic_cast<CPlayer*>(locked);
        if (!single && target) {
            // Staying on one player adds 2 a tick: from 10 it goes 10, 12, 14, and a new target
            // starts over. The quad factor enters only through that starting value, so a change of
            // quad during a lock leaves the ramp alone.
            _damage = _lockedEntity != previous || !_damage ? damage : *_damage + 2;
            // Only the dealt amount is capped; the stored ramp keeps growing, so at 300 the tick
            // still deals 255.
            const double dealt = std::min(*_damage, kMaxTickDamage);
            // A quarter, rounded down, is gained without the modifier: 14 dealt gives 3, and 3
            // dealt gives nothing. With the modifier the full amount comes back.
            const double steal = owner->HasWeaponModifier ? dealt : std::floor(dealt / 4);
            damage = dealt;
            if (steal > 0 && LifeStealAllowed(S, *owner, *target)) {
                const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity), steal};
                S.Net.Call("CPlayer.AddHealth", args);
            }
        } else {
            // Monsters, and every target in single player, take the same damage each tick without
            // a ramp.
            _damage = damage;
        }
        ++BeamHits;
        locked->OnDamage({.damage = damage, .attacker = owner, .attackType = AttackTypes::Electro, .at = TipPoint});
        S.AddPFX("electro_hit", 0.8, TipPoint);
        locked = keep.get();
        if (locked && single && owner->HasWeaponModifier)
            _nearObj = Ref<CObject>(ElectroDisk::FindAndDamageEnemy(S, *this, TipPoint, locked));
        if (locked && dynamic_cast<CPlayer*>(locked) && locked->_Entity != NoEntity) {
            // The upward part is added after scaling: a forward y of 0.5, a throw back of 10 and a
            // throw up of 3 give 8.
            const Vec3 push{f.x * t.EnemyThrowBack, f.y * t.EnemyThrowBack + t.EnemyThrowUp, f.z * t.EnemyThrowBack};
            if (Finite(push)) S.E.impact->PO_Hit(locked->_Entity, eye, push);
            if (S.E.rigid) S.E.rigid->PO_SetPlayerShocked(locked->_Entity);
        }
    }
    // Compared with the lock from before the tick, so holding one target sends nothing even though
    // multiplayer clears the lock each time.
    if (_lockedEntity != previous) {
        const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity),
                              static_cast<double>(_lockedEntity)};
        SendWeaponFX(S, "DriverElectro.OnChangeLockedEntity", args);
    }
}

void DriverElectro::OnChangeLockedEntity(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    auto* w = p ? dynamic_cast<DriverElectro*>(p->GetCurWeapon()) : nullptr;
    if (!w) return;
    const auto e = WholeNumber<EntityHandle>(args[1].AsNumber(0));
    // An entity that this machine doesn't have is taken as no lock.
    w->_lockedEntity = e && S.E.entity->Exists(*e) ? *e : NoEntity;
}

Vec3 DriverElectro::GetLockedObjPos() const {
    if (_lockedEntity == NoEntity || !HasContext()) return {};
    GameContext& S = GameCtx(*this);
    const int root = S.E.mdl->GetJointIndex(_lockedEntity, "root");
    // Models without a root joint fall back to the entity's position. Otherwise the point is
    // pulled 0.3 back towards the shooter: a root at z 10, seen along +z, gives 9.7.
    if (root < 0) return S.E.entity->GetPosition(_lockedEntity);
    const CPlayer* owner = Owner();
    const Vec3 back = owner ? Scaled(owner->ForwardVector, -0.3) : Vec3{};
    return Plus(S.E.mdl->TransformPointByJoint(_lockedEntity, root, {}), back);
}

// Changes nothing itself; the lock, the state and the sounds end in FinishAltFireFX when the
// message is handled.
void DriverElectro::OnFinishAltFire(const std::string&) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity),
                          AmmoCount(*owner, "Electro")};
    SendWeaponFX(GameCtx(*this), "DriverElectro.FinishAltFireFX", args);
}

void DriverElectro::FinishAltFireFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    if (!p) return;
    SetAmmoCount(*p, "Electro", ReceivedCount(args[1]));
    auto* w = dynamic_cast<DriverElectro*>(p->GetCurWeapon());
    if (!w) return;
    w->_lockedEntity = NoEntity;
    w->_ActionState = "Idle";
    w->_altfire = false;
    // The lock and state are cleared for any player's weapon, but the stop sound and loops concern
    // only the local one.
    if (p != S.Player.get()) return;
    w->EnableFX(1);
    WeaponSnd2D(S, kName, "electro_stop");
    w->StopLoops();
}

// Sends no message: it drops the lock, the chained target, the loops and the effects on this
// weapon directly.
void DriverElectro::OnChangeWeapon() {
    _lockedEntity = NoEntity;
    _nearObj = {};
    StopLoops();
    EnableFX(0);
}

}  // namespace grim
