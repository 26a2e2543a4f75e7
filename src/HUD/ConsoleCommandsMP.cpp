// The console's multiplayer commands: a player's requests and chat, the server's switches, limits,
// kicks, game mode and maps, votes, network statistics and netcode, joining and leaving.
#include <algorithm>

#include "Classes/CPlayer/CPlayer.h"
#include "HUD/ConsoleCommands.h"
#include "Main/Session.h"
#include "stock/MPRequests.h"

namespace grim::console {

namespace {

constexpr const char* kNotInSingle = "Command not available in Single Player mode";

bool IsMultiplayer(const Session& S) {
    return !IsSingleGame(S);
}
// True for a host only: a multiplayer client fails the second test, a single game the first.
bool IsServer(const Session& S) {
    return IsMultiplayer(S) && S.Game.IsServer();
}
int OwnID(const Session& S) {
    return S.LocalClientID();
}
// May be null, so every caller tests the result before using it.
StockMPRules* Rules(CConsole& c) {
    return c.S.MPRules.get();
}

// Gives a setting as text whatever type it is stored as: the number 20 becomes "20", a boolean
// "true" or "false". Any other type gives an empty text, which Cmd_MAXPLAYERS and SendServerInfo
// rely on when they compare the result.
std::string CfgText(const Session& S, std::string_view key) {
    const Value& v = S.Cfg.Get(key);
    if (v.IsNumber()) return Shown(v.AsNumber());
    if (v.IsBool()) return v.AsBool() ? "true" : "false";
    return v.IsString() ? v.AsString() : std::string();
}

// A multiplayer game mode: its code, its name, its default map and the Cfg key of its maps.
struct ModeRow {
    std::string_view code, name, defaultMap, mapsKey;
};
// The code is what gamemode accepts, the name is what Cfg stores under GameMode. CheckMapName and
// Cmd_MAXPLAYERS compare against these names literally, so renaming a mode here means changing
// them too. Each default map must also pass CheckMapName in its own mode, as "DMTVK_Tower" does
// only in Ember Rush.
constexpr ModeRow kModes[] = {
    {"ffa", "Free For All", "DM_Sacred", "ServerMapsFFA"},
    {"tdm", "Team Deathmatch", "DM_Mine", "ServerMapsTDM"},
    {"voosh", "Voosh", "DM_Cursed", "ServerMapsVSH"},
    {"tlb", "The Light Bearer", "DM_Sacred", "ServerMapsTLB"},
    {"ctf", "Capture The Flag", "CTF_Forbidden", "ServerMapsCTF"},
    {"tvk", "Ember Rush", "DMTVK_Tower", "ServerMapsTVK"},
    {"duel", "Duel", "DM_Sacred", "ServerMapsDUE"},
    {"lms", "Last Man Standing", "DM_Factory", "ServerMapsLMS"},
};

// The server's 0/1 switches: the setting, the usage line, the notices for 1 and 0, and the step
// that follows every call.
struct SwitchRow {
    // An empty `on` or `off` means no notice is sent, and a null `then` means nothing follows the
    // change.
    std::string_view key, usage, on, off;
    void (*then)(CConsole&);
};

void SendConfiguration(CConsole& c) {
    if (StockMPRules* r = Rules(c)) r->SetConfiguration();
}

// Copies the mode and both switches from Cfg into MPCfg first; only then is the configuration sent
// and the skins reloaded, so both steps find the new values.
void BrightskinsThen(CConsole& c) {
    Session& S = c.S;
    S.MPCfg.GameMode = CfgText(S, "GameMode");
    const Value& td = S.Cfg.Get("TeamDamage");
    // Settings may be stored as a boolean or as a number, so both forms are read; any number but 0
    // is on.
    S.MPCfg.TeamDamage = td.IsBool() ? td.AsBool() : td.AsNumber(0) != 0;
    const Value& bs = S.Cfg.Get("AllowBrightskins");
    S.MPCfg.AllowBrightskins = bs.IsBool() ? bs.AsBool() : bs.AsNumber(0) != 0;
    SendConfiguration(c);
    if (StockMPRules* r = Rules(c)) r->ReloadBrightskins();
}

void BunnyhoppingThen(CConsole& c) {
    // Reads the stored setting rather than the argument: after "allowbunnyhopping 5", which stores
    // nothing, the old value is simply applied again.
    const Value& v = c.S.Cfg.Get("AllowBunnyhopping");
    if (StockMPRules* r = Rules(c)) r->EnableBunnyhopping(v.IsBool() ? v.AsBool() : v.AsNumber(0) != 0);
}

constexpr SwitchRow kPowerupDrop = {"PowerupDrop", "powerupdrop 0/1  (disables/enables powerup drop)",
                                    "Powerup dropping enabled", "Powerup dropping disabled", nullptr};
constexpr SwitchRow kPowerups = {"Powerups", "powerups 0/1  (disables/enables powerups)",
                                 "Powerups will be enabled after map reload",
                                 "Powerups will be disabled after map reload", nullptr};
constexpr SwitchRow kWeaponsStay = {"WeaponsStay", "weaponsstay 0/1  (disables/enables weapons stay)",
                                    "Weapons stay enabled", "Weapons stay disabled", nullptr};
constexpr SwitchRow kTeamDamage = {"TeamDamage", "teamdamage 0/1  (disables/enables team damage)",
                                   "Team damage is now enabled", "Team damage is now disabled", SendConfiguration};
constexpr SwitchRow kBunnyhopping = {"AllowBunnyhopping", "allowbunnyhopping 0/1  (disables/enables bunnyhopping)", "",
                                     "", BunnyhoppingThen};
constexpr SwitchRow kBrightskins = {"AllowBrightskins", "allowbrightskins 0/1  (disables/enables brightskins)", "", "",
                                    BrightskinsThen};
constexpr SwitchRow kForwardRJ = {"AllowForwardRJ", "allowforwardrj 0/1  (disables/enables forward rocket jumps)",
                                  "Forward Rocket Jumps enabled", "Forward Rocket Jumps disabled", nullptr};

// Runs a server switch from its row: without a number the usage line, for 0 or 1 the setting and
// the notice to all players, then the row's follow-up step. Away from a server it does nothing and
// prints nothing.
void ServerSwitch(CConsole& c, ConsoleArgs a, const SwitchRow& row) {
    if (!IsServer(c.S)) return;
    const auto n = Number(a, 0);
    if (!n) return c.Say(std::string(row.usage));
    if (*n == 1 || *n == 0) {
        // Stored as a boolean, before the notice and the follow-up step, because the steps read
        // the setting back from Cfg.
        c.S.Cfg.Set(row.key, *n == 1);
        const std::string_view notice = *n == 1 ? row.on : row.off;
        if (!notice.empty())
            if (StockMPRules* r = Rules(c)) r->ConsoleMessageAll(std::string(notice));
    }
    // Outside the 0 or 1 test, so "teamdamage 5" changes no setting but still sends the
    // configuration again.
    if (row.then) row.then(c);
}

// A limit that works anywhere: stored, on a server also sent on; the setting printed always.
void Limit(CConsole& c, ConsoleArgs a, std::string_view key, const char* usage, const char* current,
           void (*onServer)(CConsole&)) {
    if (const auto n = Number(a, 0)) {
        // The setting is written before the server step, since that step takes its values from
        // Cfg. A null `onServer` means the value is only stored.
        c.S.Cfg.Set(key, *n);
        if (onServer && IsServer(c.S)) onServer(c);
    } else {
        c.Say(usage);
    }
    c.Say(std::string(current) + CfgText(c.S, key));
}

// The server listing record: the password's presence only, never the password itself.
void SendServerInfo(CConsole& c) {
    Session& S = c.S;
    int players = 0, spectators = 0;
    if (const Table* stats = S.Game.PlayerStats.AsTable()) {
        // A row without a Spectator value reads as 0 and counts as a player; entries that are no
        // tables are left out of both counts.
        for (const auto& [id, v] : stats->fields) {
            const Table* r = v.AsTable();
            if (!r) continue;
            (r->Get("Spectator").AsNumber(0) == 0 ? players : spectators) += 1;
        }
    }
    const int state = S.MPCfg.GameState;
    // The three named states have their own text; any other value is reported as "playing".
    const char* stateText = state == GameStates::WarmUp     ? "warmup"
                            : state == GameStates::Counting ? "counting"
                            : state == GameStates::Finished ? "finished"
                                                            : "playing";
    // Kept in locals because the record below is given views into these texts, which must stay
    // alive until the call is done.
    const std::string name = CfgText(S, "ServerName"), level = S.Lev ? S.Lev->_Name : std::string();
    const std::string mode = CfgText(S, "GameMode");
    const bool passwordRequired = !CfgText(S, "ServerPassword").empty();
    S.E.log->Record("SetServerInfo", {std::string_view(GV_VERSION), std::string_view(name), passwordRequired,
                                      std::string_view(level), std::string_view(mode),
                                      S.Cfg.Get("MaxPlayers").AsNumber(0), S.Cfg.Get("MaxSpectators").AsNumber(0),
                                      S.Cfg.Get("FragLimit").AsNumber(0), S.Cfg.Get("TimeLimit").AsNumber(0),
                                      S.Game._TimeLimitOut.value_or(0), stateText, players, spectators});
}

// Finds players by whole name, ignoring letter case and colour codes in the stored name. Every
// player whose name matches is removed, so two players with the same name both go.
void Kick(CConsole& c, ConsoleArgs a, bool ban, const char* usage) {
    if (!IsServer(c.S)) return;
    if (!Arg(a, 0)) return c.Say(usage);
    std::string wanted = a[0];
    // The character goes in as unsigned char because std::tolower is undefined for negative
    // values, which a plain char can hold outside ASCII.
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char ch) { return std::tolower(ch); });
    // Ids are gathered first and acted on afterwards, so the statistics table is not being walked
    // while clients are disconnected.
    std::vector<std::uint8_t> ids;
    if (const Table* stats = c.S.Game.PlayerStats.AsTable()) {
        for (const auto& [key, v] : stats->fields) {
            const Table* r = v.AsTable();
            if (!r || !r->Get("Name").IsString()) continue;
            std::string name = c.S.E.hud->StripColorInfo(r->Get("Name").AsString());
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
            // A row without a ClientID reads as -1 and fails the range test, which also keeps the
            // cast to a byte exact.
            const double id = r->Get("ClientID").AsNumber(-1);
            if (name == wanted && id >= 0 && id <= 255) ids.push_back(static_cast<std::uint8_t>(id));
        }
    }
    for (std::uint8_t id : ids) {
        // The ban is placed before the disconnect, while the id still stands for a connected
        // client.
        if (ban) c.S.E.net->BanClient(id);
        c.S.E.net->DisconnectClient(id);
    }
}

