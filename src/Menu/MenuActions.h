// The fixed registry of operations that the menu's action texts may call.
#pragma once

#include <span>

#include "Menu/ActionRunner.h"

namespace grim {

std::span<const ActionOp> MenuActionOps();

}  // namespace grim
