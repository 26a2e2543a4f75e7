// CAM of the headless engine: the camera's place and forward vector.
#pragma once

#include "platform/CAM.h"

namespace grim::headless {

class HeadlessCamera final : public CAM {
public:
    Vec3 GetPos() const override;
    void SetPos(Vec3 p) override;
    Vec3 GetForwardVector() const override;
    void SetAng(double yaw, double pitch, double roll) override;
    Vec3 GetAng() const override { return ang_; }
    void EnableInterpolation(bool on) override;

    // The driver points the camera directly.
    void SetForwardVector(Vec3 f) { forward_ = f; }
    bool Interpolation() const { return interpolation_; }

private:
    Vec3 pos_, forward_{0, 0, 1}, ang_;
    bool interpolation_ = false;
};

}  // namespace grim::headless
