// GMENU of the headless engine: the screen's item models, the call log, the player's hand on the
// screen, and the menu's other screens (loading, map, server browser) as recorded state.
#include "headless/HeadlessMenus.h"

#include <algorithm>
#include <cmath>

namespace grim::headless {

namespace {

// MenuItemTypes numbers of the kinds the library adds.
enum Kind : int {
    // The numbers have gaps (10, 19 and 27 are not used here), so each is written out. Make stores
    // the kind in the item's model, and most readers and driver calls test it before they touch a
    // field, since kinds share fields for different purposes.
    TextButton = 1,
    Checkbox = 2,
    TextButtonEx = 3,
    Slider = 4,
    KeyRow = 5,
    Scroller = 6,
    TextEdit = 7,
    SliderImage = 8,
    ServerList = 9,
    Password = 11,
    NumEdit = 12,
    List = 13,
    MapTable = 14,
    NumRange = 15,
    LoadSave = 16,
    StaticText = 17,
    ImageButton = 18,
    Border = 20,
    TabGroup = 21,
    PlayerModel = 22,
    ColorPicker = 23,
    CharPicker = 24,
    ImageButtonEx = 25,
    WeaponList = 26,
    SimpleKeyConf = 28,
};

// The preset selector of the video screens: its own step must not return it to its first choice.
constexpr const char* kPresetSelector = "GraphicsQuality";

}  // namespace

// Turns a call into one line of text, and does so only while the log is kept, so a long run
// without it pays nothing for the formatting.
template <class... A>
void HeadlessMenus::Log(const char* op, const A&... args) {
    if (keepLog_) log_.push_back(CallText(op, args...));
}

// Null when no item has the name. The pointer leads into items_, so it must not be kept across
// Clear or ClearScreen.
MenuItemModel* HeadlessMenus::Find(const std::string& name) {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : &it->second;
}
const MenuItemModel* HeadlessMenus::Find(const std::string& name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : &it->second;
}
const MenuItemModel* HeadlessMenus::Item(const std::string& name) const {
    return Find(name);
}

// Gives the Add calls a model in its default state with only the kind set. Adding a name again
// wipes its position, action, entries and the rest, so settings have to follow the Add call.
MenuItemModel& HeadlessMenus::Make(const std::string& name, int kind) {
    auto [it, fresh] = items_.try_emplace(name);
    if (fresh) {
        // Only a fresh name joins order_, so each stands there once: adding A, B and A again
        // leaves A, B, with A in its first place.
        order_.push_back(name);
    } else {
        it->second = MenuItemModel{};
    }
    it->second.kind = kind;
    return it->second;
}

// ---- the menu and the main road ----

void HeadlessMenus::Activate(bool on) {
    active_ = on;
}
void HeadlessMenus::ShowMenu() {
    active_ = true;
    ++menuShown_;
}
void HeadlessMenus::PlayMovie(const std::string& path, std::optional<int> track) {
    // With a track the record is the path, a space and the number, as in "intro 2"; the log line
    // carries the path alone.
    movies_.push_back(track ? path + " " + std::to_string(*track) : path);
    Log("PlayMovie", path);
}
// Only the levels and the count change: the progress icons and the selected level stay as they
// were.
void HeadlessMenus::MapReset() {
    ++mapResets_;
    mapLevels_.clear();
}
void HeadlessMenus::ShowMap() {
    ++mapShown_;
}
// Shares its counter with ShowMenu but leaves active_ alone, so the count alone does not tell
// whether the menu is active.
void HeadlessMenus::SwitchToMenu() {
    ++menuShown_;
}
void HeadlessMenus::SwitchToBoard() {
    ++boardShown_;
}
void HeadlessMenus::AddLevelToMap(int chapter, const std::string& folder, const std::string& name,
                                  const std::string& sketch, const std::string& cardCondition, int cardIndex,
                                  int status) {
    // Levels stay in the order of the calls, and a repeated one is kept twice.
    mapLevels_.push_back({chapter, folder, name, sketch, cardCondition, cardIndex, status});
}
void HeadlessMenus::SetProgressIcon(int index, double x, double y, const std::string& texture) {
    // A second icon with the same index replaces the first.
    icons_[index] = {x, y, texture};
}
void HeadlessMenus::SelectMapLevel(const std::string& folder, const std::string& cardCondition, int cardIndex) {
    // The three values are kept together as given, without a look at mapLevels_, and the three
    // getters below hand them back.
    mapFolder_ = folder, mapCondition_ = cardCondition, mapCardIndex_ = cardIndex;
}
std::string HeadlessMenus::MapGetCurrLevelName() const {
    return mapFolder_;
}
std::string HeadlessMenus::MapGetCurrLevelCardCondition() const {
    return mapCondition_;
}
int HeadlessMenus::MapGetCurrLevelCardIndex() const {
    return mapCardIndex_;
}
bool HeadlessMenus::JoinServer(const std::string& player, const std::string& password, int speed,
                               const std::string& host, int port, bool isPublic, bool spectator,
                               const std::string& version) {
    // Joins and starts are recorded in the same field order: here the map is left empty, while
    // StartServer leaves the host and the version empty.
    joins_.push_back({player, password, host, {}, version, speed, port, isPublic, spectator});
    // The request is recorded before it is answered, so a refused join shows too. The driver's
    // handler decides when there is one; otherwise the preset answer stands.
    return joinHandler_ ? joinHandler_(joins_.back()) : joinAnswer_;
}
bool HeadlessMenus::StartServer(const std::string& player, const std::string& password, const std::string& map,
                                int speed, int port, const std::string& extra, bool isPublic) {
    starts_.push_back({player, password, {}, map, {}, speed, port, isPublic, false});
    return startAnswer_;
}
// Does the same to the items as ClearScreen, under its own name in the log. Save rows and map
// selections are kept apart from items_ and survive both, which is why SaveRows and GetSelectedMap
// also ask whether the item is still there.
void HeadlessMenus::Clear() {
    items_.clear();
    order_.clear();
    Log("Clear");
}

// ---- the loading screen ----

void HeadlessMenus::ActivateLoadingScreen(bool on, int level, const std::optional<std::string>& sketch,
                                          const std::string& name) {
    loading_.active = on;
    // Closing drops the flag alone, so the level, sketch, name and progress of the last loading
    // can still be read.
    if (!on) return;
    loading_.level = level;
    loading_.sketch = sketch;
    loading_.name = name;
    // Each opening counts progress from 0 again; steps and extra are left as
    // SetLoadingScreenOverall last set them.
    loading_.progress = 0;
    ++loading_.opened;
}
void HeadlessMenus::SetLoadingScreenOverall(int steps, int extra) {
    loading_.steps = steps, loading_.extra = extra;
}
void HeadlessMenus::LoadingProgress() {
    // Counts calls only and is not held to the number of steps.
    ++loading_.progress;
}
bool HeadlessMenus::GetRegistryBonus1() const {
    // The getters count from 1, the array from 0.
    return bonus_[0];
}
bool HeadlessMenus::GetRegistryBonus2() const {
    return bonus_[1];
}
bool HeadlessMenus::GetRegistryBonus3() const {
    return bonus_[2];
}

// ---- the screen ----

void HeadlessMenus::ClearScreen() {
    items_.clear();
    order_.clear();
    Log("ClearScreen");
}
void HeadlessMenus::SetBackground(const std::string& path, int kind) {
    // Only the path becomes state; the kind is found in the log alone.
    background_ = path;
    Log("SetBackground", path, kind);
}
// This setter and those down to SetMovieLoop keep no state: with the log off they leave no trace.
void HeadlessMenus::SetMenuWidth(double width) {
    Log("SetMenuWidth", width);
}
void HeadlessMenus::SetTopPosition(double top) {
    Log("SetTopPosition", top);
}
void HeadlessMenus::SetItemsFadeLength(double frames) {
    Log("SetItemsFadeLength", frames);
}
void HeadlessMenus::SetShowItemsFrame(double frame) {
    Log("SetShowItemsFrame", frame);
}
void HeadlessMenus::SetMovieLoop(double startFrame, double endFrame) {
    Log("SetMovieLoop", startFrame, endFrame);
}
void HeadlessMenus::SetItemsDrawShadow(bool on) {
    drawShadow_ = on;
    Log("SetItemsDrawShadow", on);
}
void HeadlessMenus::ShowMouse() {
    Log("ShowMouse");
}
void HeadlessMenus::SetWaitTime(double wait) {
    wait_ = wait;
    Log("SetWaitTime", wait);
}

// ---- adding items ----

void HeadlessMenus::AddTextButton(const std::string& name, const std::string& text, const std::string& desc) {
    MenuItemModel& m = Make(name, TextButton);
    // Make has to come before the fields are filled, since it resets the model; what is not set
    // here keeps its default.
    m.text = text, m.desc = desc;
    Log("AddTextButton", name, text, desc);
}
void HeadlessMenus::AddCheckbox(const std::string& name, const std::string& text, const std::string& desc,
                                bool ticked) {
    MenuItemModel& m = Make(name, Checkbox);
    // The tick is kept as 1 or 0 in value, the field that IsItemChecked reads and Step flips.
    m.text = text, m.desc = desc, m.value = ticked ? 1 : 0;
    Log("AddCheckbox", name, text, desc, ticked);
}
void HeadlessMenus::AddTextButtonEx(const std::string& name, const std::string& text, const std::string& desc,
                                    const std::string& shown) {
    MenuItemModel& m = Make(name, TextButtonEx);
    // shown holds the text of the current choice, apart from the button's own label in text.
    m.text = text, m.desc = desc, m.shown = shown;
    Log("AddTextButtonEx", name, text, desc, shown);
}
void HeadlessMenus::AddSlider(const std::string& name, const std::string& text, const std::string& desc, double minimum,
                              double maximum, bool isFloat, double current, double width, double ctrlWidth) {
    MenuItemModel& m = Make(name, Slider);
    m.text = text, m.desc = desc, m.minimum = minimum, m.maximum = maximum, m.isFloat = isFloat;
    // std::clamp needs its lower bound first, so reversed limits are put in order: minimum 10,
    // maximum 0 and current 12 give 10. A current value that is not finite would not clamp to
    // anything useful and becomes the minimum.
    m.value =
        std::isfinite(current) ? std::clamp(current, std::min(minimum, maximum), std::max(minimum, maximum)) : minimum;
    // The log takes the current value as it was passed, so in that example it shows 12 while the
    // model holds 10.
    Log("AddSlider", name, text, desc, minimum, maximum, isFloat, current, width, ctrlWidth);
}
void HeadlessMenus::AddSliderImage(const std::string& name, const std::string& text, const std::string& desc,
                                   double minimum, double maximum, bool isFloat, double current, double width,
                                   double ctrlWidth) {
    MenuItemModel& m = Make(name, SliderImage);
    m.text = text, m.desc = desc, m.minimum = minimum, m.maximum = maximum, m.isFloat = isFloat;
    // Same rule as in AddSlider: ordered limits, and the minimum for a value that is not finite.
    m.value =
        std::isfinite(current) ? std::clamp(current, std::min(minimum, maximum), std::max(minimum, maximum)) : minimum;
    Log("AddSliderImage", name, text, desc, minimum, maximum, isFloat, current, width, ctrlWidth);
}
void HeadlessMenus::AddImageToSlider(const std::string& name, const std::string& image) {
    MenuItemModel* m = Find(name);
    // The rule for all calls that change an item by name: an unknown name does nothing and is not
    // logged, so the log shows only calls that found their item.
    if (!m) return;
    m->entries.push_back(image);
    Log("AddImageToSlider", name, image);
}
void HeadlessMenus::SetSliderFullWidth(const std::string& name, bool on) {
    // The width setting has no field in the model. The name is still checked, so that the log
    // follows the same rule.
    if (!Find(name)) return;
    Log("SetSliderFullWidth", name, on);
}
void HeadlessMenus::AddTextEdit(const std::string& name, const std::string& text, const std::string& desc, int length,
                                const std::string& value) {
    MenuItemModel& m = Make(name, TextEdit);
    // The starting value is stored as given; length is applied when the driver types, in Type.
    m.text = text, m.desc = desc, m.length = length, m.shown = value;
    Log("AddTextEdit", name, text, desc, length, value);
}
void HeadlessMenus::AddPassword(const std::string& name, const std::string& text, const std::string& desc, int length,
                                const std::string& value) {
    MenuItemModel& m = Make(name, Password);
    // The text is held in shown as it is, unmasked, and GetTextEditValue returns it as for a plain
    // edit field.
    m.text = text, m.desc = desc, m.length = length, m.shown = value;
    Log("AddPassword", name, text, desc, length, value);
}
void HeadlessMenus::AddNumEdit(const std::string& name, const std::string& text, const std::string& desc, int length,
                               const std::string& value) {
    MenuItemModel& m = Make(name, NumEdit);
    // The number stays text, as typed; it is read through GetTextEditValue and not through
    // GetNumRangeValue.
    m.text = text, m.desc = desc, m.length = length, m.shown = value;
    Log("AddNumEdit", name, text, desc, length, value);
}
void HeadlessMenus::AddNumRange(const std::string& name, const std::string& text, const std::string& desc,
                                double minimum, double maximum, double current) {
    MenuItemModel& m = Make(name, NumRange);
    // The current value is stored without a check against the limits; Step applies them when it
    // next changes the value.
    m.text = text, m.desc = desc, m.minimum = minimum, m.maximum = maximum, m.value = current;
    Log("AddNumRange", name, text, desc, minimum, maximum, current);
}
void HeadlessMenus::AddStaticText(const std::string& name, const std::string& text) {
    MenuItemModel& m = Make(name, StaticText);
    m.text = text;
    Log("AddStaticText", name, text);
}
void HeadlessMenus::AddImageButton(const std::string& name, const std::string& text, const std::string& desc,
                                   const std::string& image, const std::string& imageUnder,
                                   const std::string& imagePressed) {
    MenuItemModel& m = Make(name, ImageButton);
    // The entries are in a fixed order: normal, under the mouse, pressed.
    m.text = text, m.desc = desc, m.entries = {image, imageUnder, imagePressed};
    Log("AddImageButton", name, text, desc, image, imageUnder, imagePressed);
}
void HeadlessMenus::AddImageButtonEx(const std::string& name, const std::string& text, const std::string& desc,
                                     int current) {
    MenuItemModel& m = Make(name, ImageButtonEx);
    // value is the index of the current image. The images arrive later through AddImageToButtonEx,
    // so there is no count to check it against yet.
    m.text = text, m.desc = desc, m.value = current;
    Log("AddImageButtonEx", name, text, desc, current);
}
void HeadlessMenus::AddImageToButtonEx(const std::string& name, const std::string& image) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // Each image is one more position for Step to pass through, in the order added.
    m->entries.push_back(image);
    Log("AddImageToButtonEx", name, image);
}
void HeadlessMenus::AddBorder(const std::string& name, bool dark) {
    // A border's model has nothing beyond its kind; its look and the sizes set below go to the
    // log.
    Make(name, Border);
    Log("AddBorder", name, dark);
}
void HeadlessMenus::AddTabGroup(const std::string& name, bool dark) {
    Make(name, TabGroup);
    Log("AddTabGroup", name, dark);
}
void HeadlessMenus::SetBorderSize(const std::string& name, double width, double height) {
    if (!Find(name)) return;
    Log("SetBorderSize", name, width, height);
}
void HeadlessMenus::SetBorderHeader(const std::string& name, double header) {
    if (!Find(name)) return;
    Log("SetBorderHeader", name, header);
}
void HeadlessMenus::SetBorderColCount(const std::string& name, int columns) {
    if (!Find(name)) return;
    Log("SetBorderColCount", name, columns);
}
void HeadlessMenus::SetBorderColumn(const std::string& name, int column, double width) {
    if (!Find(name)) return;
    Log("SetBorderColumn", name, column, width);
}
void HeadlessMenus::AddColorPicker(const std::string& name, const std::string& text, const std::string& desc) {
    MenuItemModel& m = Make(name, ColorPicker);
    m.text = text, m.desc = desc;
    Log("AddColorPicker", name, text, desc);
}
void HeadlessMenus::AddCharPicker(const std::string& name, const std::string& text, const std::string& desc) {
    MenuItemModel& m = Make(name, CharPicker);
    m.text = text, m.desc = desc;
    Log("AddCharPicker", name, text, desc);
}
void HeadlessMenus::AddPlayerModelItem(const std::string& name) {
    Make(name, PlayerModel);
    Log("AddPlayerModelItem", name);
}
void HeadlessMenus::AddKeyControl(const std::string& name, const std::string& label, const std::string& primaryKey,
                                  const std::string& alternateKey, const std::string& shownPrimary,
                                  const std::string& shownAlternate, const std::string& primaryBinding,
                                  const std::string& alternateBinding) {
    MenuItemModel& m = Make(name, KeyRow);
    // The model keeps the two bindings, which GetPrimaryKey and GetAlternateKey return. The keys
    // and their shown names are only logged.
    m.text = label, m.primary = primaryBinding, m.alternate = alternateBinding;
    Log("AddKeyControl", name, label, primaryKey, alternateKey, shownPrimary, shownAlternate, primaryBinding,
        alternateBinding);
}
void HeadlessMenus::SetKeyItemIndex(const std::string& name, int index) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->index = index;
    Log("SetKeyItemIndex", name, index);
}
void HeadlessMenus::AddScroller(const std::string& name, const std::string& text, const std::string& desc,
                                double minimum, double maximum, double current, double height) {
    MenuItemModel& m = Make(name, Scroller);
    // The value is kept as given. A scroller is not a slider to the rest of the class:
    // GetSliderValue answers 0 for it and Slide refuses it.
    m.text = text, m.desc = desc, m.minimum = minimum, m.maximum = maximum, m.value = current;
    Log("AddScroller", name, text, desc, minimum, maximum, current, height);
}
void HeadlessMenus::SetScrollerForBorder(const std::string& border, const std::string& scroller) {
    // Both items must exist already, so the border and the scroller are added before they are tied
    // together.
    if (!Find(border) || !Find(scroller)) return;
    Log("SetScrollerForBorder", border, scroller);
}
void HeadlessMenus::AddSimpleKeyConf(const std::string& name, const std::string& shown, const std::string& binding,
                                     int index) {
    MenuItemModel& m = Make(name, SimpleKeyConf);
    // The binding is kept in primary, the field a key row uses too; GetSimpleKey tells them apart
    // by kind.
    m.shown = shown, m.primary = binding, m.index = index;
    Log("AddSimpleKeyConf", name, shown, binding, index);
}
void HeadlessMenus::AddList(const std::string& name, bool useHeader) {
    // The list starts empty, even when the name was in use, and is filled by AddItemToList or at
    // once by SetList.
    Make(name, List);
    Log("AddList", name, useHeader);
}
void HeadlessMenus::AddWeaponList(const std::string& name, bool useHeader) {
    Make(name, WeaponList);
    Log("AddWeaponList", name, useHeader);
}
void HeadlessMenus::SetItemWidth(const std::string& name, double width) {
    if (!Find(name)) return;
    Log("SetItemWidth", name, width);
}
void HeadlessMenus::SetListMaxHeight(const std::string& name, double height) {
    if (!Find(name)) return;
    Log("SetListMaxHeight", name, height);
}
void HeadlessMenus::SetListBorderWidth(const std::string& name, double width) {
    if (!Find(name)) return;
    Log("SetListBorderWidth", name, width);
}
void HeadlessMenus::AddItemToList(const std::string& name, const std::string& entry) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->entries.push_back(entry);
    Log("AddItemToList", name, entry);
}
void HeadlessMenus::SetListSeparatorPos(const std::string& name, int pos) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // Stored as passed; only SetList checks a separator against the number of entries.
    m->separator = pos;
    Log("SetListSeparatorPos", name, pos);
}
void HeadlessMenus::AddServerList(const std::string& name, const std::string& text, const std::string& desc,
                                  bool lanOnly, bool favorites) {
    MenuItemModel& m = Make(name, ServerList);
    m.text = text, m.desc = desc;
    Log("AddServerList", name, text, desc, lanOnly, favorites);
}
void HeadlessMenus::RefreshServerList(const std::string& name) {
    if (!Find(name)) return;
    Log("RefreshServerList", name);
}
void HeadlessMenus::StopServerList(const std::string& name) {
    if (!Find(name)) return;
    Log("StopServerList", name);
}
void HeadlessMenus::AddMapTable(const std::string& name) {
    Make(name, MapTable);
    // The selection lives outside the model, where Make cannot reset it. Without this a table
    // added again would start with the map chosen in the old one.
    selectedMap_.erase(name);
    Log("AddMapTable", name);
}
void HeadlessMenus::AddMapToServer(const std::string& name, const std::string& map) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // The table's entries are its maps, and GetMapsOnServer reads them from there.
    m->entries.push_back(map);
    Log("AddMapToServer", name, map);
}
void HeadlessMenus::UpdateMapTable(const std::string& name, const std::string& mode) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // The mode takes the shown field, which has no other use in a map table.
    m->shown = mode;
    Log("UpdateMapTable", name, mode);
}

