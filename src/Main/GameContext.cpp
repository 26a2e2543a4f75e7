// GameContext: construction of the game's own records.
#include "Main/GameContext.h"

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"

namespace grim {

// The header declares `game_` before `Game`, so the object exists when the reference is bound. An
// empty `makeGame` gives a plain CGame.
GameContext::GameContext(Engine& engine, std::uint64_t seed, Session& self, const GameFactory& makeGame)
    : StockContext(engine, seed),
      game_(makeGame ? makeGame(self) : std::make_unique<CGame>(self)),
      Game(*game_),
      Cfg(self),
      AiBrainClass(std::make_unique<CAiBrain>()),
      WeaponClientTick2([](CWeapon& w, double delta) { w.BaseClientTick2(delta); }) {}

// Defined here, where CAiBrain is a complete type; the header only forward-declares it.
GameContext::~GameContext() = default;

}  // namespace grim
