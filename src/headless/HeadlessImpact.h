// IMPACT of the headless engine: the trace that also strikes the players' bodies and entities'
// boxes, a water flag and a box per entity (set by tests and the host), and records of what
// attacks asked: pushes (which also move a pawn's body), decals, glass, hidden sub-meshes,
// unpinned joints and joint velocities, and the players' free flights. A spin is the
// store's (EntityState::angularVelocity), shared with BODIES.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"
#include "headless/SphereGrid.h"
#include "platform/IMPACT.h"

namespace grim::headless {

class HeadlessImpact final : public IMPACT {
public:
    // `grid` is the bodies' sphere grid, which other traces share.
    HeadlessImpact(EntityStore& store, const LevelGeometry& geometry, SphereGrid& grid);
    HeadlessImpact(const HeadlessImpact&) = delete;
    HeadlessImpact& operator=(const HeadlessImpact&) = delete;

    WORLD::TraceHit LineTraceHitPlayerBalls(Vec3 from, Vec3 to) override;
    bool IsWater(EntityHandle e) const override;
    void PO_Hit(EntityHandle e, Vec3 at, Vec3 impulse) override;
    void PO_SetPlayerFlying(EntityHandle pawn, double seconds) override;
    bool PO_IsFlying(EntityHandle pawn) const override;
    // The free flights run down by the frame's time.
    void Step(double delta);
    void SetAngularVelocity(EntityHandle e, Vec3 w) override;
    void SpawnDecal(EntityHandle e, const std::string& decal, Vec3 at, Vec3 normal) override;
    void SpawnDecal(EntityHandle e, const std::string& decal, Vec3 at, Vec3 normal, double size) override;
    bool CheckStartGlass(EntityHandle e, Vec3 at, double radius, Vec3 push) override;
    void SetMeshVisibility(EntityHandle e, const std::string& mesh, bool on) override;
    void SetPinnedJoint(EntityHandle e, int joint, bool pinned) override;
    void ApplyVelocitiesToJointLinked(EntityHandle e, int joint, Vec3 velocity, Vec3 angular) override;

    // ---- shapes, as tests and the host give them ----
    // A box about the entity's position (half sizes on each axis, finite and above 0), which the
    // trace strikes while the entity is in the world and the tracer.
    bool SetBox(EntityHandle e, Vec3 halfSize);
    void SetWater(EntityHandle e, bool on);
    // An entity of glass: the first CheckStartGlass on it breaks it, and it is glass no more.
    void SetGlass(EntityHandle e, bool on);

    // ---- what happened ----
    struct Push {
        EntityHandle entity;
        Vec3 at, impulse;
    };
    struct Decal {
        EntityHandle entity;
        std::string name;
        Vec3 at, normal;
        std::optional<double> size;  // nothing: the decal's own
    };
    struct Glass {
        EntityHandle entity;
        Vec3 at;
        double radius;
        Vec3 push;
    };
    struct JointVelocity {
        EntityHandle entity;
        int joint;
        Vec3 velocity, angular;
    };
    // What the engine keeps of one entity's body and model beyond the store.
    struct Body {
        double flyingFor = 0;   // seconds of free flight last asked of a player's pawn
        double flightLeft = 0;  // of that flight, what the frames have not run yet
        std::vector<std::string> hiddenMeshes;
        std::vector<int> unpinnedJoints;
    };
    const std::vector<Push>& Pushes() const { return pushes_; }
    const std::vector<Decal>& Decals() const { return decals_; }
    const std::vector<Glass>& GlassChecks() const { return glass_; }
    const std::vector<JointVelocity>& JointVelocities() const { return jointVelocities_; }
    // Nothing for an entity that had none of these calls.
    const Body* BodyOf(EntityHandle e) const;
    // Forgets the records (a benchmark's long run).
    void ClearRecords();

private:
    Body* Record(EntityHandle e);
    EntityStore& store_;
    const LevelGeometry& geometry_;
    std::unordered_map<EntityHandle, Vec3> boxes_;
    std::unordered_map<EntityHandle, bool> water_;
    std::unordered_map<EntityHandle, bool> glassEntities_;
    std::unordered_map<EntityHandle, Body> bodies_;
    std::vector<Push> pushes_;
    std::vector<Decal> decals_;
    std::vector<Glass> glass_;
    std::vector<JointVelocity> jointVelocities_;
    SphereGrid& grid_;  // of the store's spheres, brought up to date by the first trace after a change
};

}  // namespace grim::headless
