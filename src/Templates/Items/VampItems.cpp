// The vampire boss's blood, stone and earthquake: see VampItems.h.
#include "Templates/Items/VampItems.h"

#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Main/Definitions.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "stock/EarthQuake.h"

namespace grim {

// Gives the blood and the stone their sphere bodies, lets the stone strike once and break, and
// paces the shakes of the earthquake. The stone's `OnApply` also sets the slot for its contacts,
// and `OnContact` uses `_hit` to let one of them count. The earthquake does nothing until `Init`;
// then `_updates` counts the calls of `UpdateQuake`, and `_ended` stops it until another `Init`.
void VampBlood::OnApply(const CItem*) {
    if (!HasContext() || _Entity == NoEntity) return;
    PO_Create(BodyTypes::Sphere, Scale, ECollisionGroups::Missile);
}

void VampStone::DeclareFields(FieldList<VampStone>& f) {
    f.Add("Damage", &VampStone::Damage).Add("_hit", &VampStone::_hit);
}

void VampStone::OnApply(const CItem*) {
    if (!HasContext() || _Entity == NoEntity) return;
    PO_Create(BodyTypes::Sphere, Scale, ECollisionGroups::Missile);
    OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdOnCollision);
    WorkMaskChanged();
}

bool VampStone::OnContact(const CollisionReport& r) {
    if (_hit || !HasContext()) return true;
    CObject* owner = ObjOwner.get();
    if (owner && r.other != NoEntity && r.other == owner->_Entity) return true;
    // Carried in the hand, it touches nothing yet.
    if (owner && owner->IsActor() && static_cast<CActor*>(owner)->_objTakenToThrow == this) return true;
    // Set before the blow, so a contact that arises from it cannot strike again. A wall uses the
    // stone up as well, though nothing is damaged.
    _hit = true;
    GameContext& s = S();
    if (CObject* struck = r.other != NoEntity ? s.EntityToObject.Find(r.other) : nullptr;
        struck && struck != this && struck->TakesDamage()) {
        DamageCall blow;
        blow.damage = Damage;
        blow.attacker = owner;
        blow.attackType = AttackTypes::Stone;
        blow.at = r.at;
        struck->OnDamage(blow);
    }
    s.GObjects.ToKill(this);
    return true;
}

void TEarthquake::DeclareFields(FieldList<TEarthquake>& f) {
    f.Add("TimeOut", &TEarthquake::TimeOut)
        .Add("ShakeEvery", &TEarthquake::ShakeEvery)
        .Add("ShakeRange", &TEarthquake::ShakeRange)
        .Add("ShakeTime", &TEarthquake::ShakeTime)
        .Add("stones", &TEarthquake::stones)
        .Add("_updates", &TEarthquake::_updates)
        .Add("_inited", &TEarthquake::_inited)
        .Add("_ended", &TEarthquake::_ended);
}

void TEarthquake::Init(Vec3 at, CActor* boss, CObject* stonesObj, const Value& stonesGiven) {
    at_ = at;
    boss_ = Ref<CObject>(boss);
    stones = stonesObj ? Value(stonesObj->_Name) : stonesGiven;
    _updates = 0;
    _inited = true;
    _ended = false;
}

void TEarthquake::UpdateQuake() {
    if (!_inited || _ended) return;
    // Tested before the count, so the call that ends the quake shakes nothing. `TimeOut` is only
    // read here; whoever drives the quake has to lower it.
    if (TimeOut < 0) {
        _ended = true;
        return;
    }
    ++_updates;
    // With `ShakeEvery` at 10, calls 1, 11 and 21 shake, so the first is felt at once. The negated
    // comparison also turns away NaN and keeps the divisor above 0, and the cap of 1e6 keeps the
    // cast within an int.
    if (!HasContext() || !(ShakeEvery >= 1) || _updates % static_cast<int>(std::min(ShakeEvery, 1e6)) != 1) return;
    if (auto* quake = dynamic_cast<EarthQuake*>(GameCtx(*this).Game._EarthQuakeProc.get()))
        quake->Add(at_, ShakeTime, ShakeRange, std::nullopt, std::nullopt, 1.0);
}

}  // namespace grim
