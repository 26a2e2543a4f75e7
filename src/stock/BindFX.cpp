// The stock BindFX.
#include "stock/BindFX.h"

#include <cmath>

#include "stock/Kit.h"

namespace grim {

// Creates a particle effect at its parent's position, then registers it as a child and sets its
// offset. A missing parent or an offset that is not finite is refused before anything is created.
EntityHandle BindFX(StockContext& ctx, EntityHandle parent, const std::string& effect, double scale,
                    const std::string& joint, Vec3 offset, std::optional<Vec3> childOffset) {
    if (!ctx.E.entity->Exists(parent) || !Finite(offset) || (childOffset && !Finite(*childOffset))) return NoEntity;
    const EntityHandle fx = ctx.AddPFX(effect, scale, ctx.E.entity->GetPosition(parent));
    if (fx == NoEntity) return NoEntity;
    // -1 stands for no joint; the model is not asked.
    const int index = joint.empty() ? -1 : ctx.E.mdl->GetJointIndex(parent, joint);
    ctx.E.entity->RegisterChild(parent, fx, false, index);
    ctx.E.particle->SetParentOffset(fx, offset, JointId{index, joint}, childOffset);
    return fx;
}

}  // namespace grim
