// MPSTATS of the headless engine.
#include "headless/HeadlessScores.h"

namespace grim::headless {

void HeadlessScores::ClearAll() { ++clears_; }
void HeadlessScores::Hide() { shown_ = false; }

}  // namespace grim::headless