// ---- settings of any item ----

void HeadlessMenus::SetItemPosition(const std::string& name, double x, double y) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->x = x, m->y = y;
    Log("SetItemPosition", name, x, y);
}
void HeadlessMenus::SetItemAlign(const std::string& name, int align) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->align = align;
    Log("SetItemAlign", name, align);
}
void HeadlessMenus::SetItemAction(const std::string& name, const std::string& action) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // The text is only kept here; Accept hands it to the callbacks when the player uses the item.
    m->action = action;
    Log("SetItemAction", name, action);
}
void HeadlessMenus::SetItemApplyRequired(const std::string& name, bool on) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->applyRequired = on;
    Log("SetItemApplyRequired", name, on);
}
void HeadlessMenus::SetItemFonts(const std::string& name, const std::string& big, double bigSize,
                                 const std::string& small, double smallSize) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // Names and sizes are kept side by side; the textures of the same fonts come separately,
    // through SetItemFontsTex.
    m->fontBig = big, m->fontBigSize = bigSize, m->fontSmall = small, m->fontSmallSize = smallSize;
    Log("SetItemFonts", name, big, bigSize, small, smallSize);
}
void HeadlessMenus::SetItemFontsTex(const std::string& name, const std::string& bigTex, const std::string& smallTex) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->fontBigTex = bigTex, m->fontSmallTex = smallTex;
    Log("SetItemFontsTex", name, bigTex, smallTex);
}
void HeadlessMenus::SetItemWarning(const std::string& name, bool on) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->warning = on;
    Log("SetItemWarning", name, on);
}
void HeadlessMenus::SetItemExitMovie(const std::string& name, double startFrame, double endFrame) {
    if (!Find(name)) return;
    Log("SetItemExitMovie", name, startFrame, endFrame);
}
void HeadlessMenus::SetItemColors(const std::string& name, MenuColor text, MenuColor disabled, MenuColor underMouse,
                                  MenuColor desc) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // The order is text, disabled, under the mouse, description, and readers of the model depend
    // on it.
    m->colors = {text, disabled, underMouse, desc};
    Log("SetItemColors", name, text, disabled, underMouse, desc);
}
void HeadlessMenus::DisableItem(const std::string& name) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // A disabled item refuses Accept, Step, Slide and Type, while the menu's own setters still
    // change it.
    m->disabled = true;
    Log("DisableItem", name);
}
void HeadlessMenus::EnableItem(const std::string& name) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->disabled = false;
    Log("EnableItem", name);
}
void HeadlessMenus::EnableItemBG(const std::string& name, const std::string& image) {
    if (!Find(name)) return;
    Log("EnableItemBG", name, image);
}
void HeadlessMenus::SetItemSounds(const std::string& name, const std::string& accept, const std::string& lightOn) {
    if (!Find(name)) return;
    Log("SetItemSounds", name, accept, lightOn);
}
void HeadlessMenus::SetItemVisibility(const std::string& name, bool shown) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // A hidden item stays in items_ and order_ and can still be read; Accept refuses it.
    m->visible = shown;
    Log("SetItemVisibility", name, shown);
}
void HeadlessMenus::SetItemDesc(const std::string& name, const std::string& desc) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->desc = desc;
    Log("SetItemDesc", name, desc);
}
void HeadlessMenus::SetItemText(const std::string& name, const std::string& text) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    m->text = text;
    Log("SetItemText", name, text);
}
void HeadlessMenus::SetStaticTextRect(const std::string& name, double left, double top, double right, double bottom) {
    if (!Find(name)) return;
    Log("SetStaticTextRect", name, left, top, right, bottom);
}
void HeadlessMenus::ChangeTextButtonExValue(const std::string& name, const std::string& shown) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // Step does not pick the next text for this kind; it asks the callbacks to swap, and the new
    // text reaches the model through a call such as this one.
    m->shown = shown;
    Log("ChangeTextButtonExValue", name, shown);
}
void HeadlessMenus::SetCheckboxValue(const std::string& name, bool ticked) {
    MenuItemModel* m = Find(name);
    if (!m) return;
    // Setters do not call AfterControlChange. Only changes by the player's hand do, so a menu may
    // set values from inside that callback without starting it again.
    m->value = ticked ? 1 : 0;
    Log("SetCheckboxValue", name, ticked);
}