void KickID(CConsole& c, ConsoleArgs a, bool ban, const char* usage) {
    if (!IsServer(c.S)) return;
    if (!Arg(a, 0)) return c.Say(usage);
    const auto n = Number(a, 0);
    // A client id is a byte; any other number names no client.
    if (!n || *n < 0 || *n > 255 || *n != static_cast<int>(*n)) return;
    // The cast is exact here: 3.5, -1 and 256 were turned away above. They print nothing, since
    // the usage line is for a missing argument only.
    const auto id = static_cast<std::uint8_t>(*n);
    if (ban) c.S.E.net->BanClient(id);
    c.S.E.net->DisconnectClient(id);
}

std::vector<std::string> LevelFolders(const Session& S) {
    return S.E.fs->FindFiles("../Data/Levels/*", 0, 1);
}

std::string LowerText(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return s;
}

// Empty when no level is loaded, which is how Cmd_RELOADMAP knows there is nothing to reload.
std::string CurrentLevel(const Session& S) {
    return S.Lev ? S.Lev->_Name : std::string();
}

// The map change: the check, the server's load, the map still running printed.
void ChangeMap(CConsole& c, const std::string& name) {
    // CheckMapName has already printed the reason for a refusal, so there is nothing to add here.
    if (!CheckMapName(c, name)) return;
    if (IsServer(c.S)) {
        // The server is given the lower-case form: "DM_Sacred" is loaded as "dm_sacred".
        c.S.E.net->LoadMapOnServer(LowerText(name));
    } else {
        return;  // a client of the final build only checks the name
    }
    c.Say("current map:  " + CurrentLevel(c.S));
}

