// GMENU of the headless engine: one screen with an item model per name (kind, texts, value,
// limits, visibility, action, position, fonts, colours) and an ordered log of the calls that
// reached an item or the screen; the menu's activation, movies, the campaign map, the loading
// screen, the server browser and the stored bonus flags. Tests and the host drive the screen as a
// player would (accept, step, slide, type), and the library calls the layer back.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "headless/CallText.h"
#include "platform/GMENU.h"

namespace grim::headless {

// The loading screen as the menu library shows it.
struct LoadingScreenState {
    bool active = false;
    int level = 0;
    std::optional<std::string> sketch;
    std::string name;
    int steps = 0, extra = 0;
    int progress = 0;  // steps advanced since it was last opened
    int opened = 0;    // times it was opened
};

// One item of the screen. Kinds are the MenuItemTypes numbers of the adding call.
struct MenuItemModel {
    int kind = 0;
    std::string text, desc;
    std::string shown;  // a multi-value button's shown text; a text field's value
    double value = 0;   // ticked (1/0), slider (as shown), range number, chosen image
    double minimum = 0, maximum = 0;
    bool isFloat = false;
    int length = 0;  // longest input of a text field, 0 for any
    bool visible = true, disabled = false, applyRequired = false, warning = false;
    std::string action;
    double x = -1, y = -1;
    int align = 1;
    std::string fontBig, fontSmall, fontBigTex, fontSmallTex;
    double fontBigSize = 0, fontSmallSize = 0;
    std::array<MenuColor, 4> colors{};
    std::string primary, alternate;  // bindings of a key row, or the key of a single key field
    int index = 0;
    std::vector<std::string> entries;  // list entries, images, maps
    int separator = 0;
};

// A call of the screen's operations, as "Name(arg, arg, ...)": texts unquoted, numbers as %.14g.
using MenuCallLog = std::vector<std::string>;

class HeadlessMenus final : public GMENU {
public:
    void SetCallbacks(MenuCallbacks* callbacks) override { callbacks_ = callbacks; }

    void Activate(bool on) override;
    void ShowMenu() override;
    void PlayMovie(const std::string& path, std::optional<int> track) override;
    void MapReset() override;
    void ShowMap() override;
    void SwitchToMenu() override;
    void SwitchToBoard() override;
    void AddLevelToMap(int chapter, const std::string& folder, const std::string& name, const std::string& sketch,
                       const std::string& cardCondition, int cardIndex, int status) override;
    void SetProgressIcon(int index, double x, double y, const std::string& texture) override;
    std::string MapGetCurrLevelName() const override;
    std::string MapGetCurrLevelCardCondition() const override;
    int MapGetCurrLevelCardIndex() const override;
    bool JoinServer(const std::string& player, const std::string& password, int speed, const std::string& host,
                    int port, bool isPublic, bool spectator, const std::string& version) override;
    bool StartServer(const std::string& player, const std::string& password, const std::string& map, int speed,
                     int port, const std::string& extra, bool isPublic) override;
    void Clear() override;

    void ActivateLoadingScreen(bool on, int level, const std::optional<std::string>& sketch,
                               const std::string& name) override;
    void SetLoadingScreenOverall(int steps, int extra) override;
    void LoadingProgress() override;
    bool GetRegistryBonus1() const override;
    bool GetRegistryBonus2() const override;
    bool GetRegistryBonus3() const override;
    void PauseSounds() override { soundsPaused_ = true; }
    void ResumeSounds() override { soundsPaused_ = false; }

    void ClearScreen() override;
    void SetBackground(const std::string& path, int kind) override;
    void SetMenuWidth(double width) override;
    void SetTopPosition(double top) override;
    void SetItemsFadeLength(double frames) override;
    void SetShowItemsFrame(double frame) override;
    void SetMovieLoop(double startFrame, double endFrame) override;
    void SetItemsDrawShadow(bool on) override;
    void ShowMouse() override;
    void SetWaitTime(double wait) override;

