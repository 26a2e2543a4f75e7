// Session: one running game. It owns everything the layer treats as global (Game, Cfg, the
// local player, the level, the HUD, the console, the frame globals, the pending requests) on top
// of the stock context and its engine. Several sessions can run side by side in one process.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HUD/Console.h"
#include "HUD/GrimMenu.h"
#include "HUD/Hud.h"
#include "HUD/Levels.h"
#include "Classes/Ai/CAiBrain.h"
#include "Levels/LevelScripts.h"
#include "Main/Cfg.h"
#include "Main/Game/Game.h"
#include "Main/Languages.h"
#include "platform/Engine.h"
#include "stock/CLevel.h"
#include "stock/Cache.h"
#include "stock/Classes.h"
#include "stock/DataFiles.h"
#include "stock/StockContext.h"

namespace grim {

class CPlayer;
class Session;

// A live logic sound; the layer reads only the last step at which it is live.
struct ActiveSound {
    std::string kind;
    int lastStep = 0;
};

// A statement that only the system itself stores, run once by the next tick.
using Statement = std::function<void(Session&)>;

// An engine event waiting for the end of the after-physics tick: its kind and arguments.
struct QueuedMsg {
    std::string kind;
    std::vector<Value> args;
};

// One entry of the stock list of sound properties that start-up hands to the engine.
struct SoundProperty {
    std::string name;
    double value = 0;
    double seconds = 0;
};

class Session : public StockContext, public FrameCallbacks {
public:
    using GameFactory = std::function<std::unique_ptr<CGame>(Session&)>;
    explicit Session(Engine& engine, std::uint64_t seed = 1, const GameFactory& makeGame = {});
    ~Session() override;

    // ---- the engine's frame callbacks ----
    void Game_Tick(double delta) override;
    void Game_Tick2(double delta) override;
    void Game_Tick3(double delta) override;
    void Game_Render(double delta) override;
    void Game_PostRender(double delta) override;
    void Game_GC() override;

private:
    std::unique_ptr<CGame> game_;

public:
    CGame& Game;
    CCfg Cfg;
    CLanguages Languages;
    CHud Hud;
    CConsole Console;

    // The local player, a registry object; absent once it is killed.
    Ref<CPlayer> Player;
    // The level object, and the globals named after levels; a level object lives while either
    // refers to it.
    std::shared_ptr<CLevel> Lev;
    std::map<std::string, std::shared_ptr<CLevel>, std::less<>> LevelGlobals;
    // The campaign table in play (LevelsMain or LevelsAddOn), set by the level load.
    const LevelTable* Levels = nullptr;
    std::unique_ptr<CGrimMenu> GrimMenu;  // made by the loader
    LevelScriptRegistry LevelScripts;
    // The object classes and the map's entity classes by name, filled by the loader.
    ClassRegistry Classes;
    ClassRegistry EntityClasses;
    // Template registries beside `Templates`, remade at every level clear.
    TemplatePaths TemplatesPaths;
    std::map<std::string, Value, std::less<>> AiStates;
    // The brain's class record: every actor's brain is a fresh copy of it.
    Owned<CAiBrain> AiBrainClass{std::make_unique<CAiBrain>()};
    std::vector<QueuedMsg> MsgQueue;
    std::vector<EntityHandle> ParticleFXArray;
    Precache Cache;
    // The campaign state taken at every start of play.
    std::optional<LevelState> LevelStartState;
    bool GOD = false;
    // Animation events that actors have run this session (the host's summary reports it).
    std::uint64_t AnimEventsFired = 0;

    // ---- start-up ----
    // The launcher's language code, put ahead of the loader by the host; absent without one.
    std::optional<std::string> launcherLanguage;
    // The stock sound properties, consumed by Init.
    std::vector<SoundProperty> SoundsProperties;
    // Set by a failed version gate: the frame callbacks then do nothing.
    bool Inert = false;
    // The dedicated server's console, in place of the engine's own while it is installed.
    std::unique_ptr<CONSOLE> DSConsole;
    CONSOLE* EngineConsole = nullptr;

    // Frame globals.
    double PX = 1000, PY = 1000, PZ = 1000;
    double MX = 0, MY = 0, OMX = 0, OMY = 0;
    std::optional<double> DELTA;
    int SCREEN_WIDTH = 100, SCREEN_HEIGHT = 100;
    std::optional<bool> LEVEL_RELEASING;
    Statement StringToDo;
    // Set only around the local player's predicting call of its weapon's action handling.
    bool WEAPON_PREDICTION = false;
    // The last explosion (x, y, z, strength, range), set by the physics' reports.
    std::optional<std::array<double, 5>> LastExplosion;
    std::vector<ActiveSound> ActiveSounds;

    // ---- the network game (Main/NetSession.cpp) ----
    bool IsServerOrSingle() const override;
    std::uint8_t LocalClientID() const override;
};

}  // namespace grim
