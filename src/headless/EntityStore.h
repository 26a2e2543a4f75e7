// The headless engine's one store of entities, shared by every library that reads or changes an
// entity (ENTITY, WORLD, MDL, SOUND, SYSTEM's pawns). Handles are never reused within a run; a
// child bound to a parent goes with the parent's removal. States live in fixed blocks of slots
// that removed entities hand on to new ones. A handle carries its slot in its low bits and a
// count of the handles given before it above them, so that handles grow in the order entities
// were made; the slot's own record of the handle it holds refuses a handle whose entity went,
// even when its slot holds another now.
//
// Sounds and particle effects, made by the thousand and mostly only made, placed and released,
// start as light records (LightRecord) in a pool of their own: a handle of the same kind, its
// slot taken from the same slots, refused the same way once it went. The few calls that such a
// record answers go to it directly (FindLight); any other reader of the entity (Find, Contains,
// ForEach) turns it into a full state first, under the same handle, with what the record held,
// so that no library sees a difference but the cost.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace grim::headless {

// The physics pawn of an entity (PO_Create), moved by the physics step (headless/PawnPhysics.h).
struct PhysicsPawn {
    int bodyType = 0;
    double scale = 1;
    int collisionGroup = 0;
    double sphereRay = 0;
    Vec3 velocity;          // what PO_Move asked for last: the pawn walks at it until the next call
    Vec3 bodyVelocity;      // the body's own, from SetVelocity and gravity
    bool grounded = false;  // it stood on a surface at the end of the last step
    std::optional<double> mass, friction, restitution;
    bool monsterType = false, pinned = false, active = false, flying = false;
    bool gravity = true;  // PO_EnableGravity; off, the body keeps its vertical speed
    double havokInfluence = 0;
    bool dontCheckFloors = false;
    struct Sight {
        double distance, distance360, angle, pitch;
    };
    std::optional<Sight> sight;
};

// The store's compact lists of the entities that have work in a physics step, so that a step
// walks those and not the whole store (which holds thousands of effects and sounds in play).
enum class WorkList : std::size_t {
    Bodies,          // with a physics object (PO_Create, players' pawns)
    Players,         // players' pawns (CreatePlayer)
    DeathZoneTests,  // whose death-zone test is on
    Children,        // bound to a parent
    Effects,         // particle effects, which burn out
    LightParents,    // that ever had a light record bound (EntityState::lightChildren counts those now)
};
inline constexpr std::size_t kWorkLists = 6;
struct EntityState;
struct ModelInfo;
struct ModelRecord;
struct ListedEntity {
    EntityHandle handle;
    EntityState* state;  // at one address while the entity lives
};

// The fields that line traces read of every body, side by side in the order of the Bodies work
// list (entry i is the body Listed(WorkList::Bodies)[i]), so that a trace over the bodies reads a
// few cache lines instead of one state each. The store copies them from the state when the
// entity joins the list and at each SyncBody.
struct BodySpheres {
    enum Flag : std::uint8_t { HasPawn = 1, InWorld = 2, InTracer = 4, PlayerPawn = 8 };
    std::vector<double> x, y, z, r;  // the position and the physics object's sphere ray (0 without one)
    std::vector<std::uint8_t> flags;
    std::uint64_t version = 0;  // changes when entries come or go, or one moves over x or z or changes its ray
};

