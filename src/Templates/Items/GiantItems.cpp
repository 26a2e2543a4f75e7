// The Giant's stand-in templates: see GiantItems.h.
#include "Templates/Items/GiantItems.h"

namespace grim {

void Zombie_Soldier_MStar_forGiant::Spawn() {
    if (_spawned.value_or(false)) return;
    _spawned = true;
    AIenabled = true;
    SetAnim("spawn", false);
    WorkMaskChanged();
}

}  // namespace grim
