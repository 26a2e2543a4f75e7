// The host's calls of a level's own operations: see HostFinalLevel.h.
#include "HostFinalLevel.h"

#include <memory>

#include "Main/Session.h"

namespace grim {

std::optional<std::string> CallLevelOperation(Session& S, const std::string& name,
                                              const std::vector<std::string>& args) {
    if (!args.empty()) return "usage: call Lev:" + name;
    std::shared_ptr<CLevel> lev = S.Lev;  // the operation may replace the level
    if (!lev) return "no level is loaded";
    if (!lev->CallMethod(name)) return "the level " + lev->_Name + " has no " + name;
    return std::nullopt;
}

}  // namespace grim
