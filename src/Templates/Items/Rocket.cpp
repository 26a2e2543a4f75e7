// The slot-4 weapon's rocket: see Rocket.h.
#include "Templates/Items/Rocket.h"

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "stock/Explosion.h"

namespace grim {

// Gives a rocket its body, sorts its contacts and turns one of them into an explosion. `OnApply`
// makes the body and sets the collision slot; `OnContact` swallows the contacts that do not count
// and passes the one that does to `Explode`, which does the damage and the effects and hands the
// rocket to `ToKill`. Both share `_exploded`: once it is set, later contacts are swallowed and
// another `Explode` returns at once.
void Rocket::DeclareFields(FieldList<Rocket>& f) {
    f.Add("ExplosionStrength", &Rocket::ExplosionStrength)
        .Add("ExplosionRange", &Rocket::ExplosionRange)
        .Add("Damage", &Rocket::Damage)
        .Add("ExplodeOnCollision", &Rocket::ExplodeOnCollision)
        .Add("_exploded", &Rocket::_exploded);
}

void Rocket::OnApply(const CItem*) {
    if (!HasContext() || _Entity == NoEntity) return;
    PO_Create(BodyTypes::Sphere, Scale, ECollisionGroups::Missile);
    S().E.entity->PO_EnableGravity(_Entity, false);
    // Its contacts come to it through the base's handler, whatever the data set.
    OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdOnCollision);
    WorkMaskChanged();
}

bool Rocket::OnContact(const CollisionReport& r) {
    if (_exploded || !HasContext()) return true;
    // With `ExplodeOnCollision` off, false hands the contact back to the base.
    if (!ExplodeOnCollision) return false;
    const CObject* owner = ObjOwner.get();
    // The owner's contact is swallowed without setting `_exploded`, so the rocket can still go off
    // on the next thing it meets.
    if (owner && r.other != NoEntity && r.other == owner->_Entity) return true;
    const CObject* struck = r.other != NoEntity ? S().EntityToObject.Find(r.other) : nullptr;
    // Counts direct strikes only: a wall, or a victim caught merely by the blast, adds nothing to
    // `Hits`.
    if (const auto* p = dynamic_cast<const CPlayer*>(owner); p && struck && struck->TakesDamage()) {
        auto it = p->Weapons.find(4);
        if (auto* launcher = it == p->Weapons.end() ? nullptr : dynamic_cast<MiniGunRL*>(it->second.get()))
            ++launcher->Hits;
    }
    Explode();
    return true;
}

void Rocket::Explode() {
    if (_exploded || !HasContext() || _Entity == NoEntity) return;
    // Set before the blast, so a contact that comes back during it cannot start a second one.
    _exploded = true;
    GameContext& s = S();
    const Vec3 at = s.E.entity->GetPosition(_Entity);
    // Stays empty without an owner, and for an owner other than a player outside a single game.
    std::optional<double> by;
    if (const auto* p = dynamic_cast<const CPlayer*>(ObjOwner.get())) {
        // The world reports the attacker as an entity in a single game, as a client id elsewhere.
        by = s.Game.GMode == GModes::SingleGame ? static_cast<double>(p->_Entity) : static_cast<double>(p->ClientID);
    } else if (const CObject* o = ObjOwner.get(); o && s.Game.GMode == GModes::SingleGame) {
        by = static_cast<double>(o->_Entity);
    }
    const bool finite = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
    // A position that is not finite loses the blast, the effect and the sound, but the rocket is
    // still removed.
    if (finite) {
        Explosion2(s, at, ExplosionStrength, ExplosionRange, by, AttackTypes::Rocket, Damage);
        s.AddPFX("FX_rexplode", 1, at);
        Snd3D("SoundExplode", at);
    }
    s.E.entity->SetVelocity(_Entity, {});
    s.GObjects.ToKill(this);
}

}  // namespace grim
