// CAM of the headless engine: angles turn into a forward vector; roll leaves it as it is.
#include "headless/HeadlessCamera.h"

#include <cmath>

namespace grim::headless {

Vec3 HeadlessCamera::GetPos() const { return pos_; }
void HeadlessCamera::SetPos(Vec3 p) { pos_ = p; }
Vec3 HeadlessCamera::GetForwardVector() const { return forward_; }
void HeadlessCamera::EnableInterpolation(bool on) { interpolation_ = on; }

void HeadlessCamera::SetAng(double yaw, double pitch, double roll) {
    ang_ = {yaw, pitch, roll};
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    const double cy = std::cos(yaw * kDeg), sy = std::sin(yaw * kDeg);
    const double cp = std::cos(pitch * kDeg), sp = std::sin(pitch * kDeg);
    forward_ = {sy * cp, -sp, cy * cp};
}

}  // namespace grim::headless
