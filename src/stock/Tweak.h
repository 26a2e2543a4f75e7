// Tweak: the stock tunable constants. Their load fills in what the table lacks and leaves what is
// already set (the configuration's reading sets some of them first).
#pragma once

#include "stock/StockContext.h"

namespace grim {

// Fills `Tweak` with the stock defaults it lacks, then applies the optional tunables file
// "../Data/LScripts/Main/Tweak.txt" ("Tweak.Group = {...}" lines, read, never run).
void LoadTweak(StockContext& ctx);

}  // namespace grim
