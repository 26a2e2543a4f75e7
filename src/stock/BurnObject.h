// The stock BurnObject: sets an object burning. Here it records the object's burning flag
// (`_burning`, a field of its own or of its bag); what a burning object shows is the engine's.
#pragma once

#include "stock/CObject.h"

namespace grim {

void BurnObject(CObject& obj);
// Whether BurnObject has set the object burning.
bool IsBurning(const CObject& obj);

}  // namespace grim