    void AddTextButton(const std::string& name, const std::string& text, const std::string& desc) override;
    void AddCheckbox(const std::string& name, const std::string& text, const std::string& desc, bool ticked) override;
    void AddTextButtonEx(const std::string& name, const std::string& text, const std::string& desc,
                         const std::string& shown) override;
    void AddSlider(const std::string& name, const std::string& text, const std::string& desc, double minimum,
                   double maximum, bool isFloat, double current, double width, double ctrlWidth) override;
    void AddSliderImage(const std::string& name, const std::string& text, const std::string& desc, double minimum,
                        double maximum, bool isFloat, double current, double width, double ctrlWidth) override;
    void AddImageToSlider(const std::string& name, const std::string& image) override;
    void SetSliderFullWidth(const std::string& name, bool on) override;
    void AddTextEdit(const std::string& name, const std::string& text, const std::string& desc, int length,
                     const std::string& value) override;
    void AddPassword(const std::string& name, const std::string& text, const std::string& desc, int length,
                     const std::string& value) override;
    void AddNumEdit(const std::string& name, const std::string& text, const std::string& desc, int length,
                    const std::string& value) override;
    void AddNumRange(const std::string& name, const std::string& text, const std::string& desc, double minimum,
                     double maximum, double current) override;
    void AddStaticText(const std::string& name, const std::string& text) override;
    void AddImageButton(const std::string& name, const std::string& text, const std::string& desc,
                        const std::string& image, const std::string& imageUnder,
                        const std::string& imagePressed) override;
    void AddImageButtonEx(const std::string& name, const std::string& text, const std::string& desc,
                          int current) override;
    void AddImageToButtonEx(const std::string& name, const std::string& image) override;
    void AddBorder(const std::string& name, bool dark) override;
    void AddTabGroup(const std::string& name, bool dark) override;
    void SetBorderSize(const std::string& name, double width, double height) override;
    void SetBorderHeader(const std::string& name, double header) override;
    void SetBorderColCount(const std::string& name, int columns) override;
    void SetBorderColumn(const std::string& name, int column, double width) override;
    void AddColorPicker(const std::string& name, const std::string& text, const std::string& desc) override;
    void AddCharPicker(const std::string& name, const std::string& text, const std::string& desc) override;
    void AddPlayerModelItem(const std::string& name) override;
    void AddKeyControl(const std::string& name, const std::string& label, const std::string& primaryKey,
                       const std::string& alternateKey, const std::string& shownPrimary,
                       const std::string& shownAlternate, const std::string& primaryBinding,
                       const std::string& alternateBinding) override;
    void SetKeyItemIndex(const std::string& name, int index) override;
    void AddScroller(const std::string& name, const std::string& text, const std::string& desc, double minimum,
                     double maximum, double current, double height) override;
    void SetScrollerForBorder(const std::string& border, const std::string& scroller) override;
    void AddSimpleKeyConf(const std::string& name, const std::string& shown, const std::string& binding,
                          int index) override;
    void AddList(const std::string& name, bool useHeader) override;
    void AddWeaponList(const std::string& name, bool useHeader) override;
    void SetItemWidth(const std::string& name, double width) override;
    void SetListMaxHeight(const std::string& name, double height) override;
    void SetListBorderWidth(const std::string& name, double width) override;
    void AddItemToList(const std::string& name, const std::string& entry) override;
    void SetListSeparatorPos(const std::string& name, int pos) override;
    void AddServerList(const std::string& name, const std::string& text, const std::string& desc, bool lanOnly,
                       bool favorites) override;
    void RefreshServerList(const std::string& name) override;
    void StopServerList(const std::string& name) override;
    std::string GetSelectedServerIP() const override { return selectedIP_; }
    int GetSelectedServerPort() const override { return selectedPort_; }
    void AddMapTable(const std::string& name) override;
    void AddMapToServer(const std::string& name, const std::string& map) override;
    void UpdateMapTable(const std::string& name, const std::string& mode) override;

