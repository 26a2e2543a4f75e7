// The main job: the first campaign level played by the plan in the data folder
// (`MainJob.script`, host steps one a line) and a summary line of what happened. Each clause of
// the summary after the level's totals comes from a row of `SummaryParts()`.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace grim {
class Session;
}

namespace grim::host {

// One clause of the main job's summary, written from the session after the plan ran.
struct SummaryPart {
    std::string_view name;
    std::string (*report)(const Session& S);
};
std::span<const SummaryPart> SummaryParts();

// The plan's file name inside the data folder.
inline constexpr std::string_view kMainJobPlan = "MainJob.script";

}  // namespace grim::host
