// HUD of the headless engine: materials by texture path with the texel sizes the driver gives
// them, text metrics of a fixed-width font, and every drawing call of the running frame, recorded
// in order with its argument count and its picture's path.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/HUD.h"

namespace grim::headless {

// One HUD drawing call of a frame, with its arguments. `call` is the engine's name of the call
// and `argc` its argument count, which tells the variant apart (DrawQuad 5 or 10, ...).
struct DrawCall {
    enum Kind { Quad, Border, Text, BossHealth, Font } kind = Quad;
    const char* call = "";
    int argc = 0;
    MaterialHandle material = NoMaterial;
    std::string texture;  // the material's texture path, "" for none
    double x = 0, y = 0, w = 0, h = 0;
    int r = 0, g = 0, b = 0, a = 0;  // the colour of DrawQuad (10) unpacked, alpha 255
    UVWindow window;
    double angle = 0, px = 0, py = 0;  // DrawQuadRotated
    double percent = 0;                // DrawBossHealth
    std::string text, font;
    int size = 0;
};

// One argument of a recorded call as the engine got it: a number, or a text (a picture is its
// texture path, a missing one nil).
struct DrawArg {
    enum Kind { Number, Text, Nil } kind = Number;
    double number = 0;
    std::string text;
};
// The arguments of a call in their order, `argc` of them.
std::vector<DrawArg> DrawArguments(const DrawCall& d);

class HeadlessHud final : public HUD {
public:
    MaterialHandle GetMaterial(const std::string& texture) override;
    MaterialHandle CreateMaterial(const std::string& texture, int flags) override;
    void MaterialSize(MaterialHandle m, int& w, int& h) const override;
    void ReleaseMaterial(MaterialHandle m) override;

    void DrawQuad(MaterialHandle m, double x, double y, double w, double h) override;
    void DrawQuad(MaterialHandle m, double x, double y, double w, double h, PackedColour colour,
                  const UVWindow& window) override;
    void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b) override;
    void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a) override;
    void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a,
                      const UVWindow& window) override;
    void DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px,
                         double py) override;
    void DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px, double py,
                         int r, int g, int b, int a) override;
    void DrawBorder(double x, double y, double w, double h) override;
    void DrawBossHealth(double percent) override;
    void PrintXY(double x, double y, const std::string& text) override;
    void PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                 int size) override;
    void SetFont(const std::string& font, int size) override;
    // A fixed-width font: a text is its characters × size / 2 wide, a line `size` high.
    double GetTextWidth(const std::string& text) const override;
    double GetTextHeight() const override;
    void SetTransparency(double percent) override;
    // 255 at 0 % down to 0 at 100 %.
    int GetTransparency() const override;
    std::string ColorSubstr(const std::string& text, int n) const override;
    std::string StripColorInfo(const std::string& text) const override;

    // ---- the driver's side ----
    // The texel size of a texture path; -1 by -1 marks it missing. A path given no size has the
    // default size, which is missing until set.
    void SetTextureSize(const std::string& texture, int w, int h);
    void SetDefaultTextureSize(int w, int h);
    // Gives one text a width of its own in every font, in place of the fixed-width measure.
    void SetTextWidth(const std::string& text, double width) { textWidths_[text] = width; }
    // A new frame draws on an empty screen; the records' storage is kept for the next frame.
    void BeginFrame() { count_ = 0, nonFinite_ = 0; }
    std::span<const DrawCall> DrawCalls() const { return {calls_.data(), count_}; }
    // Calls of this frame that had a coordinate, size, angle or percentage that is no finite number.
    int NonFiniteArguments() const { return nonFinite_; }
    std::size_t LiveMaterialCount() const { return materials_.size(); }
    const std::string& TexturePath(MaterialHandle m) const;
    int CreateFlags(MaterialHandle m) const;
    double TransparencyPercent() const { return transparency_; }
    const std::pair<std::string, int>& Font() const { return font_; }

    // The menus' use: a text is drawn as it stands.
    std::string PrepareString(const std::string& text) const override { return text; }

private:
    // The next record of the frame, its fields reset but its texts' storage kept.
    DrawCall& Next(DrawCall::Kind kind, const char* call, int argc, MaterialHandle m);
    void CheckFinite(std::initializer_list<double> values);

    // A material by its handle: its path (null once released), its create flags and its texel
    // size, which is found when the material is made or its path's size is set, so that a draw
    // never looks a path up.
    struct Material {
        const std::string* path = nullptr;
        int flags = 0;
        std::pair<int, int> size{-1, -1};
    };
    std::pair<int, int> SizeOf(const std::string& texture) const;
    // The live material of a handle, or null. Handles are given in order and never again, so
    // that they index byHandle_.
    const Material* Find(MaterialHandle m) const {
        return m < byHandle_.size() && byHandle_[m].path ? &byHandle_[m] : nullptr;
    }

    std::map<std::string, MaterialHandle> materials_;
    std::vector<Material> byHandle_;
    std::map<std::string, std::pair<int, int>> sizes_;
    std::pair<int, int> defaultSize_{-1, -1};
    MaterialHandle nextMaterial_ = 1;
    std::vector<DrawCall> calls_;
    std::size_t count_ = 0;
    int nonFinite_ = 0;
    double transparency_ = 0;
    std::pair<std::string, int> font_{"", 0};
    std::map<std::string, double, std::less<>> textWidths_;
};

}  // namespace grim::headless
