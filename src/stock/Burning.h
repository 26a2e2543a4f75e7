// The stock burning test: whether fire can take hold of an object.
#pragma once

namespace grim {

class CObject;

// True when fire can take hold of `obj`: it has an entity in the world, the registry has not
// killed it, and it is not frozen (`_frozen`, kept by the freezing process). An object that burns
// already still can (a loaded game lights it again).
bool CanBurning(const CObject& obj);

}  // namespace grim
