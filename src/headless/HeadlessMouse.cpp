// MOUSE of the headless engine.
#include "headless/HeadlessMouse.h"

namespace grim::headless {

// Holds the pointer's state as plain values; movement added by MoveBy is kept apart from the
// position, which it leaves unchanged.
void HeadlessMouse::GetPos(double& x, double& y) const {
    x = x_, y = y_;
}
bool HeadlessMouse::IsLocked() const {
    return locked_;
}
void HeadlessMouse::Lock(bool on) {
    locked_ = on;
}
void HeadlessMouse::Show(bool on) {
    shown_ = on;
}
void HeadlessMouse::SetSensitivity(double s) {
    sensitivity_ = s;
}
void HeadlessMouse::SetPos(double x, double y) {
    x_ = x, y_ = y;
}
void HeadlessMouse::MoveBy(double dx, double dy) {
    dx_ += dx, dy_ += dy;
}
void HeadlessMouse::GetDelta(double& dx, double& dy) {
    // Moves of 3 and 4 read as 7, then as 0.
    dx = dx_, dy = dy_;
    dx_ = dy_ = 0;
}

}  // namespace grim::headless
