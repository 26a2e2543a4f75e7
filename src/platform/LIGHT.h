// LIGHT: the engine's light entities (made by ENTITY's Create with the kind Light). The meaning
// of each number lies in the engine; the layer passes fixed values.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace grim {

class LIGHT {
public:
    virtual ~LIGHT() = default;
    // The light's kind, packed colour (R3D's RGBA) and four engine parameters.
    virtual void Setup(EntityHandle light, int kind, std::uint32_t color, double a, double b, double c, double d) = 0;
    virtual void SetFalloff(EntityHandle light, int kind, double nearDistance, double farDistance) = 0;
    virtual void SetDynamicFlag(EntityHandle light, bool on) = 0;
    // The light's brightness: 0 puts it out, its level data's intensity brings it back.
    virtual void SetIntensity(EntityHandle light, double value) = 0;
};

}  // namespace grim
