// The stock screens as data: the project's own records of the dialogs, the main and option
// screens, the campaign and movie screens, the multiplayer and save screens, with the item names
// that the framework, the dialogs and the settings apply address; and the graphics and
// connection-speed presets.
#include "HUD/GrimMenu.h"
#include "Main/Session.h"
#include "Menu/MenuSupport.h"

namespace grim {

using T = MenuItemTypes;

namespace {

using Fields = std::initializer_list<std::pair<std::string_view, Value>>;

// The key actions of the controls screen, in shown order.
constexpr std::string_view kKeyActions[] = {"Fire",
                                            "AlternativeFire",
                                            "MoveForward",
                                            "MoveBackward",
                                            "StrafeLeft",
                                            "StrafeRight",
                                            "Jump",
                                            "NextWeapon",
                                            "PreviousWeapon",
                                            "Weapon1",
                                            "Weapon2",
                                            "Weapon3",
                                            "Weapon4",
                                            "Weapon5",
                                            "Weapon6",
                                            "Weapon7",
                                            "FireBestWeapon1",
                                            "FireBestWeapon2",
                                            "FireSwitch",
                                            "FireSwitchToggle",
                                            "ForwardRocketJump",
                                            "UseCards",
                                            "BulletTime",
                                            "Flashlight",
                                            "QuickSave",
                                            "QuickLoad",
                                            "Pause",
                                            "Screenshot",
                                            "Scoreboard",
                                            "SayToAll",
                                            "SayToTeam",
                                            "Menu"};

// Screens whose Back leads to the options screen first write their controls.
constexpr const char* kBackToOptions = "GrimMenu:ApplySettings(false); GrimMenu:ActivateScreen(OptionsMenu)";

// Every screen below is made through this helper: Screen makes and registers a screen, Add and Tab
// put items into it, and T_ and Texts turn text keys into strings. It owns nothing, for the
// screens and items belong to the menu.
class Builder {
public:
    // Only references are kept, so the menu and the session must outlive the builder.
    // DefineStockScreens keeps it as a local and passes it down by reference.
    Builder(CGrimMenu& m, const Session& s) : m_(m), s_(s) {}

    // The lookup runs while a screen is being built, and the item receives the resulting string,
    // not the key. The texts must therefore be loaded before the first screen is defined.
    std::string T_(std::string_view path) const { return menu::Txt(s_, path); }

