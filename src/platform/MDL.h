// MDL: skinned models of entities: animations and their clocks, joints, textures and materials.
// An animation is known by the index that SetAnim gives; a negative index is no animation.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/Types.h"

namespace grim {

class MDL {
public:
    virtual ~MDL() = default;
    // Starts an animation of the entity's model at a time scale, blended in over `blend` seconds,
    // with an optional moving-curve channel mask and rotation marker; its index, negative when the
    // model lacks it.
    virtual int SetAnim(EntityHandle e, const std::string& anim, bool loop, double speed, double blend,
                        std::optional<int> movingCurve, const std::string& rotationMarker) = 0;
    int SetAnim(EntityHandle e, const std::string& anim, bool loop) { return SetAnim(e, anim, loop, 1, 0.201, {}, {}); }
    // The length in seconds, the clock and the time scale of an animation index; 0 for an index
    // the model lacks.
    virtual double GetAnimLength(EntityHandle e, int index) const = 0;
    virtual double GetAnimTime(EntityHandle e, int index) const = 0;
    virtual double GetAnimTimeScale(EntityHandle e, int index) const = 0;
    virtual void SetAnimTimeScale(EntityHandle e, int index, double scale) = 0;
    // The root displacement of the playing animation over `span` seconds at its time scale, in
    // the model's own axes (x sideways, z forward), unscaled by the entity.
    virtual Vec3 GetAnimMovement(EntityHandle e, double span) const = 0;

    // A joint's index, negative when the model (or, with ragdollOnly, its ragdoll) lacks it.
    virtual int GetJointIndex(EntityHandle e, const std::string& name, bool ragdollOnly = false) const = 0;
    virtual Vec3 GetJointPos(EntityHandle e, int joint) const = 0;
    // A point given in the joint's frame, in world space.
    virtual Vec3 TransformPointByJoint(EntityHandle e, int joint, Vec3 offset) const = 0;
    virtual void ApplyJointRotation(EntityHandle e, int joint, Vec3 angles) = 0;

    virtual void SetTexture(EntityHandle e, const std::string& texture, const std::string& replacement) = 0;
    virtual void CreateShadowMap(EntityHandle e, double shadow) = 0;
    virtual void ResetMaterialSpecular(EntityHandle e) = 0;
    virtual void SetMaterialSpecular(EntityHandle e, const std::string& material,
                                     const std::array<double, 4>& values) = 0;
    virtual void SetMaterialRefractFresnel(EntityHandle e, const std::string& material, double refract, double fresnel,
                                           Vec3 reflTint, Vec3 refrTint) = 0;
    // The material of the whole model; an empty name restores the model's own.
    virtual void SetMaterial(EntityHandle e, const std::string& material) = 0;
    // MATERIAL's Replace: the engine's material of that name draws as `with` from now on, for
    // every model (itself: as it was).
    virtual void ReplaceMaterial(const std::string& material, const std::string& with) = 0;
    // The model entity's normal maps on or off.
    virtual void EnableNormalMaps(EntityHandle e, bool on) = 0;
    // Whether the scene's lights shade a sub-mesh of the model (off: it shows its own colours).
    virtual void EnableMeshLighting(EntityHandle e, const std::string& mesh, bool on) = 0;
    // The rotation (radians about x, y, z) that head tracking gives the model's head joint.
    virtual void SetHeadTrackRot(EntityHandle e, Vec3 rot) = 0;
};

}  // namespace grim
