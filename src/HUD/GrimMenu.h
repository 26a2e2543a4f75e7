// CGrimMenu: the menu module. It holds the defaults that screens and items inherit and the
// menu's state, shows a screen through the menu library item by item, answers the library's
// callbacks, runs the dialogs and writes the option screens' controls back into the settings.
// Its operations live by concern in src/Menu (framework, builders, dialogs, value callbacks,
// settings apply, the action registry and the stock screens).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Menu/ActionRunner.h"
#include "Menu/MenuRecords.h"
#include "platform/GMENU.h"
#include "platform/PREVIEW.h"
#include "stock/Replaceable.h"

namespace grim {

class Session;

class CGrimMenu final : public MenuCallbacks {
public:
    // The module's load: the common buttons, the stock screens, the defaults; the menu library
    // calls this module back from here on. Cfg must be loaded and TXT built.
    explicit CGrimMenu(Session& s);
    ~CGrimMenu() override;
    CGrimMenu(const CGrimMenu&) = delete;
    CGrimMenu& operator=(const CGrimMenu&) = delete;

    // Languages with a movie sound track, in track order.
    static constexpr std::array<std::string_view, 6> movSndTracks = {"english", "french",  "german",
                                                                     "italian", "russian", "spanish"};

    // ---- screens ----
    // A registered screen by name (stock screens and dialogs); nullptr when there is none.
    MenuScreenRef FindScreen(std::string_view name) const;
    // Registers a screen under its name, replacing one of that name.
    void AddScreen(MenuScreenRef screen);

    // ---- the framework ----
    // Shows a screen: completes its records, rebuilds the library's screen and makes the
    // adjustments of single screens. A screen without items is refused with a log line.
    void ActivateScreen(const MenuScreenRef& screen);
    void SetupScreen(MenuScreen& screen);
    void SetupItem(MenuScreen& screen, const std::string& name, MenuItem& item, int depth = 0);
    void AddItem(const std::string& name, MenuItem& item, int depth = 0);
    void AddCommonButton(MenuItem& button, MenuScreen& screen, const std::string& name, const std::string& action,
                         const std::string& desc);

    // ---- builders, providers and movies ----
    void AddControlConfig(MenuItem& item);
    void AddSimpleKeyConf(const std::string& name, MenuItem& item);
    void AddList(const std::string& name, MenuItem& item);
    void AddWeaponList(const std::string& name, MenuItem& item);
    void AddServerList(const std::string& name, MenuItem& item);
    void AddMapTable(const std::string& name, MenuItem& item);
    void AddKeyList(const std::string& name, MenuItem& item) {}
    // The weapon number whose name text this is; 0 for none.
    int FindWeapon(const std::string& name) const;
    void FillSoundProviders(MenuItem& item);
    void Init() {}
    void Close();

    // ---- the library's callbacks ----
    void RunAction(const std::string& action) override;
    void AfterControlChange(const std::string& item) override;
    void SwapTextButtonEx(const std::string& item, int step) override;
    void ChangeNumRangeValue(const std::string& item, double value) override;
    void OpenMenu() override;
    void CloseMenu() override;
    void Draw() override;
    void OnMovieLoopEnd() override;
    // Switches the menu off, hides the pointer, names the level object after the folder and asks
    // the engine to reload, which loads the level through Game:LoadLevel and Game:OnPlay.
    void LoadLevel(const std::string& folder) override;

    void RenderPlayerModel(const std::string& item) override;
    void MultiplayerErrorCallback(int kind, const std::string& text) override { MultiplayerError(kind, text); }

    // ---- the save list (Menu/SaveList.cpp) ----
    void AddLoadSave(const std::string& name, MenuItem& item);
    // Refills a save list from the save folders, sorted by "date", "level", "time" or "diff";
    // nothing repeats the shown sort in its normal direction. A sort chosen twice shows reversed.
    void ReloadSaveGameList(const std::string& name, const std::optional<std::string>& sort = std::nullopt);
    // Saves into the selected slot (after asking) or into a new one.
    void SaveGame();
    // Delete the selected save after asking; nothing without one.
    void DeleteSaveGame();
    void DeleteAutoSaveGame();
    // The Yes actions of those questions: they act on the slot kept when asking, never on a text
    // of the action, and forget it.
    void SaveGameConfirmed();
    void DeleteSaveGameConfirmed(bool automatic);