// ---- reading back ----

bool HeadlessMenus::IsItemChecked(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    // A missing item or one of another kind reads as unticked. The getters below work alike, with
    // 0 or an empty result, so a caller cannot tell a missing item from an empty one.
    return m && m->kind == Checkbox && m->value != 0;
}
double HeadlessMenus::GetSliderValue(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    return m && (m->kind == Slider || m->kind == SliderImage) ? m->value : 0;
}
bool HeadlessMenus::IsSliderFloat(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    // No test of the kind here: only the two slider calls ever set isFloat.
    return m && m->isFloat;
}
std::string HeadlessMenus::GetTextEditValue(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    // The three editable kinds share the shown field. The test keeps out the other kinds that use
    // it, such as the mode of a map table.
    return m && (m->kind == TextEdit || m->kind == Password || m->kind == NumEdit) ? m->shown : std::string();
}
double HeadlessMenus::GetNumRangeValue(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    return m && m->kind == NumRange ? m->value : 0;
}
std::string HeadlessMenus::GetSimpleKey(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    return m && m->kind == SimpleKeyConf ? m->primary : std::string();
}
std::string HeadlessMenus::GetPrimaryKey(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    return m && m->kind == KeyRow ? m->primary : std::string();
}
std::string HeadlessMenus::GetAlternateKey(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    return m && m->kind == KeyRow ? m->alternate : std::string();
}
int HeadlessMenus::GetImageButtonExValue(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    // value is a double in the model shared by all kinds, so the index is cast back.
    return m && m->kind == ImageButtonEx ? static_cast<int>(m->value) : 0;
}
std::vector<std::string> HeadlessMenus::GetListItems(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    // The entries are returned as a copy, so changing the result leaves the list as it is.
    return m && (m->kind == List || m->kind == WeaponList) ? m->entries : std::vector<std::string>{};
}
int HeadlessMenus::GetListSeparatorPos(const std::string& name) const {
    const MenuItemModel* m = Find(name);
    return m && (m->kind == List || m->kind == WeaponList) ? m->separator : 0;
}

