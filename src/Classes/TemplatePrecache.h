// The level's precache of its actor and item templates: each loaded template whose class has a
// precache hook asks the stock precache for what it makes in play.
#pragma once

namespace grim {

class GameContext;

// Runs the precache hook of every actor and item template loaded now, once each, on the template
// itself (which meanwhile sees the game). Templates that a hook loads are not precached in turn.
void PrecacheTemplates(GameContext& S);

}  // namespace grim
