// The stock BindFX: a particle effect bound to a joint of an entity, so that it moves with it.
#pragma once

#include <optional>
#include <string>

#include "stock/StockContext.h"

namespace grim {

// Starts `effect` at `scale` on the entity's joint (by name; an empty name or one the model
// lacks binds it to the entity's origin) at `offset` in the joint's frame, turned by
// `childOffset` relative to the joint when given. The effect, or NoEntity when none was made.
EntityHandle BindFX(StockContext& ctx, EntityHandle parent, const std::string& effect, double scale,
                    const std::string& joint, Vec3 offset, std::optional<Vec3> childOffset);

}  // namespace grim
