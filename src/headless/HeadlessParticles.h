// PARTICLE of the headless engine: particle effects are not simulated; where each is placed
// against the entity it is bound to is recorded for tests to read. An effect that no entity holds
// as a child burns out by itself, as the engine's one-shot effects (dust, blood) do: it is
// released kLifetime seconds of frame time after it was made. Bound effects last until released.
// The effects that are still light records (headless/EntityStore.h) burn in cohorts: those made
// between two steps have burnt the same sum of the same frame times, kept once for all of them.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "headless/EntityStore.h"
#include "platform/ENGINELOG.h"
#include "platform/PARTICLE.h"

namespace grim::headless {

class HeadlessParticles final : public PARTICLE {
public:
    struct ParentOffset {
        Vec3 offset;
        JointId joint;
        std::optional<Vec3> rotation;
    };

    explicit HeadlessParticles(EntityStore& store);
    HeadlessParticles(const HeadlessParticles&) = delete;
    HeadlessParticles& operator=(const HeadlessParticles&) = delete;

    void SetParentOffset(EntityHandle particle, Vec3 offset, const JointId& joint,
                         std::optional<Vec3> rotation) override;
    // An immortal effect stays when it has burnt out; a restart burns it from its beginning.
    void SetImmortal(EntityHandle particle, bool on) override;
    void Restart(EntityHandle particle) override;
    // Releases the effect at once, recorded as "PARTICLE.Die".
    void Die(EntityHandle particle) override;
    bool IsImmortal(EntityHandle particle) const;
    // How often a kept effect was restarted.
    int Restarts(EntityHandle particle) const;

    // The last offset given to a particle entity, or nothing.
    const ParentOffset* ParentOffsetOf(EntityHandle particle) const;

    // The physics step: ages the effects and releases those that have burnt out.
    void Step(double delta);
    static constexpr double kLifetime = 2;

    ENGINELOG* callLog = nullptr;  // the engine's call record, set by the engine

private:
    EntityStore& store_;
    std::unordered_map<EntityHandle, ParentOffset> offsets_;
    std::vector<EntityHandle> burntOut_;
    // The effects kept alive, with their restarts; few at a time (a weapon's smoke).
    struct Kept {
        EntityHandle handle;
        int restarts = 0;
    };
    std::vector<Kept> kept_;
    Kept* FindKept(EntityHandle particle);
    void Forget(EntityHandle particle);
    // The light effects made between two steps, oldest first; cohorts that burnt out are kept
    // past `liveCohorts_` with their lists' room, to serve again.
    struct Cohort {
        std::uint64_t serial = 0;
        double burnt = 0;
        std::vector<EntityHandle> members;
    };
    std::vector<Cohort> cohorts_;
    std::size_t liveCohorts_ = 0;
    std::uint64_t nextCohort_ = 1;
    bool cohortOpen_ = false;  // the newest cohort takes effects until the next step burns it
    const Cohort* FindCohort(std::uint64_t serial) const;
};

}  // namespace grim::headless
