// MiniGunRL's minigun: the start and end of a burst on the server and their effects on the
// machines that show them, the bullets' cadence each logic step, and a bullet's hit.
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/LogicSounds.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "stock/Burning.h"

namespace grim {

namespace {

Vec3 Times(Vec3 v, double k) {
    return {v.x * k, v.y * k, v.z * k};
}

// `v` turned by the unit quaternion `q`.
Vec3 RotateByQuat(const Quat& q, Vec3 v) {
    // t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    const Vec3 u{q.x, q.y, q.z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    // For a quarter turn about z, q is about (0, 0, 0.707) with w = 0.707. Turning (1, 0, 0) gives
    // t = (0, 1.414, 0) and c = (-1, 0, 0), so the result is (0, 1, 0).
    const Vec3 t = Times(cross(u, v), 2);
    const Vec3 c = cross(u, t);
    return {v.x + q.w * t.x + c.x, v.y + q.w * t.y + c.y, v.z + q.w * t.z + c.z};
}

// The distances of an object's bullet sound whose definition gives none (the object base's own).
constexpr double kHitSoundNear = 10, kHitSoundFar = 50;

// The actor of an entity whose sound definitions hold "SoundHitByBullet" with samples, and that
// definition.
struct BulletSound {
    // Both pointers are set or both are null, so a caller needs to test only def. They point into
    // live objects and are meant for use at once, not for keeping.
    const CActor* actor = nullptr;
    const SoundDefinition* def = nullptr;
};
BulletSound FindBulletSound(GameContext& S, EntityHandle e) {
    const auto* actor = e == NoEntity ? nullptr : dynamic_cast<const CActor*>(S.EntityToObject.Find(e));
    if (!actor || !actor->s_SubClass) return {};
    const auto& defs = actor->s_SubClass->SoundsDefinitions;
    const auto it = defs.find("SoundHitByBullet");
    // An empty sample list counts as no definition, because HitWallSFX picks an index from the
    // list's size.
    if (it == defs.end() || it->second.samples.empty()) return {};
    return {actor, &it->second};
}

}  // namespace

// Announces a burst but fires nothing itself: bullets come from OnUpdate once the action state is
// "AltFire", which StartAltFireFX sets for the local player.
void MiniGunRL::AltFire(bool) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const double count = AmmoCount(*owner, "MiniGun");
    if (count > 0) {
        PlayLogicSound(S, "FIRE", S.E.entity->GetPosition(owner->_Entity), 15, 30, owner);
        const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity), count};
        SendWeaponFX(S, "MiniGunRL.StartAltFireFX", args);
        return;
    }
    const Value args[] = {static_cast<double>(owner->_Entity), 2};
    SendWeaponFX(S, "MiniGunRL.OutOfAmmoFX", args);
    // With the default AltFireTimeout of 2 this is a pause of 10, longer than the gap between
    // bullets, so a held button does not repeat the empty sound at the bullets' rate.
    ShotTimeOut = 5 * Tunables().AltFireTimeout;
    _ActionState = "Idle";
    _altfire = false;
}

void MiniGunRL::StartAltFireFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    if (!p) return;
    SetAmmoCount(*p, "MiniGun", ReceivedCount(args[1]));
    auto* w = dynamic_cast<MiniGunRL*>(p->GetCurWeapon());
    if (w) {
        const MiniGunTunables& t = w->Tunables();
        // OnUpdate subtracts 1 before it compares with 0, so the first bullet leaves on the first
        // update of the burst.
        w->_ShotInterval = 0;
        // Holds the weapon for the minimum burst. With the defaults this is 2 * (5 - 1) = 8, the
        // distance between the first bullet and the fifth, which fall on updates 1, 3, 5, 7 and 9.
        w->ShotTimeOut = t.AltFireTimeout * (t.MinBurst - 1);
    }
    QuadSound(S, p->_Entity);
    // The count, the timing and the quad sound above concern any known player; the rotor sounds
    // and the animation belong only to the machine of the shooter.
    if (p != S.Player.get() || !w) return;
    // The barrels spin until the burst ends.
    if (SOUND2D* snd = S.E.sound2d) {
        for (const SoundHandle h : {w->_sndRotor, w->_sndRotor2}) {
            if (h == NoSound) continue;
            // A loop count of 0 repeats without end; FinishAltFireFX later sets it to 1 to let the
            // sound run out.
            snd->SetLoopCount(h, 0);
            snd->Play(h);
        }
        w->rotorsLooping_ = w->_sndRotor != NoSound || w->_sndRotor2 != NoSound;
    }
    w->SetAnim("cshot");
    w->_ActionState = "AltFire";
}

