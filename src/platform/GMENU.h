// GMENU: the menu library: one screen of named items that the layer builds and reads back, the
// menu's activation, movies, the campaign map, the loading screen, the server browser and the
// engine's stored bonus flags. Every item operation addresses its item by name; a call for a name
// that the screen lacks has no effect.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace grim {

// A packed colour (RGBA of R3D): red in the high byte, alpha in the low one.
using MenuColor = std::uint32_t;

// The layer's side of the menu library: the operations that the library calls by name.
class MenuCallbacks {
public:
    virtual ~MenuCallbacks() = default;
    // Runs an accepted item's action text; "" does nothing.
    virtual void RunAction(const std::string& action) = 0;
    // After the player changed a control's value.
    virtual void AfterControlChange(const std::string& item) = 0;
    // A multi-value button was stepped: 1 forward, anything else back.
    virtual void SwapTextButtonEx(const std::string& item, int step) = 0;
    virtual void ChangeNumRangeValue(const std::string& item, double value) = 0;
    virtual void OpenMenu() = 0;
    virtual void CloseMenu() = 0;
    virtual void Draw() = 0;
    virtual void OnMovieLoopEnd() = 0;
    // A level was chosen on the campaign map.
    virtual void LoadLevel(const std::string& level) = 0;
    // While the player preview item is drawn.
    virtual void RenderPlayerModel(const std::string& item) = 0;
    // A failure of the network game: its kind (MultiplayerErrorTypes) and the text to show.
    virtual void MultiplayerErrorCallback(int kind, const std::string& text) = 0;
};

class GMENU {
public:
    virtual ~GMENU() = default;
    // The layer whose operations the library calls; nullptr detaches it.
    virtual void SetCallbacks(MenuCallbacks* callbacks) = 0;

    // ---- the menu and the main road ----
    // Shows (true) or hides the menu.
    virtual void Activate(bool on) = 0;
    // Brings the menu back after a game ends.
    virtual void ShowMenu() = 0;
    // Plays a movie full screen and returns when it has ended; the 0-based sound track.
    virtual void PlayMovie(const std::string& path, std::optional<int> track) = 0;
    // Clears the campaign map's state.
    virtual void MapReset() = 0;
    // Shows the campaign map screen (SwitchToMap), the menu, the card board.
    virtual void ShowMap() = 0;
    virtual void SwitchToMenu() = 0;
    virtual void SwitchToBoard() = 0;
    // One level of the map being built.
    virtual void AddLevelToMap(int chapter, const std::string& folder, const std::string& name,
                               const std::string& sketch, const std::string& cardCondition, int cardIndex,
                               int status) = 0;
    // Places loading-screen icon `index` (from 0).
    virtual void SetProgressIcon(int index, double x, double y, const std::string& texture) = 0;
    // The level selected on the map: its folder, card condition and card index ("" and 0 for none).
    virtual std::string MapGetCurrLevelName() const = 0;
    virtual std::string MapGetCurrLevelCardCondition() const = 0;
    virtual int MapGetCurrLevelCardIndex() const = 0;
    // False when the connection cannot start; later failures come through the error callback.
    // `version` is the one the client presents to the server (the scripts' `GV_VERSION` at the call).
    virtual bool JoinServer(const std::string& player, const std::string& password, int speed, const std::string& host,
                            int port, bool isPublic, bool spectator, const std::string& version) = 0;
    // True when the server runs.
    virtual bool StartServer(const std::string& player, const std::string& password, const std::string& map, int speed,
                             int port, const std::string& extra, bool isPublic) = 0;
    // Removes every item of the library.
    virtual void Clear() = 0;

    // ---- the loading screen ----
    // Opens (true) or closes the loading screen: the level's campaign row, its sketch image or
    // none, and the level's name.
    virtual void ActivateLoadingScreen(bool on, int level, const std::optional<std::string>& sketch,
                                       const std::string& name) = 0;
    // The loading bar's number of steps, and the engine's own second figure.
    virtual void SetLoadingScreenOverall(int steps, int extra) = 0;
    // Advances the loading bar by one step.
    virtual void LoadingProgress() = 0;
    // The three bonus flags that the engine keeps between runs.
    virtual bool GetRegistryBonus1() const = 0;
    virtual bool GetRegistryBonus2() const = 0;
    virtual bool GetRegistryBonus3() const = 0;
    // Pauses and resumes the game's sounds (the menu's own keep playing).
    virtual void PauseSounds() = 0;
    virtual void ResumeSounds() = 0;

