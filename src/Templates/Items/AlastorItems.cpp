// The tower boss's stand-in items: see AlastorItems.h.
#include "Templates/Items/AlastorItems.h"

#include "stock/StockContext.h"

namespace grim {

// Exposes a statue's effect placement and handle as named fields, and on death releases that
// effect and hides the model.
void MonkStatue::DeclareFields(FieldList<MonkStatue>& f) {
    f.Custom("particleQ",
             [](const MonkStatue& m) {
                 return Value::List(
                     {Value(m.particleQ.w), Value(m.particleQ.x), Value(m.particleQ.y), Value(m.particleQ.z)});
             })
        .Add("particleP", &MonkStatue::particleP)
        .Custom("_pffx", [](const MonkStatue& m) {
            return m._pffx == NoEntity ? Value() : Value(static_cast<double>(m._pffx));
        });
}

void MonkStatue::CustomOnDeath(Vec3) {
    if (!HasContext()) return;
    ENTITY& ent = *Ctx().E.entity;
    ent.Release(_pffx);
    // Clearing the handle after the release makes the _pffx field read as an empty Value instead
    // of a dead handle.
    _pffx = NoEntity;
    if (_Entity != NoEntity) ent.EnableDraw(_Entity, false);
}

}  // namespace grim
