// The stock BurnObject: see BurnObject.h.
#include "stock/BurnObject.h"

namespace grim {

void BurnObject(CObject& obj) {
    obj.SetField("_burning", true);
}

bool IsBurning(const CObject& obj) {
    return obj.GetField("_burning").Truthy();
}

}  // namespace grim