bool IsSpectator(const Session& S) {
    return S.E.net->IsSpectator(static_cast<std::uint8_t>(OwnID(S)));
}

// A netcode command: multiplayer only, and all but one need the newer netcode.
bool NetcodeAllowed(CConsole& c) {
    // The two refusals print different texts, so a caller only has to return. Cmd_NETSTATS doesn't
    // use this gate because it works with both netcodes.
    if (!IsMultiplayer(c.S)) {
        c.Say(kNotInSingle);
        return false;
    }
    if (!c.S.E.net->IsNewNetcode()) {
        c.Say("Command not available with old netcode");
        return false;
    }
    return true;
}

}  // namespace

bool CheckMapName(CConsole& c, const std::string& given) {
    // All comparisons use the lower-case name, so case does not matter to the caller; the messages
    // show that form too.
    const std::string name = LowerText(given);
    if (!name.starts_with("dm") && !name.starts_with("ctf")) {
        c.Say("Bad map name '" + name + "'");
        return false;
    }
    // The active mode is taken from MPCfg, not from the GameMode entry in Cfg.
    const std::string& m = c.S.MPCfg.GameMode;
    const bool tvk = m == "Ember Rush", ctf = m == "Capture The Flag";
    // The prefix ties a map to its modes. "dm_mine" is refused in Ember Rush and Capture The Flag,
    // "dmtvk_tower" outside Ember Rush, "ctf_forbidden" outside Capture The Flag. "dmtvk" does not
    // begin with "dm_", so it is caught by the second test, not the first.
    if ((name.starts_with("dm_") && (tvk || ctf)) || (name.starts_with("dmtvk") && !tvk) ||
        (name.starts_with("ctf") && !ctf)) {
        c.Say("Map not available in " + m + " mode");
        return false;
    }
    // The folder listing comes last, after the cheaper tests on the name, and demands a whole
    // match: a partial name such as "dm_sac" is a bad map name.
    const auto folders = LevelFolders(c.S);
    if (std::none_of(folders.begin(), folders.end(), [&](const std::string& f) { return LowerText(f) == name; })) {
        c.Say("Bad map name '" + name + "'");
        return false;
    }
    return true;
}

