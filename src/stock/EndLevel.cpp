// The stock end-of-level process: see EndLevel.h.
#include "stock/EndLevel.h"

#include "Main/Game/Game.h"
#include "Main/GameContext.h"

namespace grim {

void EndLevel::DeclareFields(FieldList<EndLevel>& f) {
    f.Add("_ended", &EndLevel::_ended);
}

void EndLevel::Tick(double) {
    if (_ended || !HasContext()) return;
    // Without a context this is not reached, so a later tick can still end the level.
    _ended = true;
    GameContext& S = GameCtx(*this);
    // Raised before UpdateLevelStats, which therefore runs with it set.
    S.Game.EndOfLevelActive = true;
    S.Game.UpdateLevelStats();
    S.GObjects.ToKill(this);
}

}  // namespace grim
