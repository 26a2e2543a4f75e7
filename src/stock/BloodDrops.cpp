// Blood drops.
#include "stock/BloodDrops.h"

#include <cmath>

#include "stock/CObject.h"

namespace grim {

void BloodDrops(StockContext& ctx, Vec3 at) {
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return;
    // An even choice: a draw of 0.3 gives one drop, 0.7 gives two.
    const int drops = ctx.FRand(0, 1) < 0.5 ? 1 : 2;
    for (int i = 0; i < drops; ++i) {
        CObject* drop = ctx.AddObject("Blood.CItem", 0.1, at, {}, true);
        // Braces fix the draw order x, y, z, and the draws happen even when no drop was made.
        const Vec3 v{ctx.FRand(-3, 3), ctx.FRand(3, 4), ctx.FRand(-3, 3)};
        if (drop && drop->_Entity != NoEntity) ctx.E.entity->SetVelocity(drop->_Entity, v);
    }
}

}  // namespace grim
