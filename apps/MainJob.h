// The main job: the first campaign level played by the plan in the data folder
// (`MainJob.script`, host steps one a line) and a summary of what happened: a short block of
// labelled lines, one a row of `SummaryParts()`.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace grim {
class Session;
}

namespace grim::host {

// What the host itself knows of the play, beside the session.
struct PlayFacts {
    std::uint64_t frames = 0;        // frames that the plan ran
    std::uint64_t framesDrawn = 0;   // of them, those in which the HUD drew
    std::size_t lastFrameCalls = 0;  // the HUD calls of the last frame
    // What became of the screenshot that --screenshot-at asked for; empty when none was asked.
    std::string screenshot;
};

// One line of the main job's summary: its label, and its text written from the session after
// the plan ran.
struct SummaryPart {
    std::string_view name;
    std::string (*report)(const Session& S, const PlayFacts& facts);
};
std::span<const SummaryPart> SummaryParts();

// The whole summary: a heading, then one labelled line a part (a part with nothing to say, such as
// a screenshot not asked for, has no line).
std::string Summary(const Session& S, const PlayFacts& facts);

// The plan's file name inside the data folder.
inline constexpr std::string_view kMainJobPlan = "MainJob.script";

}  // namespace grim::host
