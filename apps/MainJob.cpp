// The clauses of the main job's summary.
#include "MainJob.h"

#include <cmath>
#include <cstdio>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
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
    return "actors animated " + std::to_string(n) + ", animation events " + std::to_string(S.AnimEventsFired);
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
    {"animation", ActorsAnimated},
    {"walking", ActorsWalked},
    {"player", PlayerMoved},
};

}  // namespace

std::span<const SummaryPart> SummaryParts() {
    return kParts;
}

}  // namespace grim::host
