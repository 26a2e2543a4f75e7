// The stock goal files: "Classes/Ai/NAME.state" of the data folder, one a goal. A goal file is an
// assignment file, read, never run: `o.Goal` names the goal class of the catalogue that runs it
// (the file's own name when absent) and every other `o.FIELD` is a starting value of the goal's
// fields. Reading it registers the goal's prototype in `AiStates` under its name.
#pragma once

#include <memory>
#include <string>

namespace grim {

class AiGoal;
class GameContext;

// Reads the goal file of `name` into `AiStates`; false, with a line in the engine's log, for a
// name that is no goal name (never made into a path), a file that names no goal class or a class
// the catalogue lacks. A missing file registers the catalogue's own goal of that name, when it has
// one (the project's built-in goals need no file).
bool LoadGoalFile(GameContext& S, const std::string& name);
// A new goal copied from the prototype that `AiStates` holds under `name`; nothing when it holds none.
std::unique_ptr<AiGoal> GoalFromPrototype(GameContext& S, const std::string& name);

// Where the goal files lie.
inline constexpr const char* kGoalFolder = "../Data/Classes/Ai/";

}  // namespace grim
