// CConsole: dispatch of console lines through the command table, and key binds.
#include "HUD/Console.h"

#include <array>

#include "Main/Cfg.h"
#include "Main/Session.h"

namespace grim {

namespace {

std::string Trim(std::string_view s) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The first character of a line that marks it as a command.
bool IsCommandMark(char c) {
    return c == '\\' || c == '/' || c == '.';
}

// Typed key names that are no names of their own, and the numeric pad's marks (in any case).
struct KeyNameRow {
    std::string_view typed, shortName;
};
constexpr KeyNameRow kExactKeyNames[] = {
    {"[", "LBracket"}, {"]", "RBracket"}, {";", "Semicolon"}, {"'", "Quote"},  {"-", "Minus"}, {"=", "Plus"},
    {"\\", "BSlash"},  {"~", "Tilde"},    {",", "Comma"},     {".", "Period"}, {"/", "Slash"},
};
constexpr KeyNameRow kNumpadKeyNames[] = {
    {"NUMPAD*", "NumpadMulti"}, {"NUMPAD+", "NumpadAdd"}, {"NUMPAD-", "NumpadSub"},
    {"NUMPAD.", "NumpadDec"},   {"NUMPAD/", "NumpadDiv"},
};

// The registry. Further commands are added here, and only here.
constexpr std::array kCommands = {
    ConsoleCommand{"bind", [](CConsole& c, const std::string& params) { c.Cmd_BIND(params, false); },
                   "bind key command  (binds a key to a console command)"},
};

}  // namespace

std::span<const ConsoleCommand> CConsole::Commands() {
    return kCommands;
}

const ConsoleCommand* CConsole::FindCommand(std::string_view word) {
    const std::string upper = Upper(word);
    for (const ConsoleCommand& c : kCommands)
        if (Upper(c.word) == upper) return &c;
    return nullptr;
}

std::string CConsole::KeyShortName(const std::string& typed) {
    for (const KeyNameRow& r : kExactKeyNames)
        if (typed == r.typed) return std::string(r.shortName);
    const std::string upper = Upper(typed);
    for (const KeyNameRow& r : kNumpadKeyNames)
        if (upper == r.typed) return std::string(r.shortName);
    return typed;
}

void CConsole::OnCommand(const std::string& raw) {
    std::string line = Trim(raw);
    if (line.empty()) return;
    // Bound keys run their line with a command mark.
    if (IsCommandMark(line[0])) line.erase(0, 1);
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    if (word.size() < 2) return;
    const ConsoleCommand* command = FindCommand(word);
    if (!command) return;
    const std::string params =
        blank == std::string::npos ? std::string() : Trim(std::string_view(line).substr(blank + 1));
    command->run(*this, params);
    S.Cfg.Save();
}

void CConsole::Cmd_BIND(const std::string& params, bool silent) {
    auto say = [&](const std::string& text) {
        if (!silent) S.E.console->AddMessage(text);
    };
    // The key is everything before the first blank, so a text that starts with a blank has no
    // key (a stored "Bind_" record with nothing after it binds nothing).
    const std::size_t blank = params.find(' ');
    const std::string key = params.substr(0, blank);
    const std::string bound =
        blank == std::string::npos ? std::string() : Trim(std::string_view(params).substr(blank + 1));
    if (key.empty() || bound.empty()) return say("usage: bind key command");
    const std::string word = bound.substr(0, bound.find(' '));
    if (!FindCommand(word)) return say("Unknown command: " + word);
    const std::string shortName = KeyShortName(key);
    const std::string engName = S.E.inp->GetEngNameByShortName(shortName);
    if (engName == "None") return say("Unknown key: " + key);
    S.Cfg.FreeKey(engName);
    const std::string keyName = Upper(shortName);
    S.E.inp->BindKeyCommand(keyName, "\\" + bound);
    S.Cfg.Set("Bind_" + keyName, bound);
}

void CConsole::Cmd_NAME(const std::string& name) {
    S.Cfg.Set("PlayerName", name);
}

}  // namespace grim
