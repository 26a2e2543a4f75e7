// PHYSICS of the headless engine.
#include "headless/HeadlessPhysics.h"

namespace grim::headless {

void HeadlessPhysics::WarmUp(int steps) { warmUps_.push_back(steps); }

}  // namespace grim::headless
