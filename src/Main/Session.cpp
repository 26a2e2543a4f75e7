// Session: construction, the engine's frame callbacks and lookups of records by name.
#include "Main/Session.h"

#include "Classes/CPlayer/CPlayer.h"

namespace grim {

Session::Session(Engine& engine, std::uint64_t seed, const GameFactory& makeGame)
    : StockContext(engine, seed),
      game_(makeGame ? makeGame(*this) : std::make_unique<CGame>(*this)),
      Game(*game_),
      Cfg(*this),
      Hud(*this),
      Console(*this) {}

Session::~Session() {
    // Objects go while the records they may reach in their Delete still stand.
    GObjects.Clear();
    Player.reset();
    Lev = nullptr;
    LevelGlobals.clear();
    // The engine gets its own console back.
    if (DSConsole && EngineConsole) E.console = EngineConsole;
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
    const bool big = Game.GMode == GModes::SingleGame || Game.GMode == GModes::DedicatedServer;
    E.sys->SetCollectThreshold(big ? 30000 : 15000);
}

std::optional<Value> Session::GetPath(const std::string& dotted) const {
    const auto dot = dotted.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string root = dotted.substr(0, dot), field = dotted.substr(dot + 1);
    if (root == "Game") return CGame::Fields().Get(Game, field);
    if (root == "Cfg") {
        const Value& v = Cfg.Get(field);
        if (v.IsNil()) return std::nullopt;
        return v;
    }
    if (root == "Hud") return CHud::Fields().Get(Hud, field);
    if (root == "Player") {
        const CPlayer* player = Player.get();
        if (!player) return std::nullopt;
        Value v = player->GetField(field);
        if (v.IsNil()) return std::nullopt;
        return v;
    }
    if (root == "Frame") {
        if (field == "PX") return Value(PX);
        if (field == "PY") return Value(PY);
        if (field == "PZ") return Value(PZ);
        if (field == "MX") return Value(MX);
        if (field == "MY") return Value(MY);
        if (field == "SCREEN_WIDTH") return Value(SCREEN_WIDTH);
        if (field == "SCREEN_HEIGHT") return Value(SCREEN_HEIGHT);
        if (field == "DELTA") return DELTA ? Value(*DELTA) : Value();
    }
    return std::nullopt;
}

}  // namespace grim
