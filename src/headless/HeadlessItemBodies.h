// BODIES of the headless engine: collision settings kept per entity (the body's switch and spin
// are the store's, shared with ENTITY and IMPACT), impulses added to the entity's velocity, and break-ups that make
// part entities which die after their lifetime of frames. What was asked is kept for reading.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"
#include "platform/BODIES.h"
#include "platform/BODY.h"

namespace grim::headless {

class HeadlessItemBodies final : public BODIES {
public:
    // A ragdoll's joints move as `ragdolls` keeps them; the parts of a break fall onto `geometry`.
    HeadlessItemBodies(EntityStore& store, const BODY& ragdolls, const LevelGeometry& geometry);

    void EnableCollisions(EntityHandle e, bool on, double minTime, double minSpeed) override;
    bool CollisionsEnabled(EntityHandle e) const override;
    void PO_Hit(EntityHandle e, Vec3 at, Vec3 impulse) override;
    void SetAngularVelocity(EntityHandle e, Vec3 w) override;
    void PO_SetAngularDamping(EntityHandle e, double damping) override;
    int ExplodeItem(EntityHandle e, const std::string& pack, double strength, double radius, double lifetime,
                    const std::string& bindEffectTo, bool partsNoncollidableWithSelf, double scale = 1) override;
    std::span<const EntityHandle> GetLastExplodedEntities() const override { return lastParts_; }
    EntityHandle GetPtrByIndex(int index) const override;
    void Explosion(Vec3 at, double strength, double radius) override;
    // A ragdoll's joint moves as the ragdoll's own (BODY); any other joint as the whole body: the
    // entity's velocity; the spin is the body's.
    JointVelocities GetVelocitiesFromJoint(EntityHandle e, int joint) const override;

    // Ages the parts by a frame and releases those past their lifetime; the others fly under
    // gravity and come to rest where they meet the level's geometry (the physics step). A part
    // whose collisions are on reports an impact at that moment, fast and far enough apart.
    void Step(double delta);
    // Told of each such impact: the part, the point and the geometry's normal; the part keeps its
    // impact velocity until the next step.
    std::function<void(EntityHandle part, Vec3 at, Vec3 normal)> onImpact;
    // Whether the entity is a part of a break that still lives.
    bool IsPart(EntityHandle e) const;

    // How many parts a break-up makes.
    static constexpr int kPartsPerBreak = 4;
    struct BodyState {
        bool collisions = false;
        double minTime = 0, minSpeed = 0;
        double angularDamping = 0;
    };
    const BodyState* Find(EntityHandle e) const;
    struct Break {
        EntityHandle entity;
        std::string pack;
        double strength, radius, lifetime;
        double scale = 1;
    };
    const std::vector<Break>& Breaks() const { return breaks_; }
    struct Blast {
        Vec3 at;
        double strength, radius;
    };
    // The newest explosions, oldest first: at most kKeptBlasts, in room taken once.
    static constexpr std::size_t kKeptBlasts = 1024;
    const std::vector<Blast>& Blasts() const { return blasts_; }

private:
    BodyState& State(EntityHandle e) { return bodies_[e]; }

    EntityStore& store_;
    const BODY& ragdolls_;
    const LevelGeometry& geometry_;
    std::unordered_map<EntityHandle, BodyState> bodies_;
    struct Part {
        EntityHandle e;
        double timeLeft;
        bool resting = false;
        double sinceReport = 1e9;
    };
    std::vector<Part> parts_;
    std::vector<EntityHandle> lastParts_;
    std::vector<EntityHandle> byIndex_;  // every part ever made, by the index ExplodeItem gave
    std::vector<Break> breaks_;
    std::vector<Blast> blasts_;
};

}  // namespace grim::headless
