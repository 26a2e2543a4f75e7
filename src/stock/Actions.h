// Action lists: the stock level data's lists of actions ("Kill:obj", "AI:true", "Damage:obj,10"),
// launched by the game at the start of play, and the lists that objects add for themselves
// ("Light:x,y,z,...") through AddAction.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "stock/StockContext.h"

namespace grim {

// Runs the actions of a list in order. "Kill:name" removes the named object at once; the actions
// that need the actors' damage and brains ("AI:", "Damage:") are not served yet and are logged.
// Entries that are not texts of that form are logged and skipped. Gives the number run.
int LaunchAction(StockContext& ctx, const Value& list);

// Runs an object's action list. "Light:x,y,z,r,g,b,range1,range2,intensity,in,stay,out" puts a
// light at the point that is gone once its three times (seconds) have run; any other action is
// logged as not served, and an entry that is no action, or a light whose twelve numbers are not
// all finite, is logged and skipped. Gives the number run.
int AddAction(StockContext& ctx, const Value& list);

// The twelve numbers of a light action's argument (after "Light:"), separated by commas and
// spaces; nothing unless there are exactly twelve finite ones.
std::optional<std::array<double, 12>> LightNumbers(std::string_view arg);

}  // namespace grim
