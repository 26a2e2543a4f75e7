// HostCounters: what the host's summary counts of the game's work over a session (animation
// events, brain sightings, goal changes, head turns, souls), told by the game as its observer.
#pragma once

#include <cstdint>

#include "Main/Session.h"

namespace grim::host {

class HostCounters : public GameObserver {
public:
    void AnimEventFired(const CActor&) override { ++AnimEventsFired; }
    void BrainSighting(const CActor&) override { ++BrainSightings; }
    void GoalChanged(const CAiBrain&) override { ++GoalChanges; }
    void HeadTurned(const CActor&) override { ++HeadTurns; }
    void SoulDropped(const CActor&) override { ++SoulsDropped; }

    // The counters installed in a session; none when the session counts nothing.
    static const HostCounters* Of(const Session& S) { return dynamic_cast<const HostCounters*>(S.Observer); }

    std::uint64_t AnimEventsFired = 0, BrainSightings = 0, GoalChanges = 0, HeadTurns = 0, SoulsDropped = 0;
};

}  // namespace grim::host
