// CConsole: dispatch of console lines through the command table, Tab completion, key binds and
// the chat hooks. The commands themselves live in the ConsoleCommands*.cpp files by group.
#include "HUD/Console.h"

#include <algorithm>
#include <array>

#include "Classes/CPlayer/CPlayer.h"
#include "HUD/ConsoleCommands.h"
#include "Main/Cfg.h"
#include "Main/Session.h"
#include "platform/HUD.h"
#include "stock/MPRequests.h"

namespace grim {

namespace {

using namespace console;

// The first character of a line that marks it as a command.
bool IsCommandMark(char c) {
    return c == '\\' || c == '/' || c == '.';
}

// The characters that may stand inside an argument: letters, digits, the blank and 29 marks.
// Bytes above 127 are no letters here: the game's texts are single-byte, and the platform's
// notion of a letter is the plain one.
constexpr bool InArgumentSet(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return true;
    // The comma, the semicolon and the apostrophe are not in the set, so they separate arguments,
    // while a blank does not.
    constexpr std::string_view kMarks = "~`!@#$%^&*()-\"_=.+\\|{}[]<>?/:";
    return kMarks.find(c) != std::string_view::npos;
}
// The literal repeats kMarks, so a change to the set has to be made in both places, together with
// the count.
static_assert(std::string_view("~`!@#$%^&*()-\"_=.+\\|{}[]<>?/:").size() == 29);

// Typed key names that are no names of their own, and the numeric pad's marks (in any case).
struct KeyNameRow {
    std::string_view typed, shortName;
};
// Compared with the typed text exactly as it stands.
constexpr KeyNameRow kExactKeyNames[] = {
    {"[", "LBracket"}, {"]", "RBracket"}, {";", "Semicolon"}, {"'", "Quote"},  {"-", "Minus"}, {"=", "Plus"},
    {"\\", "BSlash"},  {"~", "Tilde"},    {",", "Comma"},     {".", "Period"}, {"/", "Slash"},
};
// Compared with the upper-cased text, so the typed column has to be written in capitals or its row
// can't match.
constexpr KeyNameRow kNumpadKeyNames[] = {
    {"NUMPAD*", "NumpadMulti"}, {"NUMPAD+", "NumpadAdd"}, {"NUMPAD-", "NumpadSub"},
    {"NUMPAD.", "NumpadDec"},   {"NUMPAD/", "NumpadDiv"},
};

// The registry, sorted by word. Further commands are added here, and only here.
constexpr ConsoleCommand kCommands[] = {
    {"allowbrightskins", Cmd_ALLOWBRIGHTSKINS, "allowbrightskins 0/1  (disables/enables brightskins)"},
    {"allowbunnyhopping", Cmd_ALLOWBUNNYHOPPING, "allowbunnyhopping 0/1  (disables/enables bunnyhopping)"},
    {"allowforwardrj", Cmd_ALLOWFORWARDRJ, "allowforwardrj 0/1  (disables/enables forward rocket jumps)"},
    {"bankick", Cmd_BANKICK, "bankick \"name\"  (disconnect and ban player from the server)"},
    {"bankickid", Cmd_BANKICKID, "bankickid id  (disconnect and ban player from the server)"},
    {"benchmark", Cmd_BENCHMARK, "benchmark \"name\""},
    {"bind", Cmd_BIND, "bind key command  (binds a key to a console command)", true},
    {"break", Cmd_BREAK, "break  (asks for a break in the match)"},
    {"bullettime", Cmd_BULLETTIME, "enables bullet time [1/0]"},
    {"callvote", Cmd_CALLVOTE, "callvote command params  (starts a vote)", true},
    {"camerainterpolation", Cmd_CAMERAINTERPOLATION,
     "camerainterpolation 0/1  (disables/enables camera interpolation for MP clients)"},
    {"capturelimit", Cmd_CAPTURELIMIT, "capturelimit value  (sets flag capture limit)"},
    {"clientbandwidth", Cmd_CLIENTBANDWIDTH, "Usage: clientbandwidth <bytes-per-second>"},
    {"connect", Cmd_CONNECT, "connect ip:port"},
    {"connectgvtv", Cmd_CONNECTGVTV, "connectgvtv ip:port [password]  (joins a spectator relay)"},
    {"crosshair", Cmd_CROSSHAIR, "crosshair value [1-32] (changes crosshair)"},
    {"demoplay", Cmd_DEMOPLAY, "Usage: demoplay <filename_to_play_from>"},
    {"demoplaybmp", Cmd_DEMOPLAYBMP, "Usage: demoplaybmp <filename_to_play_from>"},
    {"demorecord", Cmd_DEMORECORD, "Usage: demorecord <filename_to_record_in>"},
    {"demostop", Cmd_DEMOSTOP, "demostop  (stops the demo)"},
    {"disconnect", Cmd_DISCONNECT, "disconnect  (leaves the server)"},
    {"enemyinterpolation", Cmd_ENEMYINTERPOLATION, "Usage: enemyinterpolation 0/1"},
    {"exit", Cmd_EXIT, "exit  (quits the game)"},
    {"expo", Cmd_EXPO, "expo  (plays the exhibition levels)"},
    {"fov", Cmd_FOV, "fov value  (sets camera's FOV)"},
    {"fraglimit", Cmd_FRAGLIMIT, "fraglimit value  (sets frag limit)"},
    {"gamemode", Cmd_GAMEMODE, "Available modes: ffa, tdm, voosh, tlb, tvk, ctf, duel, lms"},
    {"gvallcards", Cmd_GVALLCARDS, "gvallcards"},
    {"gvalllevels", Cmd_GVALLLEVELS, "gvalllevels"},
    {"gvalwaysgib", Cmd_GVALWAYSGIB, "gvalwaysgib"},
    {"gvammo", Cmd_GVAMMO, "gvammo"},
    {"gvcards", Cmd_GVCARDS, "gvcards"},
    {"gvdemon", Cmd_GVDEMON, "gvdemon"},
    {"gvgod", Cmd_GVGOD, "gvgod"},
    {"gvgold", Cmd_GVGOLD, "gvgold"},
    {"gvhaste", Cmd_GVHASTE, "gvhaste"},
    {"gvhealth", Cmd_GVHEALTH, "gvhealth"},
    {"gvkeepbodies", Cmd_GVKEEPBODIES, "gvkeepbodies"},
    {"gvkeepdecals", Cmd_GVKEEPDECALS, "gvkeepdecals"},
    {"gvperfect", Cmd_GVPERFECT, "gvperfect"},
    {"gvpower", Cmd_GVPOWER, "gvpower"},
    {"gvweakenemies", Cmd_GVWEAKENEMIES, "gvweakenemies"},
    {"gvweaponmodifier", Cmd_GVWEAPONMODIFIER, "gvweaponmodifier"},
    {"gvweapons", Cmd_GVWEAPONS, "gvweapons"},
    {"hmrecord", Cmd_HMRECORD, "hmrecord"},
    {"hmtest", Cmd_HMTEST, "hmtest"},
    {"hudsize", Cmd_HUDSIZE, "hudsize value  (sets HUD size)"},
    {"kick", Cmd_KICK, "kick \"name\"  (disconnect player from the server)"},
    {"kickid", Cmd_KICKID, "kickid id  (disconnect player from the server)"},
    {"kill", Cmd_KILL, "kill  (suicide)"},
    {"lmslives", Cmd_LMSLIVES, "lmslives value  (sets number of lives in LMS mode)"},
    {"map", Cmd_MAP, "map \"name\"  (loads map)"},
    {"maplist", Cmd_MAPLIST, "maplist  (lists the maps)"},
    {"maxplayers", Cmd_MAXPLAYERS, "maxplayers value (sets max number of players on server)"},
    {"maxspectators", Cmd_MAXSPECTATORS, "maxspectators value  (sets max number of spectators on server)"},
    {"msensitivity", Cmd_MSENSITIVITY, "msensitivity value  (sets mouse sensitivity)"},
    {"msmooth", Cmd_MSMOOTH, "msmooth value  (enables smooth mouse)"},
    {"name", Cmd_NAME, "name \"nick\" (changes player name)"},
    {"netstats", Cmd_NETSTATS, "netstats 0/1  (shows network statistics)"},
    {"netstatsavgfrom", Cmd_NETSTATSAVGFROM, "Usage: netstatsavgfrom (1-1023)"},
    {"netstatsupdatedelay", Cmd_NETSTATSUPDATEDELAY, "Usage: netstatsupdatedelay (1-65535)"},
    {"notready", Cmd_NOTREADY, "notready  (not ready to play)"},
    {"players", Cmd_PLAYERS, "players  (lists the players)"},
    {"pos", Cmd_POS, "pos x,y,z  (weapon view offset)"},
    {"powerupdrop", Cmd_POWERUPDROP, "powerupdrop 0/1  (disables/enables powerup drop)"},
    {"powerups", Cmd_POWERUPS, "powerups 0/1  (disables/enables powerups)"},
    {"quit", Cmd_EXIT, "quit  (quits the game)"},
    {"ready", Cmd_READY, "ready  (ready to play)"},
    {"reconnect", Cmd_RECONNECT, "reconnect  (joins the last server again)"},
    {"reloadmap", Cmd_RELOADMAP, "reloadmap  (loads the current map again)"},
    {"rot", Cmd_ROT, "rot x,y,z  (weapon view angles)"},
    {"say", Cmd_SAY, "say text  (chat to everybody)"},
    {"server", Cmd_SERVER, "server map_name"},
    {"serverframerate", Cmd_SERVERFRAMERATE, "Usage: serverframerate (1-1000)"},
    {"serverinfo", Cmd_SERVERINFO, "serverinfo  (asks the server for its information)"},
    {"setmaxfps", Cmd_SETMAXFPS, "Give a new value after this command to change maxfps."},
    {"showfps", Cmd_SHOWFPS, "enables FPS display [1/0]"},
    {"showtimer", Cmd_SHOWTIMER, "enables timer display [1/0]"},
    {"showtimercountup", Cmd_SHOWTIMERCOUNTUP, "showtimercountup 0/1  (timer counts the time played)"},
    {"showweapon", Cmd_SHOWWEAPON, "showweapon 0/1  (disables/enables weapon rendering)"},
    {"spectator", Cmd_SPECTATOR, "spectator 0/1  (plays or watches)"},
    {"speedmeter", Cmd_SPEEDMETER, "shows speed meter [1/0]"},
    {"startupweapon", Cmd_STARTUPWEAPON, "startupweapon 0-7 (0 = default)"},
    {"stresstest", Cmd_STRESSTEST, "stresstest"},
    {"team", Cmd_TEAM, "team 1/2  (changes team)"},
    {"teamdamage", Cmd_TEAMDAMAGE, "teamdamage 0/1  (disables/enables team damage)"},
    {"teamsay", Cmd_TEAMSAY, "teamsay text  (chat to the team)"},
    {"timedemo", Cmd_TIMEDEMO, "Usage: timedemo <filename_to_play_from>"},
    {"timelimit", Cmd_TIMELIMIT, "timelimit value  (sets time limit)"},
    {"tpp", Cmd_TPP, "third person view [1/0]"},
    {"vote", Cmd_VOTE, "Usage: vote yes/no"},
    {"weaponrespawntime", Cmd_WEAPONRESPAWNTIME, "weaponrespawntime value  (sets weapon respawn time)"},
    {"weaponspecular", Cmd_WEAPONSPECULAR, "enables weapon specular [1/0]"},
    {"weaponsstay", Cmd_WEAPONSSTAY, "weaponsstay 0/1  (disables/enables weapons stay)"},
};

constexpr bool SortedByWord() {
    // Neighbours are compared with a strict less-than, so a word entered twice fails the build as
    // well as one out of order. The binary searches in FindCommand and OnPrompt rely on this
    // order.
    for (std::size_t i = 1; i < std::size(kCommands); ++i)
        if (!(kCommands[i - 1].word < kCommands[i].word)) return false;
    return true;
}
static_assert(SortedByWord(), "the registry is sorted by word, so completion lists in byte order");

constexpr bool WordsAreShortAndLower() {
    for (const ConsoleCommand& c : kCommands) {
        // The upper limit equals the buffer size in FindCommand, and the lower one matches
        // DispatchOne, which looks up no word shorter than two characters. Changing a limit here
        // means changing it there too.
        if (c.word.size() < 2 || c.word.size() > 24) return false;
        for (char ch : c.word)
            if (!(ch >= 'a' && ch <= 'z')) return false;
    }
    return true;
}
static_assert(WordsAreShortAndLower());

// Folds only the plain letters A to Z, whatever the locale; other bytes pass through unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

// Every chat line is cut to this many characters.
constexpr std::size_t kMaxChat = 200;

}  // namespace

std::span<const ConsoleCommand> CConsole::Commands() {
    return kCommands;
}

// The result points into the static table, so it stays valid and must not be freed; null means
// that no command has this word.
const ConsoleCommand* CConsole::FindCommand(std::string_view word) {
    // The words are lower case and short: a longer word names none, and a word in any case is
    // found by its lower case.
    constexpr std::size_t kLongest = 24;
    if (word.empty() || word.size() > kLongest) return nullptr;
    char buf[kLongest];
    for (std::size_t i = 0; i < word.size(); ++i) buf[i] = Lower(word[i]);
    const std::string_view lower(buf, word.size());
    auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), lower,
                               [](const ConsoleCommand& c, std::string_view w) { return c.word < w; });
    // The search yields the first word not less than the wanted one, which may be a different
    // word: "ma" lands on "map". Hence the test for equality.
    return it != std::end(kCommands) && it->word == lower ? &*it : nullptr;
}