void Cmd_TEAM(CConsole& c, ConsoleArgs a) {
    // Counts teams as the player types them, 1 for blue and 2 for red, while Cfg stores 0 and 1; 0
    // here means no team was recognised. "team red" makes this 2 and stores 1.
    int wanted = 0;
    if (const std::string* t = Arg(a, 0)) {
        if (*t == "b" || *t == "blue" || *t == "Blue") wanted = 1;
        if (*t == "r" || *t == "red" || *t == "Red") wanted = 2;
        if (const auto n = Number(a, 0); n && (*n == 1 || *n == 2)) wanted = static_cast<int>(*n);
    }
    const int team = static_cast<int>(c.S.Cfg.Get("Team").AsNumber(0));
    const bool single = IsSingleGame(c.S);
    // Asking for the team already set, or for an unknown one, changes nothing and falls through to
    // the line that prints the current team.
    if (wanted != 0 && wanted != team + 1) {
        c.S.Cfg.Set("Team", wanted - 1);
        if (!single) {
            if (StockMPRules* r = Rules(c)) r->NewPlayerTeamRequest(OwnID(c.S), wanted - 1);
            // In multiplayer the change is a request to the rules, so no new team is printed; a
            // single game goes on and prints it.
            return;
        }
    }
    c.Say("current team:  " + Shown(c.S.Cfg.Get("Team").AsNumber(0) + 1));
}

void Cmd_KILL(CConsole& c, ConsoleArgs) {
    if (IsMultiplayer(c.S))
        if (StockMPRules* r = Rules(c)) r->PlayerKill(OwnID(c.S));
}
// This command and the next two send the same request with a different state: 1 for ready, 0 for
// not ready, 2 for break.
void Cmd_READY(CConsole& c, ConsoleArgs) {
    if (IsMultiplayer(c.S))
        if (StockMPRules* r = Rules(c)) r->SetStateRequest(OwnID(c.S), 1);
}
void Cmd_NOTREADY(CConsole& c, ConsoleArgs) {
    if (IsMultiplayer(c.S))
        if (StockMPRules* r = Rules(c)) r->SetStateRequest(OwnID(c.S), 0);
}
void Cmd_BREAK(CConsole& c, ConsoleArgs) {
    if (IsMultiplayer(c.S))
        if (StockMPRules* r = Rules(c)) r->SetStateRequest(OwnID(c.S), 2);
}

void Cmd_SPECTATOR(CConsole& c, ConsoleArgs a) {
    if (!IsMultiplayer(c.S)) return;
    const auto n = Number(a, 0);
    if (!n || (*n != 0 && *n != 1)) return;
    const bool watch = *n == 1;
    // Nothing is asked for when the player is already in the wanted state, so repeating the
    // command has no effect.
    if (watch == IsSpectator(c.S)) return;
    Session& S = c.S;
    const auto own = static_cast<std::uint8_t>(OwnID(S));
    if (S.E.net->IsPlayingRecording()) {
        // A recorded game that plays has no server to ask: the view switches here.
        if (!watch) {
            // Back to playing: the spectator process is marked for removal and the player put
            // aside earlier becomes the session's player again. If none was kept, the cast gives
            // null and there is no player.
            if (CObject* p = S.Game._procSpec.get()) S.GObjects.ToKill(p);
            S.Game._procSpec = {};
            S.Player = Ref<CPlayer>(dynamic_cast<CPlayer*>(S.Game._spectatorRecordingPlayer.get()));
        } else {
            // To watching: the statistics process is marked for removal and the player is put
            // aside. It must be saved before S.Player is cleared, or the way back would have
            // nothing to restore.
            if (CObject* p = S.Game._procStats.get()) S.GObjects.ToKill(p);
            S.Game._procStats = {};
            S.Game._spectatorRecordingPlayer = S.Player;
            S.Player = {};
        }
        // Tells the network layer, which IsSpectator asks, so the next call sees the new state.
        S.E.net->SetSpectator(own, watch);
        return;
    }
    if (StockMPRules* r = Rules(c)) r->PlayerSpectatorRequest(OwnID(S), watch ? 1 : 0);
}

void Cmd_SERVERINFO(CConsole& c, ConsoleArgs) {
    if (IsMultiplayer(c.S))
        if (StockMPRules* r = Rules(c)) r->ServerInfoRequest(OwnID(c.S));
}

void Cmd_PLAYERS(CConsole& c, ConsoleArgs) {
    if (!IsMultiplayer(c.S)) return c.Say(kNotInSingle);
    const Table* stats = c.S.Game.PlayerStats.AsTable();
    if (!stats) return;
    for (const auto& [id, v] : stats->fields) {
        const Table* r = v.AsTable();
        if (!r) continue;
        const Value& name = r->Get("Name");
        // Prints the id that kickid and bankickid take. The name appears as stored, with its
        // colour codes, which Kick strips before it compares.
        c.Say(Shown(r->Get("ClientID").AsNumber(0)) + "  " + (name.IsString() ? name.AsString() : std::string()));
    }
}

