// CActor: the actor class from which every monster, boss and the player are made.
#pragma once

#include "stock/CObject.h"

namespace grim {

class CActor : public CObject {
public:
    CActor() { _Class = "CActor"; }
    std::unique_ptr<CObject> Clone() const override { return CloneAs(*this); }
    bool IsActor() const override { return true; }

    bool _died = false;
};

}  // namespace grim