// Exact marks are tried first, then the numeric pad's names: "[" gives "LBracket" and "numpad+"
// gives "NumpadAdd". Other text comes back as typed, so the caller still has to check that it
// names a key.
std::string CConsole::KeyShortName(const std::string& typed) {
    for (const KeyNameRow& r : kExactKeyNames)
        if (typed == r.typed) return std::string(r.shortName);
    const std::string upper = Upper(typed);
    for (const KeyNameRow& r : kNumpadKeyNames)
        if (upper == r.typed) return std::string(r.shortName);
    return typed;
}

// Cuts the text into runs of allowed characters: "1,2,3" gives three arguments, but "1 2 3" gives
// a single one. Blanks beside a separator are kept, so "a, b" yields "a" and " b".
void CConsole::SplitArguments(std::string_view params, std::vector<std::string>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < params.size()) {
        while (i < params.size() && !InArgumentSet(params[i])) ++i;
        const std::size_t b = i;
        while (i < params.size() && InArgumentSet(params[i])) ++i;
        // The run is empty when only separators were left at the end of the text, so a trailing
        // comma adds no empty argument.
        if (i > b) out.emplace_back(params.substr(b, i - b));
    }
}

void CConsole::Say(const std::string& text) {
    S.E.console->AddMessage(text);
}

