// The rocket of the slot-4 weapon ("Rocket.CItem"): an item that flies by the velocity its
// launcher gives it (gravity off) and explodes at its first contact, through the world's
// explosion, with the strength, range and damage the launcher set. A rocket that meets nothing
// dies when its time to live runs out.
#pragma once

#include "Classes/CItem/CItem.h"

namespace grim {

class Rocket : public Derived<Rocket, CItem> {
public:
    static void DeclareFields(FieldList<Rocket>& f);
    static void DeclareHooks(HookList<Rocket>& h) {
        h.Add(&CItemHooks::OnApply, &Rocket::OnApply);
        h.Add(&CItemHooks::CustomOnCollision, &Rocket::OnContact);
    }
    // A body of its own, its contact reported to it, and no pick-up.
    void OnApply(const CItem* old);
    // Explodes at the first contact with anything but its owner; true: the base does no more.
    bool OnContact(const CollisionReport& r);
    // The explosion where the rocket stands, once; the rocket is then removed.
    void Explode();

    double ExplosionStrength = 0;
    double ExplosionRange = 0;
    double Damage = 0;
    // Whether a contact sets it off (the launchers' rockets all are).
    bool ExplodeOnCollision = true;
    bool _exploded = false;
};

}  // namespace grim