// Runs the cadence on each machine, but only the server or single game traces bullets and ends the
// burst. Other machines raise shotFX and count ammunition on their own until a received count
// replaces theirs.
void MiniGunRL::OnUpdate() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    // A prediction made at step 1000 is still awaited at step 1090 and dropped at 1091.
    if (AfterPrediction && S.Game.currentTime - _predictedAt > kPredictionTimeOut) {
        // The server never confirmed the predicted rocket: the next confirmed one shows again.
        AfterPrediction = false;
    }
    const MiniGunTunables& t = Tunables();
    if (_ActionState == "AltFire" && AmmoCount(*owner, "MiniGun") > 0) {
        _ShotInterval -= 1;
        if (_ShotInterval <= 0) {
            shotFX = true;
            if (!S.Game.NoAmmoLoss) SetAmmoCount(*owner, "MiniGun", AmmoCount(*owner, "MiniGun") - 1);
            // The interval is set afresh and not added to, so a fraction is not carried over: a
            // timeout of 2.5 gives one bullet every three updates, and 0 gives one every update.
            _ShotInterval = t.AltFireTimeout;
            if (S.IsServerOrSingle()) {
                ++BulletsFired;
                // The bullet is traced after its ammunition is taken but before the count is
                // tested, so the last one still hits before the burst ends.
                HitTest(nullptr);
                // Both may end the burst in one step; each sends its end, as the game always did.
                if (AmmoCount(*owner, "MiniGun") <= 0) {
                    SetAmmoCount(*owner, "MiniGun", 0);
                    OnFinishAltFire(_ActionState);
                }
                if (owner->_jammed) OnFinishAltFire(_ActionState);
            }
        }
        owner->State = 41;
    } else {
        owner->State = 4;
    }
}

void MiniGunRL::OnFinishAltFire(const std::string&) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity),
                          AmmoCount(*owner, "MiniGun")};
    // Only sends the end of the burst; the action state and _altfire are reset in FinishAltFireFX.
    SendWeaponFX(GameCtx(*this), "MiniGunRL.FinishAltFireFX", args);
}

void MiniGunRL::FinishAltFireFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    if (!p) return;
    // The sender's count replaces the local one, which removes any drift from this machine's own
    // cadence.
    SetAmmoCount(*p, "MiniGun", ReceivedCount(args[1]));
    CWeapon* cur = p->GetCurWeapon();
    // Done through the base class, so the reset also reaches a different weapon if the player has
    // changed over since the burst began.
    if (cur) {
        cur->_ActionState = "Idle";
        cur->_altfire = false;
    }
    auto* w = dynamic_cast<MiniGunRL*>(cur);
    if (p != S.Player.get() || !w) return;
    w->SetAnim("endshot", false);
    // For the local player "End" replaces the "Idle" set above; other players' weapons stay at
    // "Idle".
    w->_ActionState = "End";
    // The second rotor stops at once; the first ends after its current pass.
    if (SOUND2D* snd = S.E.sound2d) {
        if (w->_sndRotor2 != NoSound) snd->Stop(w->_sndRotor2);
        if (w->_sndRotor != NoSound) snd->SetLoopCount(w->_sndRotor, 1);
    }
    w->rotorsLooping_ = false;
    WeaponSndEnt(S, kName, "rotor_stop", w->_Entity);
}

void MiniGunRL::OutOfAmmoFX(GameContext& S, std::span<const Value> args) {
    OutOfAmmoSound(S, kName, args);
    // A refused shot ends a prediction that waits for the server's rocket.
    if (CPlayer* p = args.empty() ? nullptr : EffectPlayer(S, args[0])) {
        if (auto* w = dynamic_cast<MiniGunRL*>(p->GetCurWeapon())) w->AfterPrediction = false;
    }
}

