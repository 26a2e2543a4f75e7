// Session: one running game. It owns everything the layer treats as global (Game, Cfg, the
// local player, the level, the HUD, the console, the frame globals, the pending requests) on top
// of the stock context and its engine. Several sessions can run side by side in one process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HUD/Console.h"
#include "HUD/Hud.h"
#include "Main/Cfg.h"
#include "Main/Game/Game.h"
#include "Main/Languages.h"
#include "platform/Engine.h"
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

    // A record of the session by its global name ("Game", "Cfg", "Hud", ...), for the host and
    // the console; nothing for an unknown name or field.
    std::optional<Value> GetPath(const std::string& dotted) const;

private:
    std::unique_ptr<CGame> game_;

public:
    CGame& Game;
    CCfg Cfg;
    CLanguages Languages;
    CHud Hud;
    CConsole Console;

    // The local player and the level object: owned by the object registry.
    CPlayer* Player = nullptr;
    CObject* Lev = nullptr;

    // Frame globals.
    double PX = 1000, PY = 1000, PZ = 1000;
    double MX = 0, MY = 0, OMX = 0, OMY = 0;
    std::optional<double> DELTA;
    int SCREEN_WIDTH = 100, SCREEN_HEIGHT = 100;
    std::optional<bool> LEVEL_RELEASING;
    Statement StringToDo;
    std::vector<ActiveSound> ActiveSounds;
};

}  // namespace grim
