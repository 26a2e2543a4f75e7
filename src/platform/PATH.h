// PATH: the engine's path finder over the level's waypoints.
#pragma once

#include "platform/Types.h"

namespace grim {

class PATH {
public:
    virtual ~PATH() = default;
    // Releases a path; an absent or released handle is ignored.
    virtual void Release(PathHandle p) = 0;
};

}  // namespace grim
