// The script of the cemetery, the campaign's first level: the starting kit of a new campaign.
#pragma once

#include "stock/CLevel.h"

namespace grim {

const LevelHooks& C1L4_CemeteryHooks();

}  // namespace grim
