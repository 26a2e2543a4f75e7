// MDL of the headless engine: models from the catalogue (headless/ModelCatalogue.h); one animation
// clock per entity, advanced by the physics step; joint positions from the model's joints turned
// by the entity's heading and scaled by its scale; textures, materials and joint rotations recorded.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/ModelCatalogue.h"
#include "platform/FS.h"
#include "platform/MDL.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

// The animation an entity plays: its index in the model (negative: none), clock and time scale.
struct AnimClock {
    int index = -1;
    double time = 0, scale = 1, length = 0;
    bool loop = false;
};

// The arguments of the last SetAnim of an entity, and the index it gave.
struct AnimStart {
    std::string name;
    bool loop = false;
    double speed = 1, blend = 0;
    std::optional<int> movingCurve;
    std::string rotationMarker;
    int index = -1;
};

// What the layer made of an entity's look: as set, last call winning.
struct ModelLook {
    struct RefractFresnel {
        double refract, fresnel;
        Vec3 reflTint, refrTint;
    };
    std::map<std::string, std::string> textures;  // texture -> replacement
    std::optional<double> shadow;
    int specularResets = 0;
    // By material of the model; a material the model lacks is not taken.
    std::map<std::string, std::array<double, 4>> specular;
    std::map<std::string, RefractFresnel> refractFresnel;
    std::optional<bool> normalMaps;  // EnableNormalMaps
    std::string material;            // of the whole model; empty: the model's own
    std::map<int, Vec3> jointRotations;
    std::map<std::string, bool> meshLighting;  // sub-mesh -> lit; a sub-mesh never set is lit
    std::optional<Vec3> headTrackRot;
};

// MDL's record of one entity: its last start and its look. The entity's state points to it
// (EntityState::modelRecord), so that the calls of every step find it without a look-up. The
// clock lives apart, in the dense array the step walks (EntityState::animClock is its place).
struct ModelRecord {
    std::optional<AnimStart> lastStart;
    ModelLook look;
};

class HeadlessModels final : public MDL {
public:
    // Model files are read through `fs`, their faults logged through `sys`.
    HeadlessModels(EntityStore& store, const FS& fs, SYSTEM& sys);
    HeadlessModels(const HeadlessModels&) = delete;
    HeadlessModels& operator=(const HeadlessModels&) = delete;

    using MDL::SetAnim;
    int SetAnim(EntityHandle e, const std::string& anim, bool loop, double speed, double blend,
                std::optional<int> movingCurve, const std::string& rotationMarker) override;
    double GetAnimLength(EntityHandle e, int index) const override;
    // Time and scale answer only for the animation that plays; 0 for any other index.
    double GetAnimTime(EntityHandle e, int index) const override;
    double GetAnimTimeScale(EntityHandle e, int index) const override;
    // The playing animation's root velocity (its `velocity` in the model file) x span x its time
    // scale; nothing without one, for a played-once animation that has run to its end, and for a
    // span that is not finite.
    Vec3 GetAnimMovement(EntityHandle e, double span) const override;
    void SetAnimTimeScale(EntityHandle e, int index, double scale) override;
    int GetJointIndex(EntityHandle e, const std::string& name, bool ragdollOnly = false) const override;
    // A joint the model lacks (a negative one too) stands at the entity's origin.
    Vec3 GetJointPos(EntityHandle e, int joint) const override;
    Vec3 TransformPointByJoint(EntityHandle e, int joint, Vec3 offset) const override;
    // The point `offset` from a joint of the model in the model's own frame, unscaled, with the
    // animation `clockIndex` (negative: none) at `clockTime`: what TransformPointByJoint turns
    // and scales.
    static Vec3 JointPoint(const ModelInfo& m, int clockIndex, double clockTime, int joint, Vec3 offset);
    void ApplyJointRotation(EntityHandle e, int joint, Vec3 angles) override;
    void SetTexture(EntityHandle e, const std::string& texture, const std::string& replacement) override;
    void CreateShadowMap(EntityHandle e, double shadow) override;
    void ResetMaterialSpecular(EntityHandle e) override;
    void SetMaterialSpecular(EntityHandle e, const std::string& material, const std::array<double, 4>& values) override;
    void SetMaterialRefractFresnel(EntityHandle e, const std::string& material, double refract, double fresnel,
                                   Vec3 reflTint, Vec3 refrTint) override;
    void SetMaterial(EntityHandle e, const std::string& material) override;
    void ReplaceMaterial(const std::string& material, const std::string& with) override;
    void EnableNormalMaps(EntityHandle e, bool on) override;
    void EnableMeshLighting(EntityHandle e, const std::string& mesh, bool on) override;
    void SetHeadTrackRot(EntityHandle e, Vec3 rot) override;
    // What each material draws as, by its name; a material never replaced is absent.
    const std::map<std::string, std::string, std::less<>>& MaterialReplacements() const { return replaced_; }

    // The physics step's part: every clock advances by delta x its time scale. A looping
    // animation wraps at its length (at 0 when it runs backwards); one played once stops at
    // exactly its length (at 0 backwards).
    void Step(double delta);

    // ---- for tests ----
    ModelCatalogue& Catalogue() const { return catalogue_; }
    // Nothing for an entity that never had these calls.
    const AnimClock* Clock(EntityHandle e) const;
    const AnimStart* LastStart(EntityHandle e) const;
    const ModelLook* Look(EntityHandle e) const;

    // The clock of the entity (for the entity library's poses too); nothing while none runs.
    const AnimClock* ClockOf(const EntityState& s) const {
        return s.animClock >= 0 ? &clocks_[static_cast<std::size_t>(s.animClock)] : nullptr;
    }

private:
    using PerEntity = ModelRecord;
    // The entity's model; nothing for an absent entity.
    const ModelInfo* ModelOf(EntityHandle e) const;
    const ModelInfo& ModelOf(EntityState& s) const;
    const PerEntity* Find(EntityHandle e) const;
    static const PerEntity* Find(const EntityState& s) { return s.modelRecord; }
    // The entity's record, made on first use; nothing for an absent entity.
    PerEntity* Record(EntityHandle e);
    // The clock that the entity's animation runs on, given a place in the dense array first.
    AnimClock& RunClock(EntityState& s);

    EntityStore& store_;
    // Filled as models are first asked for, from const calls too.
    mutable ModelCatalogue catalogue_;
    std::unordered_map<EntityHandle, PerEntity> entities_;
    // The clocks that have an animation, side by side, so that the step and the per-frame reads
    // of the clocks touch a few cache lines and no record; `clockStates_[i]` is the entity whose
    // clock `clocks_[i]` is (its state stays at one address while it lives). A released entity's
    // place goes to the last clock.
    std::vector<AnimClock> clocks_;
    std::vector<EntityState*> clockStates_;
    std::map<std::string, std::string, std::less<>> replaced_;
};

}  // namespace grim::headless
