// PATH of the headless engine.
#include "headless/HeadlessPaths.h"

namespace grim::headless {

void HeadlessPaths::Release(PathHandle p) {
    if (p != NoPath) released_.push_back(p);
}

}  // namespace grim::headless
