// R3D of the headless engine.
#include "headless/HeadlessRenderer.h"

namespace grim::headless {

void HeadlessRenderer::ScreenSize(int& w, int& h) const { w = w_, h = h_; }
void HeadlessRenderer::SetCameraFOV(double degrees) { fov_ = degrees; }
void HeadlessRenderer::KeepDecals(bool on) { keepDecals_ = on; }

}  // namespace grim::headless