// What the engine knows of one entity. A library that needs more per entity adds a field here
// when every entity has it, or keeps a table of its own keyed by handle and drops the entry when
// the store says the entity went (OnRelease).
struct EntityState {
    // What the step's walks over bodies, children and effects read comes first, in few cache lines.
    int type = 0;
    int animClock = -1;  // MDL's place of the entity's animation clock; -1 while none runs
    Vec3 pos;
    double yaw = 0;
    double scale = 1;
    // The heading's cosine and sine, kept for the yaw they were taken of: children and joints
    // turn by their parent's heading every step, and most headings hold from step to step.
    mutable double turnYaw = std::numeric_limits<double>::quiet_NaN();
    mutable double turnCos = 1, turnSin = 0;
    // Binding to a parent's joint (a negative joint: its origin): the child stands at the joint
    // plus `childOffset` turned by the parent's heading.
    EntityHandle parent = NoEntity;
    EntityState* parentState = nullptr;  // the parent's state while bound to one
    int parentJoint = -1;
    Vec3 childOffset;
    double burnt = 0;  // seconds a free particle effect has burnt
    // Its place in each work list of the store, plus one; 0 when not in it.
    std::array<std::uint32_t, kWorkLists> listed{};
    ModelRecord* modelRecord = nullptr;  // MDL's clock and look of the entity, once it has them
    const ModelInfo* model = nullptr;    // MDL's model of the resource, found on first use
    std::vector<EntityHandle> children;
    std::string resource;
    std::string name;  // the entity's own name, given at creation
    Vec3 vel;          // as set; for a pawn, the velocity it moved at in the last physics step
    // One orientation in three forms that the setters keep in step (headless/Geometry.h).
    Vec3 rot;
    Quat quat;
    bool visible = true;
    bool gunPass = false;
    bool inWorld = false;
    bool addFlag = false;  // the flag it was added to the world with
    bool inTracer = true;
    std::string anim;  // the animation last asked of its model (MDL keeps the clock)
    bool animLoop = false;
    bool deathZoneTest = false;
    bool movedByExplosions = true;
    bool networkSync = false;
    bool pawn = false;       // made by CreatePlayer
    bool mapEntity = false;  // a named entity of the loaded map, owned by the world
    std::optional<PhysicsPawn> po;
    // PO_Enable: the entity's physics body (a pawn or an item's rigid body) is on. One that is off
    // neither moves, nor collides, nor is pushed by explosions.
    bool bodyEnabled = true;
    Vec3 angularVelocity;  // the body's spin in radians per second about each axis
    std::string synchro;   // SetSynchroString's text
    // The event source's record of a body: its downward speed at the start of the step (0 when
    // not falling), and the map regions its centre is in, by bit.
    double fallingAt = 0;
    std::uint64_t regions = 0;
    // The light records bound to it, and where it stood at the last physics step, from which
    // they take their step-time positions when asked (headless/HeadlessEntity.h).
    std::uint32_t lightChildren = 0;
    struct Pose {
        std::uint64_t step = 0;  // the step it was taken at; 0: none taken
        Vec3 pos;
        double cos = 1, sin = 0, scale = 1;
        int clockIndex = -1;
        double clockTime = 0;
    } pose;
};

// A sound or particle effect as long as nothing but the few calls it answers has read it. A bound
// one stands at its parent's joint plus `childOffset` turned by the parent's heading, taken from
// the parent's pose of the last step when asked (`posStep` the pose its `pos` was taken from).
struct LightRecord {
    EntityHandle handle = NoEntity;
    EntityHandle parent = NoEntity;
    int type = 0;
    int parentJoint = -1;
    Vec3 pos;
    Vec3 childOffset;
    double scale = 1;
    std::uint64_t posStep = 0;
    std::uint64_t tag = 0;  // the owning library's (the particles' burning cohort)
    bool inWorld = false, addFlag = false;
    std::string resource;
};