    // Fields is a view of the braces written at the call and must be used up before the call ends.
    // The returned reference outlives the local shared_ptr, so callers that go on adding items
    // rely on the menu keeping its own share.
    MenuScreen& Screen(std::string name, Fields fields = {}) {
        auto sc = std::make_shared<MenuScreen>(std::move(name));
        for (const auto& [k, v] : fields) sc->Set(k, v);
        m_.AddScreen(sc);
        return *sc;
    }
    // The result refers to the item inside the map, so callers can set further fields on it, as
    // MainMenu does with desc and NewGameMenu with disabled. VideoScreens and ControlsConfig hold
    // such references while more items go into the same map, so the map must not move its items as
    // it grows.
    static MenuItem& Add(MenuItemMap& into, std::string name, int type, Fields fields) {
        return into.Set(std::move(name), MakeItem(type, fields));
    }
    // A screen reaches its item map through a pointer, while a tab group has it as a plain member.
    // This overload hides the difference for screens; code that calls the other one passes
    // gen.items for a tab but *av.items for a screen.
    static MenuItem& Add(MenuScreen& sc, std::string name, int type, Fields fields) {
        return Add(*sc.items, std::move(name), type, fields);
    }
    // A tab group with its page header button, which shows it and hides the other page.
    MenuItem& Tab(MenuScreen& sc, bool general, double x, double y, double w, double h) {
        // Both group names are needed because each button names its own page and the other one. A
        // screen with one tab must get the second too, or the action would name a group that does
        // not exist.
        const char* mine = general ? "GeneralTab" : "AdvancedTab";
        const char* other = general ? "AdvancedTab" : "GeneralTab";
        // The button goes on the screen and not into its group, so that it does not vanish with
        // the page it opens. For the general page the action reads
        // "GrimMenu:HideTabGroup('AdvancedTab'); GrimMenu:ShowTabGroup('GeneralTab')".
        Add(sc, general ? "GeneralSettings" : "AdvancedSettings", T::TextButton,
            {{"text", T_(general ? "Menu.General" : "Menu.Advanced")},
             {"fontBigSize", 26},
             {"x", general ? 212 : 392},
             {"y", general ? 88 : 96},
             {"action", std::string("GrimMenu:HideTabGroup('") + other + "'); GrimMenu:ShowTabGroup('" + mine + "')"}});
        // Only the general page starts visible, so the two pages, which callers place at the same
        // spot, do not overlap. The group is returned, not the button, and callers fill the page
        // through its items.
        return Add(sc, mine, T::TabGroup, {{"x", x}, {"y", y}, {"width", w}, {"height", h}, {"visible", general}});
    }
    static Value List(std::initializer_list<Value> v) { return Value::List(v); }
    // The order of the keys is kept, because callers set the result beside a "values" list in
    // which the entry at the same position is the value behind the text. Both lists need the same
    // length.
    Value Texts(std::initializer_list<std::string_view> keys) const {
        Value v = Value::NewTable();
        for (std::string_view k : keys) v.AsTable()->list.push_back(T_(k));
        return v;
    }

private:
    CGrimMenu& m_;
    const Session& s_;
};

// No button made here carries an action, so what Yes, No or OK does has to be supplied from
// outside. Names such as OKButton repeat across the dialogs without clashing, since each screen
// has its own item map.
void Dialogs(Builder& b) {
    auto button = [&](MenuScreen& sc, const char* name, const char* textKey, double x) {
        Builder::Add(sc, name, T::TextButton, {{"text", b.T_(textKey)}, {"x", x}, {"y", 440}, {"fontBigSize", 36}});
    };
    // The checkbox has values for on and off but no option field, so nothing here ties it to a
    // setting. Only the warning and the second information dialog get one.
    auto box = [&](MenuScreen& sc) {
        Builder::Add(sc, "ShowAgain", T::Checkbox,
                     {{"x", 300}, {"y", 520}, {"fontBigSize", 26}, {"valueOn", true}, {"valueOff", false}});
    };
    MenuScreen& yn = b.Screen("YesNoAlert");
    button(yn, "YesButton", "Yes", 400), button(yn, "NoButton", "No", 620);
    MenuScreen& warn = b.Screen("WarningAlert");
    button(warn, "YesButton", "Yes", 400), button(warn, "NoButton", "No", 620), box(warn);
    MenuScreen& info = b.Screen("InfoAlert");
    button(info, "OKButton", "OK", -1);
    MenuScreen& info2 = b.Screen("Info2Alert");
    button(info2, "OKButton", "OK", -1), box(info2);
    MenuScreen& pw = b.Screen("AskForPassword");
    Builder::Add(pw, "Password", T::Password,
                 {{"text", b.T_("Menu.Password")},
                  {"option", ""},
                  {"x", -1},
                  {"y", 360},
                  {"maxLength", 16},
                  {"fontBigSize", 26}});
    button(pw, "OKButton", "OK", 400), button(pw, "BackButton", "Menu.Back", 620);
}

// The rows are stacked by a running y, from 200 in steps of 56, so the order of the add calls is
// the order on screen. With all ten rows Quit lands at 704.
void MainMenu(Builder& b, bool onyx) {
    MenuScreen& sc = b.Screen("MainMenu", {{"firstTimeShowItems", 80}});
    // The screen is already registered at this point; the change still reaches the menu because
    // both sides share one object.
    if (onyx) sc.Set("bgType", MenuBackgroundTypes::Image);
    double y = 200;
    auto add = [&](const char* name, const char* text, const char* desc, std::string action, bool inGame) {
        MenuItem& it =
            Builder::Add(sc, name, T::TextButton, {{"text", b.T_(text)}, {"y", y}, {"action", std::move(action)}});
        // A null description leaves the field out altogether instead of storing an empty text.
        if (desc) it.Set("desc", b.T_(desc));
        if (inGame) it.Set("inGameOnly", true);
        y += 56;
    };
    // The three rows marked inGameOnly use up y steps like the others, so SignAPact is placed at
    // 368 whether or not they are shown.
    add("Return", "Menu.Return", nullptr, "GMENU.Activate(false)", true);
    add("BackToMap", "Menu.ReturnToMap", nullptr, "GMENU.SwitchToMap()", true);
    add("Disconnect", "Menu.Disconnect", nullptr, "", true);
    add("SignAPact", "Menu.SignAPact", "MenuDesc.SignAPact", "GrimMenu:ActivateScreen(GameMenu)", false);
    add("LoadGame", "Menu.LoadGame", "MenuDesc.LoadGame", "GrimMenu:ActivateScreen(LoadSaveMenu)", false);
    // Leaving out the call also leaves out its y step, so no gap remains: Options sits at 536 with
    // Multiplayer above it and at 480 without.
    if (!onyx)
        add("Multiplayer", "Menu.Multiplayer", "MenuDesc.Multiplayer", "GrimMenu:ActivateScreen(MultiplayerMenu)",
            false);
    add("Options", "Menu.Options", "MenuDesc.Options", "GrimMenu:ActivateScreen(OptionsMenu)", false);
    add("Videos", "Menu.Videos", nullptr, "GrimMenu:ActivateScreen(VideosMenu)", false);
    add("Credits", "Menu.Credits", nullptr, "GrimMenu:ActivateScreen(CreditsMenu)", false);
    add("Quit", "Menu.Quit", "MenuDesc.Quit", "", false);
}

void OptionsMenu(Builder& b, bool onyx) {
    MenuScreen& sc = b.Screen("OptionsMenu", {{"backAction", "GrimMenu:ActivateScreen(MainMenu)"}});
    double y = 180;
    // The screen name is pasted into the action text, for example
    // "GrimMenu:ActivateScreen(VideoOptions)". It must match a name given to Builder::Screen
    // letter for letter, and the compiler cannot check that. The target may be defined later,
    // since the name is only text until the action runs.
    auto add = [&](const char* name, const char* text, const char* screen) {
        Builder::Add(
            sc, name, T::TextButton,
            {{"text", b.T_(text)}, {"y", y}, {"action", std::string("GrimMenu:ActivateScreen(") + screen + ")"}});
        y += 56;
    };
    add("Video", "Menu.Video", "VideoOptions");
    add("AdvancedVideo", "Menu.AdvancedVideo", "AdvancedVideoOptions");
    add("Sound", "Menu.Sound", "SoundOptions");
    add("Controls", "Menu.Controls", "ControlsConfig");
    add("Weapons", "Menu.Weapons", "WeaponsConfig");
    add("HUD", "Menu.HUD", "HUDConfig");
    add("Messages", "Menu.Messages", "MessagesConfig");
    if (!onyx) add("Player", "Menu.PlayerName", "PlayerOptions");
}

void NewGameMenu(Builder& b) {
    MenuScreen& sc = b.Screen("NewGameMenu", {{"backAction", "GrimMenu:ActivateScreen(GameMenu)"}});
    Builder::Add(sc, "SelectDiffLevel", T::StaticText, {{"text", b.T_("Menu.SelectDiffLevel")}, {"y", 150}});
    // The position in this array is the difficulty number handed to SelectDifficulty, and
    // kDiffTexts in the save list uses the same order for the same numbers. Reordering one without
    // the other would label saves with the wrong difficulty.
    const char* names[] = {"Duridoda", "Insomnia", "Nightmare", "Trauma"};
    for (int i = 0; i < 4; ++i) {
        // The name serves as both item name and text key. For i = 2 the button is "Nightmare" with
        // the text of Menu.Nightmare, at y 400, and its action is "GrimMenu:SelectDifficulty(2)".
        MenuItem& it = Builder::Add(sc, names[i], T::TextButton,
                                    {{"text", b.T_(std::string("Menu.") + names[i])},
                                     {"y", 260 + 70 * i},
                                     {"action", "GrimMenu:SelectDifficulty(" + std::to_string(i) + ")"}});
        // Trauma, number 3, starts disabled and has to be enabled elsewhere. It is also the
        // difficulty at which ReloadSaveGameList stops offering a new save, as that asks for a
        // difficulty below 3.
        if (i == 3) it.Set("disabled", true);
    }
}

// The campaign choice and the bonus movies share their look.
void CampaignLook(MenuScreen& sc) {
    // The start and end lists belong together by position, giving the spans 120 to 180, 243 to 267
    // and 268 to 291. An entry added to one needs its partner in the other.
    sc.Set("bgStartFrame", Value::List({120, 243, 268}));
    sc.Set("bgEndFrame", Value::List({180, 267, 291}));
    sc.Set("firstTimeShowItems", 80);
    sc.Set("textColor", RGBA(100, 100, 100, 255));
    sc.Set("disabledColor", RGBA(155, 155, 155, 255));
    sc.Set("fontBigTex", "HUD/font_texturka_alpha");
    sc.Set("fontSmallTex", "HUD/font_texturka_alpha");
    sc.Set("descColor", MenuRGB(255, 255, 255));
    sc.Set("useItemBG", true);
    // GameMenu and VideosMenu are created without a back action and get theirs here, so a screen
    // that takes this look also takes the way back to the main menu.
    sc.Set("backAction", "GrimMenu:ActivateScreen(MainMenu)");
}

// The border and title names are parameters, so each screen can address its own pair. The border
// covers y 120 to 180 and the title sits inside it at 144.
void TitleItems(Builder& b, MenuScreen& sc, const char* border, const char* title, const char* textKey) {
    Builder::Add(sc, border, T::Border, {{"x", 280}, {"y", 120}, {"width", 464}, {"height", 60}});
    // The title sets useItemBG, fontBigTex and textColor on itself, the same fields that
    // CampaignLook sets for the whole screen, which keeps the heading apart from the choices below
    // it.
    Builder::Add(sc, title, T::StaticText,
                 {{"text", b.T_(textKey)},
                  {"x", -1},
                  {"y", 144},
                  {"action", ""},
                  {"useItemBG", false},
                  {"fontBigSize", 26},
                  {"fontBigTex", ""},
                  {"textColor", RGBA(255, 186, 122, 255)}});
}

void GameMenu(Builder& b) {
    MenuScreen& sc = b.Screen("GameMenu");
    CampaignLook(sc);
    TitleItems(b, sc, "GameBorder", "Game", "Menu.SelectGame");
    Builder::Add(sc, "Grimvane", T::TextButton,
                 {{"text", b.T_("Menu.Grimvane")},
                  {"desc", ""},
                  {"x", -1},
                  {"y", 300},
                  {"action", "GrimMenu:SignAPact(1,false)"},
                  {"sndLightOn", "menu/menu/option-light-on_main"}});
    // The two campaign buttons call the same method with the same first argument. The second alone
    // tells them apart: false for Grimvane, true for VaelCampaign.
    Builder::Add(sc, "VaelCampaign", T::TextButton,
                 {{"text", b.T_("Menu.VaelCampaign")},
                  {"desc", ""},
                  {"x", -1},
                  {"y", 380},
                  {"action", "GrimMenu:SignAPact(1,true)"},
                  {"sndLightOn", "menu/menu/option-light-on_main"}});
}

void VideosMenu(Builder& b) {
    MenuScreen& sc = b.Screen("VideosMenu");
    CampaignLook(sc);
    TitleItems(b, sc, "VideoBorder", "Videos", "Menu.SelectVideo");
    // The movie is wrapped between a pause and a resume that must name the same stream, 3 in both.
    // The file name is pasted between single quotes, so it must not contain one: "making_of.bik"
    // gives PlayMovie('../Data/Movies/making_of.bik').
    auto movie = [&](const char* name, const char* textKey, double y, const char* file) {
        Builder::Add(sc, name, T::TextButton,
                     {{"text", b.T_(textKey)},
                      {"desc", ""},
                      {"x", -1},
                      {"y", y},
                      {"action", std::string("SOUND.StreamPause(3); GMENU.PlayMovie('../Data/Movies/") + file +
                                     "'); SOUND.StreamResume(3)"},
                      {"sndLightOn", "menu/menu/option-light-on_main"}});
    };
    movie("MakingOf", "Menu.MakingOf", 270, "making_of.bik");
    movie("XBox", "Menu.XBoxTrailer", 350, "xbox_trailer.bik");
    movie("Mech", "Menu.Mech", 430, "mech_video.bik");
}

void CreditsMenu(Builder& b) {
    MenuScreen& sc = b.Screen("CreditsMenu", {{"backAction", "GrimMenu:ActivateScreen(MainMenu)"}});
    Builder::Add(sc, "CreditsTitle", T::StaticText, {{"text", b.T_("Menu.Credits")}, {"y", 150}});
}

void MultiplayerScreens(Builder& b) {
    MenuScreen& mp = b.Screen("MultiplayerMenu", {{"backAction", "GrimMenu:ActivateScreen(MainMenu)"}});
    double y = 200;
    // Each tuple holds three const char* whatever the lengths of the literals, so the braces form
    // a list of one type that the loop can walk. The third part must be the name of a defined
    // screen.
    for (auto [name, text, screen] :
         {std::tuple{"Internet", "Menu.Internet", "InternetGameMenu"}, std::tuple{"LAN", "Menu.LAN", "LANGameMenu"},
          std::tuple{"Favorites", "Menu.Favorites", "FavoritesGameMenu"},
          std::tuple{"CreateServer", "Menu.CreateServer", "CreateServerMenu"},
          std::tuple{"Player", "Menu.PlayerName", "PlayerOptions"}}) {
        Builder::Add(
            mp, name, T::TextButton,
            {{"text", b.T_(text)}, {"y", y}, {"action", std::string("GrimMenu:ActivateScreen(") + screen + ")"}});
        y += 56;
    }
    // The three browsers differ in their names and two flags: the internet list has neither, the
    // LAN list sets lanOnly and the favorites list sets favorites. ServerInfo keeps one name on
    // all of them, as each screen has its own map.
    auto browser = [&](const char* screen, const char* list, bool lan, bool fav) {
        MenuScreen& sc = b.Screen(screen, {{"backAction", "GrimMenu:ActivateScreen(MultiplayerMenu)"}, {"wait", 0.5}});
        Builder::Add(sc, list, T::ServerList, {{"x", 60}, {"y", 120}, {"lanOnly", lan}, {"favorites", fav}});
        Builder::Add(sc, "ServerInfo", T::ServerData, {});
    };
    browser("InternetGameMenu", "InternetList", false, false);
    browser("LANGameMenu", "LANList", true, false);
    browser("FavoritesGameMenu", "FavoritesList", false, true);
    MenuScreen& start = b.Screen("StartGameMenu", {{"backAction", "GrimMenu:ActivateScreen(CreateServerMenu)"}});
    Builder::Add(start, "StartGame", T::TextButton, {{"text", b.T_("Menu.StartGame")}, {"y", 600}});

    MenuScreen& cs = b.Screen("CreateServerMenu", {{"backAction", kBackToOptions}});
    cs.Set("backAction", "GrimMenu:ApplySettings(false); GrimMenu:ActivateScreen(MultiplayerMenu)");
    MenuItem& gen = b.Tab(cs, true, 60, 110, 904, 520);
    b.Tab(cs, false, 60, 110, 904, 520);
    // The same five strings are both the stored values and the shown texts, and they are not
    // looked up as keys. To reword a mode on screen, change "visible" alone, because "values" is
    // what the GameMode option holds.
    Builder::Add(gen.items, "GameMode", T::TextButtonEx,
                 {{"text", b.T_("Menu.GameMode")},
                  {"option", "GameMode"},
                  {"y", 150},
                  {"values",
                   Builder::List({"Free For All", "Team Deathmatch", "Capture The Flag", "Last Man Standing", "Duel"})},
                  {"visible", Builder::List({"Free For All", "Team Deathmatch", "Capture The Flag", "Last Man Standing",
                                             "Duel"})}});
    Builder::Add(gen.items, "MapSelect", T::MapTable, {{"x", 80}, {"y", 200}});
    Builder::Add(
        gen.items, "CaptureLimit", T::NumRange,
        {{"text", b.T_("Menu.CaptureLimit")}, {"option", "CaptureLimit"}, {"minVal", 1}, {"maxVal", 99}, {"y", 500}});
    // The lives row has the same y as the capture limit, so the two can only be shown one at a
    // time without overlapping.
    Builder::Add(gen.items, "LMSLives", T::NumRange,
                 {{"text", b.T_("Menu.LMSLives")}, {"option", "LMSLives"}, {"minVal", 1}, {"maxVal", 99}, {"y", 500}});
    // Three characters at most, so the largest rate that can be typed is 999.
    Builder::Add(gen.items, "ServerFPS", T::NumEdit,
                 {{"text", b.T_("Menu.ServerFPS")}, {"option", "ServerFPS"}, {"maxLength", 3}, {"y", 550}});

    MenuScreen& po = b.Screen(
        "PlayerOptions", {{"backAction", "GrimMenu:ApplySettings(false); GrimMenu:ActivateScreen(MultiplayerMenu)"}});
    Builder::Add(po, "PlayerName", T::TextEdit,
                 {{"text", b.T_("Menu.PlayerName")}, {"option", "PlayerName"}, {"maxLength", 24}, {"y", 180}});
    Builder::Add(po, "ModelSelect", T::TextButtonEx,
                 {{"text", b.T_("Menu.ModelSelect")}, {"option", "PlayerModel"}, {"y", 240}});
    // DefinePresets makes four connection presets, as many as there are named speeds here. The
    // fifth value is the custom speed and has none. The quality list in VideoScreens has its
    // custom entry first instead, so an index rule from one does not fit the other.
    Builder::Add(
        po, "ConnectionSpeed", T::TextButtonEx,
        {{"text", b.T_("Menu.ConnectionSpeed")},
         {"option", "ConnectionSpeed"},
         {"y", 300},
         {"values", Builder::List({1, 2, 3, 4, 5})},
         {"visible", b.Texts({"Menu.Modem", "Menu.ISDN", "Menu.Cable", "Menu.LANSpeed", "Menu.CustomSpeed"})}});
    Builder::Add(po, "NewPrediction", T::Checkbox,
                 {{"text", b.T_("Menu.NewPrediction")},
                  {"option", "NetcodeEnemyPredictionInterpolation"},
                  {"valueOn", true},
                  {"valueOff", false},
                  {"y", 360}});
}

void VideoScreens(Builder& b) {
    // Back writes the controls with false and leaves for the options screen; apply writes them
    // with true and then applies the video settings. Writing has to come first in both texts, so
    // that the step after it finds the new values.
    MenuScreen& sc =
        b.Screen("VideoOptions", {{"backAction", "GrimMenu:ApplySettings(false); GrimMenu:ActivateScreen(OptionsMenu)"},
                                  {"applyAction", "GrimMenu:ApplySettings(true); GrimMenu:ApplyVideoSettings()"}});
    MenuItem& gen = b.Tab(sc, true, 60, 110, 904, 520);
    MenuItem& adv = b.Tab(sc, false, 60, 110, 904, 520);
    // Value 1 is the custom entry, so each label's number is one below its value: value 2 shows
    // Menu.Quality1 and value 7 shows Menu.Quality6. That leaves six values for the six graphics
    // presets. There is no option field, unlike on the controls below.
    Builder::Add(gen.items, "GraphicsQuality", T::TextButtonEx,
                 {{"text", b.T_("Menu.GraphicsQuality")},
                  {"y", 150},
                  {"values", Builder::List({1, 2, 3, 4, 5, 6, 7})},
                  {"visible", b.Texts({"Menu.Custom", "Menu.Quality1", "Menu.Quality2", "Menu.Quality3",
                                       "Menu.Quality4", "Menu.Quality5", "Menu.Quality6"})}});
    // The stored form has a capital X, as the presets write it, and the shown form a small one. A
    // new mode needs an entry in both lists, at the same position.
    Builder::Add(gen.items, "Resolution", T::TextButtonEx,
                 {{"text", b.T_("Menu.Resolution")},
                  {"option", "Resolution"},
                  {"applyRequired", true},
                  {"y", 200},
                  {"values", Builder::List({"640X480"})},
                  {"visible", Builder::List({"640x480"})}});
    // The sliders take y 250, 300 and 350, just above Shadows at 400. A fourth name in the loop
    // would land on that row.
    double y = 250;
    for (const char* s : {"Gamma", "Brightness", "Contrast"}) {
        Builder::Add(gen.items, s, T::Slider,
                     {{"text", b.T_(std::string("Menu.") + s)},
                      {"option", s},
                      {"isFloat", true},
                      {"minValue", 0},
                      {"maxValue", 2},
                      {"y", y},
                      {"action", "GrimMenu:VideoChangeGamma()"}});
        y += 50;
    }
    // The item name gives the label and the option is passed separately, because they can differ:
    // TextureQuality edits TextureQualityArchitecture, and HiResWeapon edits
    // TextureQualityWeapons. Values and texts pair up by position. Everything made here is marked
    // applyRequired, which the checkboxes from box are not.
    auto choice = [&](MenuItemMap& into, const char* name, const char* option, std::initializer_list<Value> values,
                      std::initializer_list<std::string_view> texts, double yy) {
        Builder::Add(into, name, T::TextButtonEx,
                     {{"text", b.T_(std::string("Menu.") + name)},
                      {"option", option},
                      {"y", yy},
                      {"values", Builder::List(values)},
                      {"visible", b.Texts(texts)},
                      {"applyRequired", true}});
    };
    auto box = [&](MenuItemMap& into, const char* name, const char* option, double yy) {
        Builder::Add(into, name, T::Checkbox,
                     {{"text", b.T_(std::string("Menu.") + name)},
                      {"option", option},
                      {"valueOn", true},
                      {"valueOff", false},
                      {"y", yy}});
    };
    // Shadows is a choice between the numbers 0 and 1, not a checkbox with true and false, which
    // matches the int that the presets store for it.
    choice(gen.items, "Shadows", "Shadows", {0, 1}, {"Off", "On"}, 400);
    // The texture scale runs backwards: 0 is the best quality and 3 the lowest. The fastest preset
    // stores 3, shown here as Menu.Quality1, and the last one stores 0, shown as Menu.Quality6.
    choice(gen.items, "TextureQuality", "TextureQualityArchitecture", {0, 1, 2, 3},
           {"Menu.Quality6", "Menu.Quality4", "Menu.Quality2", "Menu.Quality1"}, 450);
    choice(adv.items, "HiResWeapon", "TextureQualityWeapons", {0, 1, 2, 3},
           {"Menu.Quality6", "Menu.Quality4", "Menu.Quality2", "Menu.Quality1"}, 150);
    box(adv.items, "WeaponNormalMap", "WeaponNormalMap", 190);
    // From here on a larger number means more, with 0 as off, the opposite of the texture choices
    // above.
    choice(adv.items, "DynLights", "DynamicLights", {0, 1, 2}, {"Off", "Menu.Normal", "Menu.Quality6"}, 230);
    choice(adv.items, "RenderSky", "RenderSky", {0, 1, 2}, {"Off", "Menu.Low2", "Menu.Quality6"}, 270);
    box(adv.items, "Bloom", "Bloom", 310);
    box(adv.items, "WarpEffects", "WarpEffects", 350);
    choice(adv.items, "WaterFX", "WaterFX", {0, 1, 2}, {"Off", "Menu.Low2", "Menu.Quality6"}, 390);
    box(adv.items, "ViewWeaponModel", "ViewWeaponModel", 430);
    box(adv.items, "WeatherEffects", "WeatherEffects", 470);
    box(adv.items, "Coronas", "Coronas", 510);
    Builder::Add(
        adv.items, "ClipPlane", T::Slider,
        {{"text", b.T_("Menu.ClipPlane")}, {"option", "ClipPlane"}, {"minValue", 0}, {"maxValue", 100}, {"y", 550}});

    MenuScreen& av = b.Screen("AdvancedVideoOptions", {{"backAction", kBackToOptions}});
    box(*av.items, "DetailTextures", "DetailTextures", 200);
    // The values are the plain words that the presets store, and only the shown texts are looked
    // up, so the setting does not depend on the language.
    choice(*av.items, "TextureFiltering", "TextureFiltering", {"Bilinear", "Trilinear"},
           {"Menu.Bilinear", "Menu.Trilinear"}, 250);
}

// Both actions write the controls before applying the audio settings, and both pass the same flag
// to the two calls: false when going back, true when applying.
void SoundOptions(Builder& b) {
    MenuScreen& sc =
        b.Screen("SoundOptions", {{"backAction",
                                   "GrimMenu:ApplySettings(false); GrimMenu:ApplyAudioSettings(false); "
                                   "GrimMenu:ActivateScreen(OptionsMenu)"},
                                  {"applyAction", "GrimMenu:ApplySettings(true); GrimMenu:ApplyAudioSettings(true)"}});
    double y = 180;
    for (const char* s : {"MasterVolume", "MusicVolume", "AmbientVolume", "SfxVolume"}) {
        Builder::Add(
            sc, s, T::Slider,
            {{"text", b.T_(std::string("Menu.") + s)}, {"option", s}, {"minValue", 0}, {"maxValue", 100}, {"y", y}});
        y += 56;
    }
    // The loop leaves y at 180 + 4 * 56 = 404, which places this row under the sliders. Both lists
    // start empty and are not filled here; whoever adds the providers must add to both in the same
    // order.
    Builder::Add(sc, "SoundProvider", T::TextButtonEx,
                 {{"text", b.T_("Menu.SoundProvider")},
                  {"option", "SoundProvider3D"},
                  {"applyRequired", true},
                  {"y", y},
                  {"values", Value::NewTable()},
                  {"visible", Value::NewTable()}});
}

// Going back takes one step more than on the other option screens: after the controls are written,
// ApplyControlSettings runs, and only then does the screen change.
void ControlsConfig(Builder& b) {
    MenuScreen& sc = b.Screen("ControlsConfig", {{"backAction",
                                                  "GrimMenu:ApplySettings(false); GrimMenu:ApplyControlSettings(); "
                                                  "GrimMenu:ActivateScreen(OptionsMenu)"}});
    MenuItem& gen = b.Tab(sc, true, 40, 100, 944, 440);
    MenuItem& adv = b.Tab(sc, false, 40, 100, 944, 440);
    Value keys = Value::NewTable();
    for (std::string_view a : kKeyActions) {
        // Each action becomes a row of its name and two option names: Jump gives "Jump",
        // "KeyPrimaryJump" and "KeyAlternativeJump". Renaming an action in kKeyActions therefore
        // also renames the two settings that hold its keys. The view is turned into a string first
        // because a literal and a string_view cannot be joined with +.
        keys.AsTable()->list.push_back(
            Value::List({std::string(a), "KeyPrimary" + std::string(a), "KeyAlternative" + std::string(a)}));
    }
    // The list holds 32 actions with maxVisible at 12, so it cannot show them all at once.
    Builder::Add(gen.items, "Keys", T::ControlCfg, {{"keys", keys}, {"maxVisible", 12}});
    // The range starts at 0.1, so the slider cannot bring the sensitivity down to zero; the wheel
    // slider below does allow 0.
    Builder::Add(adv.items, "MouseSensitivity", T::Slider,
                 {{"text", b.T_("Menu.MouseSensitivity")},
                  {"option", "MouseSensitivity"},
                  {"isFloat", true},
                  {"minValue", 0.1},
                  {"maxValue", 5},
                  {"y", 160}});
    Builder::Add(adv.items, "WheelSensitivity", T::Slider,
                 {{"text", b.T_("Menu.WheelSensitivity")},
                  {"option", "WheelSensitivity"},
                  {"minValue", 0},
                  {"maxValue", 4},
                  {"y", 220},
                  {"action", "GrimMenu:UpdateWheelSensitivity()"}});
    Builder::Add(adv.items, "InvertMouse", T::Checkbox,
                 {{"text", b.T_("Menu.InvertMouse")},
                  {"option", "InvertMouse"},
                  {"valueOn", true},
                  {"valueOff", false},
                  {"y", 280}});
    Builder::Add(adv.items, "SmoothMouse", T::Checkbox,
                 {{"text", b.T_("Menu.SmoothMouse")},
                  {"option", "SmoothMouse"},
                  {"valueOn", true},
                  {"valueOff", false},
                  {"y", 340}});
}

// No item here has an option field, so this screen is stored through SaveWeaponConfig where the
// others call ApplySettings.
void WeaponsConfig(Builder& b) {
    MenuScreen& sc = b.Screen("WeaponsConfig",
                              {{"backAction", "GrimMenu:SaveWeaponConfig(); GrimMenu:ActivateScreen(OptionsMenu)"}});
    Builder::Add(sc, "FireBorder", T::Border, {{"x", 60}, {"y", 110}, {"width", 864}, {"height", 220}});
    // The slot number counts from 1 and ties a row together: for s = 3 the items are Primary3,
    // Secondary3 and Switch3 at y 208, and the button calls SwitchFire(3). The rows run from 156
    // to 312, inside the border that ends at 330. The two texts are created without content.
    for (int s = 1; s <= 7; ++s) {
        const double y = 130 + 26 * s;
        Builder::Add(sc, "Primary" + std::to_string(s), T::StaticText, {{"x", 80}, {"y", y}, {"fontBigSize", 22}});
        Builder::Add(sc, "Secondary" + std::to_string(s), T::StaticText, {{"x", 330}, {"y", y}, {"fontBigSize", 22}});
        Builder::Add(sc, "Switch" + std::to_string(s), T::TextButton,
                     {{"text", "<->"},
                      {"x", 600},
                      {"y", y},
                      {"fontBigSize", 22},
                      {"action", "GrimMenu:SwitchFire(" + std::to_string(s) + ")"}});
    }
    double x = 80;
    for (auto [name, text] :
         {std::pair{"PickupOrder", "Menu.PickupOrder"}, std::pair{"Custom1Order", "Menu.Custom1Order"},
          std::pair{"Custom2Order", "Menu.Custom2Order"}}) {
        // The lists start at x 80, 380 and 680; with a width of 260 that leaves 40 between them.
        Builder::Add(sc, name, T::WeaponList,
                     {{"text", b.T_(text)}, {"x", x}, {"y", 360}, {"useHeader", true}, {"width", 260}});
        x += 300;
    }
}

void HUDConfig(Builder& b) {
    MenuScreen& sc = b.Screen("HUDConfig", {{"backAction", kBackToOptions}});
    MenuItem& c = Builder::Add(sc, "Crosshair", T::ImageButtonEx,
                               {{"text", b.T_("Menu.Crosshair")}, {"option", "Crosshair"}, {"y", 200}});
    Value images = Value::NewTable();
    // The image numbers start at 1 while list positions start at 0, so the first entry is
    // "HUD/crosshair1" and the eighth "HUD/crosshair8".
    for (int i = 1; i <= 8; ++i) images.AsTable()->list.push_back("HUD/crosshair" + std::to_string(i));
    c.Set("images", images);
    Builder::Add(sc, "HUDSize", T::Slider,
                 {{"text", b.T_("Menu.HUDSize")},
                  {"option", "HUDSize"},
                  {"isFloat", true},
                  {"minValue", 0.5},
                  {"maxValue", 1.5},
                  {"y", 300}});
    Builder::Add(sc, "HUDTransparency", T::Slider,
                 {{"text", b.T_("Menu.HUDTransparency")},
                  {"option", "HUDTransparency"},
                  {"minValue", 0},
                  {"maxValue", 100},
                  {"y", 360}});
}

void MessagesConfig(Builder& b) {
    MenuScreen& sc = b.Screen("MessagesConfig", {{"backAction", kBackToOptions}});
    Builder::Add(sc, "MessagesBorder", T::Border, {{"x", 60}, {"y", 150}, {"width", 924}, {"height", 270}});
    Builder::Add(sc, "MessagesKeys", T::MessagesKeys, {{"count", 10}});
}

// The saving code depends on these names. ReloadSaveGameList shows the player's own saves only
// when the current screen is called LoadSaveMenu and automatic ones otherwise, and the delete
// questions return to either screen by name.
void LoadSaveMenu(Builder& b) {
    MenuScreen& sc = b.Screen("LoadSaveMenu", {{"backAction", "GrimMenu:ActivateScreen(MainMenu)"}});
    Builder::Add(sc, "SaveList", T::LoadSave, {{"x", 60}, {"y", 120}});
    MenuScreen& autoSaves = b.Screen("AutoLoadSaveMenu", {{"backAction", "GrimMenu:ActivateScreen(MainMenu)"}});
    // Both screens use the item name SaveList, the name SaveGame passes when it reloads the list
    // after writing a new save. They do not clash, as each screen has its own map.
    Builder::Add(autoSaves, "SaveList", T::LoadSave, {{"x", 60}, {"y", 120}});
}

}  // namespace

// The screens refer to each other only by names inside action texts, so none of the calls needs
// another's result. The session's texts and settings must be loaded first, because both are read
// during the build.
void CGrimMenu::DefineStockScreens() {
    Builder b(*this, S);
    // The setting is read once, so both menus agree. It removes the Multiplayer and Player entries
    // but not the screens behind them, which are defined either way.
    const bool onyx = S.Cfg.Get("OnyxEdition").Truthy();
    Dialogs(b);
    MainMenu(b, onyx);
    OptionsMenu(b, onyx);
    NewGameMenu(b);
    GameMenu(b);
    CreditsMenu(b);
    VideosMenu(b);
    MultiplayerScreens(b);
    VideoScreens(b);
    SoundOptions(b);
    HUDConfig(b);
    ControlsConfig(b);
    WeaponsConfig(b);
    MessagesConfig(b);
    LoadSaveMenu(b);
}

// Both preset lists are appended to and not cleared first, so this must run once: a second call
// would leave twelve graphics presets and eight connection presets.
void CGrimMenu::DefinePresets() {
    // Preset 1 is the fastest; each later one asks more of the machine.
    struct Preset {
        const char* resolution;
        // One texture number serves four settings, with 0 as the best and 3 as the lowest; shadows
        // is 0 or 1, as in the Shadows choice.
        int texture, shadows;
        bool weather;
        int sky;
        bool weapon, specular, normalMap;
        const char* filtering;
        const char* multisample;
        int lights, particles;
        double decals;
        bool coronas, detail;
    };
    // The rows are filled by position, in the order of the fields above. Neighbouring fields often
    // share a type, such as weapon, specular and normalMap, so two swapped values would still
    // compile. A new field must go at the same place in all six rows.
    const Preset presets[] = {
        {"640X480", 3, 0, false, 0, false, false, false, "Bilinear", "x0", 0, 1, 1000, false, false},
        {"800X600", 2, 0, false, 1, true, false, false, "Bilinear", "x0", 0, 1, 0.2, false, false},
        {"800X600", 2, 1, true, 1, true, false, false, "Trilinear", "x0", 1, 1, 0.6, true, false},
        {"1024X768", 1, 1, true, 2, true, true, true, "Trilinear", "x2", 1, 2, 1.0, true, true},
        {"1280X1024", 0, 1, true, 2, true, true, true, "Trilinear", "x4", 2, 2, 2.0, true, true},
        {"1600X1200", 0, 1, true, 2, true, true, true, "Trilinear", "x6", 2, 2, 2.0, true, true},
    };
    // The keys must be spelled like the option names on the video screens, such as Shadows or
    // RenderSky, for a preset and a control to mean the same setting. Some keys, like Multisample
    // and ParticlesDetail, have no control there.
    for (const Preset& p : presets) {
        Table t;
        t.Set("Resolution", p.resolution);
        // A preset gives all four texture settings one value, while the video screen lets weapons
        // and architecture be set apart from each other.
        for (const char* k :
             {"TextureQualityWeapons", "TextureQualityArchitecture", "TextureQualityCharacters", "TextureQualitySkies"})
            t.Set(k, p.texture);
        t.Set("Shadows", p.shadows);
        t.Set("WeatherEffects", p.weather);
        t.Set("RenderSky", p.sky);
        t.Set("ViewWeaponModel", p.weapon);
        t.Set("WeaponSpecular", p.specular);
        t.Set("WeaponNormalMap", p.normalMap);
        t.Set("TextureFiltering", p.filtering);
        t.Set("Multisample", p.multisample);
        t.Set("DynamicLights", p.lights);
        t.Set("ParticlesDetail", p.particles);
        t.Set("DecalsStayTime", p.decals);
        t.Set("Coronas", p.coronas);
        t.Set("DetailTextures", p.detail);
        // The position in the list is the preset's rank, so a new row belongs where its speed puts
        // it, not simply at the end.
        GfxQualityPresets.push_back(std::move(t));
    }
    // The arrays are read by the same index: the third preset gets a server rate of 30 and 100
    // frames. The first two presets differ only in the server rate, the last two only in MaxFpsMP.
    const int serverRate[] = {10, 20, 30, 30}, maxFps[] = {60, 60, 100, 125};
    // The bound is written out, so a fifth preset needs a new entry in both arrays and a change
    // here.
    for (int i = 0; i < 4; ++i) {
        Table t;
        t.Set("NetcodeClientMaxBytesPerSecond", -1);
        // The NewPrediction checkbox on the player screen edits this same option, and every
        // connection preset holds true for it.
        t.Set("NetcodeEnemyPredictionInterpolation", true);
        t.Set("NetcodeLocalPlayerSynchroEveryNFrames", 1);
        t.Set("NetcodeMaxPlayerActionsPassed", 1);
        t.Set("NetcodeMinUpstreamFrameSize", 0);
        t.Set("NetcodeServerFramerate", serverRate[i]);
        t.Set("NetcodeStatsNumberToAverageFrom", 1);
        t.Set("NetcodeStatsUpdateDelay", 1000);
        t.Set("MaxFpsMP", maxFps[i]);
        ConnectionSpeedPresets.push_back(std::move(t));
    }
}

}  // namespace grim
