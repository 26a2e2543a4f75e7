// R3D: the renderer's screen, field of view, decals and sprites.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

class R3D {
public:
    virtual ~R3D() = default;
    virtual void ScreenSize(int& w, int& h) const = 0;
    // The frames drawn per second.
    virtual double GetFPS() const = 0;
    // Camera field of view in degrees.
    virtual void SetCameraFOV(double degrees) = 0;
    // Whether decals stay for good.
    virtual void KeepDecals(bool on) = 0;
    // Draws one camera-facing sprite of a texture this frame: centred on a world point, `size`
    // across, turned by `rotation` radians in the screen's plane, in a colour (0..255 each).
    virtual void DrawSprite(const std::string& texture, Vec3 at, double size, double rotation, int r, int g, int b,
                            int a) = 0;
    virtual bool IsFullscreen() const = 0;
};

}  // namespace grim
