// The host's reach into a level's own operations by name (`call Lev:ToLucifer`, `call Lev:Escape`
// of the last level), run as the level's frames run them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace grim {

class Session;

// Runs the level's operation `name` without arguments; an error text when arguments are given,
// no level is loaded, or the level has no such operation.
std::optional<std::string> CallLevelOperation(Session& S, const std::string& name,
                                              const std::vector<std::string>& args);

}  // namespace grim