void CConsole::OnCommand(const std::string& raw) {
    // A chain is cut at its first ";" and dispatched part by part, each with its save, the
    // rest carried round this loop rather than down a recursion as deep as the chain is long.
    std::string pending = raw;
    while (auto rest = DispatchOne(pending)) pending = std::move(*rest);
}

// Handles one line, or the first part of a chain, and returns what is left after the semicolon; no
// value ends the loop in OnCommand. The rest is judged as a fresh line: in multiplayer "/fov
// 90;hello" sets the view and then sends "hello" as chat, because the second part has no mark.
std::optional<std::string> CConsole::DispatchOne(const std::string& raw) {
    std::string line = Trim(raw);
    if (line.empty()) return std::nullopt;
    bool marked = false;
    // Only one mark is removed, so the word of "//fov" is "/fov", which names no command.
    if (IsCommandMark(line[0])) {
        line.erase(0, 1);
        marked = true;
    }
    const bool single = IsSingleGame(S);
    const std::size_t blank = line.find(' ');
    // Without a blank the position is npos and the word is the whole line. The view points into
    // `line`, which must not change from here on.
    const std::string_view word = std::string_view(line).substr(0, blank);
    // In multiplayer an unmarked line is chat even when it begins with a command's word; in single
    // game the mark is optional.
    const ConsoleCommand* command = word.size() >= 2 && (single || marked) ? FindCommand(word) : nullptr;
    if (command) {
        // This test stands before the chain is cut, so a locked client loses the whole line and
        // not just its first part.
        if (S.Game.GMode == GModes::MultiplayerClient && S.MPCfg.ClientConsoleLockdown) {
            ++LinesRun;
            Say("Console is locked!");
            return std::nullopt;
        }
        const std::string_view params =
            blank == std::string::npos ? std::string_view() : std::string_view(line).substr(blank + 1);
        // A bind keeps its semicolons: "bind F1 fov 90;hudsize 1" stores "fov 90;hudsize 1" as one
        // text, and the chain is cut only when the key sends it through OnCommand.
        if (command->run != &console::Cmd_BIND) {
            if (const std::size_t semi = params.find(';'); semi != std::string_view::npos) {
                // The first part is marked, so it is a command in multiplayer too; the rest is a
                // line of its own.
                DispatchOne("\\" + Upper(word) + " " + std::string(params.substr(0, semi)));
                return std::string(params.substr(semi + 1));
            }
        }
        // Counted before the command runs, so a handler that reads LinesRun sees its own line
        // included.
        ++LinesRun;
        Run(*command, Trim(params));
        return std::nullopt;
    }
    ++LinesRun;
    if (single || marked) {
        // On a dedicated server an unknown line is treated as a completion request, so a partial
        // word lists the commands that start with it instead of giving an error.
        if (S.E.sys->IsDedicatedServer()) {
            OnPrompt(line);
        } else {
            Say("Unknown command: " + line);
        }
        return std::nullopt;
    }
    // Only unmarked multiplayer lines get here. The text is already trimmed, and without rules to
    // carry it the line is dropped silently.
    if (S.MPRules) S.MPRules->SayToAll(S.LocalClientID(), line.substr(0, kMaxChat));
    return std::nullopt;
}

