// Session: construction and the engine's frame callbacks.
#include "Main/Session.h"

#include "Classes/CPlayer/CPlayer.h"
#include "Main/MatchRules.h"
#include "Main/NetSession.h"
#include "port/PortMenu.h"
#include "stock/MPRequests.h"

namespace grim {

Session::Session(Engine& engine, std::uint64_t seed, const GameFactory& makeGame)
    : GameContext(engine, seed, *this, makeGame), Hud(*this), Console(*this) {
    ConnectNetwork(*this);
    MPRules = std::make_unique<StockMPRules>(*this);
}

Session::~Session() {
    // Objects go while the records they may reach in their Delete still stand.
    GObjects.Clear();
    Player.reset();
    Lev = nullptr;
    LevelGlobals.clear();
    // The engine gets its own console back.
    if (DSConsole && EngineConsole) E.console = EngineConsole;
}

void Session::FinishMatch() {
    SetGameState(*this, GameStates::Finished);
    StringToDo = [](Session& s) { EndOfMatch(s); };
}

// After a failed version gate the game stays inert: every callback does nothing.
void Session::Game_Tick(double delta) {
    if (Inert) return;
    Game.Tick(delta);
}

void Session::Game_Tick2(double delta) {
    if (Inert) return;
    Game.Tick2(delta);
    if (CPlayer* p = Player.get()) E.entity->RemoveRagdollFromIntersectionSolver(p->_Entity);
}

void Session::Game_Tick3(double delta) {
    if (!Inert && Game.Active) GObjects.Tick3(delta);
}

void Session::Game_Render(double delta) {
    if (!Inert) Game.Render(delta);
}

void Session::Game_PostRender(double delta) {
    if (Inert) return;
    Game.PostRender(delta);
    if (CPlayer* p = Player.get()) E.entity->AddToIntersectionSolver(p->_Entity);
}

void Session::Game_GC() {
    if (Inert) return;
    Game.GCSlot();
}

}  // namespace grim
