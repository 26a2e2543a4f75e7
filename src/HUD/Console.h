// CConsole: the game's console: typed and bound lines, the command registry and the key binds.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace grim {

class Session;
class CConsole;

// One console command: its word (lower case, as typed), its operation and a line of help. The
// operation gets the trimmed parameter text, everything after the word's first blank.
struct ConsoleCommand {
    std::string_view word;
    void (*run)(CConsole& console, const std::string& params);
    std::string_view help;
};

class CConsole {
public:
    explicit CConsole(Session& s) : S(s) {}

    // One typed or bound console line. A line whose word names a command runs it and then saves
    // the configuration; any other line saves nothing.
    void OnCommand(const std::string& line);

    // "bind KEY COMMAND LINE": frees the key, binds it to running a console line and stores the bind
    // in Cfg under "Bind_" and the key's short name in capitals, in memory: OnCommand saves after
    // it, and the binds that start-up re-applies are in config.ini already. `silent` suppresses
    // every message.
    void Cmd_BIND(const std::string& params, bool silent);
    // "name NAME": the player's name. For now it stores the name; shortening it and telling the
    // server come with the client settings commands.
    void Cmd_NAME(const std::string& name);

    // The registry: the one table of console commands.
    static std::span<const ConsoleCommand> Commands();
    // The command of a word, compared in capitals ("Bind", "BIND"); nullptr when there is none.
    static const ConsoleCommand* FindCommand(std::string_view word);
    // The console's short name of a typed key ("[" is "LBracket", "numpad+" is "NumpadAdd");
    // other keys pass unchanged.
    static std::string KeyShortName(const std::string& typed);

    Session& S;
};

}  // namespace grim
