// The fairground's rotating grate: a model item with a ragdoll that stays switched off, damped
// hard, until something sets it loose.
#pragma once

#include "Classes/CItem/CItem.h"

namespace grim {

class LoonyPark_RotGrate : public Derived<LoonyPark_RotGrate, CItem> {
public:
    static void DeclareHooks(HookList<LoonyPark_RotGrate>& h) {
        h.Add(&ObjectHooks::OnInitTemplate, &LoonyPark_RotGrate::OnInitTemplate)
            .Add(&CItemHooks::OnCreateEntity, &LoonyPark_RotGrate::OnCreateEntity);
    }
    // The item base's standard template start: no per-step update, no pose synchronisation.
    void OnInitTemplate() { StdOnInitTemplate(); }
    // Damps the ragdoll and switches it off in the non-colliding ragdoll group.
    void OnCreateEntity();
};

}  // namespace grim
