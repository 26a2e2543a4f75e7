// CActor: the actor class from which every monster, boss and the player are made.
#pragma once

#include "stock/CObject.h"

namespace grim {

class CActor : public Derived<CActor, CObject> {
public:
    CActor() { _Class = "CActor"; }
    bool IsActor() const override { return true; }
    static void DeclareFields(FieldList<CActor>& f) { f.Add("_died", &CActor::_died); }

    bool _died = false;
};

}  // namespace grim
