// HUD: two-dimensional drawing in screen pixels, its fonts, and the materials (pictures) it draws.
// The engine picks the variant of a quad call by its argument count, so each variant is its own
// operation here, named by that count.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace grim {

// A texture window: left u, top v, right u, bottom v, each 0 to 1.
struct UVWindow {
    double u1 = 0, v1 = 0, u2 = 1, v2 = 1;
};

// A packed colour for the colour argument of DrawQuad (`RGB` of R3D).
using PackedColour = std::uint32_t;
constexpr PackedColour RGB(int r, int g, int b) {
    auto c = [](int v) { return static_cast<PackedColour>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

class HUD {
public:
    virtual ~HUD() = default;
    // A material of the renderer by texture name (`Create` of MATERIAL); NoMaterial for "".
    virtual MaterialHandle GetMaterial(const std::string& texture) = 0;
    // `Create` of MATERIAL with texture flags (TextureFlags); a missing picture still gets a
    // handle, whose size reads -1.
    virtual MaterialHandle CreateMaterial(const std::string& texture, int flags) = 0;
    // `Size` of MATERIAL: texel width and height; -1 and -1 for a missing picture or no material.
    virtual void MaterialSize(MaterialHandle m, int& w, int& h) const = 0;
    // Releases a material (`Release` of MATERIAL); NoMaterial is accepted and ignored.
    virtual void ReleaseMaterial(MaterialHandle m) = 0;

    // DrawQuad (5): the picture stretched over the rectangle.
    virtual void DrawQuad(MaterialHandle m, double x, double y, double w, double h) = 0;
    // DrawQuad (10): the part of the picture inside the window, tinted by the colour.
    virtual void DrawQuad(MaterialHandle m, double x, double y, double w, double h, PackedColour colour,
                          const UVWindow& window) = 0;
    // DrawQuadRGBA (8): an opaque quad; NoMaterial gives a plain colour quad.
    virtual void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b) = 0;
    // DrawQuadRGBA (9); channels 0 to 255.
    virtual void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a) = 0;
    // DrawQuadRGBA (13): with a texture window.
    virtual void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a,
                              const UVWindow& window) = 0;
    // DrawQuadRotated (8): turned by `angle` radians about the pivot (screen pixels).
    virtual void DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px,
                                 double py) = 0;
    // DrawQuadRotated (12): with a colour and alpha.
    virtual void DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px,
                                 double py, int r, int g, int b, int a) = 0;
    // A panel frame on the 1024 by 768 grid, which the engine stretches to the screen.
    virtual void DrawBorder(double x, double y, double w, double h) = 0;
    // The boss health bar, at a percentage 0 to 100.
    virtual void DrawBossHealth(double percent) = 0;
    // PrintXY (3): text in the engine's default font and colour.
    virtual void PrintXY(double x, double y, const std::string& text) = 0;
    // PrintXY (8): text at (x, y); x of -1 centres it across the screen.
    virtual void PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                         int size) = 0;
    // The font that the text measures below use.
    virtual void SetFont(const std::string& font, int size) = 0;
    // Pixels of a text, and of one line, in the font set last.
    virtual double GetTextWidth(const std::string& text) const = 0;
    virtual double GetTextHeight() const = 0;
    // The HUD transparency as a percentage; GetTransparency gives it as an alpha 0 to 255.
    virtual void SetTransparency(double percent) = 0;
    virtual int GetTransparency() const = 0;
    // The first n visible characters of a text, its colour codes kept.
    virtual std::string ColorSubstr(const std::string& text, int n) const = 0;
    // The text without its colour codes.
    virtual std::string StripColorInfo(const std::string& text) const = 0;
    // ---- the menus' use ----
    // A text in the form that the menu draws.
    virtual std::string PrepareString(const std::string& text) const = 0;
};

}  // namespace grim
