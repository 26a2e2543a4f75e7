// CLanguages: the numbered texts of the player's language file, the named text groups built over
// them (TXT), and the language module's load.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stock/Value.h"

namespace grim {

class Session;

// A record of named texts and groups, built once when the language loads and read-only after.
// Paths are dotted names ("Yes", "Menu.Back"); a number names an element of a list group
// ("MPMessages.2", "Multiplayer.PlayerDeathComments.6.1").
class TextRecord {
public:
    TextRecord() = default;
    explicit TextRecord(Value root) : root_(std::move(root)) {}

    // The text at a path; nullptr when the language lacks it.
    const std::string* Find(std::string_view path) const;
    // The text at a path; empty when the language lacks it.
    const std::string& Text(std::string_view path) const;
    // The texts of a list group in order, up to the first missing one.
    std::vector<std::string> List(std::string_view path) const;
    // A copy of the whole record, for printing and inspection.
    Value ToValue() const { return root_.DeepCopy(); }

private:
    const Value* Walk(std::string_view path) const;
    Value root_ = Value::NewTable();
};

// A named text of TXT: its path and the number of the language text behind it.
struct TextRow {
    std::string_view path;
    int number;
};

class CLanguages {
public:
    // What one line of a language file turned out to be.
    enum class LineKind { Skipped, Text, Encoding, NumberTooLarge, Refused };

    // Text n of the language file; empty when the file has none.
    const std::string& Text(int n) const {
        static const std::string none;
        auto it = Texts.find(n);
        return it == Texts.end() ? none : it->second;
    }

    // Applies the language-file grammar to one line: a numbered text goes into Texts, any other
    // non-empty line becomes the Encoding, and a number too large for a text number is skipped.
    // Once the texts are constant every line is refused.
    LineKind ParseLangLine(std::string_view line);

    // The module's load: reads the configuration, the language file that `Language` chooses and
    // builds TXT; without chat macro texts in the configuration it gives them the language's.
    // Once the texts are constant it changes nothing.
    void Load(Session& S);

    // The language file for a value of the `Language` setting.
    static std::string LanguageFile(const Value& language);
    // The named groups over a set of numbered texts; the table of their numbers.
    static TextRecord BuildTXT(const std::map<int, std::string>& texts);
    static std::span<const TextRow> TXTRows();

    std::string Encoding = "iso-8859-1";
    std::map<int, std::string> Texts;
    // The named text groups of the current language (the name is the same for every language);
    // TXT is the same record.
    std::shared_ptr<const TextRecord> Russian = std::make_shared<const TextRecord>();
    std::shared_ptr<const TextRecord> TXT = Russian;
    // Set when the game marks its shared tables read-only (SetConstant of Game): from then on
    // neither the language file's grammar nor another load changes Texts, Encoding or TXT.
    bool Constant = false;
};

// The engine's per-line callback of the language file reader.
void Languages_ParseLangLine(Session& S, std::string_view line);

}  // namespace grim