    // ---- the multiplayer front end (Menu/MultiplayerFront.cpp) ----
    // JoinServer and the error callback are slots that the port layer may replace: a replacement
    // is handed the function it replaces, to call on or not.
    using JoinServerFn = std::function<void(bool isPublic, std::optional<bool> spectator)>;
    using MultiplayerErrorFn = std::function<void(int kind, const std::string& text)>;
    void JoinServer(bool isPublic, std::optional<bool> spectator = std::nullopt) { joinServer_(isPublic, spectator); }
    void MultiplayerError(int kind, const std::string& text) { multiplayerError_(kind, text); }
    void ReplaceJoinServer(std::function<void(bool, std::optional<bool>, const JoinServerFn& previous)> with);
    void ReplaceMultiplayerError(std::function<void(int, const std::string&, const MultiplayerErrorFn& previous)> with);
    void StockJoinServer(bool isPublic, std::optional<bool> spectator);
    void StockMultiplayerError(int kind, const std::string& text);
    // Rejoins with the password typed into the password dialog, which is never kept.
    void ReJoinServer();
    void Disconnect();
    void AddServerToFavorites();
    void RemoveServerFromFavorites();
    void ReadFavoriteServers();
    // Writes favorites.ini whole from favServers; false (logged) when it could not be written.
    bool SaveFavoriteServers();
    void AddFavorites();
    void SaveMapsOnServer();
    void UpdateMapTable(const std::string& table, const std::string& mode);
    void PrintMapsOnServer();
    void RefreshServerList();
    void StopServerList();
    void StartMultiplayerServer();
    void BackToLastScreen();
    void AddPlayerModelItem(const std::string& name, MenuItem& item);
    void ChangePlayerModel(const std::optional<std::string>& model = std::nullopt);
    void ReleasePlayerModel(const std::string& name = {});
    void ReloadBrightskins();
    void ReloadWeaponsTextures();

    // ---- the new game (Menu/NewGame.cpp) ----
    // The campaign choice (false the base campaign, true the expansion): step 1 (or none) asks
    // before abandoning a campaign in progress, any other step asks before wiping the progress
    // earned; both end on the difficulty screen.
    void SignAPact(std::optional<int> step, bool addOn);
    // Starts a new campaign at a difficulty (0 to 3): the intro movie, the finished marks cleared,
    // cheats off, the game in progress and no level started; then the map. Another difficulty is
    // refused.
    void SelectDifficulty(int difficulty);
    // Leaves a running level for the map, after asking.
    void AskReturnToMap();
    void ResetCheats();

    // ---- dialogs ----
    void AskYesNo(const std::string& question, const std::string& yes, const std::string& no);
    void ShowWarning(const std::string& question, const std::string& yes, const std::string& no, const std::string& key,
                     const std::string& label);
    void ShowInfo(const std::string& message, const std::string& ok, std::optional<double> size = {},
                  const std::optional<std::string>& key = {}, const std::string& label = {});
    void AskForPassword(const std::string& message, const std::string& ok, const std::string& back);

    // ---- value callbacks ----
    void UpdateVideoControls(int choice);
    void UpdateConnSpeedControl(std::optional<int> value);
    void VideoChangeGamma();
    void SetShadowsQuality();
    // Bloom on or off in the renderer, as Cfg says. A slot that the port layer wraps; its body is
    // StockSetBloom.
    void SetBloom() { SetBloomSlot(); }
    void StockSetBloom();
    Replaceable<void()> SetBloomSlot{[this] { StockSetBloom(); }};
    void SetWarpEffects();
    void SetWaterQuality();
    void ShowTabGroup(MenuItem& group, const std::string& name);
    void HideTabGroup(MenuItem& group, const std::string& name);
    void EnableApplyButton();