void Cmd_SAY(CConsole& c, ConsoleArgs a) {
    // Tested before the mode, so a bare "say" is silent even in a single game; Cmd_TEAMSAY keeps
    // the same order.
    if (!Arg(a, 0)) return;
    if (!IsMultiplayer(c.S)) return c.Say(kNotInSingle);
    if (StockMPRules* r = Rules(c)) r->SayToAll(OwnID(c.S), a[0]);
}

void Cmd_TEAMSAY(CConsole& c, ConsoleArgs a) {
    if (!Arg(a, 0)) return;
    if (!IsMultiplayer(c.S)) return c.Say(kNotInSingle);
    if (StockMPRules* r = Rules(c)) r->SayToTeam(OwnID(c.S), a[0]);
}

void Cmd_POWERUPDROP(CConsole& c, ConsoleArgs a) {
    ServerSwitch(c, a, kPowerupDrop);
}
void Cmd_POWERUPS(CConsole& c, ConsoleArgs a) {
    ServerSwitch(c, a, kPowerups);
}
void Cmd_WEAPONSSTAY(CConsole& c, ConsoleArgs a) {
    ServerSwitch(c, a, kWeaponsStay);
}
void Cmd_TEAMDAMAGE(CConsole& c, ConsoleArgs a) {
    ServerSwitch(c, a, kTeamDamage);
}
void Cmd_ALLOWBUNNYHOPPING(CConsole& c, ConsoleArgs a) {
    ServerSwitch(c, a, kBunnyhopping);
}
void Cmd_ALLOWBRIGHTSKINS(CConsole& c, ConsoleArgs a) {
    ServerSwitch(c, a, kBrightskins);
}
void Cmd_ALLOWFORWARDRJ(CConsole& c, ConsoleArgs a) {
    ServerSwitch(c, a, kForwardRJ);
}

void Cmd_MAXPLAYERS(CConsole& c, ConsoleArgs a) {
    if (!IsServer(c.S)) return;
    if (!Arg(a, 0)) return c.Say("maxplayers value (sets max number of players on server)");
    // Duel is refused before the number is looked at, so there any argument gets this answer.
    if (CfgText(c.S, "GameMode") == "Duel") return c.Say("maxplayers cannot be changed in Duel mode");
    const auto n = Number(a, 0);
    // Text that is no number gets the same refusal as 1 or less.
    if (!n || *n <= 1) return c.Say("Max number of players cannot be lower than 2");
    c.S.Cfg.Set("MaxPlayers", *n);
    // Must follow the write: the record reads MaxPlayers from Cfg.
    SendServerInfo(c);
    if (StockMPRules* r = Rules(c)) r->ConsoleMessageAll("Max number of players is now " + Shown(*n));
}

void Cmd_MAXSPECTATORS(CConsole& c, ConsoleArgs a) {
    if (!IsServer(c.S)) return;
    if (!Arg(a, 0)) return c.Say("maxspectators value  (sets max number of spectators on server)");
    const auto n = Number(a, 0);
    if (!n) return;
    // Stored as given, with no bound: a negative count is what the operator typed.
    c.S.Cfg.Set("MaxSpectators", *n);
    SendServerInfo(c);
    if (StockMPRules* r = Rules(c)) r->ConsoleMessageAll("Max number of spectators is now " + Shown(*n));
}

void Cmd_STARTUPWEAPON(CConsole& c, ConsoleArgs a) {
    if (!IsServer(c.S)) return;
    const auto n = Number(a, 0);
    if (!n) return c.Say("startupweapon 0-7 (0 = default)");
    c.S.Cfg.Set("StartupWeapon", *n);
}

void Cmd_TIMELIMIT(CConsole& c, ConsoleArgs a) {
    // The lambda captures nothing, so it converts to the plain function pointer that Limit takes;
    // it gets the console as its argument and reads the limit that Limit has just stored.
    Limit(c, a, "TimeLimit", "timelimit value  (sets time limit)", "current time limit:  ", [](CConsole& s) {
        if (StockMPRules* r = Rules(s))
            r->SetTimeLimit(s.S.Cfg.Get("TimeLimit").AsNumber(0), s.S.Game._TimeLimitOut, s.S.Game._countTimer);
    });
}
void Cmd_FRAGLIMIT(CConsole& c, ConsoleArgs a) {
    Limit(c, a, "FragLimit", "fraglimit value  (sets frag limit)", "current frag limit:  ", SendConfiguration);
}
void Cmd_CAPTURELIMIT(CConsole& c, ConsoleArgs a) {
    Limit(c, a, "CaptureLimit", "capturelimit value  (sets flag capture limit)",
          "current capture limit:  ", SendConfiguration);
}
void Cmd_LMSLIVES(CConsole& c, ConsoleArgs a) {
    Limit(c, a, "LMSLives", "lmslives value  (sets number of lives in LMS mode)",
          "current LMS lives:  ", SendConfiguration);
}
void Cmd_WEAPONRESPAWNTIME(CConsole& c, ConsoleArgs a) {
    // No server step: the new time is stored and printed, and nothing is sent from here.
    Limit(c, a, "WeaponRespawnTime", "weaponrespawntime value  (sets weapon respawn time)",
          "current weapon respawn time:  ", nullptr);
}