// ---- the save list, the server list and the map table ----

void HeadlessMenus::AddLoadSave(const std::string& name, bool useHeader) {
    Make(name, LoadSave);
    // The rows are kept by name outside the model, so Make does not empty them. The lookup also
    // creates the entry, so SaveRows finds an empty list here and not null.
    saveRows_[name].clear();
    Log("AddLoadSave", name, useHeader);
}
void HeadlessMenus::ClearList(const std::string& name) {
    if (!Find(name)) return;
    saveRows_[name].clear();
    // There is one selection for all save lists, and clearing a list drops it, so no slot stays
    // selected whose row is gone.
    selectedSave_.clear();
    Log("ClearList", name);
}
void HeadlessMenus::AddSaveGameToList(const std::string& name, const std::string& key, const std::string& shown,
                                      const std::string& time, const std::string& date, const std::string& difficulty) {
    const MenuItemModel* m = Find(name);
    // Rows are accepted by a save list only; any other kind is left alone and the call is not
    // logged.
    if (!m || m->kind != LoadSave) return;
    saveRows_[name].push_back({key, shown, time, date, difficulty});
    Log("AddSaveGameToList", name, key, shown, time, date, difficulty);
}
void HeadlessMenus::SetAllowSave(bool allowed) {
    allowSave_ = allowed;
    Log("SetAllowSave", allowed);
}
std::optional<std::string> HeadlessMenus::GetSelectedSGSlot() const {
    // The keys "header" and "empty" belong to rows that hold no save, so selecting one counts as
    // no selection.
    if (selectedSave_.empty() || selectedSave_ == "header" || selectedSave_ == "empty") return std::nullopt;
    return selectedSave_;
}
const std::vector<HeadlessMenus::SaveRow>* HeadlessMenus::SaveRows(const std::string& name) const {
    auto it = saveRows_.find(name);
    // Clearing the screen leaves the rows behind, so they count only while their item exists. Null
    // means no such list, an empty vector a list without saves.
    return it == saveRows_.end() || !Find(name) ? nullptr : &it->second;
}
bool HeadlessMenus::SelectSaveRow(const std::string& key) {
    // An empty key is the way to drop the selection, and it always succeeds.
    if (key.empty()) return selectedSave_.clear(), true;
    for (const auto& [name, rows] : saveRows_) {
        // Rows left over from a list no longer on the screen cannot be selected.
        if (!Find(name)) continue;
        for (const SaveRow& r : rows) {
            if (r.key == key) return selectedSave_ = key, true;
        }
    }
    // An unknown key leaves the earlier selection standing.
    return false;
}
void HeadlessMenus::AddServerToList(const std::string& address, const std::string& port) {
    // Kept as one string, so "host" and "3455" become "host:3455". The entries belong to the
    // screen as a whole, not to a named server list.
    serverEntries_.push_back(address + ":" + port);
    Log("AddServerToList", address, port);
}
std::string HeadlessMenus::GetSelectedMap(const std::string& table) const {
    auto it = selectedMap_.find(table);
    // The selection outlives a cleared screen, so the table itself must still exist for it to
    // count.
    return it == selectedMap_.end() || !Find(table) ? std::string() : it->second;
}
std::vector<std::string> HeadlessMenus::GetMapsOnServer() const {
    // Walks order_ so that the table added first answers when there are several.
    for (const std::string& name : order_) {
        const MenuItemModel* m = Find(name);
        if (m && m->kind == MapTable) return m->entries;
    }
    return {};
}
std::array<int, 3> HeadlessMenus::GetTextColor(int digit) const {
    static constexpr std::array<std::array<int, 3>, 10> kColors = {{{255, 255, 255},
                                                                    {255, 0, 0},
                                                                    {0, 255, 0},
                                                                    {255, 255, 0},
                                                                    {0, 0, 255},
                                                                    {0, 255, 255},
                                                                    {255, 0, 255},
                                                                    {255, 128, 0},
                                                                    {128, 128, 128},
                                                                    {0, 0, 0}}};
    // Anything outside 0 to 9 gets entry 0, white; 7, for example, gives 255, 128, 0.
    if (digit < 0 || digit > 9) return kColors[0];
    return kColors[static_cast<std::size_t>(digit)];
}

