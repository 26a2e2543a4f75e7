// PlayLogicSound: the stock library's sounds that monsters hear (a shot, a ricochet, a step),
// kept by the session in `ActiveSounds` for the brains to read until they expire.
#pragma once

#include <string_view>

#include "platform/Types.h"

namespace grim {

class CObject;
class GameContext;

// Raises a logic sound of a kind of `LogicSounds` at a point with its two distances (the nearer
// first), from `source` (or none); it lives through the next logic step. An unknown kind or a
// point or distance that is not finite is refused with a log line.
void PlayLogicSound(GameContext& S, std::string_view kind, Vec3 at, double dist1, double dist2, CObject* source);

}  // namespace grim