    void SetItemPosition(const std::string& name, double x, double y) override;
    void SetItemAlign(const std::string& name, int align) override;
    void SetItemAction(const std::string& name, const std::string& action) override;
    void SetItemApplyRequired(const std::string& name, bool on) override;
    void SetItemFonts(const std::string& name, const std::string& big, double bigSize, const std::string& small,
                      double smallSize) override;
    void SetItemFontsTex(const std::string& name, const std::string& bigTex, const std::string& smallTex) override;
    void SetItemWarning(const std::string& name, bool on) override;
    void SetItemExitMovie(const std::string& name, double startFrame, double endFrame) override;
    void SetItemColors(const std::string& name, MenuColor text, MenuColor disabled, MenuColor underMouse,
                       MenuColor desc) override;
    void DisableItem(const std::string& name) override;
    void EnableItem(const std::string& name) override;
    void EnableItemBG(const std::string& name, const std::string& image) override;
    void SetItemSounds(const std::string& name, const std::string& accept, const std::string& lightOn) override;
    void SetItemVisibility(const std::string& name, bool shown) override;
    void SetItemDesc(const std::string& name, const std::string& desc) override;
    void SetItemText(const std::string& name, const std::string& text) override;
    void SetStaticTextRect(const std::string& name, double left, double top, double right, double bottom) override;
    void ChangeTextButtonExValue(const std::string& name, const std::string& shown) override;
    void SetCheckboxValue(const std::string& name, bool ticked) override;

    bool IsItemChecked(const std::string& name) const override;
    double GetSliderValue(const std::string& name) const override;
    bool IsSliderFloat(const std::string& name) const override;
    std::string GetTextEditValue(const std::string& name) const override;
    double GetNumRangeValue(const std::string& name) const override;
    std::string GetSimpleKey(const std::string& name) const override;
    std::string GetPrimaryKey(const std::string& name) const override;
    std::string GetAlternateKey(const std::string& name) const override;
    int GetImageButtonExValue(const std::string& name) const override;
    std::vector<std::string> GetListItems(const std::string& name) const override;
    int GetListSeparatorPos(const std::string& name) const override;

    void AddLoadSave(const std::string& name, bool useHeader) override;
    void ClearList(const std::string& name) override;
    void AddSaveGameToList(const std::string& name, const std::string& key, const std::string& shown,
                           const std::string& time, const std::string& date, const std::string& difficulty) override;
    void SetAllowSave(bool allowed) override;
    std::optional<std::string> GetSelectedSGSlot() const override;
    void AddServerToList(const std::string& address, const std::string& port) override;
    std::string GetSelectedMap(const std::string& table) const override;
    std::vector<std::string> GetMapsOnServer() const override;
    void RemoveAllMapsFromServer(const std::string& table) override;
    // The engine's ten text colours; a digit outside 0 to 9 gives white.
    std::array<int, 3> GetTextColor(int digit) const override;

    // ---- the driver: the player's hand on the screen; each answers false when the screen has no
    // such item of a fitting kind (or the value is no number), and then changes nothing ----
    // Runs a shown, enabled item's action through the layer.
    bool Accept(const std::string& name);
    // Steps a multi-value button (through the layer), a checkbox (flips), a number range or an
    // image button by one, 1 forward and anything else back; then AfterControlChange, except on
    // the quality preset selector, whose own step must not undo the preset it shows.
    bool Step(const std::string& name, int step);
    // Sets a slider to a value as shown, held to its limits.
    bool Slide(const std::string& name, double shown);
    // Types a text field's whole text, cut to its longest input.
    bool Type(const std::string& name, const std::string& text);
    // Reorders a list's entries and moves its separator (a player's drag).
    bool SetList(const std::string& name, const std::vector<std::string>& entries, int separator);
    // The map's selection, the server browser's and the answers of JoinServer and StartServer.
    void SelectMapLevel(const std::string& folder, const std::string& cardCondition, int cardIndex);
    void SelectServer(const std::string& ip, int port) { selectedIP_ = ip, selectedPort_ = port; }
    void ScriptJoinServer(bool answer) { joinAnswer_ = answer; }
    struct Join;
    // Who answers JoinServer, in place of the scripted answer: the host connects the network.
    void SetJoinHandler(std::function<bool(const Join&)> handler) { joinHandler_ = std::move(handler); }
    void ScriptStartServer(bool answer) { startAnswer_ = answer; }
    void SetRegistryBonuses(bool b1, bool b2, bool b3) { bonus_ = {b1, b2, b3}; }
    // The player's row of a save list, by key ("" selects none); false when no list shows it.
    bool SelectSaveRow(const std::string& key);
    // The player's map highlighted in a map table ("" for none), and the maps ticked for the server.
    bool SelectMap(const std::string& table, const std::string& map);
    bool SetMapsOnServer(const std::string& table, const std::vector<std::string>& maps);
    // Draws the player preview item through the layer; false when the screen has none.
    bool DrawPlayerModel(const std::string& name);
    // The engine's report of a failure of the network game, handed to the layer.
    void ReportMultiplayerError(int kind, const std::string& text);
    // The log of screen calls is kept unless switched off (a benchmark measures the layer alone).
    void KeepCallLog(bool on) { keepLog_ = on; }

