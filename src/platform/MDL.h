// MDL: skinned models of entities: their animations.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

class MDL {
public:
    virtual ~MDL() = default;
    // Starts an animation of the entity's model; its index, negative when the model lacks it.
    virtual int SetAnim(EntityHandle e, const std::string& anim, bool loop) = 0;
};

}  // namespace grim
