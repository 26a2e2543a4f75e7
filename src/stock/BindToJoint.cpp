// The bind-to-joint process.
#include "stock/BindToJoint.h"

#include "stock/StockContext.h"

namespace grim {

// The joint is looked up once, here; without a context it stays -1, and Tick2 never resolves the
// name again.
void PBindToJoint::New(EntityHandle carried, EntityHandle carrier, const std::string& joint, Vec3 offset) {
    carried_ = carried;
    carrier_ = carrier;
    offset_ = offset;
    joint_ = HasContext() ? Ctx().E.mdl->GetJointIndex(carrier, joint) : -1;
}

void PBindToJoint::Tick2(double) {
    if (!HasContext()) return;
    ENTITY& ent = *Ctx().E.entity;
    // With either entity gone, the process marks itself for killing and returns before the
    // transform.
    if (!ent.Exists(carried_) || !ent.Exists(carrier_)) {
        Ctx().GObjects.ToKill(this);
        return;
    }
    ent.SetPosition(carried_, Ctx().E.mdl->TransformPointByJoint(carrier_, joint_, offset_));
}

}  // namespace grim
