// CAM: the camera's place, angles and basis, and what is placed relative to it.
#pragma once

#include "platform/Types.h"

namespace grim {

class CAM {
public:
    virtual ~CAM() = default;
    virtual Vec3 GetPos() const = 0;
    virtual void SetPos(Vec3 p) = 0;
    // The unit view direction; a heading a with vertical angle b faces (sin a cos b, -sin b, -cos a cos b).
    virtual Vec3 GetForwardVector() const = 0;
    // The unit vectors to the view's right, (cos a, 0, sin a), and up.
    virtual Vec3 GetRightVector() const = 0;
    virtual Vec3 GetUpVector() const = 0;
    // Angles in degrees: yaw about y, pitch (positive looks down), roll.
    virtual void SetAng(double yaw, double pitch, double roll) = 0;
    // The angles last set, in degrees: yaw, pitch, roll.
    virtual Vec3 GetAng() const = 0;
    // The same angles in radians.
    virtual Vec3 GetAngRad() const = 0;
    // Whether the camera is interpolated between logic steps.
    virtual void EnableInterpolation(bool on) = 0;
    // An offset added to the camera's position (the head bob).
    virtual void SetPositionDisplacement(Vec3 d) = 0;
    // Degrees added to the camera's angles (yaw, pitch, roll) by a shake.
    virtual void SetRotationDisplacement(Vec3 d) = 0;
    // Places an entity (a view model) at `pos` in the camera's frame, turned by `ang`.
    virtual void SetPosAndRotRelativeToCamera(EntityHandle e, Vec3 pos, Vec3 ang) = 0;
};

}  // namespace grim