void Cmd_KICK(CConsole& c, ConsoleArgs a) {
    Kick(c, a, false, "kick \"name\"  (disconnect player from the server)");
}
void Cmd_BANKICK(CConsole& c, ConsoleArgs a) {
    Kick(c, a, true, "bankick \"name\"  (disconnect and ban player from the server)");
}
void Cmd_KICKID(CConsole& c, ConsoleArgs a) {
    KickID(c, a, false, "kickid id  (disconnect player from the server)");
}
void Cmd_BANKICKID(CConsole& c, ConsoleArgs a) {
    KickID(c, a, true, "bankickid id  (disconnect and ban player from the server)");
}

void Cmd_GAMEMODE(CConsole& c, ConsoleArgs a) {
    if (!IsServer(c.S)) return;
    const std::string* code = Arg(a, 0);
    // Codes are matched exactly, in lower case. A missing argument matches no row either, so it
    // ends in the list of modes like a wrong one.
    const auto row =
        std::find_if(std::begin(kModes), std::end(kModes), [&](const ModeRow& m) { return code && m.code == *code; });
    if (row == std::end(kModes)) return c.Say("Available modes: ffa, tdm, voosh, tlb, tvk, ctf, duel, lms");
    Session& S = c.S;
    // The mode already stored is left alone: no new map list and no map change.
    if (CfgText(S, "GameMode") == row->name) return;
    S.Cfg.Set("GameMode", row->name);
    // The stored rotation of the mode when it has a first map, else its default map alone.
    std::vector<std::string> maps;
    // Entries that are no text are skipped, so a list without a single usable name also falls back
    // to the default map.
    if (const Table* stored = S.Cfg.Get(row->mapsKey).AsTable())
        for (const Value& m : stored->Sequence())
            if (m.IsString()) maps.push_back(m.AsString());
    if (maps.empty()) maps.emplace_back(row->defaultMap);
    auto list = std::make_shared<Table>();
    for (const std::string& m : maps) list->list.emplace_back(m);
    // The rotation in use is replaced along with the mode. For "gamemode ctf" with nothing stored
    // under ServerMapsCTF it becomes "CTF_Forbidden" alone, and that map is loaded below.
    S.Cfg.Set("ServerMaps", Value(std::move(list)));
    // The menu keeps its own copy of the rotation, which must match ServerMaps.
    if (S.GrimMenu) S.GrimMenu->mapsOnServer = maps;
    SendConfiguration(c);
    ChangeMap(c, maps.front());
}

void Cmd_MAP(CConsole& c, ConsoleArgs a) {
    if (!IsMultiplayer(c.S)) return;
    if (!Arg(a, 0)) {
        c.Say("map \"name\"  (loads map)");
        return c.Say("current map:  " + CurrentLevel(c.S));
    }
    // On a client this goes no further than the name check and its messages.
    ChangeMap(c, a[0]);
}

void Cmd_MAPLIST(CConsole& c, ConsoleArgs) {
    c.Say("Available maps:");
    // Lists each level folder as found, in any game mode; whether a map fits the active mode is
    // decided by CheckMapName when it is asked for.
    for (const std::string& f : LevelFolders(c.S)) c.Say("   " + f);
}

void Cmd_RELOADMAP(CConsole& c, ConsoleArgs) {
    // Goes through ChangeMap, so the running map has to pass the name and mode check again before
    // it is loaded.
    if (IsServer(c.S) && !CurrentLevel(c.S).empty()) ChangeMap(c, CurrentLevel(c.S));
}

void Cmd_CALLVOTE(CConsole& c, ConsoleArgs a) {
    // The vote arrives as one text, which is cut here at the first blank: "timelimit 15" gives the
    // word "timelimit" and the parameter "15". Without a blank the whole text is the word and the
    // parameter is empty.
    const std::string text = a.empty() ? std::string() : a[0];
    if (!IsMultiplayer(c.S) || IsSpectator(c.S) || text.empty()) return;
    const std::size_t blank = text.find(' ');
    const std::string word = text.substr(0, blank);
    const std::string param = blank == std::string::npos ? std::string() : Trim(text.substr(blank + 1));
    if (!CConsole::FindCommand(word)) return c.Say("Unknown command: " + word);
    // Prints its own reason for a refusal. The parameter is checked before the vote is asked for,
    // so a vote that could not be carried out never starts.
    if (!c.CheckVotingParams(word, param)) return;
    // A non-empty _voteCmd means a vote is running; Cmd_VOTE uses the same test to see whether
    // there is one to answer.
    if (!c.S.Game._voteCmd.empty()) return c.Say("Please wait till current voting is over");
    if (StockMPRules* r = Rules(c)) r->StartVotingRequest(OwnID(c.S), word, param);
}

