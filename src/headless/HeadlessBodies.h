// BODY of the headless engine: the floor test reads the pawn's last physics step, the sight test
// measures entity positions and tests the level's boxes between them; ragdolls, gib
// models, joint velocities, pinned models and bone-collision registrations are kept per entity
// for tests to read, and an entity given a time to die is released once that time has run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"
#include "headless/ModelCatalogue.h"
#include "platform/BODY.h"
#include "platform/ENGINELOG.h"

namespace grim::headless {

// What the layer made of an entity's ragdoll, as set.
struct RagdollState {
    bool ragdoll = false;
    int collisionGroup = 0;
    std::optional<double> friction, linearDamping, angularDamping, inertiaScale;
    bool movedByExplosions = true;
    bool pinned = false;
    std::map<int, Vec3> jointVelocities;
    struct BoneReport {
        double minTime = 0, minStrength = 0;
    };
    std::map<int, BoneReport> boneReports;
    struct SelfExplosion {
        Vec3 at;
        double strength = 0, range = 0;
    };
    std::vector<SelfExplosion> selfExplosions;
    // The entity the gib model was made from.
    EntityHandle gibOf = NoEntity;
    std::optional<double> timeToDie;
    // RecreateRagdollIfNone found the entity without a ragdoll and made one.
    bool recreated = false;
};

class HeadlessBodies final : public BODY {
public:
    HeadlessBodies(EntityStore& store, ModelCatalogue& models, const LevelGeometry& geometry);
    HeadlessBodies(const HeadlessBodies&) = delete;
    HeadlessBodies& operator=(const HeadlessBodies&) = delete;

    FloorTest PO_IsOnFloor(EntityHandle e) const override;
    // One look-up when `entity` is the ENTITY over the same store (PairEntity); the two calls
    // otherwise.
    PawnMotion PO_GetPawnMotion(EntityHandle e, const ENTITY& entity) const override;
    // The ENTITY whose velocity answers are the store's own (the engine's HeadlessEntity).
    void PairEntity(const ENTITY& entity) { pairedEntity_ = &entity; }
    bool SeesEntity(EntityHandle e, EntityHandle target) const override;
    void PO_ScaleInertiaTensor(EntityHandle e, double factor) override;
    void AddRagdollToIntersectionSolver(EntityHandle e) override;
    void SetTimeToDie(EntityHandle e, double seconds) override;
    bool IsRagdoll(EntityHandle e) const override;
    void EnableRagdoll(EntityHandle e, bool on, int collisionGroup) override;
    void RemoveRagdoll(EntityHandle e) override;
    void SetRagdollFriction(EntityHandle e, double friction) override;
    void SetRagdollCollisionGroup(EntityHandle e, int group) override;
    void SetRagdollLinearDamping(EntityHandle e, double damping) override;
    void SetRagdollAngularDamping(EntityHandle e, double damping) override;
    ENGINELOG* callLog = nullptr;  // the engine's call record, set by the engine
    void SetRagdollMovedByExplosions(EntityHandle e, bool on) override;
    void RagdollSelfExplosion(EntityHandle e, Vec3 at, double strength, double range) override;
    bool IsPinned(EntityHandle e) const override;
    // The gib entity is of the resource `model` (the entity's own when absent), in the world.
    EntityHandle MakeGib(EntityHandle e, int collisionGroup, const std::optional<std::string>& model) override;
    std::optional<Vec3> GetVelocitiesFromJoint(EntityHandle e, int joint) const override;
    void ApplyVelocitiesToJoint(EntityHandle e, int joint, Vec3 velocity) override;
    void ApplyVelocitiesToAllJoints(EntityHandle e, Vec3 velocity) override;
    std::string GetJointName(EntityHandle e, int joint) const override;
    void EnableCollisionsToRagdoll(EntityHandle e, int joint, double minTime, double minStrength) override;
    int GetJointFromHavokBody(EntityHandle e, int body) const override;
    std::optional<BodyInfo> GetHavokBodyInfo(int body) const override;
    void RecreateRagdollIfNone(EntityHandle e) override;

    // The physics step's part: entities whose time to die has run are released.
    void Step(double delta);

    // ---- for tests ----
    // Makes every following MakeGib fail (or work again).
    void SetGibsFail(bool on) { gibsFail_ = on; }
    void SetPinned(EntityHandle e, bool on);
    // The physics body of an entity's joint, numbered on first use.
    int BodyOf(EntityHandle e, int joint);
    // Nothing for an entity that never had these calls.
    const RagdollState* Ragdoll(EntityHandle e) const;

private:
    const ModelInfo* ModelOf(EntityHandle e) const;
    RagdollState* Record(EntityHandle e);

    EntityStore& store_;
    ModelCatalogue& models_;
    const LevelGeometry& geometry_;
    std::unordered_map<EntityHandle, RagdollState> entities_;
    std::vector<BodyInfo> bodies_;
    bool gibsFail_ = false;
    const ENTITY* pairedEntity_ = nullptr;
};

}  // namespace grim::headless
