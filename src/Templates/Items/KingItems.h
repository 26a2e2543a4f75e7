// The items that AlastorKing sends out: the parts of its wall of fire ("WallPart.CItem") and its
// fireballs ("KingFireball.CItem"). Both fly by the velocity the boss gives them, without gravity,
// and live for their data's `TimeToLive` steps.
#pragma once

#include "Classes/CItem/CItem.h"

namespace grim {

// A part of the wall of fire: it burns the player once when he comes within `BurnRange` of it,
// its owner (the boss) named as the attacker.
class WallPart : public Derived<WallPart, CItem> {
public:
    static void DeclareFields(FieldList<WallPart>& f);
    static void DeclareHooks(HookList<WallPart>& h) {
        h.Add(&CItemHooks::OnApply, &WallPart::OnApply).Add(&CItemHooks::OnUpdate, &WallPart::OnUpdate);
    }
    void OnApply(const CItem* old);
    void OnUpdate();

    double Damage = 0;
    double BurnRange = 2;
    bool _burnt = false;
};

// A fireball: it floats (its starting speed dying away) while `_enabled` is false; released, it
// homes on `_target` at `Speed` units a second, turning at most `TurnRate` radians a second, and
// bursts within `BurstRange` of it, at its first contact or at the end of its life, with the
// owner as the attacker.
class KingFireball : public Derived<KingFireball, CItem> {
public:
    static void DeclareFields(FieldList<KingFireball>& f);
    static void DeclareHooks(HookList<KingFireball>& h) {
        h.Add(&CItemHooks::OnApply, &KingFireball::OnApply)
            .Add(&CItemHooks::OnUpdate, &KingFireball::OnUpdate)
            .Add(&CItemHooks::CustomOnCollision, &KingFireball::OnContact);
    }
    void OnApply(const CItem* old);
    void OnUpdate();
    bool OnContact(const CollisionReport& r);
    void Burst();

    bool _enabled = false;
    Ref<CObject> _target;
    double _rot = 0, randomizeTargetPos = 0, _lastAngle = 0, _lastPitch = 0;
    Vec3 _velInitial;
    double Speed = 18, TurnRate = 2.5, BurstRange = 1.5;
    double ExplosionStrength = 0, ExplosionRange = 0, Damage = 0;
    bool _burst = false;
};

}  // namespace grim
