// BILLBOARD: billboard entities set up as halos (coronas), and the renderer's sprite strips and
// point-to-line distance (R3D) that the slot-1 weapon's energy ray draws and aims with.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

// The halo of a billboard, as SetupCorona takes it: nine numbers (sizes, fades and offsets in
// the engine's order), a texture, a colour (0..255 each), a range and whether it fades.
struct CoronaSetup {
    double numbers[9] = {};
    std::string texture;
    int r = 255, g = 255, b = 255, a = 255;
    double range = 0;
    bool fade = false;
};

class BILLBOARD {
public:
    virtual ~BILLBOARD() = default;
    // BILLBOARD: the billboard entity draws as this halo from now on.
    virtual void SetupCorona(EntityHandle e, const CoronaSetup& c) = 0;
    // R3D: the distance from a point to the stretch from `a` to `b`.
    virtual double DistToLine(Vec3 p, Vec3 a, Vec3 b) const = 0;
    // R3D: a sprite strip drawn this frame from one point to another, `width` across, in a colour
    // (0..255 each), with a material.
    virtual void DrawSprite1DOF(Vec3 from, Vec3 to, double width, int r, int g, int b, int a,
                                const std::string& material) = 0;
};

}  // namespace grim
