// STRIPS: the renderer's sprite strips (a ribbon of one material through a list of points, drawn
// in the frame it is rendered) and its dynamic point lights, as the renderer's `Spr_...` calls and
// the light library take them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace grim {

// A sprite strip being built; 0 is "no strip". A handle is never handed out twice.
using StripHandle = std::uint64_t;
inline constexpr StripHandle NoStrip = 0;
// A dynamic light; 0 is "no light".
using LightHandle = std::uint64_t;
inline constexpr LightHandle NoLight = 0;

class STRIPS {
public:
    virtual ~STRIPS() = default;
    // A new strip of a width in metres, a packed colour (0xRRGGBB), a material and a drawing mode.
    virtual StripHandle Spr_Create(double width, std::uint32_t color, const std::string& material, int mode) = 0;
    virtual void Spr_AddPoint(StripHandle s, Vec3 p) = 0;
    // Draws the strip this frame and lets go of it; its handle is no longer valid.
    virtual void Spr_Render(StripHandle s) = 0;

    // ---- lights ----
    // A light at a point of a colour (0..255 each) with three further set-up values.
    virtual LightHandle CreateLight(Vec3 at, int r, int g, int b, double a1, double a2, double a3) = 0;
    // Its kind, colour with alpha, three flags, intensity and name.
    virtual void Setup(LightHandle l, int kind, int r, int g, int b, int a, double f1, double f2, double f3,
                       double intensity, const std::string& name) = 0;
    virtual void SetFalloff(LightHandle l, double nearRange, double farRange) = 0;
    virtual void SetLightPosition(LightHandle l, Vec3 at) = 0;
    // A released or unknown light does nothing.
    virtual void ReleaseLight(LightHandle l) = 0;
};

}  // namespace grim