void Cmd_VOTE(CConsole& c, ConsoleArgs a) {
    if (!IsMultiplayer(c.S)) return;
    if (IsSpectator(c.S)) return c.Say("Spectators cannot vote.");
    const std::string* v = Arg(a, 0);
    // Only the exact lower-case words count; "Yes" or "1" brings the usage line.
    if (!v || (*v != "yes" && *v != "no")) return c.Say("Usage: vote yes/no");
    if (c.S.Game._voteCmd.empty()) return c.Say("No voting in progress");
    if (StockMPRules* r = Rules(c)) r->PlayerVoteRequest(OwnID(c.S), *v == "yes" ? 1 : 0);
}

void Cmd_NETSTATS(CConsole& c, ConsoleArgs a) {
    if (!IsMultiplayer(c.S)) return c.Say(kNotInSingle);
    NET& net = *c.S.E.net;
    if (!net.IsNewNetcode()) {
        const std::string* w = Arg(a, 0);
        // The second argument chooses the span, as the help below says: true for the last 5
        // seconds, false for the whole connection.
        if (!w) return c.Say(net.GetClientStats(255, true));
        if (*w == "overall") return c.Say(net.GetClientStats(255, false));
        if (*w == "help") {
            for (const char* line :
                 {"Usage:", " netstats         - to get stats for last 5 seconds",
                  " netstats overall - to get stats for the whole connection", " netstats help    - for this message"})
                c.Say(line);
        }
        // With the old netcode any other word ends here without a message, so "netstats 1" prints
        // nothing.
        return;
    }
    const auto n = Number(a, 0);
    // With the newer netcode the argument switches a display on or off instead of printing
    // figures, so it is required.
    if (!n || (*n != 0 && *n != 1)) return c.Say("Params are 0 or 1");
    net.SetStatsShow(*n == 1);
}

void Cmd_NETSTATSAVGFROM(CConsole& c, ConsoleArgs a) {
    if (!NetcodeAllowed(c)) return;
    const auto n = Number(a, 0);
    if (!n) return c.Say("Usage: netstatsavgfrom (1-1023)");
    c.S.E.net->SetStatsNrToAvg(*n);
}

void Cmd_NETSTATSUPDATEDELAY(CConsole& c, ConsoleArgs a) {
    if (!NetcodeAllowed(c)) return;
    const auto n = Number(a, 0);
    if (!n) {
        c.Say("Usage: netstatsupdatedelay (1-65535)");
        return c.Say("    ( the value to set is in miliseconds)");
    }
    c.S.E.net->SetStatsUpdateDelay(*n);
}

void Cmd_SERVERFRAMERATE(CConsole& c, ConsoleArgs a) {
    if (!NetcodeAllowed(c)) return;
    const auto n = Number(a, 0);
    if (!n) {
        c.Say("Usage: serverframerate (1-1000)");
        return c.Say("    ( the value to set is in frames per second)");
    }
    c.S.E.net->SetServerFramerate(*n);
}

void Cmd_CLIENTBANDWIDTH(CConsole& c, ConsoleArgs a) {
    if (!NetcodeAllowed(c)) return;
    const auto n = Number(a, 0);
    if (!n) {
        c.Say("Usage: clientbandwidth <bytes-per-second>");
        c.Say("    ( sets upstream bandwidth limiter )");
        // The only one of these netcode settings that shows its present value when called without
        // a number.
        return c.Say("Current value: " + Shown(c.S.E.net->GetClientBandwidth()));
    }
    c.S.E.net->SetClientBandwidth(*n);
}

void Cmd_ENEMYINTERPOLATION(CConsole& c, ConsoleArgs a) {
    if (!NetcodeAllowed(c)) return;
    const auto n = Number(a, 0);
    if (!n || (*n != 0 && *n != 1)) {
        c.Say("Usage: enemyinterpolation 0/1");
        return c.Say("    ( interpolates between last two enemy positions )");
    }
    // Stored and applied together: Cfg keeps the choice, the network layer uses it from now on.
    c.S.Cfg.Set("NetcodeEnemyPredictionInterpolation", *n == 1);
    c.S.E.net->SetEnemyPredictionInterpolation(*n == 1);
}

