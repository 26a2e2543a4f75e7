// The session's logic sounds.
#include "Main/LogicSounds.h"

#include <cmath>
#include <string>

#include "Main/Definitions.h"
#include "Main/Session.h"

namespace grim {

// Every argument is checked before the session is touched, so a refused call leaves `ActiveSounds`
// as it was and only logs, with the kind cut to 32 characters.
void PlayLogicSound(GameContext& S, std::string_view kind, Vec3 at, double dist1, double dist2, CObject* source) {
    const bool finite = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) && std::isfinite(dist1) &&
                        std::isfinite(dist2);
    if (!LogicSounds(kind) || !finite) {
        S.E.sys->Log("PlayLogicSound: refused a sound of kind '" + std::string(kind.substr(0, 32)) + "'");
        return;
    }
    ActiveSound& s = S.ActiveSounds.emplace_back();
    s.kind.assign(kind);
    // With `currentTime` at 40 the sound's last step is 41.
    s.lastStep = S.Game.currentTime + 1;
    s.at = at;
    s.dist1 = dist1;
    s.dist2 = dist2;
    s.source = Ref<CObject>(source);
}

}  // namespace grim
