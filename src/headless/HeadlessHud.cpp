// HUD of the headless engine: a material handle is never given again once released, and the
// frame's records are reused from frame to frame, so that a steady frame records without
// allocating.
#include "headless/HeadlessHud.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace grim::headless {

namespace {
// Turns the HUD's drawing calls into plain records and answers its material and text questions
// without a screen. materials_ finds a handle by path and byHandle_ finds path, flags and size by
// handle, so the two must change together. A draw takes a record from Next, fills in its own
// fields and passes its real numbers to CheckFinite; DrawArguments turns such a record back into
// an argument list. Font and transparency outlast the frame, while the records start again after
// BeginFrame.
const std::string kNoPath;
}

MaterialHandle HeadlessHud::GetMaterial(const std::string& texture) {
    return CreateMaterial(texture, 0);
}

MaterialHandle HeadlessHud::CreateMaterial(const std::string& texture, int flags) {
    if (texture.empty()) return NoMaterial;
    auto [it, added] = materials_.try_emplace(texture, NoMaterial);
    if (added) {
        // Handles count up from 1 and the counter never goes back, so the new slot is the last one
        // after the resize and a released handle stays dead.
        it->second = nextMaterial_++;
        byHandle_.resize(it->second + 1);
        // The slot points at the map's own key, which std::map keeps in place while other paths
        // come and go; the pointer holds until this path is erased.
        byHandle_[it->second] = {&it->first, flags, SizeOf(texture)};
    } else {
        // A live path keeps its handle and size and takes the newest flags, so GetMaterial on it
        // sets them to 0.
        byHandle_[it->second].flags = flags;
    }
    return it->second;
}

std::pair<int, int> HeadlessHud::SizeOf(const std::string& texture) const {
    auto s = sizes_.find(texture);
    const auto size = s == sizes_.end() ? defaultSize_ : s->second;
    // One negative side makes the whole size missing: 64 by -5 is given as -1 by -1, while 0 by 0
    // stands.
    return size.first < 0 || size.second < 0 ? std::pair{-1, -1} : size;
}

void HeadlessHud::SetTextureSize(const std::string& texture, int w, int h) {
    sizes_[texture] = {w, h};
    // A live material holds a copy of its size, which would stay old without this step.
    if (auto m = materials_.find(texture); m != materials_.end()) byHandle_[m->second].size = SizeOf(texture);
}

void HeadlessHud::SetDefaultTextureSize(int w, int h) {
    defaultSize_ = {w, h};
    for (Material& material : byHandle_)
        if (material.path) material.size = SizeOf(*material.path);
}

void HeadlessHud::MaterialSize(MaterialHandle m, int& w, int& h) const {
    const Material* p = Find(m);
    std::tie(w, h) = p ? p->size : std::pair{-1, -1};
}

void HeadlessHud::ReleaseMaterial(MaterialHandle m) {
    if (!Find(m)) return;
    // The string belongs to the map entry that is about to go, and the slot drops its pointer
    // first, so a copy carries the path to the erase.
    const std::string path = *byHandle_[m].path;
    byHandle_[m] = {};
    materials_.erase(path);
}

const std::string& HeadlessHud::TexturePath(MaterialHandle m) const {
    const Material* p = Find(m);
    return p ? *p->path : kNoPath;
}

int HeadlessHud::CreateFlags(MaterialHandle m) const {
    const Material* p = Find(m);
    return p ? p->flags : -1;
}

// Records past count_ are left from earlier frames and are taken again before the list grows.
// Growth can move the list, so the returned reference is good only until the next call. The name
// is kept as a pointer and must outlive the record, as the callers' literals do.
DrawCall& HeadlessHud::Next(DrawCall::Kind kind, const char* call, int argc, MaterialHandle m) {
    if (count_ == calls_.size()) calls_.emplace_back();
    DrawCall& d = calls_[count_++];
    d.kind = kind, d.call = call, d.argc = argc, d.material = m;
    // The path is copied, so the record still names its picture if the material is released later
    // in the frame.
    d.texture.assign(TexturePath(m));
    d.x = d.y = d.w = d.h = 0;
    d.r = d.g = d.b = d.a = 0;
    d.window = {};
    d.angle = d.px = d.py = d.percent = 0;
    d.text.clear(), d.font.clear();
    d.size = 0;
    return d;
}