// A whole-text command gets exactly one argument, empty when nothing was typed. The others get the
// split list, which may have no elements, so their handlers must check its size before reading.
void CConsole::Run(const ConsoleCommand& command, const std::string& params) {
    std::vector<std::string> args;
    if (command.wholeText) {
        args.push_back(params);
    } else {
        SplitArguments(params, args);
    }
    command.run(*this, args);
    // Saved after each command, whether or not it changed a setting, so a chain of three commands
    // saves three times.
    S.Cfg.Save();
}

// Runs a command by its word for other code, without DispatchOne's mark, client lock, chain cut or
// line count; a semicolon stays in the parameters. False means that the word is unknown and
// nothing ran.
bool CConsole::RunWithParams(std::string_view word, const std::string& params) {
    const ConsoleCommand* command = FindCommand(word);
    if (!command) return false;
    Run(*command, Trim(params));
    return true;
}

// Completes the text against the start of the command words and writes the result back to the
// prompt with a leading mark. A lone mark leaves an empty prefix, which matches the whole table
// and so lists every command.
void CConsole::OnPrompt(const std::string& raw) {
    std::string text = Trim(raw);
    if (text.empty()) return;
    if (IsCommandMark(text[0])) text.erase(0, 1);
    // The text is matched whole, parameters included: "fov 90" is the start of no word, so it
    // falls under the case without matches.
    const std::string lower = LowerText(text);
    // The registry is sorted, so the matches are one run of it, already in byte order.
    const auto first = std::lower_bound(std::begin(kCommands), std::end(kCommands), lower,
                                        [](const ConsoleCommand& c, const std::string& t) { return c.word < t; });
    auto last = first;
    while (last != std::end(kCommands) && last->word.starts_with(lower)) ++last;
    const auto count = last - first;
    // Without a match the text is kept, but it comes back in lower case and marked.
    if (count == 0) return S.E.console->SetCurrentText("\\" + lower);
    // The trailing blank lets the player type the parameters straight away.
    if (count == 1) return S.E.console->SetCurrentText("\\" + std::string(first->word) + " ");
    Say(">" + lower);
    // Shrinks to the longest start shared by the matches: "gvk" finds "gvkeepbodies" and
    // "gvkeepdecals", lists both and leaves "\gvkeep" in the prompt. The first round compares the
    // word with itself and cuts nothing.
    std::string_view common = first->word;
    for (auto it = first; it != last; ++it) {
        Say("    " + std::string(it->word));
        std::size_t n = 0;
        while (n < common.size() && n < it->word.size() && common[n] == it->word[n]) ++n;
        common = common.substr(0, n);
    }
    S.E.console->SetCurrentText("\\" + std::string(common));
}

