// CConsole: the game's console: typed and bound lines, the command registry, Tab completion, key
// binds and the chat hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace grim {

class Session;
class CConsole;

// The arguments a command receives: each possibly absent (past the end of the list).
using ConsoleArgs = std::span<const std::string>;

// One console command: its word (lower case, as typed), its operation and a line of help. The
// operation gets the arguments as the dispatcher cut them; a command of `wholeText` ("bind",
// "callvote") gets the trimmed parameter text as its one argument instead.
struct ConsoleCommand {
    std::string_view word;
    void (*run)(CConsole& console, ConsoleArgs args);
    std::string_view help;
    bool wholeText = false;
};

class CConsole {
public:
    explicit CConsole(Session& s) : S(s) {}

    // One typed or bound console line: a command (then config.ini is saved), chat in
    // multiplayer, or "Unknown command: " and the line. ";" chains a second line, except in bind.
    void OnCommand(const std::string& line);
    // Tab completion of a command word: lists the matches and replaces the edit line.
    void OnPrompt(const std::string& text);

    // "bind KEY COMMAND LINE": frees the key, binds it to running a console line and stores the bind
    // in Cfg under "Bind_" and the key's short name in capitals, in memory: OnCommand saves after
    // it, and the binds that start-up re-applies are in config.ini already. `silent` suppresses
    // every message.
    void Cmd_BIND(const std::string& params, bool silent);
    // "name NAME": the player's name, 16 visible characters without the kill messages'
    // placeholders; told to the server in multiplayer.
    void Cmd_NAME(const std::string& name);
    // Whether a vote on a command word and its parameter may start; prints why not.
    bool CheckVotingParams(const std::string& word, const std::string& param);
    // Runs a registry command with a parameter text cut into arguments as the dispatcher cuts
    // them, never as a console line (a passed vote). False when the word names no command.
    bool RunWithParams(std::string_view word, const std::string& params);

    // The registry: the one table of console commands, sorted by word.
    static std::span<const ConsoleCommand> Commands();
    // The command of a word, compared in capitals ("Bind", "BIND"); nullptr when there is none.
    static const ConsoleCommand* FindCommand(std::string_view word);
    // The console's short name of a typed key ("[" is "LBracket", "numpad+" is "NumpadAdd");
    // other keys pass unchanged.
    static std::string KeyShortName(const std::string& typed);
    // Cuts a parameter text into arguments: the maximal runs of the argument set's characters.
    static void SplitArguments(std::string_view params, std::vector<std::string>& out);

    // A message line in the console.
    void Say(const std::string& text);

    Session& S;
    // The developer view offsets of the weapon model, and of its angles.
    double GX = 0.39, GY = -0.49, GZ = -1.2;
    double GAX = 0, GAY = -1.57, GAZ = -0.03;
    // The exhibition list's position, 1 to 3.
    int ExpoPosition = 1;
    // What the end of the next timed demo playback runs (`_EndTimeDemoCallBack`): a callable of
    // the game's own, never a script text; empty when none is set.
    std::function<void(Session&)> EndTimeDemoCallBack;
    // Console lines dispatched since start, chained parts included (for the host's summary).
    std::uint64_t LinesRun = 0;

private:
    // One part of a line; the rest of a chain when the line holds one.
    std::optional<std::string> DispatchOne(const std::string& line);
    // Cuts the arguments, runs the command and saves the configuration.
    void Run(const ConsoleCommand& command, const std::string& params);
};

// The engine's callbacks of the console window.
void Hud_OnConsoleCommand(Session& S, const std::string& line);
void Hud_OnConsoleTab(Session& S, const std::string& text);
// A line of the say modes; the colour (packed) is given by Hud_OnSayTo only.
void Hud_OnSayToAll(Session& S, const std::string& text, std::optional<std::uint32_t> color = {});
void Hud_OnSayToTeam(Session& S, const std::string& text, std::optional<std::uint32_t> color = {});
// The key of a quick-message slot (from 1) was pressed.
void Hud_OnSayTo(Session& S, int index);

}  // namespace grim
