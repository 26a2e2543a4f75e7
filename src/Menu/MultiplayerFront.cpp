// The multiplayer front end: joining and rejoining a server, leaving it, the favourite servers
// and their file, the map rotation of each game mode, hosting, the network game's error callback,
// the turning player preview and the weapons' texture reload.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "HUD/GrimMenu.h"
#include "Main/Session.h"
#include "Menu/MenuSupport.h"

namespace grim {

namespace {

// Connects the multiplayer menus to the engine's server list, network and preview calls, with its
// state held in CGrimMenu's members and in the settings. A join stores its parameters, so that a
// bad password reported to the error callback can lead through the password question to a rejoin
// with the same values. Favourites travel as host and port texts between the file, favServers and
// the list on screen. A known mode's map list is stored when the mode is left and put back when it
// is chosen again. The preview's model and light are made and released as a pair.
constexpr const char* kFavoritesFile = "favorites.ini";
// A favourites file larger than this is not read (and so never written over).
constexpr std::uint64_t kMaxFavoritesBytes = 1 << 20;
constexpr const char* kBackAction = "GrimMenu:BackToLastScreen()";

// The game modes by the name that the mode selector and the setting hold, with the key of their
// map lists ("mapsOnServerFFA" and `ServerMapsFFA`).
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kModes = {{
    {"Free For All", "FFA"},
    {"Team Deathmatch", "TDM"},
    {"Voosh", "VSH"},
    {"The Light Bearer", "TLB"},
    {"Capture The Flag", "CTF"},
    {"Ember Rush", "TVK"},
    {"Duel", "DUE"},
    {"Last Man Standing", "LMS"},
}};

// An unknown mode, or the empty text, gives an empty key; UpdateMapTable tests for that before it
// stores or looks up a map list.
std::string_view ModeKey(std::string_view mode) {
    for (const auto& [name, key] : kModes) {
        if (name == mode) return key;
    }
    return {};
}

// The weapon meshes that the player model carries and the preview hides.
constexpr const char* kPreviewHiddenMeshes[] = {"stake",
                                                "rl",
                                                "ASG_bodyShape",
                                                "pCylinderShape1",
                                                "pCylinderShape2",
                                                "polySurfaceShape450",
                                                "polySurfaceShape455",
                                                "polySurfaceShape431",
                                                "polySurfaceShape1391"};

std::string CfgText(const Session& s, std::string_view key) {
    const Value& v = s.Cfg.Get(key);
    return v.IsString() ? v.AsString() : std::string();
}

Value TextList(const std::vector<std::string>& items) {
    Value list = Value::NewTable();
    for (const std::string& i : items) list.AsTable()->list.emplace_back(i);
    return list;
}

int Team(const Session& s) {
    const Value& v = s.Cfg.Get("Team");
    return v.IsNumber() ? WholeNumber<int>(v.AsNumber()).value_or(0) : 0;
}

}  // namespace

// ---- joining ----

void CGrimMenu::ReplaceJoinServer(std::function<void(bool, std::optional<bool>, const JoinServerFn& previous)> with) {
    // The handler in place is moved into the new closure before the closure takes its place, so
    // replacements form a chain: a second one receives the first as `previous`. The older handler
    // runs only if `with` calls it.
    joinServer_ = [with = std::move(with), previous = std::move(joinServer_)](
                      bool isPublic, std::optional<bool> spectator) { with(isPublic, spectator, previous); };
}

void CGrimMenu::ReplaceMultiplayerError(
    std::function<void(int, const std::string&, const MultiplayerErrorFn& previous)> with) {
    // Chained in the same way as the join handler; a replacement that does not call `previous`
    // hides the stock error handling.
    multiplayerError_ = [with = std::move(with), previous = std::move(multiplayerError_)](
                            int kind, const std::string& text) { with(kind, text, previous); };
}

void CGrimMenu::StockJoinServer(bool publicFlag, std::optional<bool> spectatorFlag) {
    GMENU& m = *S.E.gmenu;
    // The name, speed, host, port and flags go into members because ReJoinServer repeats the join
    // from them after the list's selection may have changed.
    playerName = CfgText(S, "PlayerName");
    // The first attempt carries no password. If the server's refusal arrives as BadPassword,
    // StockMultiplayerError asks for one and its answer calls ReJoinServer.
    passwd.clear();
    speed = 1;
    host = m.GetSelectedServerIP();
    port = m.GetSelectedServerPort();
    isPublic = publicFlag;
    // The optional is kept as given, so "not stated" stays distinct from false here; the setting
    // and the join call both take a missing value as false.
    spectator = spectatorFlag;
    S.MPCfg.Spectator = spectatorFlag.value_or(false);
    m.Activate(false);
    if (!m.JoinServer(playerName, passwd, speed, host, port, isPublic, spectator.value_or(false), S.GV_VERSION))
        ShowInfo("Cannot connect to server " + host, kBackAction);
}

void CGrimMenu::ReJoinServer() {
    // An empty name means that no join with a name has been stored, so there is nothing to repeat.
    if (playerName.empty()) return;
    GMENU& m = *S.E.gmenu;
    // The typed password goes to this one join and is kept nowhere.
    const std::string typed = m.GetTextEditValue("Password");
    m.Activate(false);
    if (!m.JoinServer(playerName, typed, speed, host, port, isPublic, spectator.value_or(false), S.GV_VERSION))
        ShowInfo("Cannot connect to server " + host, kBackAction);
}

void CGrimMenu::Disconnect() {
    CGame& g = S.Game;
    // For a host or a single game this does nothing, so the running level is kept.
    if (g.GMode != GModes::MultiplayerClient) return;
    S.E.net->Disconnect();
    g.NewLevel("NoName", "", "", 0.3);
    S.E.preview->WorldRelease();
    g.GameInProgress = false;
    g.LevelStarted = false;
    GMENU& m = *S.E.gmenu;
    for (const char* item : {"Disconnect", "BackButton"}) {
        m.DisableItem(item);
        m.SetItemVisibility(item, false);
    }
}

// ---- favourites ----

namespace {

// The selected server as a favourite's entry; nothing (logged) for an address that would break
// the file's lines.
std::optional<std::string> SelectedEntry(Session& S) {
    const GMENU& m = *S.E.gmenu;
    const std::string ip = m.GetSelectedServerIP();
    // The length 3 is given because the set contains a NUL, at which a plain literal would end. A
    // line feed inside an address would split one entry into two when the file is read back.
    if (ip.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos) {
        menu::Log(S, "the selected server's address holds a line break; it is no favourite");
        return std::nullopt;
    }
    return ip + ":" + std::to_string(m.GetSelectedServerPort());
}

}  // namespace

void CGrimMenu::AddServerToFavorites() {
    const auto entry = SelectedEntry(S);
    if (!entry) return;
    // An entry is the whole "host:port" text, so the same host on another port is a separate
    // favourite; a repeated one is not added, though the file is still written.
    if (std::find(favServers.begin(), favServers.end(), *entry) == favServers.end()) favServers.push_back(*entry);
    SaveFavoriteServers();
}

void CGrimMenu::RemoveServerFromFavorites() {
    if (const auto entry = SelectedEntry(S)) {
        const auto it = std::find(favServers.begin(), favServers.end(), *entry);
        if (it != favServers.end()) favServers.erase(it);
    }
    SaveFavoriteServers();
    RefreshServerList();
}

void CGrimMenu::ReadFavoriteServers() {
    favServers.clear();
    // Cleared at the start of each read, so that saving is possible again once the file is no
    // longer too large.
    favoritesUnread_ = false;
    std::string text;
    const ReadStatus read = S.E.fs->ReadFileBounded(kFavoritesFile, kMaxFavoritesBytes, text);
    if (read == ReadStatus::TooLarge) {
        favoritesUnread_ = true;
        menu::Log(S, std::string(kFavoritesFile) + " is too big to read; it is left as it is");
        return;
    }
    if (read != ReadStatus::Read) return;
    // Each line without its line end (a line feed, or a carriage return and a line feed); the
    // last line may lack one.
    std::size_t at = 0;
    // With "a\r\nb" the first pass finds the line feed at 2, cuts "a\r" to "a" and goes on at 3;
    // the second finds none, takes "b" up to the end at 4 and sets `at` to 5, which ends the loop.
    // A final line feed adds no empty entry, but a blank line between others does, and
    // AddFavorites passes over it for lack of a colon.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        favServers.push_back(std::move(line));
        at = end + 1;
    }
}