void HeadlessMenus::RemoveAllMapsFromServer(const std::string& table) {
    MenuItemModel* m = Find(table);
    if (!m) return;
    // The table itself stays, ready for AddMapToServer.
    m->entries.clear();
    Log("RemoveAllMapsFromServer", table);
}
bool HeadlessMenus::DrawPlayerModel(const std::string& name) {
    const MenuItemModel* m = Find(name);
    if (!m || m->kind != PlayerModel) return false;
    // The callbacks do the drawing. The answer tells only whether the item is a player model, so
    // it is true without callbacks too.
    if (callbacks_) callbacks_->RenderPlayerModel(name);
    return true;
}
void HeadlessMenus::ReportMultiplayerError(int kind, const std::string& text) {
    if (callbacks_) callbacks_->MultiplayerErrorCallback(kind, text);
}
bool HeadlessMenus::SelectMap(const std::string& table, const std::string& map) {
    const MenuItemModel* m = Find(table);
    if (!m || m->kind != MapTable) return false;
    // The name is taken as given and not looked up among the table's entries.
    selectedMap_[table] = map;
    return true;
}
bool HeadlessMenus::SetMapsOnServer(const std::string& table, const std::vector<std::string>& maps) {
    MenuItemModel* m = Find(table);
    if (!m || m->kind != MapTable) return false;
    // Replaces the whole list. Like the other calls of the driver, this is not logged: the log
    // holds what the menu asked for.
    m->entries = maps;
    return true;
}

