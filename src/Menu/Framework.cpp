// The menu framework: the module's load, completing screens and items by inheritance, showing a
// screen item by item and the common buttons.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "HUD/GrimMenu.h"
#include "Main/Session.h"
#include "Menu/MenuActions.h"
#include "Menu/MenuSupport.h"

namespace grim {

using T = MenuItemTypes;
using menu::Color;
using menu::Whole;

namespace {

// Screen fields that a screen takes from GrimMenu when it lacks them or holds false.
constexpr std::string_view kScreenInherited[] = {
    "background",      "bgType",    "menuWidth",     "topPos",          "sliderWidth",   "sliderCtrlWidth",
    "listMaxHeight",   "fontBig",   "fontSmall",     "fontBigSize",     "fontSmallSize", "fontBigTex",
    "fontSmallTex",    "textColor", "disabledColor", "underMouseColor", "descColor",     "itemsFadeLength",
    "itemsDrawShadow", "sndAccept", "sndLightOn"};
// Item fields that an item takes from its screen.
constexpr std::string_view kItemInherited[] = {"sliderWidth",  "sliderCtrlWidth", "listMaxHeight", "fontBig",
                                               "fontSmall",    "fontBigSize",     "fontSmallSize", "fontBigTex",
                                               "fontSmallTex", "textColor",       "disabledColor", "underMouseColor",
                                               "descColor",    "sndAccept",       "sndLightOn"};
// What a common button takes from its screen. Sounds are not among them, since DefineCommonButtons
// gives the buttons their own.
constexpr std::string_view kFontsAndColours[] = {"fontBig",         "fontSmall",    "fontBigSize", "fontSmallSize",
                                                 "fontBigTex",      "fontSmallTex", "textColor",   "disabledColor",
                                                 "underMouseColor", "descColor"};

// Tab groups hold items of their own; deeper than this the records are taken for a cycle.
constexpr int kMaxTabDepth = 4;

// Sets a field that the record lacks or holds as false.
void Default(MenuFields& r, std::string_view key, Value v) {
    // Where the default is itself false, this only makes sure that the field exists. A field whose
    // explicit false must win over a true default needs a test with Has instead, as `visible` has
    // in SetupItem.
    if (!r.Flag(key)) r.Set(key, std::move(v));
}

}  // namespace

// The order matters: DefineDefaults looks up the main menu among the stock screens, and the
// library gets its callbacks last, when all that they use exists. The functions stored here
// capture `this`, so the object must stay at its address.
CGrimMenu::CGrimMenu(Session& s) : S(s) {
    DefineCommonButtons();
    DefineStockScreens();
    DefineDefaults();
    firstTimeRun = 1;
    // The lookup goes through FindScreen each time a text is parsed, so screens added later can be
    // named in actions too.
    runner_ = std::make_unique<ActionRunner>(S, MenuActionOps(), [this](std::string_view n) { return FindScreen(n); });
    joinServer_ = [this](bool isPublic, std::optional<bool> spectator) { StockJoinServer(isPublic, spectator); };
    multiplayerError_ = [this](int kind, const std::string& text) { StockMultiplayerError(kind, text); };
    S.E.gmenu->SetCallbacks(this);
}

CGrimMenu::~CGrimMenu() {
    // The library would otherwise go on calling an object that is gone.
    S.E.gmenu->SetCallbacks(nullptr);
}

// Null for an unknown name. ActionRunner turns that into a refusal and ActivateScreen into a log
// line.
MenuScreenRef CGrimMenu::FindScreen(std::string_view name) const {
    auto it = screens_.find(name);
    return it == screens_.end() ? nullptr : it->second;
}

// `screen` must not be null. A screen already registered under the same name is replaced.
void CGrimMenu::AddScreen(MenuScreenRef screen) {
    std::string name = screen->name;
    screens_[std::move(name)] = std::move(screen);
}

std::string CGrimMenu::Txt(std::string_view path) const {
    return menu::Txt(S, path);
}

void CGrimMenu::DefineCommonButtons() {
    // Both buttons share one look and differ in text, side and accept sound. Their texts are
    // fetched once, when the menu is constructed. With x = 72 and x = 952 the margins are equal on
    // a width of 1024.
    auto common = [&](std::string_view textKey, double x, int align, const char* sndAccept) {
        return MakeItem(T::TextButton, {{"text", Txt(std::string("Menu.") + std::string(textKey))},
                                        {"desc", Txt(std::string("MenuDesc.") + std::string(textKey))},
                                        {"x", x},
                                        {"y", 660},
                                        {"fontBigSize", 36},
                                        {"align", align},
                                        {"useItemBG", false},
                                        {"textColor", RGBA(255, 255, 255, 255)},
                                        {"descColor", MenuRGB(255, 255, 255)},
                                        {"sndAccept", sndAccept},
                                        {"sndLightOn", "menu/menu/back-light-on"},
                                        {"fontBigTex", "HUD/font_texturka_alpha"},
                                        {"fontSmallTex", "HUD/font_texturka_alpha"}});
    };
    BackButton = common("Back", 72, MenuAlign::Left, "menu/menu/back-accept");
    ApplyButton = common("Apply", 952, MenuAlign::Right, "menu/menu/apply-accept");
}

void CGrimMenu::DefineDefaults() {
    // Needs DefineStockScreens to have run; before that the lookup would give null.
    mainScreen = FindScreen("MainMenu");
    // The last stage of inheritance: SetupScreen copies these into a screen that lacks them, and
    // SetupItem copies most of them on into its items.
    const std::pair<std::string_view, Value> fields[] = {
        {"menuWidth", 720},
        {"topPos", 140},
        {"sliderWidth", 370},
        {"sliderCtrlWidth", 700},
        {"listMaxHeight", 380},
        {"fontBig", "timesbd"},
        {"fontSmall", "timesbd"},
        {"fontBigSize", 54},
        {"fontSmallSize", 26},
        {"fontBigTex", ""},
        {"fontSmallTex", ""},
        {"textColor", RGBA(255, 186, 122, 255)},
        {"disabledColor", RGBA(155, 86, 22, 255)},
        {"underMouseColor", RGBA(166, 3, 3, 255)},
        {"descColor", MenuRGB(255, 186, 122)},
        {"itemsFadeLength", 15},
        {"itemsDrawShadow", true},
        {"background", "HUD/Menu"},
        {"bgType", MenuBackgroundTypes::Image},
        {"sndAccept", "menu/menu/option-accept"},
        {"sndLightOn", "menu/menu/option-light-on"},
    };
    for (const auto& [k, v] : fields) defaults.Set(k, v);
    const Value& name = S.Cfg.Get("PlayerName");
    playerName = name.IsString() ? name.AsString() : std::string();

    const char* keys[14] = {"Grim",           "Vane",    "Shotgun",   "Freezer", "Stakegun", "GranadeLauncher",
                            "RocketLauncher", "Minigun", "Shurikens", "Electro", "Rifle",    "FlameThrower",
                            "BoltGun",        "Heater"};
    for (int i = 0; i < 14; ++i) {
        // Two weapons share each ten: i = 0 gives 11, i = 1 gives 12, i = 2 gives 21 and i = 13
        // gives 72. The order of `keys` therefore fixes the numbers, which the weapon order
        // settings use as well.
        const int number = (i / 2 + 1) * 10 + i % 2 + 1;
        weapons.emplace_back("_" + std::to_string(number), Txt(std::string("Weapons.") + keys[i]));
    }
    DefinePresets();
}

// The value is written into the record, not looked up at each use. Once filled, a field keeps its
// value even if the source changes later.
void CGrimMenu::Inherit(MenuFields& into, const MenuFields& from, std::string_view key) {
    if (!into.Flag(key)) into.Set(key, from.Get(key));
}

// ---- completing ----

void CGrimMenu::SetupScreen(MenuScreen& screen) {
    // `items` must be set; ActivateScreen checks that first. The function runs at every showing of
    // the screen and works on the same record each time, so its steps have to bear repetition.
    MenuItemMap& items = *screen.items;
    if (MenuItem* keys = items.Find("MessagesKeys")) {
        // The limit keeps a wrong count in the record from producing a flood of items; a negative
        // one gives no rows.
        const int count = std::clamp(Whole(*keys, "count", 0), 0, 64);
        for (int i = 1; i <= count; ++i) {
            const std::string row = "AutoGenerated_Message" + std::to_string(i);
            // Rows are 24 apart, the first at y = 158 + 24 = 182 and the second at 206. Setting
            // them anew at each showing replaces the records of the last one.
            items.Set(row + "Key", MakeItem(T::SimpleKeyConf, {{"option", "MessagesKeys"},
                                                               {"index", i},
                                                               {"desc", ""},
                                                               {"x", 122},
                                                               {"y", 158 + 24 * i},
                                                               {"fontBigSize", 22},
                                                               {"align", MenuAlign::Center},
                                                               {"disabledColor", MenuRGB(200, 200, 200)}}));
            // Its y starts from 154, four above the other two items of the row. `desc` stays empty
            // here because BuildByType fills it from `descOn` or `descOff` once the state is
            // known.
            items.Set(row + "SayAll", MakeItem(T::Checkbox, {{"text", ""},
                                                             {"desc", ""},
                                                             {"action", ""},
                                                             {"option", "MessagesSayAll"},
                                                             {"index", i},
                                                             {"valueOn", 1},
                                                             {"valueOff", 0},
                                                             {"x", 204},
                                                             {"y", 154 + 24 * i},
                                                             {"align", MenuAlign::Left},
                                                             {"fontBigSize", 10},
                                                             {"descOn", Txt("MenuDesc.SAOn")},
                                                             {"descOff", Txt("MenuDesc.SAOff")}}));
            items.Set(row + "Msg", MakeItem(T::TextEdit, {{"text", ""},
                                                          {"desc", ""},
                                                          {"action", ""},
                                                          {"option", "MessagesTexts"},
                                                          {"index", i},
                                                          {"x", 242},
                                                          {"y", 158 + 24 * i},
                                                          {"maxLength", 48},
                                                          {"fontBig", "courbd"},
                                                          {"fontBigSize", 22},
                                                          {"align", MenuAlign::Left}}));
        }
    }
    // Missing and false alike take the default: a screen that sets itemsDrawShadow false still
    // draws shadows, as the stock screens have always been shown.
    for (std::string_view k : kScreenInherited) Inherit(screen, defaults, k);
    // The walk is over a copy of the entries: completing never adds items, but stays safe if it did.
    const auto entries = items.Entries();
    // Only now, after the screen has its own fields, because the items inherit from the screen and
    // not from the defaults.
    for (const auto& [name, item] : entries) SetupItem(screen, name, *item);

    // On this class of hardware the costlier effects are lowered in the configuration itself, not
    // just on the screen. It happens before the items are built, so they already show the lowered
    // settings.
    if (screen.name == "VideoOptions" && S.E.r3d->GetHWClass() == R3DHWClass::GenericTnL) {
        if (S.Cfg.Get("DynamicLights") == Value(2)) S.Cfg.Set("DynamicLights", 1);
        for (const char* k : {"WeaponNormalMap", "WeaponSpecular", "Bloom", "WarpEffects"}) S.Cfg.Set(k, false);
        S.Cfg.Set("WaterFX", 0);
        if (MenuItem* adv = items.Find("AdvancedTab")) {
            // The items are sought in the tab's own map, since items of a tab group are not among
            // the screen's entries.
            for (const char* n : {"HiResWeapon", "WaterFX", "Bloom", "WarpEffects"}) {
                if (MenuItem* it = adv->items.Find(n)) it->Set("disabled", true);
            }
            if (MenuItem* it = adv->items.Find("DynLights")) {
                // `values` and `visible` are parallel lists and must be changed together: 0 shows
                // as "Off", 1 as "Normal". The choice 2, lowered to 1 above, is no longer offered.
                it->Set("values", Value::List({0, 1}));
                it->Set("visible", Value::List({Txt("Off"), Txt("Menu.Normal")}));
            }
            if (MenuItem* it = adv->items.Find("RenderSky")) {
                // Here the order is reversed, 1 before 0, and the texts follow it.
                it->Set("values", Value::List({1, 0}));
                it->Set("visible", Value::List({Txt("Menu.Low2"), Txt("Off")}));
            }
        }
    }
}

// Fills an item in three stages: the screen's look, fixed defaults, then the special cases that
// need Has. Items inside a tab group inherit from the screen as well, not from the group.
void CGrimMenu::SetupItem(MenuScreen& screen, const std::string& name, MenuItem& item, int depth) {
    for (std::string_view k : kItemInherited) Inherit(item, screen, k);
    Default(item, "align", MenuAlign::None);
    // Must come before the test of the type below, which decides whether there are items to
    // descend into.
    Default(item, "type", T::TextButton);
    Default(item, "x", -1);
    Default(item, "y", -1);
    Default(item, "applyRequired", false);
    Default(item, "dark", false);
    Default(item, "descOn", "");
    Default(item, "descOff", "");
    // Tested with Has, so that an item's explicit false is not overruled by its screen. Only when
    // both are silent does the default below decide.
    if (screen.Has("useItemBG") && !item.Has("useItemBG")) item.Set("useItemBG", screen.Get("useItemBG"));
    Default(item, "useItemBG", false);
    // Default would turn an explicit false into true and show items meant to be hidden. For
    // multi-value buttons the same field holds their table of texts, which is left alone too.
    if (!item.Has("visible")) item.Set("visible", true);
    if (item.Type() == T::TabGroup) {
        // Guards against a tab group that contains itself, which would otherwise recurse without
        // end. BuildByType stops at the same depth.
        if (depth >= kMaxTabDepth) {
            menu::Log(S, "tab group " + name + " nests too deep (a cycle?); its items are not completed");
            return;
        }
        const auto entries = item.items.Entries();
        for (const auto& [n, sub] : entries) SetupItem(screen, n, *sub, depth + 1);
    }
}

// ---- showing ----

void CGrimMenu::ActivateScreen(const MenuScreenRef& screen) {
    // Both refusals come before anything is cleared, so the screen shown so far stays as it is.
    if (!screen) {
        menu::Log(S, "no screen to show");
        return;
    }
    if (!screen->items) {
        menu::Log(S, "screen " + screen->name + " has no items and is not shown");
        return;
    }
    GMENU& m = *S.E.gmenu;
    S.E.sound->SetRoomType(0, 0, 0);
    m.ClearScreen();
    // Everything below reads completed fields, so this has to come before the first of them is
    // used.
    SetupScreen(*screen);
    // Set after completing, so that it wins over the screen's own background as well as an
    // inherited one.
    if (S.Cfg.Get("OnyxEdition").Truthy()) screen->Set("background", "HUD/Menu_onyx");
    m.SetBackground(screen->Text("background"), Whole(*screen, "bgType", MenuBackgroundTypes::Image));
    m.SetMenuWidth(screen->Number("menuWidth"));
    m.SetTopPosition(screen->Number("topPos"));
    // The entrance effect belongs to the first screen that asks for it and is spent there; from
    // then on items appear from frame 0.
    if (screen->Has("firstTimeShowItems") && firstTimeRun > 0) {
        m.SetItemsFadeLength(screen->Number("itemsFadeLength"));
        m.SetShowItemsFrame(screen->Number("firstTimeShowItems"));
        firstTimeRun = 0;
    } else {
        m.SetShowItemsFrame(0);
    }
    const Table* starts = screen->Get("bgStartFrame").AsTable();
    const Table* ends = screen->Get("bgEndFrame").AsTable();
    // Starts with the first pair of frames. OnMovieLoopEnd later picks among the first three.
    if (starts && ends) m.SetMovieLoop(starts->At(1).AsNumber(), ends->At(1).AsNumber());
    // Set before the items are built, because the adjustments at the end and the library's
    // callbacks work on `currScreen`.
    currScreen = screen;
    // The screen record stays alive through the walk even if an item's build replaced currScreen.
    const MenuScreenRef keep = screen;
    const auto entries = screen->items->Entries();
    // Goes over a copy of the entries, so a build that changes the item map does not disturb the
    // walk.
    for (const auto& [name, item] : entries) AddItem(name, *item);
    // The empty description lets the button show its own.
    if (screen->Has("backAction")) AddCommonButton(*BackButton, *screen, "BackButton", screen->Text("backAction"), "");
    m.SetItemsDrawShadow(screen->Get("itemsDrawShadow").Truthy());
    if (screen->name == "InternetGameMenu") {
        // Copied and cleared before the redirect, so it is used once and the next visit to this
        // screen stays here.
        const std::string last = lastScreen;
        lastScreen.clear();
        const char* redirect = last == "joinlan" ? "LANGameMenu" : last == "favorites" ? "FavoritesGameMenu" : nullptr;
        if (redirect) {
            for (const auto& [name, item] : screen->items->Entries()) {
                // The lists of this screen have just been built, and AddServerList refreshes each;
                // they are stopped before the other screen takes over.
                if (item->Type() == T::ServerList) m.StopServerList(name);
            }
            // Shows the other screen completely and then returns here. The steps below run a
            // second time, and ScreenAdjustments then works on `currScreen`, which is the screen
            // redirected to.
            ActivateScreen(FindScreen(redirect));
        }
    }
    if (screen->name == "WeaponsConfig") FixFireSwitchTable();
    m.ShowMouse();
    CheckWeaponSpecular();
    m.SetWaitTime(screen->Number("wait", 0));
    // Comes last because it shows, hides and enables items that must already exist in the library.
    ScreenAdjustments();
}

void CGrimMenu::ScreenAdjustments() {
    // Can be reached without a screen, in which case there is nothing to adjust.
    if (!currScreen || !currScreen->items) return;
    GMENU& m = *S.E.gmenu;
    MenuItemMap& items = *currScreen->items;
    const std::string& name = currScreen->name;
    if (name == "ControlsConfig") {
        // AdvancedTab is hidden before GeneralTab is shown, so the screen opens with the general
        // tab whatever the records say about visibility.
        if (MenuItem* adv = items.Find("AdvancedTab")) HideTabGroup(*adv, "AdvancedTab");
        if (MenuItem* gen = items.Find("GeneralTab")) ShowTabGroup(*gen, "GeneralTab");
    } else if (name == "NewGameMenu") {
        int addOnCards = 0;
        // Cards from index 24 on count as those of the add-on. With 24 cards or fewer the loop
        // does not run and the count stays 0.
        for (std::size_t i = 24; i < S.Game.CardsAvailable.size(); ++i) addOnCards += S.Game.CardsAvailable[i] ? 1 : 0;
        // Open without the add-on, or with at least nine of its cards. Otherwise the item keeps
        // the state that its record gave it and only its description changes.
        if (!S.Game.AddOn || addOnCards > 8) {
            m.EnableItem("Trauma");
            m.SetItemDesc("Trauma", Txt("MenuDesc.Trauma"));
        } else {
            m.SetItemDesc("Trauma", S.Languages.Text(835));
        }
    } else if (name == "CreateServerMenu") {
        ModeDependentItems();
    }
}

void CGrimMenu::ModeDependentItems() {
    if (!currScreen || !currScreen->items) return;
    // Stays empty when the tab, the selector or its values are missing; both items below are then
    // hidden.
    std::string mode;
    if (MenuItem* gen = currScreen->items->Find("GeneralTab")) {
        if (MenuItem* sel = gen->items.Find("GameMode")) {
            const Table* values = sel->Get("values").AsTable();
            // `currValue` is a position counted from 1 that BuildByType stores when it builds the
            // selector, so the screen must be built before this is called.
            const auto cur = WholeNumber<std::size_t>(sel->Number("currValue", 1));
            if (values && cur) mode = menu::AsFieldText(values->At(*cur));
        }
    }
    GMENU& m = *S.E.gmenu;
    // The comparison is with the entry in `values`, not with the translated text that the button
    // shows.
    m.SetItemVisibility("CaptureLimit", mode == "Capture The Flag");
    m.SetItemVisibility("LMSLives", mode == "Last Man Standing");
}

// `button` is a record shared by all screens. What it lacks is written into it from the screen at
// hand and then stays, so fields meant to be the same everywhere belong in DefineCommonButtons.
void CGrimMenu::AddCommonButton(MenuItem& button, MenuScreen& screen, const std::string& name,
                                const std::string& action, const std::string& desc) {
    Default(button, "desc", "");
    Default(button, "align", MenuAlign::None);
    for (std::string_view k : kFontsAndColours) Inherit(button, screen, k);
    Default(button, "type", T::TextButton);
    GMENU& m = *S.E.gmenu;
    // A description handed in goes before the button's own.
    m.AddTextButton(name, button.Text("text"), desc.empty() ? button.Text("desc") : desc);
    m.SetItemPosition(name, button.Number("x", -1), button.Number("y", -1));
    m.SetItemAlign(name, Whole(button, "align", MenuAlign::None));
    m.SetItemAction(name, action);
    m.SetItemApplyRequired(name, button.Flag("applyRequired"));
    m.SetItemFonts(name, button.Text("fontBig"), button.Number("fontBigSize"), button.Text("fontSmall"),
                   button.Number("fontSmallSize"));
    m.SetItemFontsTex(name, button.Text("fontBigTex"), button.Text("fontSmallTex"));
    // The exit movie needs both its ends; with one alone none is set.
    if (button.Has("exitStart") && button.Has("exitEnd"))
        m.SetItemExitMovie(name, button.Number("exitStart"), button.Number("exitEnd"));
    m.SetItemColors(name, Color(button, "textColor"), Color(button, "disabledColor"), Color(button, "underMouseColor"),
                    Color(button, "descColor"));
    if (button.Flag("disabled")) m.DisableItem(name);
    m.SetItemSounds(name, button.Text("sndAccept"), button.Text("sndLightOn"));
}

// ---- building one item ----

void CGrimMenu::AddItem(const std::string& name, MenuItem& item, int depth) {
    // Such an item is normally left out until a level has started. A skipped item is never made
    // known to the library at all, in contrast to one that is disabled or invisible.
    if (item.Flag("inGameOnly")) {
        const CGame& g = S.Game;
        bool skip = !g.LevelStarted;
        // Wants a started level in the single game, but a game in progress overrides both
        // conditions, including a level that has not started.
        if (name == "BackToMap") {
            skip = skip || g.GMode != GModes::SingleGame;
            if (g.GameInProgress) skip = false;
        }
        // There is nothing to disconnect from in a single game, and the server does not leave its
        // own game this way.
        if (name == "Disconnect" && (g.GMode == GModes::SingleGame || g.IsServer())) skip = true;
        if (skip) return;
    }
    if (name == "ModelSelect") {
        const bool first = S.Game.BonusMPModel, second = S.Game.BonusMPModel2;
        // Rebuilt at each showing, because the bonus models can be unlocked in between. The two
        // lists must stay parallel, and the values do not follow the numbers of the text keys: 5
        // shows "Model7", 6 "Model5" and 7 "Model6".
        std::vector<Value> values = {1, 2, 3, 4, 5};
        std::vector<Value> shown = {Txt("Menu.Model1"), Txt("Menu.Model2"), Txt("Menu.Model3"), Txt("Menu.Model4"),
                                    Txt("Menu.Model7")};
        // With only the second bonus model unlocked, 7 stands at position 6; the button works with
        // positions, the setting with values.
        if (first) values.push_back(6), shown.push_back(Txt("Menu.Model5"));
        if (second) values.push_back(7), shown.push_back(Txt("Menu.Model6"));
        Value v = Value::NewTable(), s = Value::NewTable();
        v.AsTable()->list = std::move(values);
        s.AsTable()->list = std::move(shown);
        item.Set("values", v);
        item.Set("visible", s);
    }
    BuildByType(name, item, depth);
    // A key table has no library item under its own name, as AddControlConfig makes one per row
    // and sets their look itself.
    if (item.Type() != T::ControlCfg) ApplyCommonSettings(name, item);
}

// Requires that BuildByType has added the item, since each call addresses it by name. Position is
// set here for borders and tab groups a second time, with the same values.
void CGrimMenu::ApplyCommonSettings(const std::string& name, const MenuItem& item) {
    GMENU& m = *S.E.gmenu;
    m.SetItemPosition(name, item.Number("x", -1), item.Number("y", -1));
    m.SetItemAlign(name, Whole(item, "align", MenuAlign::None));
    m.SetItemAction(name, item.Text("action"));
    m.SetItemApplyRequired(name, item.Flag("applyRequired"));
    m.SetItemFonts(name, item.Text("fontBig"), item.Number("fontBigSize"), item.Text("fontSmall"),
                   item.Number("fontSmallSize"));
    m.SetItemFontsTex(name, item.Text("fontBigTex"), item.Text("fontSmallTex"));
    if (item.Flag("warning")) m.SetItemWarning(name, true);
    if (item.Has("exitStart") && item.Has("exitEnd"))
        m.SetItemExitMovie(name, item.Number("exitStart"), item.Number("exitEnd"));
    m.SetItemColors(name, Color(item, "textColor"), Color(item, "disabledColor"), Color(item, "underMouseColor"),
                    Color(item, "descColor"));
    // Items that SetupScreen switched off for weak hardware arrive here with this field set.
    if (item.Flag("disabled")) m.DisableItem(name);
    if (item.Get("useItemBG") == Value(true)) m.EnableItemBG(name, "blaszka");
    m.SetItemSounds(name, item.Text("sndAccept"), item.Text("sndLightOn"));
    // For a multi-value button `visible` is its table of texts, so the field is tested for truth
    // and not compared with true.
    m.SetItemVisibility(name, item.Get("visible").Truthy());
}

namespace {

// The setting an item shows: entry `index` of the list `option` for an "AutoGenerated_" row.
Value ItemSetting(const Session& s, const std::string& name, const MenuItem& item) {
    const std::string option = item.Text("option");
    if (option.empty()) return Value();
    if (menu::IsAutoGenerated(name)) return menu::CfgListEntry(s, option, item.Number("index", 0));
    return s.Cfg.Get(option);
}

std::string Upper(std::string s) {
    // toupper is undefined for negative arguments, which a signed char gives for bytes above 0x7F;
    // hence the cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Adds the library item for one record, with its current setting already in place. For choices,
// sliders and number ranges the value shown is also written to `currValue`, where later steps such
// as ModeDependentItems find it.
void CGrimMenu::BuildByType(const std::string& name, MenuItem& item, int depth) {
    GMENU& m = *S.E.gmenu;
    const std::string text = item.Text("text"), desc = item.Text("desc");
    const int type = item.Type();
    switch (type) {
        case T::TextButton:
            m.AddTextButton(name, text, desc);
            break;
        case T::Checkbox: {
            const bool ticked = ItemSetting(S, name, item) == item.Get("valueOn");
            // A generated checkbox describes its present state, so the description is chosen here
            // and read afresh for the call below instead of using `desc` from above.
            if (menu::IsAutoGenerated(name)) item.Set("desc", item.Get(ticked ? "descOn" : "descOff"));
            m.AddCheckbox(name, text, item.Text("desc"), ticked);
            break;
        }
        case T::TextButtonEx: {
            Value values = item.Get("values");
            Value shown = item.Get("visible");
            if (!values.AsTable() || !shown.AsTable()) {
                menu::Log(S, "multi-value button " + name + " lacks its values or texts");
                // Two empty tables let the code below go on as usual: no value matches, and the
                // text comes from a missing entry.
                values = Value::NewTable(), shown = Value::NewTable();
            }
            const Value setting = S.Cfg.Get(item.Text("option"));
            // Positions count from 1. A setting that matches no value leaves the first one shown.
            std::size_t cur = 1;
            const auto seq = values.AsTable()->Sequence();
            for (std::size_t i = 0; i < seq.size(); ++i) {
                if (seq[i] == setting) {
                    cur = i + 1;
                    break;
                }
            }
            item.Set("currValue", static_cast<double>(cur));
            if (name == "ModelSelect") ChangePlayerModel(menu::PreviewModel(setting));
            // Only after `currValue` has been stored, since the function replaces the lists and
            // sets its own position for the current provider.
            if (name == "SoundProvider") FillSoundProviders(item);
            // The choices come from the renderer. The value is the upper-case form and the text
            // the original: "1024x768" is shown, "1024X768" is compared with the setting.
            if (name == "Resolution") {
                Value v = Value::NewTable(), s = Value::NewTable();
                const Value res = S.Cfg.Get("Resolution");
                std::size_t found = 0;
                for (const std::string& r : S.E.r3d->GetAvailableResolutions()) {
                    s.AsTable()->list.push_back(r);
                    v.AsTable()->list.push_back(Upper(r));
                    // Taken after the push, so the size is the position counted from 1, and 0
                    // remains free to mean that nothing was found.
                    if (res.IsString() && Upper(r) == res.AsString()) found = v.AsTable()->list.size();
                }
                item.Set("values", v);
                item.Set("visible", s);
                if (found) {
                    item.Set("currValue", static_cast<double>(found));
                } else if (item.Number("currValue", 1) > static_cast<double>(v.AsTable()->list.size())) {
                    // The position found earlier refers to the record's former list and may lie
                    // beyond the end of the new one.
                    item.Set("currValue", 1);
                }
            }
            // Read again from the item, because the special cases above may have replaced the list
            // that `shown` holds.
            const Table* texts = item.Get("visible").AsTable();
            const auto at = WholeNumber<std::size_t>(item.Number("currValue", 1)).value_or(1);
            m.AddTextButtonEx(name, text, desc, texts ? menu::AsFieldText(texts->At(at)) : std::string());
            break;
        }
        case T::Slider:
        case T::SliderImage: {
            const Value setting = S.Cfg.Get(item.Text("option"));
            double current = 100;
            if (setting.IsNumber() && std::isfinite(setting.AsNumber())) {
                current = setting.AsNumber();
            } else if (!setting.IsNil()) {
                menu::Log(S, "slider " + name + ": the setting is no number; shown at 100");
            }
            const bool isFloat = item.Flag("isFloat");
            double lo = item.Number("minValue", 0), hi = item.Number("maxValue", 100);
            // The library's slider gets fractions in hundredths: a setting of 0.75 in the range 0
            // to 1 becomes 75 in 0 to 100. `currValue` holds the scaled number, so whoever reads
            // it back must divide by 100 when `isFloat` is set.
            if (isFloat) current *= 100, lo *= 100, hi *= 100;
            item.Set("currValue", current);
            const double w = item.Number("sliderWidth"), cw = item.Number("sliderCtrlWidth");
            if (type == T::Slider) {
                m.AddSlider(name, text, desc, lo, hi, isFloat, current, w, cw);
                if (item.Has("fullWidth")) m.SetSliderFullWidth(name, item.Flag("fullWidth"));
            } else {
                m.AddSliderImage(name, text, desc, lo, hi, isFloat, current, w, cw);
                if (const Table* images = item.Get("images").AsTable()) {
                    for (const Value& i : images->Sequence()) m.AddImageToSlider(name, menu::AsFieldText(i));
                }
            }
            break;
        }
        case T::ControlCfg:
            AddControlConfig(item);
            break;
        case T::TextEdit:
        case T::Password:
        case T::NumEdit: {
            const int length = std::max(0, Whole(item, "maxLength", 0));
            // Only plain text fields can be generated rows, so only they may read an entry of a
            // list; the other two read a whole setting.
            const Value setting = type == T::TextEdit ? ItemSetting(S, name, item) : S.Cfg.Get(item.Text("option"));
            if (!setting.IsNil() && !setting.IsString() && !setting.IsNumber())
                menu::Log(S, "text field " + name + ": the setting is no text; shown empty");
            const std::string value = menu::AsFieldText(setting);
            if (type == T::TextEdit) m.AddTextEdit(name, text, desc, length, value);
            if (type == T::Password) m.AddPassword(name, text, desc, length, value);
            if (type == T::NumEdit) m.AddNumEdit(name, text, desc, length, value);
            break;
        }
        case T::ServerList:
            AddServerList(name, item);
            break;
        case T::List:
            AddList(name, item);
            break;
        case T::MapTable:
            AddMapTable(name, item);
            break;
        case T::NumRange: {
            // A maximum of -1, also the default, stands for no upper limit and is left out of the
            // comparisons.
            double lo = item.Number("minVal", 0), hi = item.Number("maxVal", -1);
            if (hi != -1 && lo > hi) {
                menu::Log(S, "number range " + name + ": its minimum is above its maximum; the range is its minimum");
                // Keeps the range in order for the clamping below, which then yields the minimum.
                hi = lo;
            }
            const Value setting = S.Cfg.Get(item.Text("option"));
            double current = lo;
            if (setting.IsNumber() && std::isfinite(setting.AsNumber())) {
                // With a range of 1 to 16 a setting of 20 is shown as 16; with a maximum of -1 it
                // stays 20.
                current = std::max(setting.AsNumber(), lo);
                if (hi != -1) current = std::min(current, hi);
            } else if (!setting.IsNil()) {
                menu::Log(S, "number range " + name + ": the setting is no number; shown at its minimum");
            }
            item.Set("currValue", current);
            m.AddNumRange(name, text, desc, lo, hi, current);
            break;
        }
        case T::StaticText:
            m.AddStaticText(name, S.E.hud->PrepareString(text));
            break;
        case T::ImageButton:
            m.AddImageButton(name, text, desc, item.Text("image"), item.Text("imageUnder"), item.Text("imagePressed"));
            break;
        case T::Border:
            m.AddBorder(name, item.Flag("dark"));
            m.SetItemPosition(name, item.Number("x", -1), item.Number("y", -1));
            m.SetBorderSize(name, item.Number("width"), item.Number("height"));
            if (item.Has("header")) m.SetBorderHeader(name, item.Number("header"));
            // The columns hang on the item's name, so renaming one of these borders in its record
            // takes them away.
            if (name == "FireBorder") {
                m.SetBorderColCount(name, 4);
                const double widths[] = {248, 248, 248, 120};
                for (int c = 0; c < 4; ++c) m.SetBorderColumn(name, c, widths[c]);
            } else if (name == "MessagesBorder") {
                m.SetBorderColCount(name, 3);
                const double widths[] = {140, 50, 734};
                for (int c = 0; c < 3; ++c) m.SetBorderColumn(name, c, widths[c]);
            }
            break;
        case T::TabGroup: {
            // The group itself is added before its items, and its items before it is shown or
            // hidden.
            m.AddTabGroup(name, item.Flag("dark"));
            m.SetItemPosition(name, item.Number("x", -1), item.Number("y", -1));
            m.SetBorderSize(name, item.Number("width"), item.Number("height"));
            // The same limit as in SetupItem, so no group is built whose items were left
            // incomplete.
            if (depth >= kMaxTabDepth) {
                menu::Log(S, "tab group " + name + " nests too deep (a cycle?); its items are not built");
                break;
            }
            const auto entries = item.items.Entries();
            for (const auto& [n, sub] : entries) AddItem(n, *sub, depth + 1);
            // After the items, because each AddItem sets the visibility of its own item by its own
            // record; the state of the group has to have the last word.
            if (item.Get("visible").Truthy()) {
                ShowTabGroup(item, name);
            } else {
                HideTabGroup(item, name);
            }
            break;
        }
        case T::PlayerModel:
            AddPlayerModelItem(name, item);
            break;
        case T::ColorPicker:
            m.AddColorPicker(name, text, desc);
            break;
        case T::CharPicker:
            m.AddCharPicker(name, text, desc);
            break;
        case T::ImageButtonEx: {
            const Value cross = S.Cfg.Get("Crosshair");
            // The setting counts crosshairs from 1, the library's images from 0, so 3 becomes 2. A
            // setting that is no whole number selects the first image.
            const int current = (cross.IsNumber() ? WholeNumber<int>(cross.AsNumber()).value_or(1) : 1) - 1;
            m.AddImageButtonEx(name, text, desc, current);
            if (const Table* images = item.Get("images").AsTable()) {
                for (const Value& i : images->Sequence()) m.AddImageToButtonEx(name, menu::AsFieldText(i));
            }
            break;
        }
        case T::WeaponList:
            AddWeaponList(name, item);
            break;
        case T::SimpleKeyConf:
            AddSimpleKeyConf(name, item);
            break;
        // These kinds are valid but add nothing of their own here. The rows of MessagesKeys, for
        // one, are items that SetupScreen has generated.
        case T::Scroller:
        case T::ServerData:
        case T::KeyList:
        case T::MessagesKeys:
            break;
        case T::LoadSave:
            AddLoadSave(name, item);
            break;
        default:
            // An unknown kind is only logged, so one wrong record does not keep the rest of the
            // screen from being built.
            menu::Log(S,
                      "item " + name + " has no kind " + FormatNumber(item.Number("type", 0)) + "; nothing is built");
            break;
    }
}

}  // namespace grim
