// Action lists: the stock level data's lists of actions ("Kill:obj", "AI:true", "Damage:obj,10"),
// launched by the game at the start of play.
#pragma once

#include "stock/StockContext.h"

namespace grim {

// Runs the actions of a list in order. "Kill:name" removes the named object at once; the actions
// that need the actors' damage and brains ("AI:", "Damage:") are not served yet and are logged.
// Entries that are not texts of that form are logged and skipped. Gives the number run.
int LaunchAction(StockContext& ctx, const Value& list);

}  // namespace grim
