// HUD: two-dimensional drawing in screen pixels, and the materials it draws.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

class HUD {
public:
    virtual ~HUD() = default;
    // A material of the renderer by texture name (`Create` of MATERIAL); NoMaterial when missing.
    virtual MaterialHandle GetMaterial(const std::string& texture) = 0;
    // Releases a material (`Release` of MATERIAL); NoMaterial is accepted and ignored.
    virtual void ReleaseMaterial(MaterialHandle m) = 0;
    virtual void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a) = 0;
    // A bordered box in pixels.
    virtual void DrawBorder(double x, double y, double w, double h) = 0;
    // Text at (x, y); x of -1 centres it across the screen.
    virtual void PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                         int size) = 0;
    // The first n visible characters of a text, its colour codes kept.
    virtual std::string ColorSubstr(const std::string& text, int n) const = 0;
    // ---- the menus' use ----
    // The HUD's transparency, a percentage.
    virtual void SetTransparency(double percent) = 0;
    // A text in the form that the menu draws.
    virtual std::string PrepareString(const std::string& text) const = 0;
};

}  // namespace grim
