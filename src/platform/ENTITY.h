// ENTITY: engine entities by handle (creation and release, placement, visibility, the line tracer).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Codes.h"
#include "platform/Types.h"

namespace grim {

class ENTITY {
public:
    virtual ~ENTITY() = default;
    // A new entity of an engine type (ETypes) and resource name; it is not in the world yet.
    virtual EntityHandle Create(int type, const std::string& resource) = 0;
    // Releases the entity; an absent or already released handle is accepted and ignored.
    virtual void Release(EntityHandle e) = 0;
    virtual bool Exists(EntityHandle e) const = 0;
    virtual void SetPosition(EntityHandle e, Vec3 p) = 0;
    virtual Vec3 GetPosition(EntityHandle e) const = 0;
    // The position in the world, also for a child bound to a parent.
    virtual Vec3 GetWorldPosition(EntityHandle e) const = 0;
    // Orientation as Euler angles in radians (yaw about y first).
    virtual void SetRotation(EntityHandle e, Vec3 euler) = 0;
    virtual Vec3 GetRotation(EntityHandle e) const = 0;
    virtual void SetVelocity(EntityHandle e, Vec3 v) = 0;
    virtual Vec3 GetVelocity(EntityHandle e) const = 0;
    virtual void SetScale(EntityHandle e, double s) = 0;
    virtual void EnableDraw(EntityHandle e, bool on) = 0;
    // The same for the entity and, with `withChildren`, every entity bound below it.
    virtual void EnableDraw(EntityHandle e, bool on, bool withChildren) = 0;
    virtual bool IsDrawEnabled(EntityHandle e) const = 0;
    virtual void EnableGunPass(EntityHandle e, bool on) = 0;
    // The line tracer: an entity outside it is not hit by traces.
    virtual void RemoveFromIntersectionSolver(EntityHandle e) = 0;
    virtual void RemoveRagdollFromIntersectionSolver(EntityHandle e) = 0;
    virtual void AddToIntersectionSolver(EntityHandle e) = 0;
    virtual bool IsInIntersectionSolver(EntityHandle e) const = 0;
    // Reloads the decal system (at start-up).
    virtual void ReloadDecalSystem() = 0;
    // Whether the entity takes part in the death-zone tests.
    virtual void EnableDeathZoneTest(EntityHandle e, bool on) = 0;
    // Whether explosions push the entity's physics body.
    virtual void PO_SetMovedByExplosions(EntityHandle e, bool on) = 0;

    // ---- actors ----
    // A new entity with a name of its own ("<object>:Script") and a scale.
    virtual EntityHandle Create(int type, const std::string& resource, const std::string& name, double scale) = 0;
    // The yaw about the vertical axis in radians (0 faces +z), and the whole orientation.
    virtual void SetOrientation(EntityHandle e, double yaw) = 0;
    virtual double GetOrientation(EntityHandle e) const = 0;
    virtual void SetQuaternion(EntityHandle e, Quat q) = 0;
    virtual Quat GetQuaternion(EntityHandle e) const = 0;
    // Multiplayer clients get the entity's state from the server.
    virtual void EnableNetworkSynchronization(EntityHandle e, bool on) = 0;
    // Binds a child entity to a joint of the parent (a negative joint: the parent's origin); `keep`
    // keeps the child's own offset. A child goes with its parent's release.
    virtual void RegisterChild(EntityHandle parent, EntityHandle child, bool keep, int joint) = 0;
    virtual void UnregisterChild(EntityHandle parent, EntityHandle child) = 0;
    // Lets every child go free where it stands (none is released).
    virtual void UnregisterAllChildren(EntityHandle parent) = 0;
    // Takes the child's offset against the parent's joint from where both stand now.
    virtual void ComputeChildMatrix(EntityHandle child, EntityHandle parent, int joint) = 0;
    // Attaches a trail entity to joints of the model it is a child of, in order.
    virtual void AttachTrailToBones(EntityHandle trail, EntityHandle model, const std::vector<std::string>& joints) = 0;

