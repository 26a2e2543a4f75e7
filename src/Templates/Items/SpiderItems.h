// The spider's fireball ("SpiderFireball.CItem"): a rocket that the spider charges in its jaw.
// Hit while the spider holds it, it tells the spider (`FireBallHit`, the stun) and bursts at
// the jaw with damage of the attack type Tank, the one blow that ends an armour phase. Thrown,
// it flies and bursts at its first contact as a rocket does.
#pragma once

#include "Templates/Items/Rocket.h"

namespace grim {

class SpiderFireball : public Derived<SpiderFireball, Rocket> {
public:
    static void DeclareFields(FieldList<SpiderFireball>& f);
    static void DeclareHooks(HookList<SpiderFireball>& h) {
        h.Add(&CItemHooks::CustomOnDamage, &SpiderFireball::OnHit);
        h.Add(&CItemHooks::CustomOnCollision, &SpiderFireball::OnTouch);
    }
    // Whether its owner holds it in the jaw now.
    bool Held() const;
    // Held: the stun and the burst, and the hit is spent (true). Loose: the item's own damage.
    bool OnHit(const DamageCall& hit);
    // Held, contacts set nothing off; loose, it bursts as a rocket.
    bool OnTouch(const CollisionReport& r);
    // The burst at the jaw, once: a Tank explosion with no attacker; the fireball is removed.
    void Burst();

    double TankStrength = 50;
    double TankRange = 10;
    double TankDamage = 60;
};

}  // namespace grim
