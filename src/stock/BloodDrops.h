// Blood drops: the one or two small "Blood.CItem" items that a bleeding body throws up from a
// point, shared by actors and gibbed items.
#pragma once

#include "stock/StockContext.h"

namespace grim {

// Nothing at a point that is not finite.
void BloodDrops(StockContext& ctx, Vec3 at);

}  // namespace grim
