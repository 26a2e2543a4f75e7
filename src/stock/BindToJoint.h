// The stock process "PBindToJoint.CProcess": keeps an entity at a joint of another entity (a
// monster's carried stone at its hand), every frame after the physics step, until it is killed
// or either entity goes.
#pragma once

#include <string>

#include "stock/CObject.h"

namespace grim {

class PBindToJoint : public Derived<PBindToJoint, CObject> {
public:
    PBindToJoint() { _Class = "CProcess"; }
    // The carried entity, the carrier, the carrier's joint by name (resolved now) and the offset
    // in the joint's frame.
    void New(EntityHandle carried, EntityHandle carrier, const std::string& joint, Vec3 offset);
    // Puts the carried entity where the joint now stands.
    void Tick2(double delta) override;

    EntityHandle carried_ = NoEntity, carrier_ = NoEntity;
    int joint_ = -1;
    Vec3 offset_;
};

}  // namespace grim