    // ---- the screen ----
    virtual void ClearScreen() = 0;
    // Background path and kind (MenuBackgroundTypes: Image 1, Movie 2).
    virtual void SetBackground(const std::string& path, int kind) = 0;
    virtual void SetMenuWidth(double width) = 0;
    virtual void SetTopPosition(double top) = 0;
    virtual void SetItemsFadeLength(double frames) = 0;
    // The background frame at which the items first appear.
    virtual void SetShowItemsFrame(double frame) = 0;
    virtual void SetMovieLoop(double startFrame, double endFrame) = 0;
    virtual void SetItemsDrawShadow(bool on) = 0;
    virtual void ShowMouse() = 0;
    virtual void SetWaitTime(double wait) = 0;

    // ---- adding items (a name already on the screen is replaced) ----
    virtual void AddTextButton(const std::string& name, const std::string& text, const std::string& desc) = 0;
    virtual void AddCheckbox(const std::string& name, const std::string& text, const std::string& desc,
                             bool ticked) = 0;
    virtual void AddTextButtonEx(const std::string& name, const std::string& text, const std::string& desc,
                                 const std::string& shown) = 0;
    // A fractional slider passes its values times 100 and shows hundredths.
    virtual void AddSlider(const std::string& name, const std::string& text, const std::string& desc, double minimum,
                           double maximum, bool isFloat, double current, double width, double ctrlWidth) = 0;
    virtual void AddSliderImage(const std::string& name, const std::string& text, const std::string& desc,
                                double minimum, double maximum, bool isFloat, double current, double width,
                                double ctrlWidth) = 0;
    virtual void AddImageToSlider(const std::string& name, const std::string& image) = 0;
    virtual void SetSliderFullWidth(const std::string& name, bool on) = 0;
    virtual void AddTextEdit(const std::string& name, const std::string& text, const std::string& desc, int length,
                             const std::string& value) = 0;
    virtual void AddPassword(const std::string& name, const std::string& text, const std::string& desc, int length,
                             const std::string& value) = 0;
    virtual void AddNumEdit(const std::string& name, const std::string& text, const std::string& desc, int length,
                            const std::string& value) = 0;
    // A range of numbers; a maximum of -1 has no upper limit.
    virtual void AddNumRange(const std::string& name, const std::string& text, const std::string& desc, double minimum,
                             double maximum, double current) = 0;
    virtual void AddStaticText(const std::string& name, const std::string& text) = 0;
    virtual void AddImageButton(const std::string& name, const std::string& text, const std::string& desc,
                                const std::string& image, const std::string& imageUnder,
                                const std::string& imagePressed) = 0;
    // An image button of several images; `current` counts from 0.
    virtual void AddImageButtonEx(const std::string& name, const std::string& text, const std::string& desc,
                                  int current) = 0;
    virtual void AddImageToButtonEx(const std::string& name, const std::string& image) = 0;
    virtual void AddBorder(const std::string& name, bool dark) = 0;
    virtual void AddTabGroup(const std::string& name, bool dark) = 0;
    virtual void SetBorderSize(const std::string& name, double width, double height) = 0;
    virtual void SetBorderHeader(const std::string& name, double header) = 0;
    virtual void SetBorderColCount(const std::string& name, int columns) = 0;
    virtual void SetBorderColumn(const std::string& name, int column, double width) = 0;
    virtual void AddColorPicker(const std::string& name, const std::string& text, const std::string& desc) = 0;
    virtual void AddCharPicker(const std::string& name, const std::string& text, const std::string& desc) = 0;
    virtual void AddPlayerModelItem(const std::string& name) = 0;
    // A row of the key-binding table: its label, the two setting keys, the shown key names and the
    // bindings (engine key names).
    virtual void AddKeyControl(const std::string& name, const std::string& label, const std::string& primaryKey,
                               const std::string& alternateKey, const std::string& shownPrimary,
                               const std::string& shownAlternate, const std::string& primaryBinding,
                               const std::string& alternateBinding) = 0;
    virtual void SetKeyItemIndex(const std::string& name, int index) = 0;
    virtual void AddScroller(const std::string& name, const std::string& text, const std::string& desc, double minimum,
                             double maximum, double current, double height) = 0;
    virtual void SetScrollerForBorder(const std::string& border, const std::string& scroller) = 0;
    // A single key field: shown name, binding and the entry it edits.
    virtual void AddSimpleKeyConf(const std::string& name, const std::string& shown, const std::string& binding,
                                  int index) = 0;
    virtual void AddList(const std::string& name, bool useHeader) = 0;
    virtual void AddWeaponList(const std::string& name, bool useHeader) = 0;
    virtual void SetItemWidth(const std::string& name, double width) = 0;
    virtual void SetListMaxHeight(const std::string& name, double height) = 0;
    virtual void SetListBorderWidth(const std::string& name, double width) = 0;
    virtual void AddItemToList(const std::string& name, const std::string& entry) = 0;
    // The separator stands after `pos` entries.
    virtual void SetListSeparatorPos(const std::string& name, int pos) = 0;
    virtual void AddServerList(const std::string& name, const std::string& text, const std::string& desc, bool lanOnly,
                               bool favorites) = 0;
    virtual void RefreshServerList(const std::string& name) = 0;
    virtual void StopServerList(const std::string& name) = 0;
    virtual std::string GetSelectedServerIP() const = 0;
    virtual int GetSelectedServerPort() const = 0;
    virtual void AddMapTable(const std::string& name) = 0;
    virtual void AddMapToServer(const std::string& name, const std::string& map) = 0;
    virtual void UpdateMapTable(const std::string& name, const std::string& mode) = 0;

