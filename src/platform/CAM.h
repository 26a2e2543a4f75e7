// CAM: the camera's place and basis.
#pragma once

#include "platform/Types.h"

namespace grim {

class CAM {
public:
    virtual ~CAM() = default;
    virtual Vec3 GetPos() const = 0;
    virtual void SetPos(Vec3 p) = 0;
    virtual Vec3 GetForwardVector() const = 0;
    // Angles in degrees: yaw about y, pitch.
    virtual void SetAng(double yaw, double pitch, double roll) = 0;
    // The angles last set, in degrees: yaw, pitch, roll.
    virtual Vec3 GetAng() const = 0;
    // Whether the camera is interpolated between logic steps.
    virtual void EnableInterpolation(bool on) = 0;
};

}  // namespace grim
