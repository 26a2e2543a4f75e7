// CAM of the headless engine: the camera's place, angles and the basis they make, the head-bob
// offset, and the last camera-relative placement of each entity, recorded for tests.
#pragma once

#include <map>
#include <utility>

#include "platform/CAM.h"

namespace grim::headless {

class HeadlessCamera final : public CAM {
public:
    Vec3 GetPos() const override;
    void SetPos(Vec3 p) override;
    Vec3 GetForwardVector() const override;
    Vec3 GetRightVector() const override { return right_; }
    Vec3 GetUpVector() const override { return up_; }
    void SetAng(double yaw, double pitch, double roll) override;
    Vec3 GetAng() const override { return ang_; }
    Vec3 GetAngRad() const override;
    void EnableInterpolation(bool on) override;
    void SetPositionDisplacement(Vec3 d) override { displacement_ = d; }
    void SetRotationDisplacement(Vec3 d) override { rotationDisplacement_ = d; }
    void SetPosAndRotRelativeToCamera(EntityHandle e, Vec3 pos, Vec3 ang) override { placed_[e] = {pos, ang}; }

    // The driver points the camera directly.
    void SetForwardVector(Vec3 f) { forward_ = f; }
    bool Interpolation() const { return interpolation_; }
    Vec3 Displacement() const { return displacement_; }
    Vec3 RotationDisplacement() const { return rotationDisplacement_; }
    // Where an entity was last placed relative to the camera (position, angles); nothing if never.
    const std::pair<Vec3, Vec3>* Placement(EntityHandle e) const {
        auto it = placed_.find(e);
        return it == placed_.end() ? nullptr : &it->second;
    }

private:
    Vec3 pos_, forward_{0, 0, -1}, right_{1, 0, 0}, up_{0, 1, 0}, ang_, displacement_, rotationDisplacement_;
    bool interpolation_ = false;
    std::map<EntityHandle, std::pair<Vec3, Vec3>> placed_;
};

}  // namespace grim::headless
