// FrozenObject: the process that holds an actor frozen ("FrozenObject.CProcess"): it keeps
// `_frozen` set and the frozen look (its material and a mist effect in `_pfxWhenFrozen`) for its
// time in seconds of logic steps, then thaws the actor and ends.
#pragma once

#include "Classes/CActor/CActor.h"

namespace grim {

class FrozenObject : public Derived<FrozenObject, CObject> {
public:
    FrozenObject() { _Class = "CProcess"; }
    FrozenObject(CActor& target, double seconds, double fadeIn, double fadeOut);
    void Apply() override;
    void Update() override;

    Ref<CActor> Target;
    double TimeLeft = 0, FadeInTime = 0, FadeOutTime = 0;

private:
    void Thaw(CActor& a);
};

}  // namespace grim
