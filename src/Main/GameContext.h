// GameContext: what the game's classes (actors, players, items, weapons, templates, level scripts)
// may reach of the running game: the stock context (engine libraries, registry, templates, random
// draws, network), `Game`, `Cfg`, the language's texts, the local player, `Lev`, the logic sounds,
// and the few frame globals that objects read. The session is the one context; classes reach it
// through `GameCtx` of an object, never the session itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Main/Cfg.h"
#include "Main/Game/Game.h"
#include "Main/Languages.h"
#include "stock/CLevel.h"
#include "stock/StockContext.h"

namespace grim {

class CActor;
class CAiBrain;
class CHud;
class CPlayer;
class CWeapon;
struct Precache;
class Session;

// A live logic sound; the layer reads only the last step at which it is live. Where it was
// raised, its two distances (the nearer first) and its source are kept for the brains' hearing.
struct ActiveSound {
    std::string kind;
    int lastStep = 0;
    Vec3 at{};
    double dist1 = 0, dist2 = 0;
    Ref<CObject> source{};
};

// Told of what the game does, for a program that shows it (the host's summary); the game works
// the same with no observer. Each notice comes once per event, in the step it happens.
class GameObserver {
public:
    virtual ~GameObserver() = default;
    // An actor ran one of its animation events.
    virtual void AnimEventFired(const CActor& actor) {}
    // The same event, with the name of the method it ran.
    virtual void AnimEventMethod(const CActor& actor, const std::string& method) {}
    // A brain's visibility refresh saw its enemy.
    virtual void BrainSighting(const CActor& actor) {}
    // A brain changed its current goal.
    virtual void GoalChanged(const CAiBrain& brain) {}
    // A frame in which a tracking head turned.
    virtual void HeadTurned(const CActor& actor) {}
    // A body left its soul.
    virtual void SoulDropped(const CActor& actor) {}
};

class GameContext : public StockContext {
public:
    using GameFactory = std::function<std::unique_ptr<CGame>(Session&)>;
    ~GameContext() override;

    // Whether the HUD draws this frame.
    virtual bool HudEnabled() const = 0;
    // The HUD, whose drawing helpers (Quad, DrawDigitsText) and pictures (_matHUDLeft) the weapon
    // templates draw their panels with.
    virtual CHud& GetHud() = 0;
    // The precache of the session's resources, which the weapons' precache adds to.
    virtual Precache& GetPrecache() = 0;
    // Ends the match: the game state becomes finished, and the next tick shows the end of match.
    virtual void FinishMatch() = 0;
    // Whether the level is being released (its objects are deleted with it).
    virtual bool LevelReleasing() const { return false; }

protected:
    // The game and the settings are made for `self` (the session under construction); they only
    // keep the reference until the session stands.
    GameContext(Engine& engine, std::uint64_t seed, Session& self, const GameFactory& makeGame);

private:
    std::unique_ptr<CGame> game_;

public:
    CGame& Game;
    CCfg Cfg;
    CLanguages Languages;
    // The local player, a registry object; absent once it is killed.
    Ref<CPlayer> Player;
    // The level object; a level object lives while the context or a level global refers to it.
    std::shared_ptr<CLevel> Lev;
    // The goal files run in this session, by goal name (a goal file registers its prototype).
    std::map<std::string, Value, std::less<>> AiStates;
    // The brain's class record: every actor's brain is a fresh copy of it.
    Owned<CAiBrain> AiBrainClass;
    std::vector<ActiveSound> ActiveSounds;
    std::vector<EntityHandle> ParticleFXArray;
    bool GOD = false;
    // The camera's position, a frame global.
    double PX = 1000, PY = 1000, PZ = 1000;
    // Set only around the local player's predicting call of its weapon's action handling.
    bool WEAPON_PREDICTION = false;
    // The last explosion (x, y, z, strength, range), set by the physics' reports.
    std::optional<std::array<double, 5>> LastExplosion;
    // Installed by the program that shows the game's work; none by default. Not owned.
    GameObserver* Observer = nullptr;
    // `ClientTick2` of every weapon of the session, which other code may replace; its body is
    // CWeapon::BaseClientTick2.
    Replaceable<void(CWeapon&, double)> WeaponClientTick2;
};

// The game context of a registered object or template record; every object of the game is made
// in one.
inline GameContext& GameCtx(const CObject& o) {
    return static_cast<GameContext&>(o.Ctx());
}

}  // namespace grim
