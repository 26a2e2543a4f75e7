// R3D: the renderer's screen, field of view and decals.
#pragma once

namespace grim {

class R3D {
public:
    virtual ~R3D() = default;
    virtual void ScreenSize(int& w, int& h) const = 0;
    // Camera field of view in degrees.
    virtual void SetCameraFOV(double degrees) = 0;
    // Whether decals stay for good.
    virtual void KeepDecals(bool on) = 0;
    virtual bool IsFullscreen() const = 0;
};

}  // namespace grim
