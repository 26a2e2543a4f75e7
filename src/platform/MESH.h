// MESH: the material calls on a mesh entity (an item's mesh or a part of its break): its detail,
// cube and normal maps. A texture name is the engine's; an empty one is no map.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

class MESH {
public:
    virtual ~MESH() = default;
    // The detail map, tiled tileU by tileV times over the mesh.
    virtual void SetDetailMap(EntityHandle e, const std::string& texture, double tileU, double tileV) = 0;
    virtual void SetCubeMap(EntityHandle e, const std::string& texture) = 0;
    virtual void SetNormalMap(EntityHandle e, const std::string& texture) = 0;
};

}  // namespace grim