// The parameter is ignored: the target is whatever the owner's trace meets within AltFireRange. A
// miss returns before any damage, effect or ricochet sound.
void MiniGunRL::HitTest(CObject*) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const MiniGunTunables& t = Tunables();
    const WORLD::TraceHit hit = owner->Trace(t.AltFireRange);
    if (!hit.hit || hit.entity == NoEntity) return;
    const bool single = S.Game.GMode == GModes::SingleGame;
    const Vec3 f = owner->ForwardVector;
    // Water is told apart only in the single game, and a bullet that meets it does no damage and
    // pushes nothing.
    if (single && S.E.impact->IsWater(hit.entity)) {
        HitWaterSFX(hit.point, hit.normal, f, hit.entity);
    } else {
        double damage = t.AltFireDamage;
        // Each bonus is rounded down by itself, so the order counts: the default 7 becomes 10.5,
        // then 10, and with quad 40, whereas one rounding at the end would give 42.
        if (owner->HasWeaponModifier) damage = std::floor(damage * 1.5);
        if (owner->HasQuad) damage = std::floor(damage * 4);
        CObject* obj = S.EntityToObject.Find(hit.entity);
        // OnDamage runs the object's own code, so the raw pointer is not used after that call; it
        // is taken again from this Ref, and the branches below allow for null.
        const Ref<CObject> target(obj);
        if (obj && obj->TakesDamage() && damage > 0) {
            ++Hits;
            obj->OnDamage({.damage = damage,
                           .attacker = owner,
                           .attackType = AttackTypes::MiniGun,
                           .at = hit.point,
                           .normal = hit.normal,
                           .body = 0});
        }
        obj = target.get();
        auto* actor = dynamic_cast<CActor*>(obj);
        auto* player = dynamic_cast<CPlayer*>(obj);
        if (obj && (actor || player)) {
            const double back = t.EnemyThrowBack * (owner->HasWeaponModifier ? 1.5 : 1);
            const double up = t.EnemyThrowUp;
            // A player can always be pushed; for an actor an unset _disableHits counts as false.
            const bool movable = actor ? !actor->NeverMove && !actor->_disableHits.value_or(false) : true;
            const double health = actor ? actor->Health : player->Health;
            // Health is read after OnDamage. An actor that is not movable is still pushed when
            // what it has left is no more than one bullet's damage: with 7 damage, 5 left passes
            // and 20 does not.
            if ((movable || health <= damage) && obj->_Entity != NoEntity) {
                // The modifier strengthens only the push along the shot. Firing level along x with
                // the defaults gives (10, 3, 0), or (15, 3, 0) with the modifier.
                S.E.impact->PO_Hit(obj->_Entity, hit.point, {f.x * back, f.y * back + up, f.z * back});
                // A body that fire can take (flesh) shows no bullet hole or chips.
                if (single && !CanBurning(*obj)) HitWallSFX(hit.entity, hit.point, hit.normal, f);
            }
            S.E.world->HitPhysicObject(hit.entity, hit.point, Times(f, 150));
        } else {
            S.E.world->HitPhysicObject(hit.entity, hit.point, Times(f, 150));
            if (single) HitWallSFX(hit.entity, hit.point, hit.normal, f);
        }
        // Reached for every hit that was not handled as water, whether or not an object was found
        // for the entity.
        S.E.impact->CheckStartGlass(hit.entity, hit.point, 0.1, Times(f, 50));
    }
    PlayLogicSound(S, "RICOCHET", hit.point, 8, 16, nullptr);
}

void MiniGunRL::HitWallSFX(EntityHandle e, Vec3 at, Vec3 normal, Vec3 forward) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // Steps back from the surface by the forward vector, so that the dust and the chip start on
    // the shooter's side; the decal and the sounds stay at the hit point itself.
    const Vec3 p{at.x - forward.x, at.y - forward.y, at.z - forward.z};
    if (e != NoEntity) S.E.impact->SpawnDecal(e, "bullethole", at, normal);
    const Quat r = QuatFromNormal(normal);
    const BulletSound own = FindBulletSound(S, e);
    // When this draw fails, the branch below makes a draw of its own, so an object with its own
    // sound may also give the plain wall sound or none. Without a definition no number is drawn
    // here.
    if (own.def && DrawWhole(S.Rng, 1, 100) < 50) {
        // The struck object's own sound of a bullet, at the hit point.
        const std::string& sample = own.def->samples[PickIndex(S.Rng, own.def->samples.size())];
        S.E.sound->Play3D(own.actor->SampleName(sample), at, own.def->dist1.value_or(kHitSoundNear),
                          own.def->dist2.value_or(kHitSoundFar));
    } else if (DrawWhole(S.Rng, 1, 100) < 50) {
        WeaponSnd3D(S, kName, "bullet_hit_wall", at);
        // The chip is tied to the wall sound: it can appear only on a hit that played it.
        if (S.Game.GMode == GModes::SingleGame && DrawWhole(S.Rng, 0, 2) == 1) {
            // A stone chip, thrown off the wall; no object of the registry, it dies soon.
            const Vec3 local{S.FRand(-60, 93), S.FRand(40, 60), S.FRand(-60, 93)};
            const Vec3 v = RotateByQuat(r, local);
            const double scale = DrawWhole(S.Rng, 0, 1) ? 1.4 : 0.7;
            const EntityHandle chip = S.E.entity->Create(ETypes::Mesh, "hainKamyk", "", scale);
            if (S.E.entity->Exists(chip) && Finite(v)) {
                S.E.entity->SetPosition(
                    chip, {p.x + S.FRand(-0.03, 0.03), p.y + S.FRand(-0.03, 0.03), p.z + S.FRand(-0.03, 0.03)});
                S.E.world->AddEntity(chip);
                S.E.entity->SetVelocity(chip, v);
                if (S.E.body) S.E.body->SetTimeToDie(chip, S.FRand(0.2, 0.3));
            }
        }
    }
    // Outside all the draws, so each call shows the dust even when no sound was chosen.
    S.AddPFX("HaingunHitWall", 0.25, p, r);
}

void MiniGunRL::HitWaterSFX(Vec3 at, Vec3 normal, Vec3 forward, EntityHandle) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // Passes the surface normal in place of a rotation, unlike the wall effect.
    S.AddPFX("HaingunHitWater", 0.3, {at.x - forward.x, at.y - forward.y, at.z - forward.z}, std::nullopt, normal);
    WeaponSnd3D(S, kName, "bullet_hit_water", at);
}

}  // namespace grim
