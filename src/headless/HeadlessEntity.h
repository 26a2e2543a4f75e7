// ENTITY of the headless engine: entities by handle, kept in the shared store; their orientation
// in step across yaw, Euler angles and quaternion; children that follow a parent's joint; physics
// pawns (a sphere ray by body shape, the settings the layer made), moved by the physics step
// against the level's geometry; and trails bound to joints.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "headless/BodyMotion.h"
#include "headless/EntityStore.h"
#include "headless/HeadlessModels.h"
#include "headless/LevelGeometry.h"
#include "headless/PawnPhysics.h"
#include "platform/ENGINELOG.h"
#include "platform/ENTITY.h"

namespace grim::headless {

// A trail entity's binding to joints of a model (AttachTrailToBones).
struct TrailBinding {
    EntityHandle model = NoEntity;
    std::vector<std::string> joints;
};

class HeadlessEntity final : public ENTITY {
public:
    // Joint positions of parents come from `mdl`; pawns move against `geometry`.
    HeadlessEntity(EntityStore& store, const HeadlessModels& mdl, const LevelGeometry& geometry);
    HeadlessEntity(const HeadlessEntity&) = delete;
    HeadlessEntity& operator=(const HeadlessEntity&) = delete;

    EntityHandle Create(int type, const std::string& resource) override;
    void Release(EntityHandle e) override;
    bool Exists(EntityHandle e) const override;
    void SetPosition(EntityHandle e, Vec3 p) override;
    Vec3 GetPosition(EntityHandle e) const override;
    // A child's comes from where its parents stand now, not from the last step.
    Vec3 GetWorldPosition(EntityHandle e) const override;
    void SetRotation(EntityHandle e, Vec3 euler) override;
    Vec3 GetRotation(EntityHandle e) const override;
    void SetVelocity(EntityHandle e, Vec3 v) override;
    Vec3 GetVelocity(EntityHandle e) const override;
    void SetScale(EntityHandle e, double s) override;
    void EnableDraw(EntityHandle e, bool on) override;
    void EnableDraw(EntityHandle e, bool on, bool withChildren) override;
    bool IsDrawEnabled(EntityHandle e) const override;
    void EnableGunPass(EntityHandle e, bool on) override;
    void RemoveFromIntersectionSolver(EntityHandle e) override;
    void RemoveRagdollFromIntersectionSolver(EntityHandle e) override;
    void AddToIntersectionSolver(EntityHandle e) override;
    bool IsInIntersectionSolver(EntityHandle e) const override;
    void ReloadDecalSystem() override;
    void EnableDeathZoneTest(EntityHandle e, bool on) override;
    void PO_SetMovedByExplosions(EntityHandle e, bool on) override;

    EntityHandle Create(int type, const std::string& resource, const std::string& name, double scale) override;
    void SetOrientation(EntityHandle e, double yaw) override;
    double GetOrientation(EntityHandle e) const override;
    void SetQuaternion(EntityHandle e, Quat q) override;
    Quat GetQuaternion(EntityHandle e) const override;
    void EnableNetworkSynchronization(EntityHandle e, bool on) override;
    void RegisterChild(EntityHandle parent, EntityHandle child, bool keep, int joint) override;
    void UnregisterChild(EntityHandle parent, EntityHandle child) override;
    void UnregisterAllChildren(EntityHandle parent) override;
    void ComputeChildMatrix(EntityHandle child, EntityHandle parent, int joint) override;
    void AttachTrailToBones(EntityHandle trail, EntityHandle model, const std::vector<std::string>& joints) override;

