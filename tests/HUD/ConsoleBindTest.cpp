// Tests of the console's dispatch through its command table and of the bind command: messages,
// the key name table, the freeing of a key, the stored record and the save after a command.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HUD/Console.h"
#include "Main/CfgTestSupport.h"
#include "Main/Session.h"

namespace grim {
namespace {

using testsupport::Fixture;

// The lookup ignores case and returns the same table entry for "bind" and "BIND". It matches whole
// words only: the beginning "bin" and the empty word both give null.
TEST(ConsoleCommands, TheTableFindsWordsInAnyCase) {
    ASSERT_FALSE(CConsole::Commands().empty());
    for (const ConsoleCommand& c : CConsole::Commands()) {
        EXPECT_FALSE(c.help.empty()) << c.word;
        EXPECT_NE(c.run, nullptr) << c.word;
    }
    EXPECT_EQ(CConsole::FindCommand("bind"), CConsole::FindCommand("BIND"));
    ASSERT_NE(CConsole::FindCommand("Bind"), nullptr);
    EXPECT_EQ(CConsole::FindCommand("Bind")->word, "bind");
    EXPECT_EQ(CConsole::FindCommand("bin"), nullptr);
    EXPECT_EQ(CConsole::FindCommand(""), nullptr);
}

// A known command word is what triggers the save, not its success: a bare "bind" only prints its
// usage and still saves. Blanks around the line and one leading backslash, slash or dot do not
// matter, while "b" and "bindx" show that the word must match in full.
TEST(ConsoleOnCommand, ACommandRunsAndSavesAnythingElseSavesNothing) {
    struct Case {
        const char* line;
        bool saves;
    };
    const Case cases[] = {
        {"bind F5 bind", true},
        {"  BIND F5 bind  ", true},
        {"\\bind F5 bind", true},
        {"/bind F5 bind", true},
        {".bind F5 bind", true},
        {"bind", true},
        {"hello there", false},
        {"", false},
        {"\\", false},
        {"b F5 bind", false},
        {"bindx F5 bind", false},
        {"kill", true},  // a command that does nothing in a single game
        {"nosuch", false},
    };
    for (const Case& c : cases) {
        // A new fixture starts without a config file, so the file's existence afterwards means
        // that this line saved.
        Fixture f;
        f.S.Console.OnCommand(c.line);
        EXPECT_EQ(std::filesystem::exists(f.ConfigPath()), c.saves) << c.line;
    }
}

// Only the first word of the bound line is checked against the command table, and it ends at a
// blank: "kill;bind" is therefore one unknown word. A leading blank leaves no key, which gives the
// usage text.
TEST(ConsoleBind, AnswersBadParametersAndStopsSilentlyWhenAsked) {
    struct Case {
        const char* params;
        const char* message;
    };
    const Case cases[] = {
        {"", "usage: bind key command"},
        {"   ", "usage: bind key command"},
        {"F5", "usage: bind key command"},
        {"F5    ", "usage: bind key command"},
        {" F5 bind", "usage: bind key command"},
        {"F5 nosuch", "Unknown command: nosuch"},
        {"F5 kill;bind", "Unknown command: kill;bind"},
        {"NoSuchKey bind F6 bind", "Unknown key: NoSuchKey"},
        {"numpad5 bind", "Unknown key: numpad5"},
    };
    for (const Case& c : cases) {
        // The silent run must refuse the same input and leave binds and file untouched; only the
        // message is dropped.
        for (bool silent : {false, true}) {
            Fixture f;
            f.S.Console.Cmd_BIND(c.params, silent);
            const std::vector<std::string> want =
                silent ? std::vector<std::string>{} : std::vector<std::string>{c.message};
            EXPECT_EQ(f.game.engine.ConsoleMessages(), want) << c.params;
            EXPECT_TRUE(f.game.engine.KeyBinds().empty()) << c.params;
            EXPECT_FALSE(std::filesystem::exists(f.ConfigPath())) << c.params << ": nothing was cleared or saved";
        }
    }
}

// Symbols are stored under a name and letters in upper case, so "f5" and "F5" share one record.
// Blanks around the bound line are cut, but the two inside "F6  bind" stay.
TEST(ConsoleBind, TypedKeysMapToShortNames) {
    struct Case {
        const char* typed;
        const char* stored;  // the key part of the bind record, also the engine bind's key
    };
    const Case cases[] = {
        {"[", "LBRACKET"},
        {"]", "RBRACKET"},
        {";", "SEMICOLON"},
        {"'", "QUOTE"},
        {"-", "MINUS"},
        {"=", "PLUS"},
        {"\\", "BSLASH"},
        {"~", "TILDE"},
        {",", "COMMA"},
        {".", "PERIOD"},
        {"/", "SLASH"},
        {"NUMPAD*", "NUMPADMULTI"},
        {"numpad+", "NUMPADADD"},
        {"NumPad-", "NUMPADSUB"},
        {"numpad.", "NUMPADDEC"},
        {"NUMPAD/", "NUMPADDIV"},
        {"f5", "F5"},
        {"RCtrl", "RCTRL"},
        {"enter", "ENTER"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.S.Console.Cmd_BIND(std::string(c.typed) + "   bind F6  bind  ", false);
        EXPECT_TRUE(f.game.engine.ConsoleMessages().empty()) << c.typed;
        // Comparing the whole map also shows that nothing else was bound. The engine's text has a
        // leading backslash, which the stored record lacks.
        EXPECT_EQ(f.game.engine.KeyBinds(), (std::map<std::string, std::string>{{c.stored, "\\bind F6  bind"}}))
            << c.typed;
        EXPECT_EQ(f.Cfg(std::string("Bind_") + c.stored), "\"bind F6  bind\"") << c.typed;
    }
    // KeyShortName itself answers in mixed case, so the upper case of the stored key comes from a
    // later step. A name it does not know, such as "[[", comes back unchanged.
    EXPECT_EQ(CConsole::KeyShortName("numpad*"), "NumpadMulti");
    EXPECT_EQ(CConsole::KeyShortName("numpad"), "numpad");
    EXPECT_EQ(CConsole::KeyShortName("[["), "[[");
}

// W is put into a key list and an old bind on purpose. Binding "w" must replace it with "None" in
// the list and in the forward movement key, and overwrite the old line. The text after the
// semicolon belongs to the bound line and is not run now.
TEST(ConsoleBind, FreesTheKeyThenStoresTheLine) {
    Fixture f;
    f.S.Cfg.Set("MessagesKeys", Value::List({"W", "None"}));
    f.S.Cfg.Set("Bind_W", "bind old line");
    f.S.Console.OnCommand("bind w bind k say hi;kill");
    EXPECT_EQ(f.Cfg("KeyPrimaryMoveForward"), "\"None\"");
    EXPECT_EQ(f.Cfg("MessagesKeys"), "{\"None\",\"None\",}");
    EXPECT_EQ(f.Cfg("Bind_W"), "\"bind k say hi;kill\"");
    EXPECT_EQ(f.game.engine.KeyBinds().at("W"), "\\bind k say hi;kill");
    // OnCommand saves after a known word, so the file exists here and must already hold both the
    // freed key and the new bind.
    const std::string file = *testsupport::ReadFile(f.ConfigPath());
    EXPECT_NE(file.find("Cfg.Bind_W = \"bind k say hi;kill\"\n"), std::string::npos);
    EXPECT_NE(file.find("Cfg.KeyPrimaryMoveForward = \"None\"\n"), std::string::npos);
}

TEST(ConsoleBind, ABoundLineRunsThroughTheDispatcher) {
    Fixture f;
    f.S.Console.OnCommand("bind F5 bind F6 bind");
    // The text is copied out first, because running it adds another entry to the same binds.
    const std::string bound = f.game.engine.KeyBinds().at("F5");
    // Pressing F5 runs its line, which binds F6 in turn.
    f.S.Console.OnCommand(bound);
    EXPECT_EQ(f.game.engine.KeyBinds().at("F6"), "\\bind");
    EXPECT_EQ(f.Cfg("Bind_F6"), "\"bind\"");
}

}  // namespace
}  // namespace grim