    // ---- the physics pawn of an actor ----
    virtual void PO_Create(EntityHandle e, int bodyType, double scale, int collisionGroup) = 0;
    virtual bool PO_Exist(EntityHandle e) const = 0;
    // The largest ray of the pawn's spheres; 0 without a pawn.
    virtual double PO_GetMaxSphereRay(EntityHandle e) const = 0;
    virtual void PO_SetMass(EntityHandle e, double mass) = 0;
    virtual void PO_SetFriction(EntityHandle e, double friction) = 0;
    virtual void PO_SetRestitution(EntityHandle e, double restitution) = 0;
    virtual void PO_SetMonsterType(EntityHandle e) = 0;
    virtual void PO_SetPinned(EntityHandle e, bool on) = 0;
    virtual void PO_Activate(EntityHandle e, bool on) = 0;
    // The velocity per second the pawn walks at until the next call.
    virtual void PO_Move(EntityHandle e, Vec3 velocity) = 0;
    virtual void PO_SetMonsterMovementConst(EntityHandle e, double havokInfluence, bool dontCheckFloors) = 0;
    virtual void PO_SetSightParams(EntityHandle e, double distance, double distance360, double angle, double pitch) = 0;
    // The point at the foot of the pawn's shape (the entity's position without a pawn).
    virtual Vec3 PO_GetPawnFloorPos(EntityHandle e) const = 0;
    // Where an actor's entity stands, in one call: whether it has a pawn (PO_Exist), its
    // position (GetPosition) and the foot of its shape (PO_GetPawnFloorPos), each as those calls
    // answer it; nothing but zeros for an absent or released handle.
    struct PawnPlace {
        bool pawn = false;
        Vec3 pos, floor;
    };
    virtual PawnPlace PO_GetPawnPlace(EntityHandle e) const {
        const Vec3 floor = PO_GetPawnFloorPos(e);
        const bool pawn = PO_Exist(e);
        return {pawn, GetPosition(e), floor};
    }
    virtual void PO_SetFlying(EntityHandle e, bool on) = 0;
    // Whether gravity pulls the entity's body (on unless switched off).
    virtual void PO_EnableGravity(EntityHandle e, bool on) = 0;

    // The synchro string by which a multiplayer client learns which template an entity belongs
    // to; "" for an entity without one.
    virtual void SetSynchroString(EntityHandle e, const std::string& s) = 0;
    virtual std::string GetSynchroString(EntityHandle e) const = 0;

    // ---- names ----
    // The entity's name: the one given at its creation, or its name in the map; empty for an
    // entity without one or that does not exist. It holds until the entity changes.
    virtual const std::string& GetName(EntityHandle e) const = 0;
    // Whether the entity's physics body (a pawn or an item's body) takes part in the world: one
    // that is off neither moves nor collides (a player's pawn off: the camera flies free).
    virtual bool PO_IsEnabled(EntityHandle e) const = 0;
    virtual void PO_Enable(EntityHandle e, bool on) = 0;
    // The pawn's head, and placing the pawn by its head.
    virtual Vec3 PO_GetPawnHeadPos(EntityHandle e) const = 0;
    // The middle of the entity's shape: between a pawn's feet and head, else its position.
    virtual Vec3 GetCenter(EntityHandle e) const = 0;
    virtual void PO_SetPawnHeadPos(EntityHandle e, Vec3 head) = 0;

    // ---- killing bound children ----
    // Releases the entity's children: all of them, or those of one engine type (ETypes).
    virtual void KillAllChildren(EntityHandle e, std::optional<int> type = std::nullopt) = 0;
    // Releases the entity's children that carry the name.
    virtual void KillAllChildrenByName(EntityHandle e, const std::string& name) = 0;

    // Switches collision reports on or off for every physical mesh of the level: least frequency
    // and strength, least and greatest mass, share of the collisions in percent; how many meshes.
    virtual int EnableCollisionsToAll(bool on, double minFrequency, double minStrength, double minMass, double maxMass,
                                      double percent) = 0;
};

}  // namespace grim