bool CGrimMenu::SaveFavoriteServers() {
    // After a read refused for size, favServers is empty or holds just what was added since;
    // writing it would destroy the entries in the file.
    if (favoritesUnread_) {
        menu::Log(S, std::string(kFavoritesFile) + " was not read; it is not written over");
        return false;
    }
    std::string text;
    for (const std::string& e : favServers) text += e + "\n";
    if (S.E.fs->Write(kFavoritesFile, text) != WriteStatus::Written) {
        menu::Log(S, std::string(kFavoritesFile) + " could not be written; it stays as it was");
        return false;
    }
    return true;
}

void CGrimMenu::AddFavorites() {
    GMENU& m = *S.E.gmenu;
    for (const std::string& e : favServers) {
        // The first colon divides the entry: "host:27015" becomes "host" and "27015", with the
        // port handed on as text.
        const auto colon = e.find(':');
        if (colon == std::string::npos) {
            menu::Log(S, "the favourite " + QuoteString(e) + " has no port; passed over");
            continue;
        }
        m.AddServerToList(e.substr(0, colon), e.substr(colon + 1));
    }
}

// ---- map rotations ----

void CGrimMenu::UpdateMapTable(const std::string& table, const std::string& mode) {
    GMENU& m = *S.E.gmenu;
    // The list on screen still belongs to the mode being left, so it is stored before the table is
    // switched. Going from "Duel" to "Voosh" stores it under "DUE" and in `ServerMapsDUE`, then
    // shows what is kept under "VSH". With no known last mode nothing is stored.
    if (const std::string_view key = ModeKey(lastMPMode); !key.empty()) {
        std::vector<std::string>& kept = mapsOnServerByMode[std::string(key)];
        kept = m.GetMapsOnServer();
        S.Cfg.Set(std::string("ServerMaps") + std::string(key), TextList(kept));
    }
    m.UpdateMapTable(table, mode);
    const std::string_view key = ModeKey(mode);
    const auto found = key.empty() ? mapsOnServerByMode.end() : mapsOnServerByMode.find(key);
    // A mode without a kept list, or one that is not in kModes, starts with an empty rotation.
    const std::vector<std::string> shown =
        found == mapsOnServerByMode.end() ? std::vector<std::string>() : found->second;
    m.RemoveAllMapsFromServer(table);
    mapsOnServer.clear();
    for (const std::string& map : shown) {
        m.AddMapToServer(table, map);
        mapsOnServer.push_back(map);
    }
    // `ServerMaps` holds the rotation of the mode now shown, next to the lists stored for the
    // single modes.
    S.Cfg.Set("ServerMaps", TextList(mapsOnServer));
    // Changed after the outgoing list has been stored, since the block at the top uses the old
    // value to choose the key.
    lastMPMode = mode;
    S.Cfg.Set("GameMode", mode);
    S.Cfg.Save();
}

