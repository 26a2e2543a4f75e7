// The clauses of the main job's summary.
#include "MainJob.h"

#include "Classes/CActor/CActor.h"
#include "Main/Session.h"

#include <cmath>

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

// The golden cards used and the course of the engine's time multiplier through their slow motion.
std::string TimeMultiplierCourse(const Session& S) {
    const CGame::SlowMotionCourse& c = S.Game.SlowMotionTrace;
    const std::string now = FormatNumber(S.E.inp->GetTimeMultiplier());
    std::string text = "golden card uses " + std::to_string(S.Game.GoldenCardsUseCount) + ", slow motions " +
                       std::to_string(c.runs) + ", time multiplier ";
    if (c.runs == 0) return text + now + " throughout";
    return text + "1 to " + FormatNumber(c.lowest) + " and back, " +
           FormatNumber(std::round(c.slowSeconds * 10) / 10) + " s below 1, now " + now;
}

constexpr SummaryPart kParts[] = {
    {"animation", ActorsAnimated},
    {"bullet time", TimeMultiplierCourse},
};

}  // namespace

std::span<const SummaryPart> SummaryParts() {
    return kParts;
}

}  // namespace grim::host
