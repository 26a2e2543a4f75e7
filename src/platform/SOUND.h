// SOUND: the listener and one-shot sounds.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

class SOUND {
public:
    virtual ~SOUND() = default;
    virtual void SetPlayerPos(Vec3 p) = 0;
    virtual void SetPlayerOrientation(Vec3 forward) = 0;
    // A non-positional sound at a volume of 0 to 100; `once` plays it without looping.
    virtual void Play2D(const std::string& name, double volume, bool once) = 0;
    virtual void Play3D(const std::string& name, Vec3 at, double dist1, double dist2) = 0;
};

}  // namespace grim
