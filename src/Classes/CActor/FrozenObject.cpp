// The frozen-object process.
#include "Classes/CActor/FrozenObject.h"

#include <cmath>

#include "stock/StockContext.h"

namespace grim {

// A non-finite duration counts as 0, so the first Update thaws the actor.
FrozenObject::FrozenObject(CActor& target, double seconds, double fadeIn, double fadeOut)
    : Target(&target), TimeLeft(std::isfinite(seconds) ? seconds : 0), FadeInTime(fadeIn), FadeOutTime(fadeOut) {
    _Class = "CProcess";
}

void FrozenObject::Apply() {
    CActor* a = Target.get();
    if (!a || !a->HasContext()) return;
    // Set before the entity test, so an actor without an entity is frozen too, just without the
    // look.
    a->_frozen = true;
    if (a->_Entity == NoEntity) return;
    a->Ctx().E.mdl->SetMaterial(a->_Entity, "palskinned_freeze");
    const EntityHandle mist = a->Ctx().AddPFX("FrozenMist", 0.5, a->Pos);
    if (mist != NoEntity) a->_pfxWhenFrozen.push_back(mist);
}

void FrozenObject::Update() {
    CActor* a = Target.get();
    // Each call counts as a thirtieth of a second, so one second lasts about 30 calls. A vanished
    // target ends the process early.
    TimeLeft -= 1.0 / 30;
    if (a && TimeLeft > 0) return;
    if (a) Thaw(*a);
    if (HasContext()) Ctx().GObjects.ToKill(this);
}

void FrozenObject::Thaw(CActor& a) {
    a._frozen.reset();
    if (!a.HasContext()) return;
    for (EntityHandle fx : a._pfxWhenFrozen) a.Ctx().E.entity->Release(fx);
    a._pfxWhenFrozen.clear();
    // A gibbed actor's material is left alone.
    if (a._Entity != NoEntity && !a._gibbed.value_or(false)) a.Ctx().E.mdl->SetMaterial(a._Entity, "");
}

}  // namespace grim
