// The clauses of the main job's summary.
#include "MainJob.h"

#include "Classes/CActor/CActor.h"
#include "Levels/C1L4_Cemetery/GraveDummy.h"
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

// The blows and shots that monsters landed on the level's practice dummy.
std::string MonsterHits(const Session& S) {
    const auto* dummy = dynamic_cast<const GraveDummy*>(S.GObjects.Find(kGraveDummy));
    return "monster hits " + std::to_string(dummy ? dummy->Hits : 0);
}

constexpr SummaryPart kParts[] = {
    {"animation", ActorsAnimated},
    {"attacks", MonsterHits},
};

}  // namespace

std::span<const SummaryPart> SummaryParts() {
    return kParts;
}

}  // namespace grim::host
