// Session: one running game. It owns everything the layer treats as global (Game, Cfg, the
// local player, the level, the HUD, the console, the frame globals, the pending requests) on top
// of the game context and its engine. Several sessions can run side by side in one process.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Ai/CAiBrain.h"
#include "HUD/Console.h"
#include "HUD/GrimMenu.h"
#include "HUD/Hud.h"
#include "HUD/Levels.h"
#include "Levels/LevelScripts.h"
#include "Main/Cfg.h"
#include "Main/Definitions.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "Main/Languages.h"
#include "platform/EVENTS.h"
#include "platform/Engine.h"
#include "stock/CLevel.h"
#include "stock/Cache.h"
#include "stock/Classes.h"
#include "stock/DataFiles.h"
#include "stock/StockContext.h"

namespace grim {

class CPlayer;
class CPortMenu;
class Session;
class StockMPRules;

// A statement that only the system itself stores, run once by the next tick.
using Statement = std::function<void(Session&)>;

// The kinds of engine event that the layer keeps (Main/Game/Events.cpp reads them).
enum class MsgKind : std::uint8_t {
    Collision,
    ExplodeMesh,
    InDeathZone,
    BrokenGlass,
    RegionEntered,
    RegionLeft,
    PlayerHitGround,
    BreakableBroken,
};

// An engine event waiting for the end of the after-physics tick, read from its arguments on
// arrival. An entry holds no heap memory of its own for short texts, so a warm queue takes events
// without allocating.
struct QueuedMsg {
    QueuedMsg() noexcept {}  // each field as given below, without zeroing the whole entry first
    MsgKind kind = MsgKind::RegionLeft;
    EntityHandle entity = NoEntity;   // #1 (the mesh group's number for ExplodeMesh is `number`)
    Vec3 at;                          // the event's point
    CollisionReport collision;        // a collision's #2 to #16
    double number = 0;                // the mesh group, the landing speed
    std::optional<std::string> text;  // the zone name, the glass tag
    Value arg;                        // REGION_ENTERED's #2, passed on
};

// One entry of the stock list of sound properties that start-up hands to the engine.
struct SoundProperty {
    std::string name;
    double value = 0;
    double seconds = 0;
};

class Session : public GameContext, public FrameCallbacks, public EventCallbacks {
public:
    explicit Session(Engine& engine, std::uint64_t seed = 1, const GameFactory& makeGame = {});
    ~Session() override;

    // ---- the engine's frame callbacks ----
    void Game_Tick(double delta) override;
    void Game_Tick2(double delta) override;
    void Game_Tick3(double delta) override;
    void Game_Render(double delta) override;
    void Game_PostRender(double delta) override;
    void Game_GC() override;
    // The engine's events (Main/Game/Events.cpp).
    void Game_GetMsg(std::string_view kind, std::span<const EventArg> args) override;
    bool Game_AnswersCollision(EntityHandle e) override;
    void ReportEngineEvent(std::string_view kind, std::span<const EventArg> args) override { Game_GetMsg(kind, args); }

    // ---- the game context ----
    bool HudEnabled() const override { return Hud.Enabled; }
    bool LevelReleasing() const override { return LEVEL_RELEASING.value_or(false); }
    CHud& GetHud() override { return Hud; }
    Precache& GetPrecache() override { return Cache; }
    void FinishMatch() override;

    CHud Hud;
    CConsole Console;
    // The stock multiplayer rules' requests (stock/MPRequests.h).
    std::unique_ptr<StockMPRules> MPRules;

    // The globals named after levels.
    std::map<std::string, std::shared_ptr<CLevel>, std::less<>> LevelGlobals;
    // The campaign table in play (LevelsMain or LevelsAddOn), set by the level load.
    const LevelTable* Levels = nullptr;
    std::unique_ptr<CGrimMenu> GrimMenu;  // made by the loader
    // The handheld port layer: made at its first installation (port/Port.h), kept for the run.
    std::unique_ptr<CPortMenu> PortMenu;
    // The port's settings and the display's data, set by the port's host before installation: a
    // table of numbers by key, or nil for none.
    Value PortValues;
    LevelScriptRegistry LevelScripts;
    // The object classes and the map's entity classes by name, filled by the loader.
    ClassRegistry Classes;
    ClassRegistry EntityClasses;
    // Template registries beside `Templates`, remade at every level clear.
    TemplatePaths TemplatesPaths;
    std::vector<QueuedMsg> MsgQueue;
    Precache Cache;
    // The campaign state taken at every start of play.
    std::optional<LevelState> LevelStartState;

    // ---- start-up ----
    // The launcher's language code, put ahead of the loader by the host; absent without one.
    std::optional<std::string> launcherLanguage;
    // The stock sound properties, consumed by Init.
    std::vector<SoundProperty> SoundsProperties;
    // The scripts' version that a join presents and the menu shows: the shipped one, until a
    // server of another version has the port layer rejoin with that one.
    std::string GV_VERSION{grim::GV_VERSION};
    // Set by a failed version gate: the frame callbacks then do nothing.
    bool Inert = false;
    // The dedicated server's console, in place of the engine's own while it is installed.
    std::unique_ptr<CONSOLE> DSConsole;
    CONSOLE* EngineConsole = nullptr;

    // Frame globals (PX, PY, PZ are the context's).
    double MX = 0, MY = 0, OMX = 0, OMY = 0;
    std::optional<double> DELTA;
    int SCREEN_WIDTH = 100, SCREEN_HEIGHT = 100;
    std::optional<bool> LEVEL_RELEASING;
    Statement StringToDo;

    // ---- the network game (Main/NetSession.cpp) ----
    bool IsServerOrSingle() const override;
    std::uint8_t LocalClientID() const override;
    // The game's side of save games (Main/Game/SaveState.cpp).
    std::string SaveVersion() const override;
    void SaveRecords(SaveData& save) const override;
    bool CanRestore(const SaveData& save, std::string& why) const override;
    void BeforeRestore(const SaveData& save) override;
    void AfterRestore(const SaveData& save) override;
};

}  // namespace grim
