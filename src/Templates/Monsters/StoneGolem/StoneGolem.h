// StoneGolem: the project's own stand-in of the stone golems that sleep on the last level until
// a platform wakes them: an actor whose brain starts off and whose `WakeUp` switches it on.
#pragma once

#include "Classes/CActor/CActor.h"

namespace grim {

class StoneGolem : public Derived<StoneGolem, CActor> {
public:
    static void DeclareMethods(MethodList<StoneGolem>& m) {
        m.Add("WakeUp", [](StoneGolem& g, std::span<const Value>) { g.WakeUp(); });
    }
    static void DeclareHooks(HookList<StoneGolem>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &StoneGolem::OnInitTemplate);
    }
    void OnInitTemplate() { SetAIBrain(); }
    // The brain runs from the next step on; a golem that is dead stays so.
    void WakeUp() {
        if (_died) return;
        AIenabled = true;
        WorkMaskChanged();
    }
};

}  // namespace grim
