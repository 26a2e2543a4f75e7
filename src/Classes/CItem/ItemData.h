// The template data an item reads from `s_SubClass`: the definitions it shares with actors
// (sounds, particle effects, materials, gib bones), its bound effects and its idle actions. Read
// once, when the data sets the field, into a record that every copy of the template shares.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/CActor/ActorData.h"

namespace grim {

// An entry of `bindFX`: {effect, scale, joint, {x, y, z} offset, {x, y, z} child offset}.
struct ItemBindFX {
    std::string name;
    double scale = 1;
    std::string joint;
    Vec3 offset;                      // (0, 0, 0) when the entry has none
    std::optional<Vec3> childOffset;  // empty when the entry has none
};

struct ItemSubClass {
    // Never empty; the definitions of an actor's model data that items use too.
    std::shared_ptr<const ActorSubClass> common;
    std::vector<ItemBindFX> bindFX;
    bool hasAnimActions = false;
    Value idleActions;  // the "idle" list of `AnimActions`; nil when there is none
};

// Reads the table; an entry of a wrong form is passed over with a warning. A value that is no
// table gives nothing.
std::shared_ptr<const ItemSubClass> ReadItemSubClass(const Value& v, const DataWarn& warn);

// The record of the class itself: no definitions at all.
const std::shared_ptr<const ItemSubClass>& EmptyItemSubClass();

}  // namespace grim