void CGrimMenu::SaveMapsOnServer() {
    // When the mode in the settings is also lastMPMode and is a known one, this stores the list on
    // screen under its key and then fills the screen with the same maps again.
    UpdateMapTable("MapSelect", CfgText(S, "GameMode"));
    mapsOnServer = S.E.gmenu->GetMapsOnServer();
    S.Cfg.Set("ServerMaps", TextList(mapsOnServer));
    S.Cfg.Save();
}

void CGrimMenu::PrintMapsOnServer() {
    for (const std::string& map : S.E.gmenu->GetMapsOnServer()) S.Game.Print(map);
}

namespace {

// The server lists of the screen shown: the stock screens name theirs after the screen
// ("InternetList", "FavoritesList"), so every one is meant; "ServerList" without one.
std::vector<std::string> ServerLists(const MenuScreenRef& screen) {
    std::vector<std::string> out;
    if (screen && screen->items) {
        for (const auto& [name, item] : screen->items->Entries()) {
            if (item->Type() == MenuItemTypes::ServerList) out.push_back(name);
        }
    }
    if (out.empty()) out.emplace_back("ServerList");
    return out;
}

}  // namespace

void CGrimMenu::RefreshServerList() {
    for (const std::string& list : ServerLists(currScreen)) S.E.gmenu->RefreshServerList(list);
}

void CGrimMenu::StopServerList() {
    for (const std::string& list : ServerLists(currScreen)) S.E.gmenu->StopServerList(list);
}

// ---- hosting ----

