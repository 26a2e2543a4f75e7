// R3D of the headless engine.
#include "headless/HeadlessRenderer.h"

namespace grim::headless {

// Overwrites both arguments; 1024 by 768 until SetScreenSize is called.
void HeadlessRenderer::ScreenSize(int& w, int& h) const {
    w = w_, h = h_;
}
void HeadlessRenderer::SetCameraFOV(double degrees) {
    fov_ = degrees;
}
void HeadlessRenderer::KeepDecals(bool on) {
    keepDecals_ = on;
}

// Keeps the draw order. Once kMaxDrawn sprites are held, further ones are dropped silently until
// BeginFrame clears the list.
void HeadlessRenderer::DrawSprite(const std::string& texture, Vec3 at, double size, double rotation, int r, int g,
                                  int b, int a) {
    if (sprites_.size() < kMaxDrawn) sprites_.push_back({texture, at, size, rotation, r, g, b, a});
}

}  // namespace grim::headless
