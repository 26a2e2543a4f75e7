// The fairground's rotating grate.
#include "Templates/Items/LoonyPark_RotGrate.h"

#include "platform/Codes.h"
#include "stock/StockContext.h"

namespace grim {

void LoonyPark_RotGrate::OnCreateEntity() {
    if (!HasContext() || _Entity == NoEntity) return;
    BODY& body = *Ctx().E.body;
    // The damping is set before the ragdoll is switched off, ready for whatever sets it loose: 0.5
    // slows its travel, 0.9 its spin.
    body.SetRagdollLinearDamping(_Entity, 0.5);
    body.SetRagdollAngularDamping(_Entity, 0.9);
    body.EnableRagdoll(_Entity, false, ECollisionGroups::RagdollNonColliding);
}

}  // namespace grim