    void PO_Create(EntityHandle e, int bodyType, double scale, int collisionGroup) override;
    bool PO_Exist(EntityHandle e) const override;
    double PO_GetMaxSphereRay(EntityHandle e) const override;
    void PO_SetMass(EntityHandle e, double mass) override;
    void PO_SetFriction(EntityHandle e, double friction) override;
    void PO_SetRestitution(EntityHandle e, double restitution) override;
    void PO_SetMonsterType(EntityHandle e) override;
    void PO_SetPinned(EntityHandle e, bool on) override;
    void PO_Activate(EntityHandle e, bool on) override;
    void PO_Move(EntityHandle e, Vec3 velocity) override;
    void PO_SetMonsterMovementConst(EntityHandle e, double havokInfluence, bool dontCheckFloors) override;
    void PO_SetSightParams(EntityHandle e, double distance, double distance360, double angle, double pitch) override;
    Vec3 PO_GetPawnFloorPos(EntityHandle e) const override;
    PawnPlace PO_GetPawnPlace(EntityHandle e) const override;
    void PO_SetFlying(EntityHandle e, bool on) override;
    // A pawn's gravity is the pawn's; a free entity's is BodyMotion's.
    void PO_EnableGravity(EntityHandle e, bool on) override;
    void SetSynchroString(EntityHandle e, const std::string& s) override;
    std::string GetSynchroString(EntityHandle e) const override;
    const std::string& GetName(EntityHandle e) const override;
    bool PO_IsEnabled(EntityHandle e) const override;
    void PO_Enable(EntityHandle e, bool on) override;
    // A pawn's head stands kHeadHeight above its position.
    Vec3 PO_GetPawnHeadPos(EntityHandle e) const override;
    Vec3 GetCenter(EntityHandle e) const override;
    void PO_SetPawnHeadPos(EntityHandle e, Vec3 head) override;
    void KillAllChildren(EntityHandle e, std::optional<int> type = std::nullopt) override;
    void KillAllChildrenByName(EntityHandle e, const std::string& name) override;
    int EnableCollisionsToAll(bool on, double minFrequency, double minStrength, double minMass, double maxMass,
                              double percent) override;
    ENGINELOG* callLog = nullptr;  // the engine's call record, set by the engine
    static constexpr double kHeadHeight = 1.7;

    // The physics step's part: every pawn in the world that is on, neither pinned nor bound to a
    // parent moves over `delta` seconds (headless/PawnPhysics.h); then every child is moved to its
    // parent's joint, parents first (a light child takes its place from its parent's pose when
    // asked). A `delta` that is not a finite number above 0 moves no pawn.
    void Step(double delta);

    int DecalSystemReloads() const { return decalReloads_; }
    // The pawn's state (what PO_ calls set), or nothing without a pawn.
    const PhysicsPawn* Pawn(EntityHandle e) const;
    const TrailBinding* Trail(EntityHandle e) const;
    const BodyMotion& Motion() const { return motion_; }
    // The sphere ray of a body shape (BodyTypes) at scale 1; an unknown shape is the Default one.
    static double SphereRayOf(int bodyType);
    // A new pawn of a shape at a scale (a scale that is not a finite positive number is 1).
    static PhysicsPawn MakePawn(int bodyType, double scale, int collisionGroup);

private:
    PhysicsPawn* FindPawn(EntityHandle e);
    void SetInTracer(EntityHandle e, bool on);
    // Where the child stands bound to its parent's joint.
    Vec3 ChildPosition(const EntityState& parent, EntityHandle parentHandle, const EntityState& child) const;
    Vec3 ChildPosition(const EntityState& parent, EntityHandle parentHandle, int joint, Vec3 offset) const;
    // A light record's position; a bound one's is taken again from its parent's newer pose.
    Vec3 LightPosition(LightRecord& r) const;
    // What a light child needs of its parent at this step (EntityState::Pose).
    void TakePose(EntityHandle e, EntityState& s);

    EntityStore& store_;
    const HeadlessModels& mdl_;
    PawnPhysics physics_;
    BodyMotion motion_;
    std::unordered_map<EntityHandle, TrailBinding> trails_;
    std::vector<EntityHandle> stepWork_;  // kept, so that a step allocates nothing once warm
    int decalReloads_ = 0;
    std::uint64_t steps_ = 0;  // the steps run, counting the poses of light children's parents
};

}  // namespace grim::headless