void HeadlessHud::CheckFinite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            ++nonFinite_;
            // Counts calls and not values: a quad with NaN for x and infinity for w adds 1.
            return;
        }
    }
}

void HeadlessHud::DrawQuad(MaterialHandle m, double x, double y, double w, double h) {
    DrawCall& d = Next(DrawCall::Quad, "DrawQuad", 5, m);
    d.x = x, d.y = y, d.w = w, d.h = h;
    CheckFinite({x, y, w, h});
}

void HeadlessHud::DrawQuad(MaterialHandle m, double x, double y, double w, double h, PackedColour colour,
                           const UVWindow& window) {
    DrawCall& d = Next(DrawCall::Quad, "DrawQuad", 10, m);
    d.x = x, d.y = y, d.w = w, d.h = h;
    // 0xFF8040 gives r 255, g 128 and b 64; bits above the low 24 are dropped.
    d.r = static_cast<int>((colour >> 16) & 0xff), d.g = static_cast<int>((colour >> 8) & 0xff),
    d.b = static_cast<int>(colour & 0xff), d.a = 255;
    d.window = window;
    CheckFinite({x, y, w, h, window.u1, window.v1, window.u2, window.v2});
}

void HeadlessHud::DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b) {
    DrawCall& d = Next(DrawCall::Quad, "DrawQuadRGBA", 8, m);
    d.x = x, d.y = y, d.w = w, d.h = h, d.r = r, d.g = g, d.b = b, d.a = 255;
    CheckFinite({x, y, w, h});
}

void HeadlessHud::DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a) {
    DrawCall& d = Next(DrawCall::Quad, "DrawQuadRGBA", 9, m);
    d.x = x, d.y = y, d.w = w, d.h = h, d.r = r, d.g = g, d.b = b, d.a = a;
    CheckFinite({x, y, w, h});
}

void HeadlessHud::DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a,
                               const UVWindow& window) {
    DrawCall& d = Next(DrawCall::Quad, "DrawQuadRGBA", 13, m);
    d.x = x, d.y = y, d.w = w, d.h = h, d.r = r, d.g = g, d.b = b, d.a = a;
    d.window = window;
    CheckFinite({x, y, w, h, window.u1, window.v1, window.u2, window.v2});
}

void HeadlessHud::DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px,
                                  double py) {
    DrawCall& d = Next(DrawCall::Quad, "DrawQuadRotated", 8, m);
    d.x = x, d.y = y, d.w = w, d.h = h, d.angle = angle, d.px = px, d.py = py;
    d.r = d.g = d.b = d.a = 255;
    CheckFinite({x, y, w, h, angle, px, py});
}

void HeadlessHud::DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px,
                                  double py, int r, int g, int b, int a) {
    DrawCall& d = Next(DrawCall::Quad, "DrawQuadRotated", 12, m);
    d.x = x, d.y = y, d.w = w, d.h = h, d.angle = angle, d.px = px, d.py = py;
    d.r = r, d.g = g, d.b = b, d.a = a;
    CheckFinite({x, y, w, h, angle, px, py});
}

void HeadlessHud::DrawBorder(double x, double y, double w, double h) {
    DrawCall& d = Next(DrawCall::Border, "DrawBorder", 4, NoMaterial);
    d.x = x, d.y = y, d.w = w, d.h = h;
    CheckFinite({x, y, w, h});
}

void HeadlessHud::DrawBossHealth(double percent) {
    DrawCall& d = Next(DrawCall::BossHealth, "DrawBossHealth", 1, NoMaterial);
    d.percent = percent;
    CheckFinite({percent});
}

void HeadlessHud::PrintXY(double x, double y, const std::string& text) {
    DrawCall& d = Next(DrawCall::Text, "PrintXY", 3, NoMaterial);
    d.x = x, d.y = y, d.text.assign(text);
    CheckFinite({x, y});
}