// `v` turned by the entity's heading, as TurnByYaw (headless/Geometry.h) turns it: the same
// cosine and sine, taken again only when the heading changed.
inline Vec3 TurnByCosSin(double c, double s, Vec3 v) {
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
inline Vec3 TurnByHeading(const EntityState& s, Vec3 v) {
    if (std::bit_cast<std::uint64_t>(s.turnYaw) != std::bit_cast<std::uint64_t>(s.yaw)) {
        s.turnYaw = s.yaw;
        s.turnCos = std::cos(s.yaw), s.turnSin = std::sin(s.yaw);
    }
    return TurnByCosSin(s.turnCos, s.turnSin, v);
}

class EntityStore {
public:
    using ReleaseListener = std::function<void(EntityHandle, const EntityState&)>;

    EntityStore() = default;
    EntityStore(const EntityStore&) = delete;
    EntityStore& operator=(const EntityStore&) = delete;

    struct Added {
        EntityHandle handle;
        EntityState& state;
    };
    // A new entity under a handle never given before, greater than every handle given before.
    // Throws std::length_error past kMaxLive live entities or when the handles ran out.
    Added Add(int type, const std::string& resource);
    static constexpr std::size_t kSlotBits = 21;
    static constexpr std::size_t kMaxLive = std::size_t{1} << kSlotBits;
    // Every handle stays below 2^53, so that a script's number holds it exactly.
    static constexpr std::uint64_t kMaxHandles = (std::uint64_t{1} << (53 - kSlotBits)) - 1;
    // The entity's full state; a light record becomes one first (see the top of this file).
    EntityState* Find(EntityHandle e) { return FindLive(e); }
    const EntityState* Find(EntityHandle e) const { return FindLive(e); }
    bool Contains(EntityHandle e) const { return Find(e) != nullptr; }
    // ---- light records ----
    // A new light record of a sound or effect, under a handle as Add gives them; its `scale`
    // as given when it is a finite number above 0. Throws as Add does.
    EntityHandle AddLight(int type, std::string_view resource, double scale);
    // Whether the handle names a live entity, light or full, leaving a light one as it is.
    bool IsLive(EntityHandle e) const { return SlotOf(e) != kNoSlot; }
    // The live light record of the handle; nothing for a full entity or a handle that went.
    LightRecord* FindLight(EntityHandle e) {
        const std::uint32_t slot = SlotOf(e);
        return slot == kNoSlot || slotLight_[slot] == kNoSlot ? nullptr : &lights_[slotLight_[slot]];
    }
    // The full state of the handle, leaving a light one as it is (nothing for it).
    EntityState* FindFull(EntityHandle e) {
        const std::uint32_t slot = SlotOf(e);
        return slot == kNoSlot || slotLight_[slot] != kNoSlot ? nullptr : &SlotAt(slot);
    }
    // The type of a live entity of either kind; nothing for a handle that went.
    std::optional<int> TypeOf(EntityHandle e) const {
        const std::uint32_t slot = SlotOf(e);
        if (slot == kNoSlot) return std::nullopt;
        return slotLight_[slot] != kNoSlot ? lights_[slotLight_[slot]].type : SlotAt(slot).type;
    }
    std::size_t LightCount() const { return lights_.size() - freeLights_.size(); }
    // Removes the entity and then its children, each after telling every listener; an absent
    // handle is ignored. A light record tells the light listeners only: no other library has
    // heard of it.
    void Remove(EntityHandle e);
    std::size_t Count() const { return live_; }
    // Every entity, in no fixed order (light records made full first); `f` must not add or
    // remove entities.
    template <class F>
    void ForEach(F&& f) {
        PromoteAll();
        for (std::size_t i = 0; i < slotHandle_.size(); ++i) {
            if (slotHandle_[i] != NoEntity) f(slotHandle_[i], SlotAt(i));
        }
    }
    template <class F>
    void ForEach(F&& f) const {
        const_cast<EntityStore*>(this)->PromoteAll();
        for (std::size_t i = 0; i < slotHandle_.size(); ++i) {
            if (slotHandle_[i] != NoEntity) f(slotHandle_[i], static_cast<const EntityState&>(SlotAt(i)));
        }
    }

    // Puts the entity into a work list or takes it out (an absent handle is ignored). A removed
    // entity leaves every list. The lists keep no order.
    void List(EntityHandle e, WorkList list, bool in);
    std::span<const ListedEntity> Listed(WorkList list) const { return lists_[static_cast<std::size_t>(list)]; }
    // The bodies' traced fields (see BodySpheres). Whoever changes a body's position, physics
    // object, world or tracer flag, or pawn flag calls SyncBody with it after; for an entity that
    // is no body it does nothing.
    const BodySpheres& Spheres() const { return spheres_; }
    void SyncBody(const EntityState& s) {
        if (const std::uint32_t at = s.listed[static_cast<std::size_t>(WorkList::Bodies)]) CopySphere(s, at - 1);
    }

    // Called with each entity as it is removed, while its state can still be read.
    void OnRelease(ReleaseListener listener) { listeners_.push_back(std::move(listener)); }
    // Called with each entity as it is added, its type and resource set.
    using AddListener = std::function<void(EntityHandle, const EntityState&)>;
    void OnAdd(AddListener listener) { addListeners_.push_back(std::move(listener)); }
    // Called with each light record as it is added, and as it is removed while it is light.
    using LightListener = std::function<void(EntityHandle, LightRecord&)>;
    void OnAddLight(LightListener listener) { addLightListeners_.push_back(std::move(listener)); }
    void OnReleaseLight(LightListener listener) { releaseLightListeners_.push_back(std::move(listener)); }
    // Called with each light record made full, the state filled from it and in the work lists
    // of a child: the owner of the record's tag puts the state where a full one of its kind is.
    using PromoteListener = std::function<void(EntityHandle, const LightRecord&, EntityState&)>;
    void OnPromote(PromoteListener listener) { promoteListeners_.push_back(std::move(listener)); }
    // Binds a light record to a full parent, or unbinds it (NoEntity), keeping the parent's
    // count of light children; a parent joins WorkList::LightParents with its first light child
    // and stays listed while it lives (the pose walk skips one with none left).
    void SetLightParent(LightRecord& r, EntityHandle parent, EntityState* parentState);

private:
    static constexpr std::uint32_t kBlockBits = 8;  // 256 states a block
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    // The blocks' states are the store's own; a const store hands them out as const.
    EntityState& SlotAt(std::size_t slot) const { return blocks_[slot >> kBlockBits][slot & ((1u << kBlockBits) - 1)]; }
    // The slot of a live entity's handle; kNoSlot for any other.
    std::uint32_t SlotOf(EntityHandle e) const {
        const auto slot = static_cast<std::size_t>(e & (kMaxLive - 1));
        if (e == NoEntity || slot >= slotHandle_.size() || slotHandle_[slot] != e) return kNoSlot;
        return static_cast<std::uint32_t>(slot);
    }
    // A light record's slot is made full first: the store holds the same entity either way, so
    // a const store may do it.
    EntityState* FindLive(EntityHandle e) const {
        const std::uint32_t slot = SlotOf(e);
        if (slot == kNoSlot) return nullptr;
        if (slotLight_[slot] != kNoSlot) const_cast<EntityStore*>(this)->Promote(slot);
        return &SlotAt(slot);
    }
    void Promote(std::uint32_t slot);
    void PromoteAll();
    // A slot for a new handle, and the handle given in it.
    std::uint32_t TakeSlot();
    EntityHandle GiveHandle(std::uint32_t slot);
    void FreeSlot(std::uint32_t slot);
    void FreeLight(std::uint32_t slot);

    std::uint64_t given_ = 0;  // the handles given so far
    std::size_t live_ = 0;
    // The states, in blocks that never move, so that a state stays at one address while it lives.
    std::vector<std::unique_ptr<EntityState[]>> blocks_;
    std::vector<EntityHandle> slotHandle_;  // the handle in each slot; NoEntity when free
    std::vector<std::uint32_t> freeSlots_;  // the last freed is taken first, while its lines are warm
    // The light record in each slot (an index into lights_), kNoSlot for a full entity or none.
    std::vector<std::uint32_t> slotLight_;
    std::vector<LightRecord> lights_;
    std::vector<std::uint32_t> freeLights_;
    std::vector<LightListener> addLightListeners_, releaseLightListeners_;
    std::vector<PromoteListener> promoteListeners_;
    void Unlist(EntityState& s, std::size_t list);
    void CopySphere(const EntityState& s, std::size_t at);
    BodySpheres spheres_;
    std::array<std::vector<ListedEntity>, kWorkLists> lists_;
    std::vector<ReleaseListener> listeners_;
    std::vector<AddListener> addListeners_;
    // The work lists of Remove, one per depth of a listener's removal within a removal; a deque,
    // so that a deeper list added keeps the shallower ones where they are.
    std::deque<std::vector<EntityHandle>> removeWork_;
    std::size_t removeDepth_ = 0;
};

}  // namespace grim::headless
