// The host program's steps: frames, input, console lines, calls, prints and expectations.
#include "HostScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "GraveDummy.h"
#include "HUD/Levels.h"
#include "HUD/MagicCards.h"
#include "HostMatch.h"
#include "HostMonsters.h"
#include "HostPaths.h"
#include "HostPlay.h"
#include "Main/Cfg.h"
#include "Main/Definitions.h"
#include "MainJob.h"
#include "ScriptText.h"
#include "port/Loader.h"
#include "port/PortMenu.h"
#include "stock/DataFiles.h"

namespace grim::host {

namespace {

// Splits a step's arguments into words. NextWord takes each word off the front of `rest`, so the
// loop ends at the first empty word, and a blank argument line gives an empty list. The words are
// copied into strings, so they stay valid when the line they came from is gone.
std::vector<std::string> Words(std::string_view rest) {
    std::vector<std::string> words;
    for (std::string_view w = NextWord(rest); !w.empty(); w = NextWord(rest)) words.emplace_back(w);
    return words;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Folds the letters a to z alone and leaves other bytes as they are, whatever the locale. Key uses
// it to look up a bind, because the bind table is searched by the upper-case short name of the
// key.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Refills the save list shown, sorted by a column when one is named.
std::optional<std::string> ReloadSaves(Session& s, const std::vector<std::string>& a) {
    // LIST is required and the sort column optional. The column's text is not checked here but
    // handed to the menu as typed; without one the menu gets nullopt, which differs from an empty
    // name.
    if (a.empty() || a.size() > 2) return "usage: call GrimMenu:ReloadSaveGameList LIST [date|level|time|diff]";
    if (!s.GrimMenu) return "the menu is not loaded";
    s.GrimMenu->ReloadSaveGameList(a[0], a.size() > 1 ? std::optional(a[1]) : std::nullopt);
    return std::nullopt;
}

// Adds the server selected in the list to the favourites; with an address and a port, that
// server is selected first, as the player's click does.
std::optional<std::string> AddFavourite(Session& s, headless::HeadlessMenus& menus, const std::vector<std::string>& a) {
    double port = 0;
    if (a.size() == 2) {
        // The port is read as a double and then tested, so 80 passes while 80.5 fails the floor
        // comparison and 70000 fails the range. The tests run from left to right, so `port` is
        // compared only after it has been parsed, and the cast to int below cannot overflow.
        if (!ParseFinite(a[1], port) || port != std::floor(port) || port < 0 || port > 65535)
            return "a port is a whole number from 0 to 65535, not " + a[1];
        menus.SelectServer(a[0], static_cast<int>(port));
    } else if (!a.empty()) {
        return "usage: call GrimMenu:AddServerToFavorites [IP PORT]";
    }
    if (!s.GrimMenu) return "the menu is not loaded";
    s.GrimMenu->AddServerToFavorites();
    return std::nullopt;
}

// A failure of the network game as the engine reports it: its kind (0 information,
// 1 disconnected, 2 bad password) and its text, double quotes taken off.
std::optional<std::string> ReportNetworkError(headless::HeadlessMenus& menus, const std::vector<std::string>& a) {
    double kind = 0;
    // The kind must be one whole number that fits a byte. The text after it may be empty; only a
    // missing or bad kind is refused.
    if (a.empty() || !ParseFinite(a[0], kind) || kind != std::floor(kind) || kind < 0 || kind > 255)
        return "usage: call GrimMenu_MultiplayerErrorCallback KIND TEXT (KIND a whole number from 0 to 255)";
    std::string text;
    // The words are joined again with one blank between them, so a run of blanks in the script
    // line reaches the game as a single blank.
    for (std::size_t i = 1; i < a.size(); ++i) text += (text.empty() ? "" : " ") + a[i];
    // Quotes come off only as a pair. The length test keeps a text that is a lone quote from being
    // counted as both its opening and its closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    menus.ReportMultiplayerError(static_cast<int>(kind), text);
    return std::nullopt;
}

// Loads a level as the engine does, reporting the game's refusal (its message is on the console).
std::optional<std::string> LoadLevel(Host& h, const std::string& level) {
    // A true result from the game's LoadLevel means refusal here, the reverse of what the name
    // suggests. Callers get the usual form: nullopt for success, otherwise the reason.
    if (h.S().Game.LoadLevel(level)) return "the game refused to load level " + level;
    return std::nullopt;
}

// Whether a level of that name is in the data folder: a plain folder name with its level file.
bool IsLevel(const Session& S, const std::string& name) {
    // The name goes into a path twice, as folder and as file, so it must be a single path part
    // before the disk is asked. For example, C1L1 is looked up as ../Data/Levels/C1L1/C1L1.CLevel.
    // The dot is refused by itself because it would name the Levels folder rather than a level in
    // it.
    return !name.empty() && IsSafePathPart(name) && name != "." &&
           S.E.fs->Exists("../Data/Levels/" + name + "/" + name + ".CLevel");
}

// The level in play, or nothing when the level object names none of the data folder's levels.
std::string PlayedLevel(const Session& S) {
    // The name is checked against the data folder before it is used, because RunFrames writes it
    // into a recording and PlayDemo refuses a demo whose level fails the same check. An empty
    // result means that there is nothing to name yet.
    const std::string name = Game_DemoGetMapName(S);
    return IsLevel(S, name) ? name : std::string();
}

// A message shown on a line of its own: a line break that ends it already is not doubled.
std::string_view OneLine(std::string_view m) {
    // One line break is taken off, since the caller adds its own. A message ending in two breaks
    // still shows one blank line. The result is a view into the caller's text and must be used
    // while that text lives.
    if (!m.empty() && m.back() == '\n') m.remove_suffix(1);
    return m;
}

}  // namespace

// Sets up the engine before the session, because booting the session already uses it: the message
// callbacks, server mode, screen size and build kind are in place when BootSession runs. The
// callbacks capture `this`, so the Host must stay at its address for as long as the engine may
// call them.
Host::Host(const Options& opt, std::ostream& out, std::ostream& err)
    : opt_(opt), out_(out), err_(err), engine_(opt.dataDir, opt.homeDir) {
    engine_.onConsoleMessage = [this](const std::string& m) { out_ << "console: " << OneLine(m) << "\n"; };
    engine_.onLog = [this](const std::string& m) { out_ << "log: " << OneLine(ShowPaths(m)) << "\n"; };
    engine_.Files().RemoveLeftovers();
    if (opt.mode == "dedicated") engine_.SetDedicatedServer(true);
    engine_.SetScreenSize(opt.screenW, opt.screenH);
    // The bundled data carries no pictures: every picture of the HUD has one size.
    engine_.Hud().SetDefaultTextureSize(64, 64);
    // The engine keeps a developer log only when it is no final build.
    if (opt.developerLog) engine_.SetFinalBuild(false);
    session_ = std::make_unique<Session>(engine_.engine(), opt.seed);
    // The observer is attached before BootSession, so the counters are already in place for what
    // happens while booting.
    session_->Observer = &counters_;
    // A mode without a code leaves GMode as the session set it.
    if (auto mode = ModeCode(opt.mode)) session_->Game.GMode = *mode;
    BootSession(*session_, opt);
}

// Turns the engine's relative data paths into the folder given by the user. With the data folder
// /games/data/ the text "no ../Data/Maps/a.mpk" becomes "no /games/data/Maps/a.mpk". Trailing
// slashes are cut first because one is added at each replacement, and with no data folder the text
// is returned unchanged.
std::string Host::ShowPaths(const std::string& text) const {
    std::string folder = opt_.dataDir;
    if (folder.empty()) return text;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view at = std::string_view(text).substr(i);
        // Just these two spellings are replaced. Both are 8 characters long, which is the distance
        // skipped below; a further spelling of another length would need its own skip.
        if (at.starts_with("../Data/") || at.starts_with("../data/")) {
            out += folder + "/";
            i += 8;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string Host::Where() const {
    const std::string line = std::string(playingDemo_ ? "step " : "line ") + std::to_string(lineNumber_);
    return source_.empty() ? line : source_ + ", " + line;
}

// Prints the developer lines added since the last call. `devShown_` is the index of the first line
// not yet shown, so calling this after each frame and again after each step repeats nothing.
void Host::ShowDeveloperLog() {
    const auto& lines = engine_.Editor().Output();
    // The output can be shorter than at the last call. Without this the index would stay past the
    // end, and new lines would go unshown until their number caught up with it.
    if (devShown_ > lines.size()) devShown_ = lines.size();
    // With the log off the index still moves to the end, so the lines passed over count as shown.
    if (!opt_.developerLog) {
        devShown_ = lines.size();
        return;
    }
    for (; devShown_ < lines.size(); ++devShown_) out_ << "dev: " << OneLine(Visible(lines[devShown_])) << "\n";
}

// UI actions and game actions go to the engine through separate calls, so the code alone does not
// identify an action; the `ui` flag must go with it.
void Host::SetAction(const KeyAction& a, bool down) {
    if (a.ui) {
        down ? engine_.PressUIAction(a.code) : engine_.ReleaseUIAction(a.code);
    } else {
        down ? engine_.PressAction(a.code) : engine_.ReleaseAction(a.code);
    }
}

// Runs n frames of `delta` seconds each. Within a pass the order matters: the screenshot is asked
// for before the frame, the recording takes its players after it, and the keys of a `key` step are
// let go last, so that they are down for one whole frame. With n of 0 nothing runs and such keys
// stay down until a later step runs a frame.
void Host::RunFrames(int n, double delta) {
    headless::HeadlessDemo& demo = engine_.Demo();
    for (int i = 0; i < n; ++i) {
        // The request goes out before the first frame that starts at or after the time asked for.
        // With frames of 0.5 s and a time of 2, `planSeconds_` is 2 after four frames, so the
        // fifth is the one. `screenshotAt` can be read without a test because RunMainJob sets
        // `screenshotDue_` only when it holds a value.
        if (screenshotDue_ && planSeconds_ >= *opt_.screenshotAt) {
            screenshotDue_ = false;
            engine_.Input().TakeScreenshot();
        }
        engine_.RunFrame(*session_, delta);
        // Adds up the game time that was simulated, not the time on the clock, so the moment of
        // the screenshot does not depend on how fast the machine is.
        planSeconds_ += delta;
        // The engine's demo recorder asks the layer for the players of the frame.
        if (demo.IsRecording()) {
            // Tried at each frame until a level is in play, and then kept: a level loaded later
            // does not rename the demo. If it is still empty at the end, FinishRecording refuses
            // to write the demo.
            if (demo.Recorded().level.empty()) demo.NameLevel(PlayedLevel(*session_));
            // The players must be recorded before EndFrame, which closes the frame with its time.
            // PlayDemo keeps the same order when it samples the players for its comparison.
            session_->Game.RecordPlayers();
            demo.EndFrame(delta);
        }
        if (opt_.developerLog) ShowDeveloperLog();
        ++framesRun_;
        if (!engine_.Hud().DrawCalls().empty()) ++framesDrawn_;
        for (int code : keysToRelease_) engine_.ReleaseKey(code);
        keysToRelease_.clear();
        // An action that a `press` step holds stays down, even if a `key` step pressed the same
        // action as well. It goes up when a `release` step says so.
        for (const KeyAction& a : actionsToRelease_)
            if (std::find(held_.begin(), held_.end(), a) == held_.end()) SetAction(a, false);
        actionsToRelease_.clear();
    }
}

namespace {

std::optional<std::string> PortApply(Host& h, const std::vector<std::string>& a) {
    if (!a.empty()) return "usage: call PortMenu:Apply";
    if (!h.S().PortMenu) return "the port layer is not installed (--port)";
    h.S().PortMenu->Apply();
    return std::nullopt;
}

// Both arguments stay optional up to the port host: an absent value is passed as nullopt and not
// as 0, so "false", which becomes 0, can be told from no argument at all.
std::optional<std::string> PortSync(Host& h, const std::vector<std::string>& a) {
    const std::string usage = "usage: call PortMenu:Sync [true|false|N [RATE]]";
    if (a.size() > 2) return usage;
    if (!h.S().PortMenu) return "the port layer is not installed (--port)";
    std::optional<double> touch, rate;
    double n = 0;
    if (!a.empty()) {
        if (a[0] == "true" || a[0] == "false") {
            touch = a[0] == "true" ? 1 : 0;
        } else if (ParseFinite(a[0], n)) {
            touch = n;
        } else {
            return usage;
        }
    }
    if (a.size() == 2) {
        if (!ParseFinite(a[1], n)) return "PortMenu:Sync takes a finite display rate, not " + Visible(a[1]);
        rate = n;
    }
    // The call is made only after both arguments have been read, so a bad rate does not leave the
    // touch setting changed.
    h.Engine().PortHost().CallSync(touch, rate);
    return std::nullopt;
}

}  // namespace

// Holds the table behind `call`: each entry has the name typed in a script, its usage and the
// function that runs it, which returns nullopt or the reason for failing. To add an operation, add
// an entry here; Call finds it and lists it in its message for unknown names. The span points to a
// static array, so it stays valid after the return.
std::span<const Host::Operation> Host::Operations() {
    using Args = std::vector<std::string>;
    // Wraps a function that takes no arguments. Words typed after the name are ignored rather than
    // refused, so "call Game:Update now" runs like "call Game:Update". The inner lambda copies the
    // function pointer, because the table outlives these local helpers.
    const auto none = [](void (*run)(Host&)) {
        return [run](Host& h, const Args&) -> std::optional<std::string> {
            run(h);
            return std::nullopt;
        };
    };
    // An operation of one argument, true or false.
    const auto flag = [](const char* name, void (*run)(Host&, bool)) {
        // Just the exact words true and false pass; 1, 0 or True give the usage. `name` is held as
        // a plain pointer, so it must be a string literal or other text that lives as long as the
        // table.
        return [name, run](Host& h, const Args& a) -> std::optional<std::string> {
            if (a.size() != 1 || (a[0] != "true" && a[0] != "false"))
                return std::string("usage: call ") + name + " true|false";
            run(h, a[0] == "true");
            return std::nullopt;
        };
    };
    static const Operation ops[] = {
        {"Game:LoadLevel", "NAME",
         [](Host& h, const Args& a) -> std::optional<std::string> {
             if (a.size() != 1) return "usage: call Game:LoadLevel NAME";
             return LoadLevel(h, a[0]);
         }},
        // On a listen server the start of play brings in the server's own player, as the engine
        // joins its local client.
        {"Game:OnPlay", "true|false",
         flag("Game:OnPlay",
              [](Host& h, bool on) {
                  h.S().Game.OnPlay(on);
                  // The result is not looked at: MakeServerPlayer does nothing when there is
                  // already a player or no level, so starting play twice adds no second player.
                  if (h.opt_.mode == "server") h.MakeServerPlayer();
              })},
        {"Game:Clear", "", none([](Host& h) { h.S().Game.Clear(); })},
        // The level's card status, printed as the call's result: nil for a level that does not
        // judge its card.
        {"Lev:GetCardStatus", "",
         [](Host& h, const Args& a) -> std::optional<std::string> {
             if (!a.empty()) return "usage: call Lev:GetCardStatus";
             if (!h.S().Lev) return "there is no level object";
             // A status of 0 is still a value and prints as a number; nil appears only when the
             // optional is empty.
             const std::optional<int> status = h.S().Lev->CardStatus();
             h.out_ << "Lev:GetCardStatus = " << (status ? FormatNumber(*status) : "nil") << "\n";
             return std::nullopt;
         }},
        {"Monster:AttackDummy", "ACTOR",
         [](Host& h, const Args& a) -> std::optional<std::string> {
             if (a.size() != 1) return "usage: call Monster:AttackDummy ACTOR";
             return SetMonsterOnDummy(h.S(), a[0]);
         }},
        {"Game:Close", "", none([](Host& h) { h.S().Game.Close(); })},
        {"Game:Update", "", none([](Host& h) { h.S().Game.Update(); })},
        {"Game:Print", "TEXT",
         [](Host& h, const Args& a) -> std::optional<std::string> {
             std::string text;
             for (const auto& w : a) text += (text.empty() ? "" : " ") + w;
             h.S().Game.Print(text);
             return std::nullopt;
         }},
        {"GrimMenu:ActivateScreen", "SCREEN",
         [](Host& h, const Args& a) -> std::optional<std::string> {
             if (a.size() != 1) return "usage: call GrimMenu:ActivateScreen SCREEN";
             if (!h.S().GrimMenu) return "the menu is not loaded";
             MenuScreenRef screen = h.S().GrimMenu->FindScreen(a[0]);
             if (!screen) return "no menu screen " + a[0];
             h.S().GrimMenu->ActivateScreen(screen);
             return std::nullopt;
         }},
        {"GrimMenu:LoadLevel", "NAME",
         [](Host& h, const Args& a) -> std::optional<std::string> {
             if (a.size() != 1) return "usage: call GrimMenu:LoadLevel NAME";
             if (!h.S().GrimMenu) return "the menu is not loaded";
             if (!h.S().Lev) return "there is no level object for the menu to name the level in";
             // Remembers how many messages were posted before the menu acts, so that the loop
             // answers just the ones this call causes and not an older reload message again.
             const std::size_t before = h.Engine().PostedMessages().size();
             h.S().GrimMenu->LoadLevel(a[0]);
             // The engine answers the menu's reload message (1, 0) by loading the level that the
             // level object names and starting play on it.
             for (std::size_t i = before; i < h.Engine().PostedMessages().size(); ++i) {
                 // The list is read anew by index on each pass, and its size too, because loading
                 // a level may post further messages. The level object is tested each time for the
                 // same reason: the load of an earlier pass can have replaced or removed it.
                 if (h.Engine().PostedMessages()[i] != std::pair<int, int>{1, 0} || !h.S().Lev) continue;
                 const std::string level = h.S().Lev->_Name;  // the load replaces the level object
                 // A refused load ends the call before OnPlay, so play is not started on a level
                 // that did not load.
                 if (auto refused = LoadLevel(h, level)) return refused;
                 h.S().Game.OnPlay(true);
             }
             return std::nullopt;
         }},
        {"Game:UpdateLevelStats", "", none([](Host& h) { h.S().Game.UpdateLevelStats(); })},
        {"Game:ClearLevelsStats", "true|false",
         flag("Game:ClearLevelsStats", [](Host& h, bool all) { h.S().Game.ClearLevelsStats(all); })},
        {"Game:Pause", "true|false", flag("Game:Pause", [](Host& h, bool p) { h.S().Game.Pause(p); })},
        {"Game:SwitchPlayerToPhysics", "", none([](Host& h) { h.S().Game.SwitchPlayerToPhysics(); })},
        {"Cfg:Load", "", none([](Host& h) { h.S().Cfg.Load(); })},
        // The port layer, once --port installed it: Apply as the screens run it, and the host's
        // Sync with its touch visibility (true, false or a number) and display rate, each optional.
        {"PortMenu:Apply", "", [](Host& h, const Args& a) { return PortApply(h, a); }},
        {"PortMenu:Sync", "[TOUCH [RATE]]", [](Host& h, const Args& a) { return PortSync(h, a); }},
        {"Cfg:Save", "", none([](Host& h) { h.S().Cfg.Save(); })},
        {"Hud:LoadData", "", none([](Host& h) { h.S().Hud.LoadData(); })},
        {"Hud:Clear", "", none([](Host& h) { h.S().Hud.Clear(); })},
        // A damage call on a registered object (or on "Player"), as a weapon's hit makes it: dealt
        // by the local player when there is one and the target is another object.
        {"Object:OnDamage", "NAME AMOUNT [TYPE]",
         [](Host& h, const Args& a) -> std::optional<std::string> {
             double amount = 0;
             if (a.size() != 2 && a.size() != 3) return "usage: call Object:OnDamage NAME AMOUNT [TYPE]";
             // The attack type by its name in AttackTypes ("Bubble", "Shotgun"); none by default.
             std::optional<int> type;
             if (a.size() == 3) {
                 // An unknown type is an error rather than a hit without a type, so a misspelt
                 // name does not pass as a different kind of damage.
                 type = FindAttackType(a[2]);
                 if (!type) return "no attack type " + a[2];
             }
             // A hit deals damage; a negative amount would heal through the damage rules.
             if (!ParseFinite(a[1], amount) || amount < 0) return "a damage is a finite number, 0 or more, not " + a[1];
             CObject* player = h.S().Player.get();
             // The word Player stands for the local player and is not looked up among the
             // registered objects. Without a local player it gives a null target, which the next
             // line reports.
             CObject* target = a[0] == "Player" ? player : h.S().GObjects.Find(a[0]);
             if (!target) return "no object " + a[0];
             if (!target->TakesDamage()) return a[0] + " takes no damage";
             DamageCall hit;
             hit.damage = amount;
             // Damage to the player has no attacker, so it does not count as dealt by the player's
             // own hand. With no local player the attacker is null as well.
             hit.attacker = target == player ? nullptr : player;
             hit.attackType = type;
             target->OnDamage(hit);
             return std::nullopt;
         }},
        {"Game:SelectCard", "INDEX",
         [](Host& h, const Args& a) -> std::
                                        optional<std::string> {
                                            double n = 0;
                                            // The index must be checked in full before the cast
                                            // below, since it goes straight into the card lists: 1
                                            // becomes element 0 and 34 becomes element 33.
                                            if (a.size() != 1 || !ParseFinite(a[0], n) || n != std::floor(n) || n < 1 ||
                                                n > 34)
                                                return "usage: call Game:SelectCard INDEX (a card index from 1 to 34)";
                                            // The card as won and placed on the board.
                                            const auto i = static_cast<std::size_t>(n) - 1;
                                            // Both lists are set, as one says that the card is
                                            // available and the other that it is selected. Because
                                            // `print` counts from 1, "call Game:SelectCard 3"
                                            // shows up in Game.CardsAvailable.3 and
                                            // Game.CardsSelected.3.
                                            h.S().Game.CardsAvailable[i] = h.S().Game.CardsSelected[i] = true;
                                            return std::nullopt;
                                        }},
        {"CActor:WalkTo", "NAME X Y Z [run]", [](Host& h, const Args& a) { return WalkActorTo(h.S(), a); }},
        {"CPlayer:TakeWeapon", "SLOT", [](Host& h, const Args& a) { return PlayerTakesWeapon(h.S(), a); }},
        {"CPlayer:GiveAmmo", "KIND N", [](Host& h, const Args& a) { return PlayerGetsAmmo(h.S(), a); }},
        {"CPlayer:AimAt", "NAME", [](Host& h, const Args& a) { return PlayerAimsAt(h.S(), a); }},
        {"Monster:Spawn", "TEMPLATE NAME DISTANCE", [](Host& h, const Args& a) { return SpawnMonster(h.S(), a); }},
        {"Monster:Strike", "ACTOR", [](Host& h, const Args& a) { return MonsterStrike(h.S(), a); }},
        {"Monster:HitHeld", "ACTOR DAMAGE", [](Host& h, const Args& a) { return HitHeld(h.S(), a); }},
        {"GrimMenu:ReloadSaveGameList", "LIST [date|level|time|diff]",
         [](Host& h, const Args& a) -> std::optional<std::string> { return ReloadSaves(h.S(), a); }},
        // With an address and a port, the server is first selected in the list, as a click does.
        {"GrimMenu:AddServerToFavorites", "[IP PORT]",
         [](Host& h,
            const Args& a) -> std::optional<std::string> { return AddFavourite(h.S(), h.Engine().Menus(), a); }},
        // As the engine reports a failure of the network game.
        {"GrimMenu_MultiplayerErrorCallback", "KIND TEXT",
         [](Host& h,
            const Args& a) -> std::optional<std::string> { return ReportNetworkError(h.Engine().Menus(), a); }},
        {"Levels_FillMap", "", none([](Host& h) { Levels_FillMap(h.S()); })},
        {"MagicBoard:Setup", "", none([](Host& h) { MagicBoard_Setup(h.S()); })},
        {"MagicBoard_UpdateCardsStatus", "", none([](Host& h) { MagicBoard_UpdateCardsStatus(h.S()); })},
        // The campaign choice as its buttons make it: the step (1 or 2) and the campaign flag.
        {"GrimMenu:SignAPact", "STEP true|false",
         [](Host& h, const Args& a) -> std::
                                        optional<std::string> {
                                            // Both words are compared as text before anything is
                                            // converted, so the two conversions further down can
                                            // treat whatever is not "1" as 2 and whatever is not
                                            // "true" as false.
                                            if (a.size() != 2 || (a[0] != "1" && a[0] != "2") ||
                                                (a[1] != "true" && a[1] != "false"))
                                                return "usage: call GrimMenu:SignAPact 1|2 true|false";
                                            if (!h.S().GrimMenu) return "the menu is not loaded";
                                            h.S().GrimMenu->SignAPact(a[0] == "1" ? 1 : 2, a[1] == "true");
                                            return std::nullopt;
                                        }},
        // The console's Tab key with the edit line's text, and a quick message's key (slot from 1).
        {"Hud_OnConsoleTab", "TEXT",
         [](Host& h, const Args& a) -> std::
                                        optional<std::string> {
                                            std::string text;
                                            for (const std::string& w : a) text += (text.empty() ? "" : " ") + w;
                                            Hud_OnConsoleTab(h.S(), text);
                                            return std::nullopt;
                                        }},
        {"Hud_OnSayTo", "N",
         [](Host& h, const Args& a) -> std::
                                        optional<std::string> {
                                            int n = 0;
                                            // With any number of words but one, a ready-made error
                                            // stands in for the parse, so a[0] is not read from an
                                            // empty list. The end pointer must reach the end of
                                            // the word, so "5x" and "5.0" are refused although
                                            // both start with a number.
                                            const auto [p, ec] =
                                                a.size() == 1
                                                    ? std::from_chars(a[0].data(), a[0].data() + a[0].size(), n)
                                                    : std::from_chars_result{nullptr, std::errc::invalid_argument};
                                            if (ec != std::errc() || p != a[0].data() + a[0].size() || n < 1 ||
                                                n > 1000)
                                                return "usage: call Hud_OnSayTo N (a quick-message slot, 1 to 1000)";
                                            Hud_OnSayTo(h.S(), n);
                                            return std::nullopt;
                                        }},
    };
    return ops;
}

// Holds the table of script steps: the first word of a line, the usage and the method that takes
// the rest of the line. RunLine searches it and builds its list of known steps from it. A new step
// that changes the game must also be considered in RunLine's rules for demos and recordings, which
// name steps by their words.
std::span<const Host::Step> Host::Steps() {
    static constexpr Step steps[] = {
        {"frames", "frames N [DELTA]", &Host::Frames},
        {"seconds", "seconds S", &Host::Seconds},
        {"press", "press ACTION", &Host::Press},
        {"release", "release ACTION", &Host::Release},
        {"key", "key NAME", &Host::Key},
        {"console", "console LINE", &Host::Console},
        {"call", "call NAME [ARGS...]", &Host::Call},
        {"print", "print PATH", &Host::Print},
        {"expect", "expect PATH VALUE", &Host::Expect},
        {"event", "event KIND [ARGS...]", &Host::Event},
        {"menu", "menu accept|step|slide|type ITEM [VALUE]", &Host::Menu},
        {"draws", "draws", &Host::Draws},
    };
    return steps;
}

std::optional<std::string> Host::Frames(std::string_view args) {
    const auto w = Words(args);
    if (w.empty() || w.size() > 2) return "usage: frames N [DELTA]";
    // Without DELTA a frame lasts one tick of the chosen frame rate, for example 0.04 s at 25
    // frames a second.
    double n = 0, delta = 1.0 / opt_.fps;
    // The upper limit guards the run time and also keeps the cast to int within range. A count of
    // 0 is allowed and runs nothing.
    if (!ParseFinite(w[0], n) || n < 0 || n > kMaxFrames || n != std::floor(n))
        return "frames takes a whole count from 0 to 10000000, not " + w[0];
    if (w.size() == 2 && (!ParseFinite(w[1], delta) || delta < 0 || delta > kMaxFrameTime))
        return "a frame time is a number of seconds from 0 to 3600, not " + w[1];
    RunFrames(static_cast<int>(n), delta);
    return std::nullopt;
}

// Converts a time into whole frames of the normal length, so the time played can differ from the
// one asked for by up to half a frame.
std::optional<std::string> Host::Seconds(std::string_view args) {
    const auto w = Words(args);
    if (w.size() != 1) return "usage: seconds S";
    double s = 0;
    if (!ParseFinite(w[0], s) || s < 0) return "seconds takes a number of seconds, 0 or more, not " + w[0];
    // Halves round up here: at 25 frames a second, 0.5 s is 12.5 and runs 13 frames, while 0.01 s
    // is 0.25 and runs none.
    const double frames = std::round(s * opt_.fps);
    if (frames > kMaxFrames) return "seconds " + w[0] + " would run more than 10000000 frames";
    RunFrames(static_cast<int>(frames), 1.0 / opt_.fps);
    return std::nullopt;
}

std::optional<std::string> Host::Press(std::string_view args) {
    return Hold(args, true);
}
std::optional<std::string> Host::Release(std::string_view args) {
    return Hold(args, false);
}

// Does the work of both `press` and `release`. The action stays in the given state over the
// following frames until another step changes it, unlike a `key` step, which lasts one frame.
std::optional<std::string> Host::Hold(std::string_view args, bool down) {
    const auto w = Words(args);
    if (w.size() != 1) return std::string("usage: ") + (down ? "press" : "release") + " ACTION";
    const auto a = FindKeyAction(w[0]);
    if (!a) return "unknown action " + w[0] + " (actions: " + Joined(KeyActionNames()) + ")";
    SetAction(*a, down);
    // Taking the action out before adding it keeps it in the list at most once, so a single
    // `release` is enough after several presses. RunFrames reads this list to decide which actions
    // it must not let go.
    std::erase(held_, *a);
    if (down) held_.push_back(*a);
    return std::nullopt;
}

// What the engine does with a key that goes down: the key's own state for the frame, the actions
// that the key settings give it, and the console line that `bind` gave it.
std::optional<std::string> Host::Key(std::string_view args) {
    const auto w = Words(args);
    if (w.size() != 1) return "usage: key NAME";
    const auto key = FindEngineKey(engine_.Input(), w[0]);
    if (!key)
        return "unknown key " + w[0] + " (keys, named as bind names them: " + Joined(engine_.Input().ShortNames()) +
               ")";
    // A key may have no code. It then has no state of its own to set, but its actions and its
    // bound line still run.
    if (key->code) {
        engine_.PressKey(*key->code);
        keysToRelease_.push_back(*key->code);
    }
    // These actions go down now and are noted for RunFrames, which releases them after the next
    // frame unless a `press` step holds them.
    for (const KeyAction& a : ActionsOfKey(session_->Cfg, key->engName)) {
        SetAction(a, true);
        actionsToRelease_.push_back(a);
    }
    const auto& binds = engine_.KeyBinds();
    // The two tables name keys differently: the key settings above are searched by `engName`, the
    // binds by `shortName` in upper case.
    if (auto it = binds.find(Upper(key->shortName)); it != binds.end()) {
        const std::string line = it->second;  // the line may bind the key anew
        session_->Console.OnCommand(line);
    }
    return std::nullopt;
}

// The player's hand on the menu: accepting an item runs its action; stepping (1 forward, -1 back),
// sliding and typing change its value as the player would.
std::optional<std::string> Host::Menu(std::string_view args) {
    std::string_view rest = args;
    const std::string verb(NextWord(rest));
    const std::string item(NextWord(rest));
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // The value is the rest of the line rather than one word, so a typed text keeps the blanks
    // inside it. Quotes around it are taken off, which lets a text begin or end with blanks.
    std::string value(rest);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (item.empty()) return "usage: menu accept|step|slide|type ITEM [VALUE]";
    headless::HeadlessMenus& lib = engine_.Menus();
    if (!lib.Item(item)) return "the menu screen has no item " + item;
    // Reads the whole value as a number or gives nothing. The end pointer catches trailing text
    // such as "3x", and the finite test is needed because from_chars also reads words like inf and
    // nan.
    auto number = [&]() -> std::optional<double> {
        double v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (value.empty() || ec != std::errc() || p != value.data() + value.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    };
    bool done = false;
    if (verb == "accept") {
        if (!value.empty()) return "usage: menu accept ITEM";
        done = lib.Accept(item);
    } else if (verb == "step") {
        // A step without a value means one step forward. `slide` has no such default: its empty
        // value fails to read as a number and is reported.
        const auto n = value.empty() ? std::optional<double>(1) : number();
        if (!n || (*n != 1 && *n != -1)) return "menu step wants 1 or -1, not " + value;
        done = lib.Step(item, static_cast<int>(*n));
    } else if (verb == "slide") {
        const auto n = number();
        if (!n) return "menu slide wants a number, not " + value;
        done = lib.Slide(item, *n);
    } else if (verb == "type") {
        done = lib.Type(item, value);
    } else {
        return "unknown menu action " + verb + " (accept, step, slide, type)";
    }
    // The menu library answers false when the item cannot do what was asked, and that becomes a
    // failed step instead of passing unnoticed.
    if (!done) return "the menu item " + item + " does not take " + verb;
    return std::nullopt;
}

std::optional<std::string> Host::Console(std::string_view args) {
    // The console answers a line of no command itself ("Unknown command: ..."), or sends it as chat.
    session_->Console.OnCommand(std::string(args));
    return std::nullopt;
}

std::optional<std::string> Host::Call(std::string_view args) {
    auto w = Words(args);
    if (w.empty()) return "usage: call NAME [ARGS...]";
    // Names are compared exactly, including upper and lower case. The operation gets the words
    // after its name, so its a[0] is the first argument.
    for (const Operation& op : Operations()) {
        if (op.name != w[0]) continue;
        return op.run(*this, std::vector<std::string>(w.begin() + 1, w.end()));
    }
    std::string known;
    for (const Operation& op : Operations()) known += (known.empty() ? "" : ", ") + std::string(op.name);
    return "unknown operation " + w[0] + " (operations: " + known + ")";
}

// Shows one value. A path that cannot be read fails the step and so ends the script, while a
// declared field that holds nothing prints as nil.
std::optional<std::string> Host::Print(std::string_view args) {
    const std::string_view path = NextWord(args);
    if (path.empty() || !args.empty()) return "usage: print PATH";
    const PathValue v = ReadPath(*session_, path, engine_.CallLog().Lines());
    if (!v.error.empty()) return v.error;
    out_ << path << " = " << FormatValue(v.value) << "\n";
    if (v.fields) out_ << path << " has the fields " << (v.fields->empty() ? "(none)" : Joined(*v.fields)) << "\n";
    return std::nullopt;
}

std::optional<std::string> Host::Draws(std::string_view args) {
    if (!Words(args).empty()) return "usage: draws";
    for (const headless::DrawCall& d : engine_.Hud().DrawCalls()) out_ << FormatValue(DrawCallValue(d)) << "\n";
    return std::nullopt;
}

// Compares a value with the text that `print` would show for it. A mismatch is counted and
// reported, but the step itself succeeds, so one run can show several failed expectations; a path
// that cannot be read ends the script.
std::optional<std::string> Host::Expect(std::string_view args) {
    const std::string_view path = NextWord(args);
    const std::string_view want = args;  // the rest of the line, as print would show the value
    if (path.empty() || want.empty()) return "usage: expect PATH VALUE";
    const PathValue v = ReadPath(*session_, path, engine_.CallLog().Lines());
    if (!v.error.empty()) return v.error;
    const std::string got = FormatValue(v.value);
    // The comparison is between texts and not numbers, so the expected value must be written in
    // the form FormatValue gives it.
    if (got != want) {
        ++expectFailures_;
        err_ << "expect failed: " << path << " = " << got << " (expected " << want << ")";
        if (lineNumber_ > 0) err_ << " at " << Where();
        err_ << "\n";
    }
    return std::nullopt;
}

// An engine event, delivered at the next frame's physics step as the engine reports its own. An
// argument is a number, `-` for an absent one, `@NAME` for the entity of the registered object
// NAME (`@Player` is the local player's), or else a text (double quotes may hold blanks).
std::optional<std::string> Host::Event(std::string_view args) {
    // Every argument is read before the event is handed over, so a bad one leaves nothing
    // injected. The order of the tests decides what a word means: a dash first, then a number,
    // then an object, and text for the rest.
    const auto w = Words(args);
    constexpr std::size_t kMaxArgs = 16;
    if (w.empty()) return "usage: event KIND [ARGS...]";
    if (w.size() - 1 > kMaxArgs) return "an event has at most 16 arguments";
    std::vector<headless::InjectedArg> out;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& word = w[i];
        headless::InjectedArg a;
        double n = 0;
        // Nothing to do for a dash: the freshly made argument already stands for an absent one.
        if (word == "-") {
        } else if (ParseFinite(word, n)) {
            // A number comes before text, so an unquoted word that reads as a number is sent as a
            // number.
            a = {EventArg::Type::Number, n, {}};
        } else if (word.size() > 1 && word[0] == '@') {
            // The name is resolved now, when the step runs, and the event carries the entity's
            // number. A single @ with nothing after it is too short for this case and goes as
            // text.
            const std::string name = word.substr(1);
            const CObject* o =
                name == "Player" ? static_cast<const CObject*>(session_->Player.get()) : session_->GObjects.Find(name);
            if (!o || o->_Entity == NoEntity) return "no registered object with an entity named " + name;
            a = {EventArg::Type::Number, static_cast<double>(o->_Entity), {}};
        } else {
            std::string text = word;
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
            a = {EventArg::Type::Text, 0, std::move(text)};
        }
        out.push_back(std::move(a));
    }
    engine_.Events().Inject(w[0], std::move(out));
    return std::nullopt;
}

// Tells from the words alone whether a step needs a local player. RunLine asks this only while the
// main job's plan runs on a dedicated server, where such steps are skipped instead of failing.
bool Host::NeedsPlayer(std::string_view word, std::string_view args) {
    // A dedicated server has no keyboard or mouse of a player: input steps need one.
    if (word == "press" || word == "release" || word == "key") return true;
    const auto w = Words(args);
    if (word == "call" && !w.empty()) {
        if (w[0].starts_with("CPlayer:")) return true;
        // Damage to other objects still runs: "call Object:OnDamage Player 10" is skipped, while
        // the same call on a registered object is not.
        return w[0] == "Object:OnDamage" && w.size() > 1 && w[1] == "Player";
    }
    if (word == "event") return std::find(w.begin(), w.end(), "@Player") != w.end();
    return false;
}

// Runs one line of a script, a demo or the main job's start. It returns true for a blank line, a
// comment, a skipped step and a failed expectation, and false for an unknown or failed step, which
// makes the caller stop.
bool Host::RunLine(std::string_view raw) {
    const std::string_view line = Trim(StripComment(raw));
    if (line.empty()) return true;
    // `args` is shortened as words are taken from it, while `line` stays whole for the error
    // messages and the recording.
    std::string_view args = line;
    const std::string_view word = NextWord(args);
    // Returns false in every case, so that a caller can report and leave in one statement. The
    // position is left out when the line number is 0, as for the steps that RunMainJob runs
    // itself.
    auto fail = [&](const std::string& why) {
        err_ << "error: ";
        if (lineNumber_ > 0) err_ << Where() << ": ";
        err_ << Visible(why) << ": " << Visible(line) << "\n";
        return false;
    };
    if (skipPlayerSteps_ && NeedsPlayer(word, args)) {
        out_ << "grimvane: skipped at " << Where() << " (a dedicated server has no local player): " << Visible(line)
             << "\n";
        return true;
    }
    // A demo drives the game with the steps a recording holds, its frames come from its frame
    // lines, and it neither changes the user's settings nor runs console lines.
    const bool input = word == "press" || word == "release" || word == "key" || word == "call" || word == "event";
    // Since `call` is among the permitted steps, calls on Cfg need a test of their own; they would
    // load or save the user's settings.
    if (playingDemo_ && (!input || args.starts_with("Cfg:"))) return fail("a demo does not run this step");
    for (const Step& step : Steps()) {
        if (step.word != word) continue;
        if (auto why = (this->*step.run)(args)) return fail(*why);
        ShowDeveloperLog();
        // The steps that drive the game between frames go into a recording; prints and checks do not.
        const bool drives =
            word != "frames" && word != "seconds" && word != "print" && word != "expect" && word != "draws";
        // Reached only after the step has succeeded, so failed steps do not get into a recording.
        // A line that cannot be recorded does not stop the run; the flag makes FinishRecording
        // refuse to write the demo.
        if (drives && !engine_.Demo().RecordStep(line)) recordBroken_ = true;
        return true;
    }
    std::string known;
    for (const Step& step : Steps()) known += (known.empty() ? "" : ", ") + std::string(step.word);
    return fail("unknown step " + std::string(word) + " (steps: " + known + ")");
}

// Runs lines until the end or the first failure. The line number counts from 1, blank lines and
// comments included, so that it matches the script as an editor shows it, and goes back to 0 at
// the end.
bool Host::RunScript(std::istream& in) {
    if (session_->Inert) {
        err_ << "grimvane: the game did not start\n";
        return false;
    }
    lineNumber_ = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber_;
        if (!RunLine(line)) return false;
    }
    lineNumber_ = 0;
    // A read error ends the loop just as the end of the file does. Without this test a script cut
    // short by one would pass as complete.
    if (in.bad()) {
        err_ << "error: the script could not be read to its end\n";
        return false;
    }
    return true;
}

// The level is left empty because none need be loaded yet; RunFrames fills it in. Seed and mode
// are stored because PlayDemo needs the same ones to repeat the run.
void Host::RecordDemo(const std::string& name) {
    recordName_ = name;
    engine_.Demo().StartRecording("", opt_.seed, opt_.mode);
}

// Writes the demo if one was asked for; with no name there is nothing to do and that is a success.
// A broken step or a missing level is reported before any file is written, since such a demo could
// not be played back.
bool Host::FinishRecording() {
    if (recordName_.empty()) return true;
    headless::HeadlessDemo& demo = engine_.Demo();
    const std::string shown = "Demos/" + recordName_;
    if (recordBroken_) {
        err_ << "grimvane: the demo " << shown << " was not written: a step held control bytes, which a demo "
             << "line cannot hold\n";
        return false;
    }
    if (demo.Recorded().level.empty()) {
        err_ << "grimvane: the demo " << shown << " was not written: the run played no level, and a demo plays "
             << "on the level of its run\n";
        return false;
    }
    const auto path = headless::HeadlessDemo::PathOf(recordName_);
    // Asked before StopRecording, because afterwards the file exists in any case and the message
    // could not tell a replaced demo from a new one.
    const bool replaced = path && engine_.Files().Exists(*path);
    if (!demo.StopRecording(recordName_)) {
        err_ << "grimvane: the demo " << shown << " could not be written\n";
        return false;
    }
    out_ << "grimvane: demo recorded to " << shown << ", " << demo.Recorded().frames.size() << " frames on level "
         << demo.Recorded().level << (replaced ? "; it replaced the demo of that name recorded before" : "") << "\n";
    // Gives a warning and no failure: the file is written and the result stays true. The loop
    // stops at the first such step, as one is enough to prevent the playback.
    for (const headless::DemoStep& step : demo.Recorded().steps) {
        if (!step.line.starts_with("console") && !step.line.starts_with("call Cfg:")) continue;
        err_ << "grimvane: the demo holds a step that a playback does not run (" << step.line
             << "): it will not play back\n";
        break;
    }
    return true;
}

// Plays a recording by running its steps and frames again and comparing the players after each
// frame. The result says whether the demo could be played to its end; differing players are
// reported through `expectFailures_` instead.
bool Host::PlayDemo(const std::string& name) {
    if (session_->Inert) {
        err_ << "grimvane: the game did not start\n";
        return false;
    }
    headless::HeadlessDemo& demo = engine_.Demo();
    std::string error;
    if (!demo.StartPlayback(name, error)) {
        err_ << "grimvane: " << Visible(error) << "\n";
        return false;
    }
    // The demo is copied so that its frames and steps remain at hand after StopPlayback. From here
    // on this method drives the run itself, and `demo` serves to sample the players.
    const headless::Demo d = demo.Playing();
    demo.StopPlayback();
    if (!IsLevel(*session_, d.level)) {
        err_ << "grimvane: the demo's level " << Visible(d.level) << " is not in the data folder\n";
        return false;
    }
    if (d.mode != opt_.mode) {
        err_ << "grimvane: the demo was recorded in mode " << Visible(d.mode) << "; play it with --mode "
             << Visible(d.mode) << "\n";
        return false;
    }
    // The same run again: the seed of the recording, its steps before each frame, its frame times.
    session_->Rng.Seed(d.seed);
    source_ = "Demos/" + name;
    playingDemo_ = true;
    std::size_t differ = 0, step = 0;
    bool ok = true;
    for (std::size_t i = 0; ok && i < d.frames.size(); ++i) {
        // Runs the steps due before frame i. `step` is kept from frame to frame, so each step runs
        // once and in order: with steps marked 0, 0 and 2, two run before frame 0, none before
        // frame 1 and the third before frame 2.
        for (; ok && step < d.steps.size() && d.steps[step].beforeFrame <= i; ++step) {
            lineNumber_ = static_cast<int>(step + 1);
            ok = RunLine(d.steps[step].line);
        }
        if (!ok) break;
        // The recorded time of the frame is used and not the chosen frame rate, because another
        // time step would move the players differently.
        RunFrames(1, d.frames[i].delta);
        session_->Game.RecordPlayers();
        if (!headless::SamePlayerState(demo.Sample(d.frames[i].delta), d.frames[i])) ++differ;
    }
    playingDemo_ = false;
    source_.clear();
    lineNumber_ = 0;
    if (!ok) {
        err_ << "grimvane: the demo Demos/" << name << " could not be played: one of its steps could not run\n";
        return false;
    }
    // However many states differ, the playback counts as one failed expectation.
    if (differ > 0) ++expectFailures_;
    (differ > 0 ? err_ : out_) << "grimvane: demo Demos/" << name << " played on level " << d.level << ": "
                               << d.frames.size() << " frames, " << differ
                               << " player states differ from the recording\n";
    return true;
}

// Makes the local player of a listen server. It returns false without changing anything when there
// is a player already or no level to put one in.
bool Host::MakeServerPlayer() {
    Session& S = *session_;
    if (S.Player || !S.Lev) return false;
    CPlayer* p = MakePlayer(S, S.LocalClientID(), "Player");
    S.Player = Ref<CPlayer>(p);
    return p != nullptr;
}

// Plays the built-in plan on the first level and prints a summary. The plan is opened before the
// level is loaded, so a missing plan is reported without starting play. It returns false when the
// plan fails or when a screenshot that was asked for was not saved.
bool Host::RunMainJob() {
    if (session_->Inert) {
        err_ << "grimvane: the game did not start\n";
        return false;
    }
    if (opt_.mode == "client") {
        err_ << "grimvane: a client has no main job of its own: play a match with --mode server --clients N, "
             << "or give a client a script\n";
        return false;
    }
    const std::string planPath = opt_.dataDir + "/" + std::string(kMainJobPlan);
    std::ifstream plan(planPath);
    if (!plan) {
        err_ << "grimvane: the main job's plan " << kMainJobPlan << " is missing from the data folder " << opt_.dataDir
             << "\n";
        return false;
    }
    CGame& g = session_->Game;
    // The level is the first one of the first chapter in the level table, and the plan's steps run
    // on that.
    const std::string level(LevelsMain().chapters[0][0].folder);
    // The start runs as steps, so that a recording of the main job holds it.
    if (!RunLine("call Game:LoadLevel " + level)) {
        err_ << "grimvane: level " << level << " not found in the data folder " << opt_.dataDir << "\n";
        return false;
    }
    if (!RunLine("call Game:OnPlay true")) return false;
    // The counters run for the whole life of the Host, so their values are noted here and
    // subtracted later; the summary then covers the plan's frames alone.
    const std::uint64_t framesBefore = framesRun_, drawnBefore = framesDrawn_;
    source_ = planPath;
    skipPlayerSteps_ = opt_.mode == "dedicated";
    // Time counts from the start of the plan, so the time given for the screenshot does not
    // include earlier frames.
    planSeconds_ = 0;
    screenshotDue_ = opt_.screenshotAt.has_value();
    const int shotsBefore = engine_.ScreenshotWriter().Saved();
    const bool ok = RunScript(plan);
    // The modes set for the plan are cleared before the result is looked at, so that a failed plan
    // does not leave them on for later steps.
    source_.clear();
    skipPlayerSteps_ = false;
    // If the request is still due, the plan ended before the time asked for. This must be read
    // before the flag is cleared, as it tells that case from a picture that was taken but not
    // saved.
    const bool shotMissing = screenshotDue_;
    screenshotDue_ = false;
    if (!ok) return false;
    (void)g;
    // The two frame numbers cover the plan, while the number of draw calls is that of the last
    // frame.
    PlayFacts facts{framesRun_ - framesBefore, framesDrawn_ - drawnBefore, engine_.Hud().DrawCalls().size(), {}};
    const headless::HeadlessScreenshots& shots = engine_.ScreenshotWriter();
    bool shotTaken = true;
    if (opt_.screenshotAt) {
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%g s", *opt_.screenshotAt);
        // Success needs both: the request went out and the count of saved files has grown. The
        // second test catches a picture that could not be written, for which the text below gives
        // the writer's error.
        shotTaken = !shotMissing && shots.Saved() > shotsBefore;
        if (shotMissing) {
            std::snprintf(seconds, sizeof seconds, "%g s, the plan played only %.1f s", *opt_.screenshotAt,
                          planSeconds_);
            facts.screenshot = std::string("none taken: asked for at ") + seconds;
        } else if (!shotTaken) {
            facts.screenshot = "none saved at " + std::string(seconds) + ": " + shots.LastError();
        } else {
            facts.screenshot = shots.LastFile() + " in the home folder, at " + seconds;
        }
    }
    // The summary is printed even when the screenshot is missing, because the plan itself was
    // played; the return value still reports the failure.
    out_ << Summary(*session_, facts);
    if (!shotTaken) err_ << "grimvane: the screenshot asked for with --screenshot-at was not saved\n";
    return shotTaken;
}

}  // namespace grim::host
