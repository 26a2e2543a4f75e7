// CAM of the headless engine: angles turn into the view basis; roll leaves it as it is.
#include "headless/HeadlessCamera.h"

#include <cmath>

namespace grim::headless {

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
}

Vec3 HeadlessCamera::GetPos() const {
    return pos_;
}
void HeadlessCamera::SetPos(Vec3 p) {
    pos_ = p;
}
Vec3 HeadlessCamera::GetForwardVector() const {
    return forward_;
}
void HeadlessCamera::EnableInterpolation(bool on) {
    interpolation_ = on;
}
Vec3 HeadlessCamera::GetAngRad() const {
    return {ang_.x * kDeg, ang_.y * kDeg, ang_.z * kDeg};
}

void HeadlessCamera::SetAng(double yaw, double pitch, double roll) {
    ang_ = {yaw, pitch, roll};
    const double cy = std::cos(yaw * kDeg), sy = std::sin(yaw * kDeg);
    const double cp = std::cos(pitch * kDeg), sp = std::sin(pitch * kDeg);
    // The basis of the player's input: (0, 0, -1) ahead and +x to the right at zero angles.
    forward_ = {sy * cp, -sp, -cy * cp};
    right_ = {cy, 0, sy};
    // right x forward, so that up is +y for a level view.
    up_ = {sy * sp, cp, -cy * sp};
}

}  // namespace grim::headless
