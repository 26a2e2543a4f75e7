// The spider's fireball: see SpiderItems.h.
#include "Templates/Items/SpiderItems.h"

#include <cmath>

#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/Panzer_Spider/Panzer_Spider.h"
#include "stock/Explosion.h"

namespace grim {

// Gives the fireball two ways to end, chosen by `Held`. In the jaw a hit leads to `Burst` and
// contacts are swallowed; loose, a hit is left to the base and a contact goes on to the rocket's
// `OnContact`. Both ends test and set the inherited `_exploded`, so only one of them can happen.
void SpiderFireball::DeclareFields(FieldList<SpiderFireball>& f) {
    f.Add("TankStrength", &SpiderFireball::TankStrength)
        .Add("TankRange", &SpiderFireball::TankRange)
        .Add("TankDamage", &SpiderFireball::TankDamage);
}

bool SpiderFireball::Held() const {
    const auto* owner = dynamic_cast<const Panzer_Spider*>(ObjOwner.get());
    // An owner alone is not enough: its `_objTakenToThrow` must still be this fireball.
    return owner && owner->_objTakenToThrow.get() == this;
}

bool SpiderFireball::OnHit(const DamageCall&) {
    if (_exploded || !Held()) return false;
    // The plain cast relies on `Held` having just proved the owner's type.
    auto* owner = static_cast<Panzer_Spider*>(ObjOwner.get());
    owner->FireBallHit();
    Burst();
    return true;
}

bool SpiderFireball::OnTouch(const CollisionReport& r) {
    if (Held()) return true;
    return OnContact(r);
}

void SpiderFireball::Burst() {
    if (_exploded || !HasContext() || _Entity == NoEntity) return;
    _exploded = true;
    GameContext& s = S();
    const Vec3 at = s.E.entity->GetPosition(_Entity);
    if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) {
        Explosion2(s, at, TankStrength, TankRange, std::nullopt, AttackTypes::Tank, TankDamage);
        s.AddPFX("FX_rexplode", 1, at);
        Snd3D("SoundExplode", at);
    }
    s.GObjects.ToKill(this);
}

}  // namespace grim
