// The stand-in items of the tower boss: the monk statues that heal him on the last floor
// ("MonkStatue.CItem") and the fireball he throws ("FireBallAlastor.CItem", a rocket of its own
// data). A statue is living while its health is above 0; it takes damage only while its
// `Immortal` is off, and a destroyed statue is hidden and stays in the registry.
#pragma once

#include "Classes/CItem/CItem.h"

namespace grim {

class MonkStatue : public Derived<MonkStatue, CItem> {
public:
    static void DeclareFields(FieldList<MonkStatue>& f);
    static void DeclareHooks(HookList<MonkStatue>& h) { h.Add(&CItemHooks::CustomOnDeath, &MonkStatue::CustomOnDeath); }
    // Its energy effect ends and the statue is no longer drawn.
    void CustomOnDeath(Vec3 at);

    // Rotation and position of the statue's energy effect, and that effect while shown.
    Quat particleQ{1, 0, 0, 0};
    Vec3 particleP;
    EntityHandle _pffx = NoEntity;
};

}  // namespace grim