    bool Active() const { return active_; }
    bool SoundsPaused() const { return soundsPaused_; }
    const LoadingScreenState& LoadingScreen() const { return loading_; }
    int MapShown() const { return mapShown_; }
    int MapResets() const { return mapResets_; }
    int BoardShown() const { return boardShown_; }
    int MenuShown() const { return menuShown_; }
    const MenuItemModel* Item(const std::string& name) const;
    // Item names in the order they were added.
    const std::vector<std::string>& ItemNames() const { return order_; }
    const MenuCallLog& Calls() const { return log_; }
    void ClearCalls() { log_.clear(); }
    // Movies played, as "path" or "path track".
    const std::vector<std::string>& Movies() const { return movies_; }
    struct MapLevel {
        int chapter = 0;
        std::string folder, name, sketch, cardCondition;
        int cardIndex = 0, status = 0;
    };
    const std::vector<MapLevel>& MapLevels() const { return mapLevels_; }
    struct ProgressIcon {
        double x = 0, y = 0;
        std::string texture;
    };
    const std::map<int, ProgressIcon>& ProgressIcons() const { return icons_; }
    struct Join {
        std::string player, password, host, map, version;
        int speed = 0, port = 0;
        bool isPublic = false, spectator = false;
    };
    const std::vector<Join>& Joins() const { return joins_; }
    const std::vector<Join>& Starts() const { return starts_; }
    // A save list's rows, as added since it was last cleared.
    struct SaveRow {
        std::string key, shown, time, date, difficulty;
    };
    const std::vector<SaveRow>* SaveRows(const std::string& name) const;
    std::optional<bool> AllowSave() const { return allowSave_; }
    // The entries put into the server list shown, as "address:port".
    const std::vector<std::string>& ServerEntries() const { return serverEntries_; }
    std::string Background() const { return background_; }
    double WaitTime() const { return wait_; }
    bool ItemsDrawShadow() const { return drawShadow_; }

private:
    // The item of a name, nullptr when the screen lacks it.
    MenuItemModel* Find(const std::string& name);
    const MenuItemModel* Find(const std::string& name) const;
    MenuItemModel& Make(const std::string& name, int kind);
    template <class... A>
    void Log(const char* op, const A&... args);

    MenuCallbacks* callbacks_ = nullptr;
    bool active_ = false;
    bool keepLog_ = true;
    std::map<std::string, MenuItemModel, std::less<>> items_;
    std::vector<std::string> order_;
    MenuCallLog log_;
    std::string background_;
    double wait_ = 0;
    bool drawShadow_ = true;
    std::vector<std::string> movies_;
    LoadingScreenState loading_;
    int mapShown_ = 0, mapResets_ = 0, boardShown_ = 0, menuShown_ = 0;
    std::vector<MapLevel> mapLevels_;
    std::map<int, ProgressIcon> icons_;
    std::string mapFolder_, mapCondition_;
    int mapCardIndex_ = 0;
    std::string selectedIP_;
    int selectedPort_ = 0;
    bool joinAnswer_ = true, startAnswer_ = true;
    std::function<bool(const Join&)> joinHandler_;
    std::vector<Join> joins_, starts_;
    std::array<bool, 3> bonus_{};
    std::map<std::string, std::vector<SaveRow>, std::less<>> saveRows_;
    std::string selectedSave_;
    std::optional<bool> allowSave_;
    std::vector<std::string> serverEntries_;
    std::map<std::string, std::string, std::less<>> selectedMap_;
    bool soundsPaused_ = false;
};

}  // namespace grim::headless