    // ---- settings apply ----
    // Writes the current screen's controls into Cfg and saves.
    void ApplySettings(bool all = false);
    // ApplySettings without the save.
    void WriteScreen(bool all);
    void ApplyVideoSettings();
    void ApplyAudioSettings(bool all);
    void ApplyControlSettings();
    void UpdateWheelSensitivity();
    void SaveWeaponConfig();
    void SwitchFire(int slot);
    void FixFireSwitchTable();
    void CheckWeaponSpecular();
    // GrimMenu_ConnectionSpeedPreset: copies preset row n into Cfg; no row, no change.
    void ConnectionSpeedPreset(std::optional<int> n);

    Session& S;

    // ---- records and state ----
    MenuItemRef BackButton, ApplyButton;
    // The inherited defaults (fonts, colours, widths, sounds, background, ...).
    MenuFields defaults;
    MenuScreenRef mainScreen, currScreen;
    std::string lastScreen;
    std::vector<std::string> favServers;
    // The server's map lists, all and per game mode ("FFA", "TDM", ...).
    std::vector<std::string> mapsOnServer;
    std::map<std::string, std::vector<std::string>, std::less<>> mapsOnServerByMode;
    std::string lastMPMode;
    bool showStartMovies = true;
    // Weapon name texts by key "_" and the weapon number, in weapon order.
    std::vector<std::pair<std::string, std::string>> weapons;
    std::string lastSaveSort;
    // The track, counted from 0 in movSndTracks, that movies play with.
    int movSndTrack = 0;
    std::string playerName, passwd, host;
    int speed = 1, port = 3455;
    bool isPublic = true;
    std::optional<bool> spectator;
    // Six graphics presets and four connection-speed presets, each a map from Cfg key to value.
    std::vector<Table> GfxQualityPresets, ConnectionSpeedPresets;
    std::optional<double> cameraFOV;
    // The player preview: its model and light (NoEntity when there is none), the camera kept while
    // it is drawn and the world's ambient colour kept while it exists.
    EntityHandle playerModel = NoEntity, playerLight = NoEntity;
    Vec3 cameraPos, cameraRot;
    std::optional<AmbientRGBA> ambient;
    // 1 at load; 0 once a screen with firstTimeShowItems has been shown.
    int firstTimeRun = 1;

private:
    void DefineCommonButtons();
    void DefineDefaults();
    void DefineStockScreens();
    void DefinePresets();
    // Completes one inherited field of a record from its parent: missing or false takes the
    // parent's value, written back.
    static void Inherit(MenuFields& into, const MenuFields& from, std::string_view key);
    void BuildByType(const std::string& name, MenuItem& item, int depth);
    void ApplyCommonSettings(const std::string& name, const MenuItem& item);
    void ScreenAdjustments();
    void ModeDependentItems();
    void ShowDialog(const MenuScreenRef& screen, const std::string& itemName, const std::string& text, double bigSize,
                    double smallSize, double bottom);
    // The item of the current screen of that name, at the top level or in a tab group.
    MenuItem* FindCurrentItem(const std::string& name, bool inTabs) const;
    void ApplyItem(const std::string& name, MenuItem& item, bool all, bool inTab);
    void WriteSetting(const MenuItem& item, const std::string& name, Value v);
    std::string Txt(std::string_view path) const;

    std::map<std::string, MenuScreenRef, std::less<>> screens_;
    // The slots that the last reload of a save list showed: only these are saved over or deleted.
    std::vector<std::string> listedSlots_;
    // What a save or delete question acts on once answered Yes.
    std::optional<std::string> askedSlot_;
    std::string askedMode_;
    // Set while favorites.ini could not be read whole: it is then never written over.
    bool favoritesUnread_ = false;
    JoinServerFn joinServer_;
    MultiplayerErrorFn multiplayerError_;
    std::unique_ptr<ActionRunner> runner_;
};

// The version text in the top right corner of every menu screen, over its shadow.
void GrimMenu_PrintGameVersion(Session& S);

}  // namespace grim
