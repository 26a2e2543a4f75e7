// R3D of the headless engine: a screen of the driver's size, the field of view, the decal switch,
// and the sprites drawn in the current frame, recorded for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/R3D.h"

namespace grim::headless {

class HeadlessRenderer final : public R3D {
public:
    void ScreenSize(int& w, int& h) const override;
    double GetFPS() const override { return fps_; }
    void SetFPS(double fps) { fps_ = fps; }
    void SetCameraFOV(double degrees) override;
    void KeepDecals(bool on) override;
    void DrawSprite(const std::string& texture, Vec3 at, double size, double rotation, int r, int g, int b,
                    int a) override;

    struct Sprite {
        std::string texture;
        Vec3 at;
        double size = 0, rotation = 0;
        int r = 0, g = 0, b = 0, a = 0;
    };
    // The sprites drawn since the frame began.
    const std::vector<Sprite>& Sprites() const { return sprites_; }
    void BeginFrame() { sprites_.clear(); }
    bool IsFullscreen() const override { return fullscreen_; }
    void SetFullscreen(bool on) { fullscreen_ = on; }

    void SetScreenSize(int w, int h) { w_ = w, h_ = h; }
    double CameraFOV() const { return fov_; }
    bool DecalsKept() const { return keepDecals_; }

private:
    int w_ = 1024, h_ = 768;
    double fps_ = 30;
    double fov_ = 90;
    bool keepDecals_ = false;
    std::vector<Sprite> sprites_;
    bool fullscreen_ = false;
};

}  // namespace grim::headless
