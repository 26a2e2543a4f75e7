// CItem's collision handler: damage given once to what the item hits, the kill on the first
// collision, the break by impact, and the impact and contact sounds with their pauses.
#include <algorithm>
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Main/GameContext.h"

namespace grim {

// Turns contact reports into damage, breaks and sounds. A report passes through OnCollisionSlot,
// so an item with an empty slot ignores contacts. In StdOnCollision the template's hook may
// swallow the report before the steps that follow, and Killed() is tested again after the break
// because OnDamage can kill the item. Impact and contact sounds share one handle and one pause in
// PausedSound, so either can hold back the other. StdCreak works apart from contacts, with its own
// handle and delay.
void CItem::OnCollision(const CollisionReport& r) {
    if (OnCollisionSlot) OnCollisionSlot(*this, r);
}

void CItem::StdOnCollision(const CollisionReport& r) {
    if (!HasContext() || Killed()) return;
    GameContext& s = S();
    CObject* o = s.EntityToObject.Find(r.other);
    if (auto h = ItemHooks().CustomOnCollision; h && h(*this, r)) return;
    if (_giveDamageOnCollision) {
        const double damage = *_giveDamageOnCollision * s.FRand(0.8, 1.1);
        // Cleared first: only the first collision deals it, whatever the damage sets off.
        _giveDamageOnCollision.reset();
        if (o && o != this && o->TakesDamage()) o->OnDamage({.damage = damage, .attacker = ObjOwner.get()});
        o = s.EntityToObject.Find(r.other);
    }
    if (killOnCollision) {
        if (_Entity != NoEntity) s.E.bodies->EnableCollisions(_Entity, false, 0, 0);
        // Two more than the health left, so one hit is enough; OnDamage still drops it for an
        // immortal item.
        OnDamage({.damage = Health + 2});
        return;
    }
    if (Destroy && Destroy->MinSpeedOnCollision) {
        const double m = *Destroy->MinSpeedOnCollision;
        const double vl = r.relSpeed * s.E.inp->GetTimeMultiplier();
        if (_onCollsionDestroy) {
            Destroy->_Strength.reset();
            OnDamage({.damage = Health + 1,
                      .attacker = this,
                      .attackType = AttackTypes::ItemCollision,
                      .at = r.at,
                      .normal = r.normal});
        } else if (m > 0 && vl >= m) {
            // A minimum of 0 or less means no break by impact (and no division by it).
            const double part = std::clamp((vl - m) / m, 0.1, 1.0);
            // Passing the item itself as attacker keeps this value, since OnDamage clears it for
            // other attackers. With m 10 and Strength 300, vl 15 gives 150, vl 10 gives the floor
            // of 30, and 20 or more gives the full 300.
            Destroy->_Strength = Destroy->Strength * part;
            OnDamage({.damage = vl * 0.3, .attacker = this, .attackType = AttackTypes::ItemCollision});
        }
        if (Killed()) return;
        if (m > 0 && std::isfinite(vl)) ImpactSound(r, vl, m);
    }
    if (CollisionDetect && !Killed()) {
        const CollisionDetectRecord& c = *CollisionDetect;
        // A MinStren of 5 needs a downward speed above 1; enableShuffle accepts any direction.
        const bool falling = r.relVelocity.y < -(c.MinStren * 0.2) || c.enableShuffle;
        if (falling && (!c.myVelocityMustBeGreater || r.ownSpeed > r.otherSpeed))
            PausedSound("collisiondetect", r.at, {});
    }
}

void CItem::ImpactSound(const CollisionReport& r, double vl, double m) {
    GameContext& s = S();
    const CObject* o = s.EntityToObject.Find(r.other);
    // A player pushing the item makes no sound until the push is hard enough to break it.
    if (o && o->_Class == "CPlayer" && r.otherSpeed > r.ownSpeed && vl < m) return;
    if (Health <= 0 || !HasSound("SoundImpact")) return;
    // Drops contacts on nearly level ground with little vertical speed, such as sliding or
    // resting.
    if (!(std::abs(r.relVelocity.y) > m * 0.1 || r.normal.y < 0.9)) return;
    const double full = m * 0.7;
    // With m 10, full is 7: vl 3.5 gives 55, and the volume nears 10 as vl nears 0.
    const double volume = vl >= full ? 100 : 100 - (full - vl) / full * 90;
    PausedSound("SoundImpact", r.at, volume);
}

void CItem::PausedSound(const std::string& name, Vec3 at, std::optional<double> volume) {
    GameContext& s = S();
    const int now = s.Game.currentTime;
    // The field holds the step of the last sound, not a length. A minimum delay of 0.5 is 15
    // steps, so the pause ends on the 16th.
    if (_lastPlayedImpactSoundDelay && SoundImpactMinDelay &&
        *_lastPlayedImpactSoundDelay + *SoundImpactMinDelay * 30 < now)
        _lastPlayedImpactSoundDelay.reset();
    if (_lastPlayedImpactSoundDelay) return;
    if (_lastPlayedImpactSound != NoSound && s.E.sound->IsPlaying(_lastPlayedImpactSound)) return;
    _lastPlayedImpactSound = Snd3D(name, at);
    if (volume && _lastPlayedImpactSound != NoSound) s.E.sound->SetVolume(_lastPlayedImpactSound, *volume, 0);
    if (SoundImpactMinDelay) _lastPlayedImpactSoundDelay = now;
}

void CItem::StdCreak() {
    if (_gibbed || !HasContext() || _Entity == NoEntity) return;
    GameContext& s = S();
    if (_soundSample != NoSound && s.E.sound->IsPlaying(_soundSample)) return;
    // Reached only once the last creak has stopped playing, so the quiet time counts from its end.
    // A delay of 0.5 blocks two calls and lets the third through.
    if (_delayCreak) {
        *_delayCreak -= 0.2;
        if (*_delayCreak > 0) return;
        _delayCreak.reset();
    }
    _soundSample = NoSound;
    const Table* creak = RagdollCreakSound.AsTable();
    if (!creak) return;
    const BODIES::JointVelocities v = s.E.bodies->GetVelocitiesFromJoint(_Entity, _j);
    const double length = creak->Get("angular").Truthy() ? v.angularLength : v.linearLength;
    const Value& minVel = creak->Get("minVel");
    // Without a numeric minVel the joint stays silent.
    if (!minVel.IsNumber() || !(length > minVel.AsNumber())) return;
    _soundSample = Snd3D("CreakSound", s.E.mdl->GetJointPos(_Entity, _j));
    const Value& quiet = creak->Get("minDelayBetweenSounds");
    if (quiet.IsNumber() && std::isfinite(quiet.AsNumber())) _delayCreak = quiet.AsNumber();
}

}  // namespace grim
