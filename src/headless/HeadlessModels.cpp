// MDL of the headless engine: every model has every animation, at index 0.
#include "headless/HeadlessModels.h"

namespace grim::headless {

int HeadlessModels::SetAnim(EntityHandle e, const std::string& anim, bool loop) {
    auto* s = store_.Find(e);
    if (!s) return -1;
    s->anim = anim;
    s->animLoop = loop;
    return 0;
}

}  // namespace grim::headless