void CGrimMenu::StartMultiplayerServer() {
    GMENU& m = *S.E.gmenu;
    const std::string name = CfgText(S, "PlayerName");
    // The configured password protects the server; without one the server is open.
    const std::string password = CfgText(S, "ServerPassword");
    const std::string map = m.GetSelectedMap("MapSelect");
    // Without a selected map the method ends quietly and the menu stays open.
    if (map.empty()) return;
    const Value& portSetting = S.Cfg.Get("ServerPort");
    const double wanted = portSetting.IsNumber() ? portSetting.AsNumber() : 0;
    // A fraction such as 27015.5 differs from its floor and gives no port. A missing or
    // non-numeric setting becomes 0, which the range test then refuses.
    const auto serverPort = wanted == std::floor(wanted) ? WholeNumber<int>(wanted) : std::nullopt;
    if (!serverPort || *serverPort < 1 || *serverPort > 65535) {
        menu::Log(S, "the setting ServerPort is no port from 1 to 65535; no server is started");
        return;
    }
    // The menu closes and the mouse pointer is hidden only after the server has started, so a
    // failed start leaves the player on the hosting screen.
    if (!m.StartServer(name, password, map, 1, *serverPort, "", S.Cfg.Get("PublicServer").Truthy())) return;
    m.Activate(false);
    S.E.mouse->Show(false);
    S.E.net->LoadMapOnServer(map);
}

void CGrimMenu::BackToLastScreen() {
    ActivateScreen(FindScreen(lastScreen == "server" ? "CreateServerMenu" : "InternetGameMenu"));
}

// ---- the network game's errors ----

void CGrimMenu::StockMultiplayerError(int kind, const std::string& text) {
    CGame& g = S.Game;
    // A dedicated server gets a message box in place of the menu dialogs, and none for mere
    // information, so this case returns before the menu is touched.
    if (S.E.sys->IsDedicatedServer()) {
        if (kind != MultiplayerErrorTypes::Information) S.E.sys->MsgBox(text);
        g.LevelStarted = false;
        return;
    }
    GMENU& m = *S.E.gmenu;
    switch (kind) {
        case MultiplayerErrorTypes::Information:
            S.E.console->Print(text);
            break;
        case MultiplayerErrorTypes::Disconnected:
            // The lost game's level is replaced by an empty one before the menu opens over it; the
            // dialog's action then leads back to the server or join screen.
            g.NewLevel("NoName", "", "", 0.3);
            S.E.preview->WorldRelease();
            g.LevelStarted = false;
            m.ShowMenu();
            ShowInfo(text, kBackAction);
            break;
        case MultiplayerErrorTypes::BadPassword:
            g.LevelStarted = false;
            m.ShowMenu();
            // The question's first action calls ReJoinServer, which reads the typed password and
            // repeats the stored join; the second goes back to the last screen.
            AskForPassword(text, "GrimMenu:ReJoinServer()", kBackAction);
            break;
        default:
            break;
    }
}

// ---- the player preview ----

void CGrimMenu::AddPlayerModelItem(const std::string& name, MenuItem&) {
    S.E.gmenu->AddPlayerModelItem(name);
    // The model follows the setting; when that names no known model, PreviewModel gives nothing
    // and ChangePlayerModel uses "player".
    ChangePlayerModel(menu::PreviewModel(S.Cfg.Get("PlayerModel")));
}

void CGrimMenu::ChangePlayerModel(const std::optional<std::string>& model) {
    // The old pair goes first, which also restores the ambient colour. Otherwise the colour saved
    // further down would be the preview's own 200, 200, 200 and the original would be lost.
    if (playerModel != NoEntity || playerLight != NoEntity) ReleasePlayerModel();
    ENTITY& ent = *S.E.entity;
    WORLD& world = *S.E.world;
    PREVIEW& pv = *S.E.preview;
    playerModel = ent.Create(ETypes::Model, model.value_or("player"), "player_menu", 0.6);
    if (playerModel == NoEntity) {
        menu::Log(S, "the preview model cannot be made");
        ReleasePlayerModel();
        return;
    }
    world.AddEntity(playerModel, true);
    S.E.mdl->SetAnim(playerModel, "run", true);
    BrightSkin(*S.E.log, playerModel, false, Team(S));
    playerLight = ent.Create(ETypes::Light, "Script", "player_menu_light", 1);
    if (playerLight == NoEntity) {
        menu::Log(S, "the preview light cannot be made");
        // Without its light the preview is given up as a whole: the model already in the world is
        // removed too, and both handles end as NoEntity.
        ReleasePlayerModel();
        return;
    }
    LIGHT& light = *S.E.light;
    light.Setup(playerLight, 2, static_cast<std::uint32_t>(RGBA(255, 255, 255, 0)), 0, 1, 0, 1);
    light.SetFalloff(playerLight, 2, 10, 90);
    light.SetDynamicFlag(playerLight, false);
    world.AddEntity(playerLight, true);
    for (const char* mesh : kPreviewHiddenMeshes) pv.SetMeshVisibility(playerModel, mesh, false);
    // Saved before the next line overwrites it; ReleasePlayerModel puts it back.
    ambient = pv.GetAmbientColor();
    pv.AmbientColor(200, 200, 200, 0);
    pv.SetAmbient(playerModel, true, 200, 200, 200);
}

