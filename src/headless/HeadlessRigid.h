// RIGID of the headless engine. A body is an entity's joint as BODY numbers it (the root, joint
// 0, unless a test says the trace strikes another joint of the entity). Fixed meshes are the
// map's mesh entities unless a test says otherwise; every joint is linked to the root unless a
// test marks it loose; a loose joint's body out of the tracer takes its entity out, since the
// entity's one sphere then stands for the loose part. Impulses go to IMPACT's pushes and are
// recorded with the bodies' velocities and pins.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/HeadlessBodies.h"
#include "headless/HeadlessImpact.h"
#include "platform/RIGID.h"

namespace grim::headless {

class HeadlessRigid final : public RIGID {
public:
    HeadlessRigid(EntityStore& store, HeadlessBodies& bodies, HeadlessImpact& impact);
    HeadlessRigid(const HeadlessRigid&) = delete;
    HeadlessRigid& operator=(const HeadlessRigid&) = delete;

    int GetHitBody(EntityHandle e, Vec3 at) override;
    int GetEntityType(EntityHandle e) const override;
    std::optional<int> PO_GetCollisionGroup(EntityHandle e) const override;
    bool IsFixedMesh(EntityHandle e) const override;
    bool PO_IsFixed(EntityHandle e) const override;
    void PO_Remove(EntityHandle e) override;
    bool JointsLinked(EntityHandle e, int a, int b) const override;
    void RemoveBodyFromIntersectionSolver(int body) override;
    void AddBodyToIntersectionSolver(int body) override;
    bool IsHavokBodyInWorld(int body) const override;
    bool IsHavokBodyPinned(int body) const override;
    void SetHavokBodyVelocity(int body, Vec3 v) override;
    void HitPhysicObject(int body, Vec3 at, Vec3 impulse) override;
    void RegisterLifeChild(EntityHandle parent, EntityHandle child) override;
    void PO_SetMissile(EntityHandle e, int type) override;
    void PO_SetPlayerShocked(EntityHandle pawn) override;

    // ---- set by tests and the host ----
    // The joint whose body a trace strikes on the entity (the root by default).
    void SetStruckJoint(EntityHandle e, int joint);
    // A joint of the entity that hangs in no chain of the skeleton.
    void SetLooseJoint(EntityHandle e, int joint);
    // Whether the entity counts as a fixed mesh, and whether its physics object is fixed.
    void SetFixedMesh(EntityHandle e, bool fixedMesh, bool fixedObject);
    void SetBodyPinned(int body, bool on);

    // ---- what happened, for tests ----
    struct BodyHit {
        int body;
        Vec3 at, impulse;
    };
    const std::vector<BodyHit>& Hits() const { return hits_; }
    struct BodyVelocity {
        int body;
        Vec3 velocity;
    };
    const std::vector<BodyVelocity>& Velocities() const { return velocities_; }
    // The projectile kind given to the entity's body, if any.
    std::optional<int> Missile(EntityHandle e) const;
    // How many times the pawn was marked shocked.
    int TimesShocked(EntityHandle pawn) const;

private:
    struct Fixed {
        bool mesh, object;
    };
    std::optional<BODY::BodyInfo> Info(int body) const;

    EntityStore& store_;
    HeadlessBodies& bodies_;
    HeadlessImpact& impact_;
    std::unordered_map<EntityHandle, int> struck_;
    std::unordered_map<EntityHandle, std::vector<int>> loose_;
    std::unordered_map<EntityHandle, Fixed> fixed_;
    std::unordered_set<int> pinned_;
    std::unordered_map<EntityHandle, std::vector<EntityHandle>> lifeChildren_;
    std::vector<BodyHit> hits_;
    std::vector<BodyVelocity> velocities_;
    std::unordered_map<EntityHandle, int> missile_;
    std::unordered_map<EntityHandle, int> shocked_;
};

}  // namespace grim::headless