// Checks the whole request before it touches a key, so a refused bind leaves the old binding and
// its record alone. With `silent` set the same checks apply, but a refusal gives no message.
void CConsole::Cmd_BIND(const std::string& params, bool silent) {
    auto say = [&](const std::string& text) {
        if (!silent) Say(text);
    };
    // The key is everything before the first blank, so a text that starts with a blank has no
    // key (a stored "Bind_" record with nothing after it binds nothing).
    const std::size_t blank = params.find(' ');
    const std::string key = params.substr(0, blank);
    // A key with nothing after it yields an empty text here, which the next test answers with the
    // usage line.
    const std::string bound =
        blank == std::string::npos ? std::string() : Trim(std::string_view(params).substr(blank + 1));
    if (key.empty() || bound.empty()) return say("usage: bind key command");
    // Only the first word is checked, and it must stand without a mark: "fov 90" passes, while
    // "\fov 90" is refused because the table's words hold letters only.
    const std::string word = bound.substr(0, bound.find(' '));
    if (!FindCommand(word)) return say("Unknown command: " + word);
    const std::string shortName = KeyShortName(key);
    const std::string engName = S.E.inp->GetEngNameByShortName(shortName);
    // "None" is the answer that stands for an unknown key, so it must be tested before the name is
    // used.
    if (engName == "None") return say("Unknown key: " + key);
    // The key is freed before the new record is written below; the other way round, the call could
    // act on the new binding.
    S.Cfg.FreeKey(engName);
    // Upper case gives one record per key however it was typed: "f1" and "F1" both end up as
    // "Bind_F1".
    const std::string keyName = Upper(shortName);
    // The bound text is kept as data: the key runs it through OnCommand, never as script.
    S.E.inp->BindKeyCommand(keyName, "\\" + bound);
    S.Cfg.Set("Bind_" + keyName, bound);
}

