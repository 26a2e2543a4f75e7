// R3D of the headless engine: a screen of the driver's size, the field of view, the decal switch.
#pragma once

#include "platform/R3D.h"

namespace grim::headless {

class HeadlessRenderer final : public R3D {
public:
    void ScreenSize(int& w, int& h) const override;
    void SetCameraFOV(double degrees) override;
    void KeepDecals(bool on) override;
    bool IsFullscreen() const override { return fullscreen_; }
    void SetFullscreen(bool on) { fullscreen_ = on; }

    void SetScreenSize(int w, int h) { w_ = w, h_ = h; }
    double CameraFOV() const { return fov_; }
    bool DecalsKept() const { return keepDecals_; }

private:
    int w_ = 1024, h_ = 768;
    double fov_ = 90;
    bool keepDecals_ = false;
    bool fullscreen_ = false;
};

}  // namespace grim::headless
