/*
 * Refuses objects without an entity, killed ones and those flagged `_frozen`.
 */
#include "stock/Burning.h"

#include "stock/CObject.h"

namespace grim {

bool CanBurning(const CObject& obj) {
    if (obj._Entity == NoEntity || obj.Killed()) return false;
    return !obj.GetField("_frozen").Truthy();
}

}  // namespace grim
