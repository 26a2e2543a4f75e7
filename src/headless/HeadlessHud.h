// HUD of the headless engine: materials by texture name, and the drawing calls of the running
// frame, recorded in order.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/HUD.h"

namespace grim::headless {

// One HUD drawing call of a frame, with its arguments.
struct DrawCall {
    enum Kind { Quad, Border, Text } kind = Quad;
    MaterialHandle material = NoMaterial;
    double x = 0, y = 0, w = 0, h = 0;
    int r = 0, g = 0, b = 0, a = 0;
    std::string text, font;
    int size = 0;
};

class HeadlessHud final : public HUD {
public:
    MaterialHandle GetMaterial(const std::string& texture) override;
    void ReleaseMaterial(MaterialHandle m) override;
    void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a) override;
    void DrawBorder(double x, double y, double w, double h) override;
    void PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                 int size) override;
    std::string ColorSubstr(const std::string& text, int n) const override;

    // A new frame draws on an empty screen.
    void BeginFrame() { draws_.clear(); }
    const std::vector<DrawCall>& DrawCalls() const { return draws_; }
    std::size_t LiveMaterialCount() const { return liveMaterials_.size(); }

    // The menus' use: the transparency is kept; a text is drawn as it stands.
    void SetTransparency(double percent) override { transparency_ = percent; }
    std::string PrepareString(const std::string& text) const override { return text; }
    double Transparency() const { return transparency_; }

private:
    std::map<std::string, MaterialHandle> materials_;
    std::set<MaterialHandle> liveMaterials_;
    MaterialHandle nextMaterial_ = 1;
    std::vector<DrawCall> draws_;
    double transparency_ = 0;
};

}  // namespace grim::headless
