// Tests of the language texts: the line grammar, the choice of the file, the module's load with
// TXT and the chat macros, the project's own English file, and bad language files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "HUD/Levels.h"
#include "HUD/MagicCards.h"
#include "Main/CfgTestSupport.h"
#include "Main/Languages.h"
#include "Main/Session.h"

namespace grim {
namespace {

using testsupport::Fixture;
using Kind = CLanguages::LineKind;

// Checks how language files become the texts the game shows. The grammar tests feed single lines
// to a bare CLanguages, where a line becomes a numbered text, a new encoding, or nothing. The load
// tests write files into a Fixture and call Load, which reads the configuration, picks the file by
// its Language setting, parses it, and fills TXT and the chat macros. The last test runs the
// project's own English file through both ways.
TEST(LanguagesLineGrammar, Table) {
    struct Case {
        std::string line;
        Kind kind;
        int number;        // for a text
        std::string text;  // the text, or the new encoding
    };
    // The number is the run of digits directly before the colon, so "ab12cd34:text" gives 34, and
    // "1:2:3" splits at the first colon. A space before the colon, or nothing after it, makes the
    // whole line an encoding. 2147483647 is the largest int, so one more is reported as too large,
    // while leading zeros do no harm.
    const Case cases[] = {
        {"12:   hello    world  ", Kind::Text, 12, "hello world"},
        {"12:hello", Kind::Text, 12, "hello"},
        {"12:\t\t two  tabs", Kind::Text, 12, "two tabs"},
        {"5: some text   # a comment", Kind::Text, 5, "some text"},
        {"abc 7:x", Kind::Text, 7, "x"},
        {"ab12cd34:text", Kind::Text, 34, "text"},
        {"12 34:text", Kind::Text, 34, "text"},
        {"007: bond", Kind::Text, 7, "bond"},
        {"1:2:3", Kind::Text, 1, "2:3"},
        {"0: zero", Kind::Text, 0, "zero"},
        {"2147483647:max", Kind::Text, 2147483647, "max"},
        {"00000000000000000009:nine", Kind::Text, 9, "nine"},
        {"3: \xE9t\xE9 caf\xE9", Kind::Text, 3, "\xE9t\xE9 caf\xE9"},
        {"4: windows line\r", Kind::Text, 4, "windows line"},
        {"# only a comment", Kind::Skipped, 0, ""},
        {"   \t \v\f ", Kind::Skipped, 0, ""},
        {"", Kind::Skipped, 0, ""},
        {"8:", Kind::Encoding, 0, "8:"},
        {"8:   # nothing after", Kind::Encoding, 0, "8:"},
        {"  windows-1250  ", Kind::Encoding, 0, "windows-1250"},
        {"text  without   numbers", Kind::Encoding, 0, "text without numbers"},
        {"12 :spaced", Kind::Encoding, 0, "12 :spaced"},
        {"2147483648:too big", Kind::NumberTooLarge, 0, ""},
        {"99999999999999999999999:too big", Kind::NumberTooLarge, 0, ""},
    };
    for (const Case& c : cases) {
        CLanguages l;
        // One text is put in beforehand so that lines which must not touch the texts can be shown
        // to leave it alone.
        l.Texts[1] = "kept";
        EXPECT_EQ(l.ParseLangLine(c.line), c.kind) << c.line;
        switch (c.kind) {
            case Kind::Text:
                EXPECT_EQ(l.Text(c.number), c.text) << c.line;
                EXPECT_EQ(l.Encoding, "iso-8859-1") << c.line;
                break;
            case Kind::Encoding:
                EXPECT_EQ(l.Encoding, c.text) << c.line;
                EXPECT_EQ(l.Texts.size(), 1u) << c.line;
                break;
            // Skipped lines and numbers that are too large share this check: neither the encoding
            // nor the texts may change.
            default:
                EXPECT_EQ(l.Encoding, "iso-8859-1") << c.line;
                EXPECT_EQ(l.Texts, (std::map<int, std::string>{{1, "kept"}})) << c.line;
        }
    }
}

TEST(LanguagesLineGrammar, ALaterLineReplacesTheTextAndTheEncoding) {
    CLanguages l;
    l.ParseLangLine("10: first");
    l.ParseLangLine("10: second");
    l.ParseLangLine("cp1");
    l.ParseLangLine("cp2");
    EXPECT_EQ(l.Text(10), "second");
    EXPECT_EQ(l.Encoding, "cp2");
}

// The setting is matched exactly and in lower case, so "English" falls back on Russian, as do
// unknown names, a number and an empty value.
TEST(LanguagesFile, ChosenByTheLanguageSetting) {
    const std::pair<Value, const char*> cases[] = {
        {"french", "French"},   {"german", "German"},   {"italian", "Italian"}, {"spanish", "Spanish"},
        {"polish", "Polish"},   {"english", "English"}, {"czech", "Czech"},     {"russian", "Russian"},
        {"English", "Russian"}, {"klingon", "Russian"}, {Value(5), "Russian"},  {Value(), "Russian"},
    };
    for (const auto& [language, name] : cases)
        EXPECT_EQ(CLanguages::LanguageFile(language), std::string("../Data/LScripts/Main/Lang_") + name + ".txt")
            << name;
}

TEST(LanguagesLoad, ReadsTheFileBuildsTXTAndTheChatMacros) {
    Fixture f;
    testsupport::WriteFile(f.data.path() / "LScripts/Main/Lang_Czech.txt",
                           "windows-1250\n1: Ano\n10: Pakt\n2200: Ahoj\n2201: Diky\n2203: Skipped after a gap\n"
                           "2150: $PLAYER padl\n9999999999: ignored\n");
    f.WriteConfig("Cfg.Language = \"czech\"\n");
    f.S.Languages.Load(f.S);
    const CLanguages& l = f.S.Languages;
    EXPECT_EQ(l.Encoding, "windows-1250");
    EXPECT_EQ(l.Text(1), "Ano");
    // TXT equals the Russian table even though the Czech file was loaded, so that table's name
    // says nothing about the language of its texts.
    EXPECT_EQ(l.TXT, l.Russian);
    EXPECT_EQ(l.TXT->Text("Yes"), "Ano");
    EXPECT_EQ(l.TXT->Text("Menu.SignAPact"), "Pakt");
    EXPECT_EQ(l.TXT->Find("No"), nullptr) << "a number missing from the file leaves its field absent";
    EXPECT_EQ(l.TXT->Find("Menu.Back"), nullptr);
    EXPECT_EQ(l.TXT->Text("Multiplayer.PlayerDeathComments.1.1"), "$PLAYER padl");
    EXPECT_EQ(l.TXT->List("MPMessages"), (std::vector<std::string>{"Ahoj", "Diky"}));
    // Calling rfind with position 0 tests for a prefix only, leaving the rest of the help text
    // free to change. These texts are present although the file has no lines for them.
    EXPECT_EQ(l.TXT->Text("Actions.AI").rfind("AI:true/false\n", 0), 0u);
    EXPECT_EQ(l.TXT->Text("Actions.Damage").rfind("Damage:obj[,dmg]\n", 0), 0u);
    EXPECT_EQ(l.TXT->Text("Actions.Kill").rfind("Kill:obj\n", 0), 0u);
    EXPECT_EQ(f.Cfg("MessagesTexts"), "{\"Ahoj\",\"Diky\",}");
    EXPECT_TRUE(f.game.Logged("Lang_Czech.txt:8: text number too large; line skipped"));
}

// The language file must be chosen after the wrapper has run, since only the wrapper sets
// "polish".
TEST(LanguagesLoad, ConfigurationMacrosStandAndTheWrapperRuns) {
    Fixture f;
    testsupport::WriteFile(f.data.path() / "LScripts/Main/Lang_Polish.txt", "2200: Czesc\n");
    f.WriteConfig("Cfg.MessagesTexts = {\"mine\"}\n");
    int wrapped = 0;
    f.S.Cfg.LoadWrapper = [&](CCfg& cfg) {
        ++wrapped;
        // The wrapper has to read the configuration itself. It sets the language afterwards, so
        // its choice wins over one from the file.
        cfg.LoadFile();
        cfg.Set("Language", "polish");
    };
    f.S.Languages.Load(f.S);
    EXPECT_EQ(wrapped, 1);
    // The two lists part here: TXT carries the file's macros, while the player's own list in Cfg
    // is not overwritten.
    EXPECT_EQ(f.S.Languages.TXT->List("MPMessages"), (std::vector<std::string>{"Czesc"}));
    EXPECT_EQ(f.Cfg("MessagesTexts"), "{\"mine\",}");
}

// Load carries on without the file: numbered texts are absent and the macro list is empty, but the
// action help remains.
TEST(LanguagesLoad, AMissingFileLeavesNoTextsAndIsLogged) {
    Fixture f;
    f.WriteConfig("Cfg.Language = \"german\"\n");
    f.S.Languages.Load(f.S);
    EXPECT_TRUE(f.S.Languages.Texts.empty());
    EXPECT_EQ(f.S.Languages.TXT->Find("Yes"), nullptr);
    EXPECT_FALSE(f.S.Languages.TXT->Text("Actions.Kill").empty());
    EXPECT_EQ(f.Cfg("MessagesTexts"), "{}");
    EXPECT_TRUE(f.game.Logged("Lang_German.txt not found"));
}

TEST(LanguagesLoad, BadFilesNeverCrashNorLoseAValidLine) {
    std::string binary;
    // Because 131 is odd, the formula runs through all 256 byte values once in every 256 steps, so
    // 4096 bytes hold each value 16 times, line feeds and zero bytes included. Being fixed, it
    // gives the same input on every run.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 131 + 7) % 256));
    const std::string valid = "1: Yes\n2: No\n";
    // Every case but the empty one contains a valid line for text 2, placed before or after the
    // bad part. In the last case the final line supplies it, however the lone carriage return is
    // treated.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"binary", binary + "\n" + valid},
        {"megabyte line", valid + "3: " + std::string(1 << 20, 'x') + "\n"},
        {"megabyte blanks", std::string(1 << 20, ' ') + "\n" + valid},
        {"truncated", valid + "4: no line end"},
        {"no line ends at all but one", "1: Yes\r2: No\r\n2: No"},
    };
    for (const auto& [name, text] : cases) {
        Fixture f;
        testsupport::WriteFile(f.data.path() / "LScripts/Main/Lang_English.txt", text);
        f.S.Languages.Load(f.S);
        if (text.empty()) {
            EXPECT_TRUE(f.S.Languages.Texts.empty()) << name;
            continue;
        }
        EXPECT_EQ(f.S.Languages.Text(2), "No") << name;
    }
}

TEST(LanguagesEnglishFile, HoldsEveryTextTheGameShows) {
    Fixture f;
    const std::filesystem::path file =
        std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data/LScripts/Main/Lang_English.txt";
    CLanguages l;
    std::set<int> seen, duplicates;
    {
        const std::string text = *testsupport::ReadFile(file);
        std::size_t start = 0;
        int lineNo = 0;
        while (start < text.size()) {
            const std::size_t nl = text.find('\n', start);
            // A last line without a line feed still counts: find then gives npos, the rest of the
            // text is taken, and start moves to the end, which stops the loop.
            const std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            start = nl == std::string::npos ? text.size() : nl + 1;
            ++lineNo;
            // The size is taken before parsing because a text line that does not enlarge the map
            // must have replaced a number already present.
            const std::size_t before = l.Texts.size();
            const Kind k = l.ParseLangLine(line);
            EXPECT_NE(k, Kind::NumberTooLarge) << lineNo;
            if (k == Kind::Text && l.Texts.size() == before) duplicates.insert(lineNo);
        }
    }
    // The streamed message is evaluated only when the check fails, so begin() is never
    // dereferenced on an empty set.
    EXPECT_TRUE(duplicates.empty()) << "a number given twice, first at line " << *duplicates.begin();
    EXPECT_EQ(l.Encoding, "iso-8859-1");

    // Fixed numbers come first, then those named by the text rows, the levels and the cards. The
    // set merges numbers that several tables share.
    std::set<int> shown = {1, 2, 3, 4, 5, 6, 7, 647, 648, 684, 709, 697, 698, 699, 700};
    for (const TextRow& row : CLanguages::TXTRows()) shown.insert(row.number);
    for (const LevelTable* t : {&LevelsMain(), &LevelsAddOn()})
        for (const LevelChapter& c : t->chapters)
            for (const LevelRow& r : c) shown.insert(r.name), shown.insert(r.condition);
    for (const auto& rows : {MagicCards().timeCards, MagicCards().permCards})
        for (const MagicCardRow& r : rows) shown.insert(r.name), shown.insert(r.desc);
    for (int n : shown) EXPECT_FALSE(l.Text(n).empty()) << "text " << n;

    // And through the module: every named text is there and the macros are filled.
    f.S.Cfg.Set("Language", "english");
    // Load reads from the fixture's data directory, so the project's file has to be copied there
    // first.
    testsupport::WriteFile(f.data.path() / "LScripts/Main/Lang_English.txt", *testsupport::ReadFile(file));
    f.S.Languages.Load(f.S);
    for (const TextRow& row : CLanguages::TXTRows()) EXPECT_NE(f.S.Languages.TXT->Find(row.path), nullptr) << row.path;
    // Since the macros stop at the first gap, ten entries mean that 2200 to 2209 are all present.
    EXPECT_EQ(f.S.Cfg.Get("MessagesTexts").AsTable()->Length(), 10u);
    EXPECT_EQ(f.S.Languages.TXT->Text("Menu.Back"), f.S.Languages.Text(8));
}

}  // namespace
}  // namespace grim