// ---- the driver ----

bool HeadlessMenus::Accept(const std::string& name) {
    const MenuItemModel* m = Find(name);
    // The player can use only what can be seen and is enabled.
    if (!m || !m->visible || m->disabled) return false;
    // The action is copied: running it may rebuild the screen and drop this item.
    const std::string action = m->action;
    // An item without an action is still accepted: true means that the click landed, not that
    // something ran.
    if (callbacks_ && !action.empty()) callbacks_->RunAction(action);
    return true;
}

// Moves a control by one position as the player would. The model is changed before the callbacks
// hear of it, so they read the new value, and m is not used after a callback, which may rebuild
// the screen.
bool HeadlessMenus::Step(const std::string& name, int step) {
    MenuItemModel* m = Find(name);
    if (!m || m->disabled) return false;
    // Only 1 goes forward; any other step, 0 included, goes back.
    const int dir = step == 1 ? 1 : -1;
    switch (m->kind) {
        case TextButtonEx:
            // The callback gets the step as it was passed, not the direction made of it, and has
            // to change the shown text itself.
            if (callbacks_) callbacks_->SwapTextButtonEx(name, step);
            // Leaves before AfterControlChange, which would otherwise follow the swap.
            if (name == kPresetSelector) return true;
            break;
        case Checkbox:
            m->value = m->value != 0 ? 0 : 1;
            break;
        case NumRange: {
            double v = m->value + dir;
            if (v < m->minimum) v = m->minimum;
            // A maximum of -1 means no upper limit. With limits 0 and 10, a step up from 10 stays
            // at 10; with 0 and -1 it gives 11.
            if (m->maximum != -1 && v > m->maximum) v = m->maximum;
            m->value = v;
            // Called even when a limit held the value where it was, and followed by
            // AfterControlChange below.
            if (callbacks_) callbacks_->ChangeNumRangeValue(name, v);
            break;
        }
        case ImageButtonEx: {
            const int n = static_cast<int>(m->entries.size());
            // Without images there is nothing to step through, and the remainder below would
            // divide by zero.
            if (n == 0) return false;
            // Wraps round at both ends; adding n keeps the sum from going negative. With 3 images,
            // back from 0 gives (0 - 1 + 3) % 3 = 2 and forward from 2 gives 0.
            m->value = (static_cast<int>(m->value) + dir + n) % n;
            break;
        }
        default:
            // Other kinds have no step: sliders move through Slide and edit fields through Type.
            return false;
    }
    if (callbacks_) callbacks_->AfterControlChange(name);
    return true;
}

