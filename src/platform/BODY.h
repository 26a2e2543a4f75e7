// BODY: the engine's calls on an actor's physical body beyond walking (parts of the ENTITY, MDL
// and PHYSICS libraries that the brain and the dead body use): the floor and sight tests, the
// ragdoll and the gib model, joint velocities, bone collision reports and the body's end.
#pragma once

#include <optional>
#include <string>

#include "platform/ENTITY.h"
#include "platform/Types.h"

namespace grim {

class BODY {
public:
    virtual ~BODY() = default;

    // ---- ENTITY: tests of the pawn ----
    struct FloorTest {
        bool onFloor = false;
        Vec3 normal;
    };
    // Whether the pawn stood on a floor at the end of the last physics step, and that floor's
    // normal; no floor for an entity without a pawn.
    virtual FloorTest PO_IsOnFloor(EntityHandle e) const = 0;
    // What the brain reads of its pawn each step, in one call: the floor test (PO_IsOnFloor) and
    // the entity's velocity (`entity`.GetVelocity), each as those calls answer it.
    struct PawnMotion {
        FloorTest floor;
        Vec3 velocity;
    };
    virtual PawnMotion PO_GetPawnMotion(EntityHandle e, const ENTITY& entity) const {
        const FloorTest floor = PO_IsOnFloor(e);
        return {floor, entity.GetVelocity(e)};
    }
    // Whether the entity sees the target under its sight parameters (PO_SetSightParams): within
    // `distance` and half of `angle` of its heading, or within `distance360` all round, with no
    // level geometry between them. False without sight parameters.
    virtual bool SeesEntity(EntityHandle e, EntityHandle target) const = 0;
    virtual void PO_ScaleInertiaTensor(EntityHandle e, double factor) = 0;
    virtual void AddRagdollToIntersectionSolver(EntityHandle e) = 0;
    // The entity fades out over `seconds` and is then released by the engine.
    virtual void SetTimeToDie(EntityHandle e, double seconds) = 0;

    // ---- MDL: the ragdoll ----
    virtual bool IsRagdoll(EntityHandle e) const = 0;
    virtual void EnableRagdoll(EntityHandle e, bool on, int collisionGroup) = 0;
    virtual void RemoveRagdoll(EntityHandle e) = 0;
    virtual void SetRagdollFriction(EntityHandle e, double friction) = 0;
    virtual void SetRagdollCollisionGroup(EntityHandle e, int group) = 0;
    virtual void SetRagdollLinearDamping(EntityHandle e, double damping) = 0;
    virtual void SetRagdollAngularDamping(EntityHandle e, double damping) = 0;
    virtual void SetRagdollMovedByExplosions(EntityHandle e, bool on) = 0;
    // Pushes every joint away from a point with a strength that falls off over `range`.
    virtual void RagdollSelfExplosion(EntityHandle e, Vec3 at, double strength, double range) = 0;
    // Whether a joint of the model is pinned in place (a hanging body).
    virtual bool IsPinned(EntityHandle e) const = 0;
    // A new ragdoll entity of the gib model (`model`, or the engine's own for the entity's
    // model) standing where the entity stands, with the same joints; NoEntity when the engine
    // makes none.
    virtual EntityHandle MakeGib(EntityHandle e, int collisionGroup, const std::optional<std::string>& model) = 0;

    // ---- MDL: joints of a ragdoll ----
    // A joint's velocity; nothing for a joint the model lacks or a body that is no ragdoll.
    virtual std::optional<Vec3> GetVelocitiesFromJoint(EntityHandle e, int joint) const = 0;
    virtual void ApplyVelocitiesToJoint(EntityHandle e, int joint, Vec3 velocity) = 0;
    virtual void ApplyVelocitiesToAllJoints(EntityHandle e, Vec3 velocity) = 0;
    // The joint's name; empty for a joint the model lacks.
    virtual std::string GetJointName(EntityHandle e, int joint) const = 0;

    // ---- bone collisions ----
    // The engine reports collisions of this joint's bone, at most one per `minTime` seconds and
    // only above `minStrength`.
    virtual void EnableCollisionsToRagdoll(EntityHandle e, int joint, double minTime, double minStrength) = 0;
    // The joint of a physics body of the entity; -1 when the body is not one of its bones.
    virtual int GetJointFromHavokBody(EntityHandle e, int body) const = 0;
    // PHYSICS: the entity and joint of a physics body; nothing for an unknown body.
    struct BodyInfo {
        EntityHandle entity = NoEntity;
        int joint = -1;
    };
    virtual std::optional<BodyInfo> GetHavokBodyInfo(int body) const = 0;

    // ---- ENTITY: a corpse's ragdoll ----
    // Makes the entity's ragdoll when it has none (switched off until EnableRagdoll).
    virtual void RecreateRagdollIfNone(EntityHandle e) = 0;
};

}  // namespace grim