void CGrimMenu::RenderPlayerModel(const std::string&) {
    if (playerModel == NoEntity) return;
    CAM& cam = *S.E.cam;
    PREVIEW& pv = *S.E.preview;
    ENTITY& ent = *S.E.entity;
    // The camera is borrowed for this one draw: position and rotation are kept here and restored
    // after Draw, so the rest of the frame sees its own view.
    cameraPos = cam.GetPos();
    cameraRot = pv.GetRotation();
    cam.SetPos({0, 5, 19});
    pv.LookAt({-9.5, 1, 0});
    pv.UpdateViewport();
    ent.SetPosition(playerModel, {0, 0, 0});
    ent.SetOrientation(playerModel, 0.7);
    if (playerLight != NoEntity) ent.SetPosition(playerLight, {-2, 6, 2});
    // In other game modes, and on a server, this method advances neither the frame counter nor the
    // model's animation.
    if (S.Game.GMode == GModes::SingleGame && !S.Game.IsServer()) {
        pv.AdvanceFrameCounter();
        pv.Tick(playerModel, pv.GetTimeDelta());
    }
    S.E.r3d->SetCameraFOV(90);
    pv.ResetLights(playerModel);
    if (playerLight != NoEntity) pv.AddLight(playerModel, playerLight);
    pv.Draw(playerModel);
    pv.SetTransform(cameraPos, cameraRot);
    // The viewport is updated a second time so that it follows the restored camera and not the
    // preview's.
    pv.UpdateViewport();
}

void CGrimMenu::ReleasePlayerModel(const std::string&) {
    ENTITY& ent = *S.E.entity;
    WORLD& world = *S.E.world;
    // This needs a live entity, so it comes before the loop that releases the model.
    if (playerModel != NoEntity) BrightSkin(*S.E.log, playerModel, true, Team(S));
    // The colour is held only once ChangePlayerModel has got as far as saving it. Resetting it
    // keeps a second release from writing an old colour over a newer one.
    if (ambient) {
        const AmbientRGBA& a = *ambient;
        S.E.preview->AmbientColor(a[0], a[1], a[2], a[3]);
        ambient.reset();
    }
    // The loop takes the members' addresses so that each handle can be set to NoEntity once
    // released. A half-made pair or a repeated call therefore releases nothing twice.
    for (EntityHandle* e : {&playerModel, &playerLight}) {
        if (*e == NoEntity) continue;
        world.RemoveEntity(*e);
        ent.Release(*e);
        *e = NoEntity;
    }
    S.E.preview->DeleteDelayedEntities();
}

void CGrimMenu::ReloadBrightskins() {
    CGame& g = S.Game;
    if (g.GMode == GModes::SingleGame) return;
    const Table* stats = g.PlayerStats.AsTable();
    if (!stats) return;
    for (const auto& [key, record] : stats->fields) {
        const Table* r = record.AsTable();
        // A record without a numeric ClientID cannot be matched to a player and is passed over, as
        // is a player who has no entity.
        if (!r || !r->Get("ClientID").IsNumber()) continue;
        const auto id = WholeNumber<int>(r->Get("ClientID").AsNumber());
        CPlayer* p = id ? g.FindPlayerByClientID(*id) : nullptr;
        if (!p || p->_Entity == NoEntity) continue;
        const Value& team = r->Get("Team");
        // A team that is missing or does not convert to int counts as 0, as in Team for the local
        // player.
        BrightSkin(*S.E.log, p->_Entity, true, team.IsNumber() ? WholeNumber<int>(team.AsNumber()).value_or(0) : 0);
    }
}

void CGrimMenu::ReloadWeaponsTextures() {
    CPlayer* p = S.Player.get();
    if (!p) return;
    // Slots 1 to 7 are looked up with find, so an empty slot is skipped and no entry is added to
    // the player's weapons.
    for (int slot = 1; slot <= 7; ++slot) {
        const auto it = p->Weapons.find(slot);
        if (it == p->Weapons.end() || !it->second) continue;
        CWeapon& w = *it->second;
        // The hook is optional; a weapon that sets none has nothing reloaded here.
        if (auto hook = w.WeaponHooks().ReloadTextures) hook(w);
    }
}

}  // namespace grim