// The font and size go into this record only: font_ keeps what SetFont gave, and the text measures
// follow that.
void HeadlessHud::PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                          int size) {
    DrawCall& d = Next(DrawCall::Text, "PrintXY", 8, NoMaterial);
    d.x = x, d.y = y, d.text.assign(text), d.font.assign(font), d.r = r, d.g = g, d.b = b, d.size = size;
    CheckFinite({x, y});
}

void HeadlessHud::SetFont(const std::string& font, int size) {
    DrawCall& d = Next(DrawCall::Font, "SetFont", 2, NoMaterial);
    d.font.assign(font), d.size = size;
    font_.first.assign(font), font_.second = size;
}

double HeadlessHud::GetTextWidth(const std::string& text) const {
    if (auto it = textWidths_.find(text); it != textWidths_.end()) return it->second;
    // Bytes are counted, colour codes among them: 5 bytes at size 20 are 50 wide.
    return static_cast<double>(text.size()) * font_.second / 2;
}

double HeadlessHud::GetTextHeight() const {
    return font_.second;
}

void HeadlessHud::SetTransparency(double percent) {
    // The finite test comes first because clamp would let NaN through; an infinite value also
    // becomes 0 and not 100.
    transparency_ = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0;
}

int HeadlessHud::GetTransparency() const {
    // 25 % gives 75 * 255 / 100 = 191.25, so 191; 50 % gives 127.5, which lround takes up to 128.
    return static_cast<int>(std::lround((100 - transparency_) * 255 / 100));
}

std::string HeadlessHud::StripColorInfo(const std::string& text) const {
    // The codes of ColorSubstr: "#" and the character after it.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "#" at the very end has no character after it and is kept as text: "a#1b#" becomes
        // "ab#".
        if (text[i] == '#' && i + 1 < text.size()) {
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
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
        // The limit is tested only at a visible character, so codes right after the last one kept
        // still come along: "#1ab#2c" with n = 2 gives "#1ab#2", and n = 0 gives "#1".
        if (visible >= n) break;
        out.push_back(text[i]);
        ++visible;
    }
    return out;
}

// Variants under one name differ by argc, so each branch adds the tail that its count calls for;
// an unknown name gives an empty list.
std::vector<DrawArg> DrawArguments(const DrawCall& d) {
    std::vector<DrawArg> out;
    auto num = [&](double v) { out.push_back({DrawArg::Number, v, {}}); };
    auto text = [&](const std::string& t) { out.push_back({DrawArg::Text, 0, t}); };
    auto picture = [&] {
        if (d.texture.empty()) {
            out.push_back({DrawArg::Nil, 0, {}});
        } else {
            text(d.texture);
        }
    };
    auto rect = [&] {
        picture();
        num(d.x), num(d.y), num(d.w), num(d.h);
    };
    auto window = [&] { num(d.window.u1), num(d.window.v1), num(d.window.u2), num(d.window.v2); };
    const std::string call = d.call;
    if (call == "DrawQuad") {
        rect();
        if (d.argc == 10) num(static_cast<double>(RGB(d.r, d.g, d.b))), window();
    } else if (call == "DrawQuadRGBA") {
        rect();
        num(d.r), num(d.g), num(d.b);
        // Both 9 and 13 carry alpha; with 8 the record's 255 was never an argument and is left
        // out.
        if (d.argc >= 9) num(d.a);
        if (d.argc == 13) window();
    } else if (call == "DrawQuadRotated") {
        rect();
        num(d.angle), num(d.px), num(d.py);
        if (d.argc == 12) num(d.r), num(d.g), num(d.b), num(d.a);
    } else if (call == "DrawBorder") {
        num(d.x), num(d.y), num(d.w), num(d.h);
    } else if (call == "DrawBossHealth") {
        num(d.percent);
    } else if (call == "PrintXY") {
        num(d.x), num(d.y), text(d.text);
        if (d.argc == 8) text(d.font), num(d.r), num(d.g), num(d.b), num(d.size);
    } else if (call == "SetFont") {
        text(d.font), num(d.size);
    }
    return out;
}

}  // namespace grim::headless
