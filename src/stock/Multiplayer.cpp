// The stock multiplayer helpers.
#include "stock/Multiplayer.h"

namespace grim {

void BrightSkin(ENGINELOG& log, EntityHandle entity, bool bright, int team) {
    log.Record("BrightSkin", {static_cast<double>(entity), bright, team});
}

}  // namespace grim
