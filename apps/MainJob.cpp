// The clauses of the main job's summary.
#include "MainJob.h"

#include <cmath>
#include <cstdio>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "GraveDummy.h"
#include "HostCounters.h"
#include "Main/Session.h"

namespace grim::host {

namespace {

// The actors that play an animation, or whose animation clock ran before it stopped.
std::string ActorsAnimated(const Session& S) {
    int n = 0;
    S.GObjects.Actors([&](const CObject& o) {
        const auto& a = static_cast<const CActor&>(o);
        if (a._isAnimating.value_or(false) || a._CurAnimTime > 0) ++n;
    });
    const HostCounters* c = HostCounters::Of(S);
    return "actors animated " + std::to_string(n) + ", animation events " + std::to_string(c ? c->AnimEventsFired : 0);
}

// What the monsters' brains did over the play (sightings of the player, goal changes, frames of
// head turning), the body count and the souls that bodies left.
std::string Brains(const Session& S) {
    const HostCounters none;
    const HostCounters& c = HostCounters::Of(S) ? *HostCounters::Of(S) : none;
    return "brain sightings " + std::to_string(c.BrainSightings) + ", goal changes " + std::to_string(c.GoalChanges) +
           ", head turns " + std::to_string(c.HeadTurns) + ", body count " + std::to_string(S.Game.BodyCountTotal) +
           ", souls dropped " + std::to_string(c.SoulsDropped);
}

// What the hero found and broke, and the health it ends with.
std::string ItemsFound(const Session& S) {
    const CPlayer* p = S.Player.get();
    return "money " + std::to_string(S.Game.PlayerMoney) + ", health " + FormatNumber(p ? p->Health : 0) +
           ", destroyed items " + std::to_string(S.Game.PlayerDestroyedItems);
}

// The blows and shots that monsters landed on the level's practice dummy.
std::string MonsterHits(const Session& S) {
    const auto* dummy = dynamic_cast<const GraveDummy*>(S.GObjects.Find(kGraveDummy));
    return "monster hits " + std::to_string(dummy ? dummy->Hits : 0);
}

// The golden cards used and the course of the engine's time multiplier through their slow motion.
std::string TimeMultiplierCourse(const Session& S) {
    const CGame::SlowMotionCourse& c = S.Game.SlowMotionTrace;
    const std::string now = FormatNumber(S.E.inp->GetTimeMultiplier());
    std::string text = "golden card uses " + std::to_string(S.Game.GoldenCardsUseCount) + ", slow motions " +
                       std::to_string(c.runs) + ", time multiplier ";
    if (c.runs == 0) return text + now + " throughout";
    return text + "1 to " + FormatNumber(c.lowest) + " and back, " + FormatNumber(std::round(c.slowSeconds * 10) / 10) +
           " s below 1, now " + now;
}

std::string Metres(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::isfinite(d) ? d : 0.0);
    return text;
}

// The distance that the actors' last walks and flights covered.
std::string ActorsWalked(const Session& S) {
    double walked = 0;
    S.GObjects.Actors([&](const CObject& o) {
        if (!dynamic_cast<const CPlayer*>(&o)) walked += static_cast<const CActor&>(o)._walkTotalMove;
    });
    return "actors walked " + Metres(walked) + " m";
}

// How far the local player got from the level's start on the ground, and the weapon change.
std::string PlayerMoved(const Session& S) {
    const CPlayer* p = S.Player.get();
    if (!p || !S.Lev) return "no player";
    const double moved = std::hypot(p->Pos.x - S.Lev->Pos.x, p->Pos.z - S.Lev->Pos.z);
    std::string text = "player moved " + Metres(moved) + " m, weapon slot ";
    if (p->_LastWeaponIndex) text += std::to_string(*p->_LastWeaponIndex) + " to ";
    return text + std::to_string(p->_CurWeaponIndex);
}

constexpr SummaryPart kParts[] = {
    {"animation", ActorsAnimated},         {"brains", Brains},        {"items", ItemsFound},   {"attacks", MonsterHits},
    {"bullet time", TimeMultiplierCourse}, {"walking", ActorsWalked}, {"player", PlayerMoved},
};

}  // namespace

std::span<const SummaryPart> SummaryParts() {
    return kParts;
}

}  // namespace grim::host