    // ---- settings of any item ----
    virtual void SetItemPosition(const std::string& name, double x, double y) = 0;
    // MenuAlign: None 1, Left 2, Right 3, Center 4.
    virtual void SetItemAlign(const std::string& name, int align) = 0;
    virtual void SetItemAction(const std::string& name, const std::string& action) = 0;
    virtual void SetItemApplyRequired(const std::string& name, bool on) = 0;
    virtual void SetItemFonts(const std::string& name, const std::string& big, double bigSize, const std::string& small,
                              double smallSize) = 0;
    virtual void SetItemFontsTex(const std::string& name, const std::string& bigTex, const std::string& smallTex) = 0;
    virtual void SetItemWarning(const std::string& name, bool on) = 0;
    virtual void SetItemExitMovie(const std::string& name, double startFrame, double endFrame) = 0;
    virtual void SetItemColors(const std::string& name, MenuColor text, MenuColor disabled, MenuColor underMouse,
                               MenuColor desc) = 0;
    virtual void DisableItem(const std::string& name) = 0;
    virtual void EnableItem(const std::string& name) = 0;
    virtual void EnableItemBG(const std::string& name, const std::string& image) = 0;
    virtual void SetItemSounds(const std::string& name, const std::string& accept, const std::string& lightOn) = 0;
    virtual void SetItemVisibility(const std::string& name, bool shown) = 0;
    virtual void SetItemDesc(const std::string& name, const std::string& desc) = 0;
    virtual void SetItemText(const std::string& name, const std::string& text) = 0;
    virtual void SetStaticTextRect(const std::string& name, double left, double top, double right, double bottom) = 0;
    virtual void ChangeTextButtonExValue(const std::string& name, const std::string& shown) = 0;
    virtual void SetCheckboxValue(const std::string& name, bool ticked) = 0;

    // ---- reading the player's choices (a missing item reads as unticked, 0 or "") ----
    virtual bool IsItemChecked(const std::string& name) const = 0;
    // As shown: a fractional slider gives hundredths.
    virtual double GetSliderValue(const std::string& name) const = 0;
    virtual bool IsSliderFloat(const std::string& name) const = 0;
    virtual std::string GetTextEditValue(const std::string& name) const = 0;
    virtual double GetNumRangeValue(const std::string& name) const = 0;
    virtual std::string GetSimpleKey(const std::string& name) const = 0;
    virtual std::string GetPrimaryKey(const std::string& name) const = 0;
    virtual std::string GetAlternateKey(const std::string& name) const = 0;
    virtual int GetImageButtonExValue(const std::string& name) const = 0;
    // The entries' texts in shown order, without the separator, and the entries above it.
    virtual std::vector<std::string> GetListItems(const std::string& name) const = 0;
    virtual int GetListSeparatorPos(const std::string& name) const = 0;

    // ---- the save list, the server list and the map table ----
    virtual void AddLoadSave(const std::string& name, bool useHeader) = 0;
    // Removes every row of a save list.
    virtual void ClearList(const std::string& name) = 0;
    // A row of a save list: its key (the slot, "header" or "empty") and its four columns.
    virtual void AddSaveGameToList(const std::string& name, const std::string& key, const std::string& shown,
                                   const std::string& time, const std::string& date, const std::string& difficulty) = 0;
    // Switches saving on the save screen on or off.
    virtual void SetAllowSave(bool allowed) = 0;
    // The slot of the selected save row; nothing when the new-save row, the header or no row is
    // selected.
    virtual std::optional<std::string> GetSelectedSGSlot() const = 0;
    // An entry of the server list shown (the favourites): address and port as texts.
    virtual void AddServerToList(const std::string& address, const std::string& port) = 0;
    // The map highlighted in a map table; "" when none is.
    virtual std::string GetSelectedMap(const std::string& table) const = 0;
    // The maps chosen for the server in the map table, in table order.
    virtual std::vector<std::string> GetMapsOnServer() const = 0;
    virtual void RemoveAllMapsFromServer(const std::string& table) = 0;
    // The red, green and blue of the engine's text colour of a digit 0 to 9.
    virtual std::array<int, 3> GetTextColor(int digit) const = 0;
};

}  // namespace grim
