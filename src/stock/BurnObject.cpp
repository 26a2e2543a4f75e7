// The stock BurnObject: see BurnObject.h.
#include "stock/BurnObject.h"

namespace grim {

void BurnObject(CObject& obj) {
    // A flag field takes a flag without a refusal, so nothing is told; a warning without captures
    // also keeps a fire tick free of allocations.
    obj.SetField("_burning", true, [](const std::string&) {});
}

bool IsBurning(const CObject& obj) {
    return obj.GetField("_burning").Truthy();
}

}  // namespace grim