bool HeadlessMenus::Slide(const std::string& name, double shown) {
    MenuItemModel* m = Find(name);
    // Clamping would let a NaN through, so a value that is not finite is refused and the old one
    // stays.
    if (!m || m->disabled || (m->kind != Slider && m->kind != SliderImage) || !std::isfinite(shown)) return false;
    // The limits are ordered as in AddSlider, so a slider with reversed limits works here too. A
    // value outside is pulled to the nearest limit, and the call still succeeds.
    m->value = std::clamp(shown, std::min(m->minimum, m->maximum), std::max(m->minimum, m->maximum));
    if (callbacks_) callbacks_->AfterControlChange(name);
    return true;
}

bool HeadlessMenus::Type(const std::string& name, const std::string& text) {
    MenuItemModel* m = Find(name);
    if (!m || m->disabled || (m->kind != TextEdit && m->kind != Password && m->kind != NumEdit)) return false;
    // The typed text replaces the old one instead of adding to it. A length of 0 or less sets no
    // limit; with length 4, "12345" becomes "1234". The count is in bytes of the string.
    m->shown = m->length > 0 && text.size() > static_cast<std::size_t>(m->length) ? text.substr(0, m->length) : text;
    if (callbacks_) callbacks_->AfterControlChange(name);
    return true;
}

bool HeadlessMenus::SetList(const std::string& name, const std::vector<std::string>& entries, int separator) {
    MenuItemModel* m = Find(name);
    // The separator may stand at either end: three entries allow 0 to 3. All checks come before
    // the first change, so a refused call leaves the list whole.
    if (!m || (m->kind != List && m->kind != WeaponList) || separator < 0 ||
        separator > static_cast<int>(entries.size()))
        return false;
    // Entries and separator change together, so the separator always fits the new list. No
    // callback is told, unlike in Step, Slide and Type.
    m->entries = entries;
    m->separator = separator;
    return true;
}

}  // namespace grim::headless
