// HostCounters: what the host's summary counts of the game's work over a session (animation
// events, brain sightings, goal changes, head turns, souls), told by the game as its observer.
#pragma once

#include <cstdint>

#include "Main/Session.h"
#include "Templates/Monsters/Zombie_Soldier/Zombie_Soldier.h"

namespace grim::host {

class HostCounters : public GameObserver {
public:
    void AnimEventFired(const CActor&) override { ++AnimEventsFired; }
    void BrainSighting(const CActor&) override { ++BrainSightings; }
    void GoalChanged(const CAiBrain&) override { ++GoalChanges; }
    void HeadTurned(const CActor&) override { ++HeadTurns; }
    void SoulDropped(const CActor&) override { ++SoulsDropped; }
    // A soldier's blows and those that missed (its missed-blow event after a blow that missed),
    // and the hell angels' take-off blasts.
    void AnimEventMethod(const CActor& a, const std::string& method) override {
        if (method == "RocketJump") ++RocketJumps;
        const auto* z = dynamic_cast<const Zombie_Soldier*>(&a);
        if (!z) return;
        if (method == "damage") ++SoldierBlows;
        if (method == "IfMissedPlaySound" && z->Brain() && z->Brain()->_lastHitTime < z->Brain()->_lastMissedTime)
            ++SoldierMisses;
    }

    // The counters installed in a session; none when the session counts nothing.
    static const HostCounters* Of(const Session& S) { return dynamic_cast<const HostCounters*>(S.Observer); }

    std::uint64_t AnimEventsFired = 0, BrainSightings = 0, GoalChanges = 0, HeadTurns = 0, SoulsDropped = 0;
    std::uint64_t SoldierBlows = 0, SoldierMisses = 0, RocketJumps = 0;
};

}  // namespace grim::host
