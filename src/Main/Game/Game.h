// CGame: the one game object. It holds the mode and difficulty, the logic clock, the level's
// totals and the player's finds, card, bullet-time and demon state, the boss bar and the
// multiplayer vote, and it owns the frame: the engine's frame callbacks reach it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Main/Definitions.h"
#include "platform/Types.h"
#include "stock/CObject.h"
#include "stock/Fields.h"
#include "stock/Replaceable.h"
#include "stock/Value.h"

namespace grim {

class Session;
class CObject;
class CPlayer;
class HUD;
class ListedFolder;

// The campaign state at a start of play (`LevelStartState`), as the stock save and restart code
// restores it.
struct LevelState {
    std::optional<std::map<int, std::string>> PlayerEnabledWeapons;
    std::array<bool, 34> CardsAvailable{};
    std::array<bool, 34> CardsSelected{};
    int PlayerMoney = 0;
    bool LevelStarted = false;
    bool GameInProgress = false;
    Value LevelsStats;
    int CurrLevel = 0, CurrChapter = 0;
    int Difficulty = 1;
    std::string Timestamp;  // local time, "%Y%m%d%H%M%S"
    bool HudEnabled = true;
    bool AddOn = false;
};

// Arguments of EnableDemon that the callers may leave out.
struct DemonOptions {
    std::optional<double> time;
    std::optional<bool> noBulletTime;
    std::optional<double> bulletTimeSpeed;
    std::optional<double> fadeTime;
    std::optional<bool> dontCount;
};

// The game record is made of sub-records that are reset together; each field is still the
// game's own (`Game.TotalActors`), and a reset is an assignment of a fresh sub-record.

// The level's totals and the player's finds on it, zero at every level clear.
struct GameLevelTotals {
    int BodyCountTotal = 0, TotalActors = 0, TotalSouls = 0, TotalMoney = 0, TotalAmmo = 0, TotalArmor = 0,
        TotalDestroyed = 0, TotalHolyItems = 0, TotalSecrets = 0;
    int PlayerDestroyedItems = 0, PlayerAmmoFound = 0, PlayerCoinsFound = 0, PlayerMoneyFound = 0;
};

// What the whole-level (silver) cards set, back to these values at every level load.
struct GameSilverCards {
    int GoldenCardsUseLeft = 1;
    double InitialHealth = 100, HealthCapacity = 100, InitialAmmo = 100;
    bool HealthRegen = false, ArmorRegen = false;
    double AmmoFoundFactor = 1, TreasureFoundFactor = 1, SoulHealthFactor = 1, SoulStayFactor = 1,
           SoulCatchDistance = 0;
    bool PlayerRegenerateWhenDying = false, StealHealth = false, FearCard = false;
    int Demon_HowManyCorpses = 66;
};

// What a golden card's use sets, back to these values when the use ends.
struct GameGoldenCards {
    double GoldenEnableTime = 30;
    double SpeedFactor = 1, ReloadSpeedFactor = 1, DamageFactor = 1;
    bool ConfuseEnemies = false;
    double PlayerDamageFactor = 1;
    bool PlayerNoDamage = false;
    double BulletTimeSlowdown = 0.25;
    bool NoAmmoLoss = false, WeakEnemies = false;
};

// Demon mode and bullet time, off at every level clear (the corpse counter restarts from the
// silver cards' count).
struct GameDemonMode {
    bool BulletTime = false;
    Ref<CObject> _BTimeProc;
    bool IsDemon = false;
    Ref<CObject> _DemonProc;
    int Demon_Counter = 0, DemonMorphCount = 0, TotalDemonMorphCount = 0, KilledInDemonMode = 0,
        MaxKilledInDemonMode = 0;
};

// The boss health bar and compass.
struct GameBossBar {
    std::optional<double> MegaBossHealth, MegaBossHealthMax;
    std::vector<std::string> _BossCompassIcon;
};

// The multiplayer vote and team scores, cleared with the level.
struct GameVoting {
    double _voteTimeLeft = 0;
    std::string _voteCmd, _voteParams;
    int _team1Score = 0, _team2Score = 0;
};

class CGame : public GameLevelTotals,
              public GameSilverCards,
              public GameGoldenCards,
              public GameDemonMode,
              public GameBossBar,
              public GameVoting {
public:
    explicit CGame(Session& s) : S(s) {}
    virtual ~CGame() = default;
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // ---- operations that other code replaces at run time (the port wraps some): each call goes
    // through its slot, whose body is the Base... operation; `Game_GC` of the session runs GCSlot ----
    Replaceable<void(double)> TickSlot{[this](double delta) { BaseTick(delta); }};
    Replaceable<void()> GCSlot{[this] { BaseGC(); }};
    Replaceable<void()> ResetSilverCardsVarsSlot{[this] { BaseResetSilverCardsVars(); }};

    // ---- the frame ----
    void Tick(double delta) { TickSlot(delta); }
    void BaseTick(double delta);
    // The interpreter's memory-collection threshold for the game mode.
    void BaseGC();
    void UpdateTimer(double delta);
    void Update();
    void Tick2(double delta);
    void Render(double delta);
    void PostRender(double delta);
    // The drawing library that PostRender's own drawing reaches: the engine's, unless another
    // stands in for it (the port's widescreen fitting).
    HUD* PostRenderEnv = nullptr;
    // A line in the developer log, headed by the logic time in seconds; silent in a final build.
    void Print(const std::string& text);

    // ---- start-up ----
    // Starts the game after the loader: the version gate, the configuration and tunables, the
    // empty level (unless nolevel), the HUD's data, the engine's settings, the constant tables.
    void Init(bool nolevel = false);
    // Hands the mouse and sound settings to the engine.
    void ApplySettings();
    // Marks the shared constant tables read-only.
    void SetConstant();

    // ---- level reset and players ----
    // Empties the template registries and, unless clearOnly, preloads the stock templates.
    void InitTemplates(bool clearOnly = false);
    // Releases the level and puts a new level object in its place.
    void NewLevel(const std::string& name, const std::string& map, const std::string& wpm, double scale);
    // Makes the single-player player at the level's start.
    void CreatePlayerSP();
    // Makes and registers a player for a pawn entity (or none); the name is not used.
    CPlayer* AddPlayer(EntityHandle entity, const std::string& name, const std::string& model);
    // Releases everything that belongs to the current level.
    void Clear(bool doNotReloadTemplates = false);
    // The final release: the level, its templates (not reloaded) and the HUD's level data.
    void Close();
    // The editor's writer of a level folder.
    void SaveLevel(const std::string& name, bool dontDeleteDirectory = false);

    // ---- level loading and start ----
    // Loads a level folder; 0 when the level is not found (nothing else changes), else nothing.
    std::optional<int> LoadLevel(const std::string& name);
    // Loads and registers the object files under a folder path ending in "/".
    void LoadObjectsDirectory(const std::string& path);
    static bool IsFxObject(std::string_view cls);
    // Gives the map's named entities the properties of the level's map-entity files.
    void SetupMapEntities(const std::string& path);
    // Loading-screen steps of a level; 0 when it is not found.
    int CountLevelElems(const std::string& name);
    int CountTemplates(const std::string& folder);
    int CountObjectsDirectory(const std::string& path);
    // The campaign state now (cheats of the hard difficulties switched off, as at every snapshot).
    LevelState GetCurrentLevelState();
    void SetCurrentLevelState(const LevelState& state);
    // Adds the registered objects to the level totals.
    void CountMoneyAndActorsOnLevel();
    void ResetTimer();
    void ReloadTemplates() {}
    // Starts play on the loaded level.
    void OnPlay(bool firstTime);

    // ---- cards; virtual so that callers can be shown calling them ----
    virtual void ResetSilverCardsVars();
    void BaseResetSilverCardsVars();
    virtual void ResetSilverCardsVarsVAEL();
    virtual void EnableSilverCards();
    // Golden-card icons (GoldenCards.cpp); slow motion (DemonMode.cpp), single game only.
    void RestoreGoldenIcons(bool force = false);
    virtual void EnableBulletTime(bool enable);
    // The effect of a broken pane (Events.cpp): one per run of panes with the same tag.
    void OnBrokenGlass(Vec3 at, const std::optional<std::string>& tag);

    // ---- operations whose own behaviour lives with cards, camera, events and multiplayer;
    // virtual so that the frame loop can be shown calling them ----
    virtual void EnableGoldenCards();
    virtual void ResetGoldenCardsVars();
    // Starts the campaign's statistics anew: all of them, or only the levels' finished marks.
    virtual void ClearLevelsStats(bool all);
    virtual CObject* EnableDemon(bool enable, const DemonOptions& opts = {});
    // Places the camera at the local player's eyes and turns it by the mouse.
    virtual void UpdateViewFromPlayer();
    virtual void ExecMsgQueue();
    // The stock multiplayer rules' hooks.
    virtual bool IsServer() const { return GMode == GModes::MultiplayerServer || GMode == GModes::DedicatedServer; }
    // The respawn points' busy time runs down (the rules live in Main/MatchRules.cpp).
    virtual void OnMultiplayerServerTick(double delta);
    virtual void OnMultiplayerClientTick(double delta) {}
    virtual void OnMultiplayerCommonTick(double delta) {}
    // Ends the running vote (stock/MPRequests.cpp).
    virtual void CheckVotingStatus();
    // A dead player of the client asks to come back (Main/MatchRules.cpp).
    virtual void PlayerRespawnRequest(int clientId);
    // The player of a client id among `Players`; nothing when no player has it.
    CPlayer* FindPlayerByClientID(int clientId);
    // `Players` without those that have left (killed or deleted): they drop out of the list.
    std::vector<Ref<CPlayer>>& LivePlayers();

    // ---- camera and demos (Camera.cpp, Demo.cpp), level statistics and pause (LevelStats.cpp) ----
    // Moves the local player between its body and a free camera.
    void SwitchPlayerToPhysics(bool onlyEnable = false);
    // The demo recorder's record of this frame's players.
    void RecordPlayers();
    // Records the current level's results in `LevelsStats` and stores them.
    void UpdateLevelStats();
    // The empty record of a level, made when it has none; nothing for "".
    void MakeEmptyLevelStats(const std::string& name);
    // The statistics in the home folder: written whole, read back at start. A damaged file is
    // copied aside before anything replaces it; what could be read is kept.
    bool SaveLevelsStats();
    void LoadLevelsStats();
    // Pauses a single game, or a recording or demo that plays; refused otherwise.
    void Pause(bool p);

    // Fields by name, for the host, the console and save games.
    static const FieldTable<CGame>& Fields();

    Session& S;

    // Logic clock and frame.
    int currentTime = 0;
    double TPart = 0;
    int Loops = 0;
    int Counter = 0;
    double LevelTime = 0;

    // Mode and game state.
    int GMode = GModes::SingleGame;
    int Difficulty = 1;
    bool Active = false;
    std::optional<bool> WaitForServer;
    bool Paused = false;
    bool AddOn = false;
    bool LevelStarted = false;
    bool GameInProgress = false;
    bool EndOfLevelActive = false;
    bool CameraFromPlayer = true;
    std::optional<bool> _BlockedPlay;
    std::optional<bool> _onSwitch;
    // Every player of the game; a player that leaves drops out (see LivePlayers).
    std::vector<Ref<CPlayer>> Players;
    Value PlayerStats = Value::NewTable();
    int CurrLevel = 0, CurrChapter = 0;
    std::optional<std::map<int, std::string>> PlayerEnabledWeapons;
    int CheckPoint = 0, TimeLimit = 0;

    int PlayerMoney = 0;
    Value LevelsStats = Value::NewTable();
    int LastPlayerHealth = 0;

    // Cards, bullet time and demon mode.
    std::array<bool, 34> CardsAvailable{};
    std::array<bool, 34> CardsSelected{};
    int GoldenCardsUseCount = 0;
    bool GoldenEnabled = false;
    double GoldenEnabledStart = 0, GoldenEnabledLeft = 0;
    std::array<MaterialHandle, 3> GCIcons{};
    int GCCount = 0;
    bool GCIconsDraw = false;
    std::array<int, 3> GCIconsColor{255, 255, 255};
    std::optional<double> PlayerJumpStrength;
    bool WeaponModCard = false;
    bool FlashDemon = false;
    // The tag of the last glass effect.
    std::optional<std::string> _lastfrm;
    // The time multiplier's course over the slow motions of the run: how many ran, the lowest
    // multiplier, and the real seconds spent below 1.
    struct SlowMotionCourse {
        int runs = 0;
        double lowest = 1, slowSeconds = 0;
    } SlowMotionTrace;

    // Unlocks and cheats.
    bool GoldenCardsUseUnlimited = false, BonusMPModel = false, BonusMPModel2 = false;
    bool Cheat_WeakEnemies = false, Cheat_AlwaysGib = false, Cheat_KeepBodies = false, Cheat_KeepDecals = false;

    // Multiplayer.
    Ref<CObject> _procStats;
    // The third-person view, and the ride process that steers the player's view (made outside
    // the layer).
    bool TPP = false;
    Ref<CObject> _loonyProc;
    Ref<CObject> _spectatorRecordingPlayer;
    std::optional<int> _countTimerInt;
    // Set by the stock multiplayer rules: seconds of the match played, and of the pre-match
    // countdown; the spectator camera process.
    std::optional<double> _TimeLimitOut, _countTimer;
    Ref<CObject> _procSpec;

    std::array<bool, 5> SwitchFire{};
    // The flag of a weapon slot (from 1); a slot without an entry counts as false.
    bool SwitchFireOf(int slot) const {
        return slot >= 1 && slot <= static_cast<int>(SwitchFire.size()) &&
               SwitchFire[static_cast<std::size_t>(slot - 1)];
    }
    // The compass arrow flag that two bosses write; the game has no value of its own for it and
    // never reads it.
    std::optional<bool> showCompassArrow;

    // Level loading.
    int _numberOfDynLigths = 0;
    Ref<CObject> _EarthQuakeProc;
    // Objects registered from the last loaded level's object files.
    int ObjectFilesLoaded = 0;

private:
    // The camera shake's turn that UpdateViewFromPlayer last added to the view's angles.
    Vec3 viewShake_{};
    // The level load's steps and rules, each its own.
    // An object file of a listed folder (game path `path`), read into `buffer`.
    std::unique_ptr<CObject> LoadObjectFile(const ListedFolder& folder, const std::string& path,
                                            const std::string& file, std::string& buffer);
    bool KeptByModeRules(CObject& obj);
    void ApplyCardStartValues();
    void ApplyCheatRule();
    void RunLevelScript(const std::string& folder);

    void TickPlayers(double delta);
    void TickModeWork(double delta);
    void GoldenCardCountdown(double delta);
    void TickObjects(double delta);
    void ServeRequests();
    void DrawWarmUpBanner();
    void DrawGoldenCardIcons();

    std::optional<double> lastRealTime_;  // real clock at the last countdown
    bool statsReadOnly_ = false;          // the statistics file is damaged and could not be copied
};

// The size in bytes of a level's map file, for the engine's loading screen; 0 when the level, its
// level file or its map is missing.
double Game_GetLevelMapSize(Session& S, const std::string& name);

// The demo code of a vertical view angle: -π/2 … π/2 onto 0 … 65535, unrounded.
double DemoAngleCode(double angle);
// The level name of a recording: the current level's, or "" without one.
std::string Game_DemoGetMapName(const Session& S);
// Loads a recording's level for playback (no objects, no player, AI off, OnPlay blocked); a name
// that names no level folder gives "Level '<name>' not found!!!" and changes nothing else.
bool Game_DemoLoadLevel(Session& S, const std::string& name);

}  // namespace grim