void Hud_OnConsoleCommand(Session& S, const std::string& line) {
    S.Console.OnCommand(line);
}

void Hud_OnConsoleTab(Session& S, const std::string& text) {
    S.Console.OnPrompt(text);
}

// Does nothing in single game. In multiplayer the console is closed even when there are no rules
// to send the text; a call without a colour uses red.
void Hud_OnSayToAll(Session& S, const std::string& text, std::optional<std::uint32_t> color) {
    if (IsSingleGame(S)) return;
    if (S.MPRules) S.MPRules->SayToAll(S.LocalClientID(), text.substr(0, kMaxChat), color.value_or(RGB(255, 0, 0)));
    S.E.console->Activate(false, 0);
}

void Hud_OnSayToTeam(Session& S, const std::string& text, std::optional<std::uint32_t> color) {
    if (IsSingleGame(S)) return;
    // Unlike chat to all, this also needs a local player; without one nothing is sent, yet the
    // console still closes. The default colour is green.
    if (S.Player && S.MPRules)
        S.MPRules->SayToTeam(S.LocalClientID(), text.substr(0, kMaxChat), color.value_or(RGB(0, 255, 0)));
    S.E.console->Activate(false, 0);
}

// Sends a prepared message from the settings. The index counts from 1, so 3 reads list element 2.
void Hud_OnSayTo(Session& S, int index) {
    const Table* texts = S.Cfg.Get("MessagesTexts").AsTable();
    // The test for values below 1 is needed because 0 would pass the size test and then read
    // before the first element.
    if (!texts || index < 1 || static_cast<std::size_t>(index) > texts->list.size()) return;
    const Value& entry = texts->list[static_cast<std::size_t>(index - 1)];
    if (!entry.IsString()) return;
    std::string text = entry.AsString();
    std::optional<std::uint32_t> color;
    // A leading "#" and one digit choose a colour and are cut off: "#4 hello" takes colour 4 and
    // sends " hello" with its blank. Just one digit counts, so "#12" is colour 1 followed by "2".
    // A "#" before anything else stays in the text.
    if (text.size() >= 2 && text[0] == '#' && text[1] >= '0' && text[1] <= '9') {
        const auto rgb = S.E.gmenu->GetTextColor(text[1] - '0');
        color = RGB(rgb[0], rgb[1], rgb[2]);
        text.erase(0, 2);
    }
    const Table* sayAll = S.Cfg.Get("MessagesSayAll").AsTable();
    // Only an entry equal to 1 sends to everybody; a missing table, a list that is too short or
    // any other value falls back to the team.
    const bool toAll = sayAll && static_cast<std::size_t>(index) <= sayAll->list.size() &&
                       sayAll->list[static_cast<std::size_t>(index - 1)].AsNumber(0) == 1;
    // An unset colour is passed on as it is, so each function applies its own default.
    if (toAll) return Hud_OnSayToAll(S, text, color);
    Hud_OnSayToTeam(S, text, color);
}

}  // namespace grim