void Cmd_CONNECT(CConsole& c, ConsoleArgs a) {
    if (!Arg(a, 0)) return c.Say("connect ip:port");
    std::string host = a[0];
    // Used when the text names no port. A colon at either end does not split it, so "host:" is
    // passed on whole with this port.
    int port = 3455;
    // host:port with both parts present splits at the last colon; a port that is no port number
    // (99999, -1, b) is refused rather than wrapped into another port.
    if (const std::size_t colon = host.rfind(':'); colon != std::string::npos && colon > 0 && colon + 1 < host.size()) {
        const std::string portText = host.substr(colon + 1);
        // Number reads from an argument list, so the port text is wrapped in a list of one.
        const std::vector<std::string> one{portText};
        const auto n = Number(one, 0);
        // The digits-only test after these is needed because Number also reads forms such as
        // "1e3", which would otherwise pass as port 1000.
        if (!n || *n < 1 || *n > 65535 || *n != static_cast<int>(*n) ||
            portText.find_first_not_of("0123456789") != std::string::npos) {
            c.Say("the port of " + host + " is no port number (1 to 65535)");
            return c.Say("connect ip:port");
        }
        port = static_cast<int>(*n);
        // Cut only after the port was accepted, since the refusal prints the full text:
        // "myhost:4000" leaves "myhost" and port 4000.
        host.resize(colon);
    }
    c.S.E.gmenu->Activate(false);
    // Cmd_RECONNECT passes named values in the same places: here the password is empty, the speed
    // 1, the game public and the player no spectator.
    c.S.E.gmenu->JoinServer(c.S.Cfg.Get("PlayerName").IsString() ? c.S.Cfg.Get("PlayerName").AsString() : "", "", 1,
                            host, port, true, false, c.S.GV_VERSION);
    c.S.E.console->Activate(false, 0);
}

void Cmd_DISCONNECT(CConsole& c, ConsoleArgs) {
    Session& S = c.S;
    // Servers are turned away as well as single games; only a client has a connection to leave.
    if (S.Game.GMode != GModes::MultiplayerClient)
        return c.Say("Command not available in Single Player or Server mode");
    // The connection is closed before the level is replaced by the empty "NoName" one, and the
    // progress flags are cleared before the menu appears.
    S.E.net->Disconnect();
    S.Game.NewLevel("NoName", "", "", 0.3);
    S.E.log->Record("WORLD.Release", {});
    S.Game.GameInProgress = false;
    S.Game.LevelStarted = false;
    S.E.gmenu->ShowMenu();
    if (S.GrimMenu) S.GrimMenu->BackToLastScreen();
}

void Cmd_RECONNECT(CConsole& c, ConsoleArgs) {
    if (!IsMultiplayer(c.S)) return c.Say(kNotInSingle);
    CGrimMenu* m = c.S.GrimMenu.get();
    // The menu remembers the last server; with no host stored there is nothing to return to, and
    // the command ends silently.
    if (!m || m->host.empty()) return;
    c.S.E.gmenu->Activate(false);
    // A false result means the join failed, and the menu then shows the reason with a way back to
    // the last screen.
    if (!c.S.E.gmenu->JoinServer(m->playerName, m->passwd, static_cast<int>(m->speed), m->host, m->port, m->isPublic,
                                 m->spectator.value_or(false), c.S.GV_VERSION))
        m->ShowInfo("Cannot connect to server " + m->host, "GrimMenu:BackToLastScreen()");
}

// The non-final commands: nothing in this build.
void Cmd_SERVER(CConsole&, ConsoleArgs) {}
void Cmd_CONNECTGVTV(CConsole&, ConsoleArgs) {}

}  // namespace grim::console

namespace grim {

// Sorts the word into one of four groups, each with its own rule for the parameter. The lists hold
// lower-case words and are compared exactly, and a command missing from all of them cannot be
// voted on, even if the registry knows it.
bool CConsole::CheckVotingParams(const std::string& word, const std::string& param) {
    constexpr std::string_view kNumeric[] = {"timelimit", "fraglimit",    "maxplayers",        "maxspectators",
                                             "bankickid", "kickid",       "weaponrespawntime", "capturelimit",
                                             "lmslives",  "startupweapon"};
    constexpr std::string_view kAny[] = {"kick", "gamemode", "bankick", "reloadmap"};
    constexpr std::string_view kSwitches[] = {"powerupdrop",       "powerups",         "weaponsstay",   "teamdamage",
                                              "allowbunnyhopping", "allowbrightskins", "allowforwardrj"};
    const auto in = [&](auto& list) { return std::find(std::begin(list), std::end(list), word) != std::end(list); };
    // The whole parameter is one argument here, so "15 20" is no number and is refused, though
    // each half would be one.
    const std::vector<std::string> args{param};
    // Returned directly because CheckMapName prints its own reason; falling through would add a
    // second message.
    if (word == "map") return console::CheckMapName(*this, param);
    // These take any text, an empty one included: a name that fits no player is not noticed until
    // the command runs.
    if (in(kAny)) return true;
    if (in(kNumeric)) {
        if (console::Number(args, 0)) return true;
    } else if (in(kSwitches)) {
        // "teamdamage 1" passes, while 2 or a missing value falls through to the message at the
        // end, which the numeric group shares.
        const auto n = console::Number(args, 0);
        if (n && (*n == 0 || *n == 1)) return true;
    } else {
        Say("Command '" + word + "' cannot be used for voting");
        return false;
    }
    Say("Wrong params for " + word);
    return false;
}

}  // namespace grim
