// R3D of the headless engine: a screen of the driver's size, the field of view, the decal switch,
// and the sprites drawn in the current frame, recorded for tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "headless/CallText.h"
#include "platform/R3D.h"

namespace grim::headless {

class HeadlessRenderer final : public R3D {
public:
    // ---- the menus' video settings: recorded in order (Calls), the camera's field of view read
    // back, the hardware class and the screen modes set by tests ----
    double GetCameraFOV() const override { return fov_; }
    void SetContrastGammaAndBrightness(double contrast, double gamma, double brightness) override {
        calls_.push_back(CallText("SetContrastGammaAndBrightness", contrast, gamma, brightness));
    }
    void EnableShadows(int setting) override { calls_.push_back(CallText("EnableShadows", setting)); }
    void EnableBloom(bool on) override { calls_.push_back(CallText("EnableBloom", on)); }
    void EnableWarpEffects(bool on) override { calls_.push_back(CallText("EnableWarpEffects", on)); }
    void SetWaterQuality(int setting) override { calls_.push_back(CallText("SetWaterQuality", setting)); }
    void ApplyVideoSettings(const VideoSettings& v) override {
        video_ = v;
        calls_.push_back(CallText("ApplyVideoSettings", v.resolution, v.fullscreen, v.gamma, v.brightness, v.contrast,
                                  v.shadows, v.textureQuality, v.weatherEffects, v.viewWeaponModel, v.textureFiltering,
                                  v.dynamicLights, v.projectors, v.coronas, v.decals, v.decalsStay));
    }
    void SetTexFiltering() override { calls_.push_back(CallText("SetTexFiltering")); }
    int GetHWClass() const override { return hwClass_; }
    std::vector<std::string> GetAvailableResolutions() const override { return resolutions_; }
    void SetHWClass(int c) { hwClass_ = c; }
    void SetAvailableResolutions(std::vector<std::string> r) { resolutions_ = std::move(r); }
    const std::vector<std::string>& Calls() const { return calls_; }
    const std::optional<VideoSettings>& LastVideoSettings() const { return video_; }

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
    // The sprites drawn since the frame began (the first kMaxDrawn of them).
    const std::vector<Sprite>& Sprites() const { return sprites_; }
    void DrawSprite1DOF(const std::string& texture, Vec3 from, Vec3 to, double width, int r, int g, int b) override {
        if (strips_.size() < kMaxDrawn) strips_.push_back({texture, from, to, width, r, g, b});
    }
    struct Strip {
        std::string texture;
        Vec3 from, to;
        double width = 0;
        int r = 0, g = 0, b = 0;
    };
    // The stretched sprites drawn since the frame began (the first kMaxDrawn of them).
    const std::vector<Strip>& Strips() const { return strips_; }
    void BeginFrame() {
        sprites_.clear();
        strips_.clear();
    }
    bool IsFullscreen() const override { return fullscreen_; }
    void SetFullscreen(bool on) { fullscreen_ = on; }

    void SetScreenSize(int w, int h) { w_ = w, h_ = h; }
    double CameraFOV() const { return fov_; }
    bool DecalsKept() const { return keepDecals_; }

    // A frame keeps at most this many sprites and as many strips: a caller that draws without
    // frames (a test, a tool) cannot grow them without bound.
    static constexpr std::size_t kMaxDrawn = 4096;

private:
    int w_ = 1024, h_ = 768;
    double fps_ = 30;
    double fov_ = 90;
    bool keepDecals_ = false;
    std::vector<Sprite> sprites_;
    std::vector<Strip> strips_;
    bool fullscreen_ = false;
    std::vector<std::string> calls_;
    std::optional<VideoSettings> video_;
    int hwClass_ = 0;
    std::vector<std::string> resolutions_ = {"640x480", "800x600", "1024x768", "1280x1024"};
};

}  // namespace grim::headless
