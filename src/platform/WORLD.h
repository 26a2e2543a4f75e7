// WORLD: the level world and its membership of entities.
#pragma once

#include "platform/Types.h"

namespace grim {

class WORLD {
public:
    virtual ~WORLD() = default;
    virtual void AddEntity(EntityHandle e) = 0;
    virtual void RemoveEntity(EntityHandle e) = 0;
    virtual bool IsInWorld(EntityHandle e) const = 0;
};

}  // namespace grim
