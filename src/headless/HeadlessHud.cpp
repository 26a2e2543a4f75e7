// HUD of the headless engine: a material handle is never given again once released.
#include "headless/HeadlessHud.h"

#include <utility>

namespace grim::headless {

MaterialHandle HeadlessHud::GetMaterial(const std::string& texture) {
    if (texture.empty()) return NoMaterial;
    auto [it, added] = materials_.try_emplace(texture, NoMaterial);
    if (added) {
        it->second = nextMaterial_++;
        liveMaterials_.insert(it->second);
    }
    return it->second;
}

void HeadlessHud::ReleaseMaterial(MaterialHandle m) {
    if (m == NoMaterial || !liveMaterials_.erase(m)) return;
    std::erase_if(materials_, [m](const auto& kv) { return kv.second == m; });
}

void HeadlessHud::DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a) {
    DrawCall d;
    d.kind = DrawCall::Quad;
    d.material = m, d.x = x, d.y = y, d.w = w, d.h = h, d.r = r, d.g = g, d.b = b, d.a = a;
    draws_.push_back(std::move(d));
}

void HeadlessHud::DrawBorder(double x, double y, double w, double h) {
    DrawCall d;
    d.kind = DrawCall::Border;
    d.x = x, d.y = y, d.w = w, d.h = h;
    draws_.push_back(std::move(d));
}

void HeadlessHud::PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                          int size) {
    DrawCall d;
    d.kind = DrawCall::Text;
    d.x = x, d.y = y, d.text = text, d.font = font, d.r = r, d.g = g, d.b = b, d.size = size;
    draws_.push_back(std::move(d));
}

std::string HeadlessHud::ColorSubstr(const std::string& text, int n) const {
    // Colour codes are "#" followed by one character; they take no visible place.
    std::string out;
    int visible = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && i + 1 < text.size()) {
            out += text.substr(i, 2);
            ++i;
            continue;
        }
        if (visible >= n) break;
        out.push_back(text[i]);
        ++visible;
    }
    return out;
}

}  // namespace grim::headless
