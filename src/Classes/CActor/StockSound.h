// The stock object base's positional sound as an actor plays it, apart from the actor's one
// interruptible hit sound: the "PlaySound" of animation events and the hit sound's own player.
#pragma once

#include <optional>
#include <string>

#include "Classes/CActor/CActor.h"

namespace grim {

// Plays a key of the template's sound definitions (one of its samples, with its distances when
// the call gives none) or any other name as given, at the actor; nothing for an empty name or a
// key without samples. The hit sound (`_sndHitId`) is neither faded nor replaced.
std::optional<SoundHandle> PlayStockSound(CActor& a, const std::string& name, std::optional<double> dist1 = {},
                                          std::optional<double> dist2 = {});

}  // namespace grim
