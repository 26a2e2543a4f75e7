// R3D: the renderer's screen, field of view, decals and sprites.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace grim {

// The fifteen values of ApplyVideoSettings, in the renderer's order. `decalsStay` is read from a
// setting that nothing writes, so it arrives absent.
struct VideoSettings {
    std::string resolution;
    bool fullscreen = false;
    double gamma = 1, brightness = 0.5, contrast = 0.5;
    int shadows = 0, textureQuality = 0;
    bool weatherEffects = false, viewWeaponModel = true;
    std::string textureFiltering;
    int dynamicLights = 0;
    bool projectors = false, coronas = false, decals = false;
    std::optional<double> decalsStay;
};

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
    // Draws one sprite this frame stretched between two world points, turning about that line
    // only to face the camera, `width` across, in a colour (0..255 each).
    virtual void DrawSprite1DOF(const std::string& texture, Vec3 from, Vec3 to, double width, int r, int g, int b) = 0;
    virtual bool IsFullscreen() const = 0;
    // ---- the menus' video settings ----
    virtual double GetCameraFOV() const = 0;
    virtual void SetContrastGammaAndBrightness(double contrast, double gamma, double brightness) = 0;
    virtual void EnableShadows(int setting) = 0;
    virtual void EnableBloom(bool on) = 0;
    virtual void EnableWarpEffects(bool on) = 0;
    virtual void SetWaterQuality(int setting) = 0;
    // The video settings of the options screens, handed over whole.
    virtual void ApplyVideoSettings(const VideoSettings& v) = 0;
    virtual void SetTexFiltering() = 0;
    // R3DHWClass: 1 is GenericTnL, the weakest class of hardware.
    virtual int GetHWClass() const = 0;
    // The screen modes, as "1024x768".
    virtual std::vector<std::string> GetAvailableResolutions() const = 0;
};

}  // namespace grim
