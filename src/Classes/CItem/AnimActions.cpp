// CItem's idle actions: a model item whose template has `AnimActions` runs its "idle" list each
// time its looping idle animation starts over, from the item's per-frame tick.
#include "Classes/CItem/CItem.h"
#include "Main/GameContext.h"
#include "stock/Actions.h"

namespace grim {

void CItem::Tick(double delta) {
    if (TickSlot) TickSlot(*this, delta);
}

void CItem::AnimActionTick(double) {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& s = S();
    const double t = s.E.mdl->GetAnimTime(_Entity, _CurAnimIndex);
    // A stored time above the clock is the first call (9999) or a wrap of the loop.
    if (_curAnimTime > t) AddAction(s, sub_->idleActions);
    _curAnimTime = t;
}

}  // namespace grim
