// Tests of the console's dispatcher (marks, words, chains, arguments, saves), Tab completion, the
// chat hooks and quick messages, and the dispatcher's answers to hostile lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HUD/ConsoleWorld.h"
#include "platform/HUD.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ConsoleDispatch, ChainsRunPartByPartEachWithItsSave) {
    ConsoleMachine m(GModes::SingleGame);
    EXPECT_EQ(m.SavesOf("pos 5;6"), 1);
    EXPECT_THAT(m.Said(), ElementsAre("5 -0.49 -1.2", "Unknown command: 6"));
    EXPECT_EQ(m.SavesOf("pos 1 ;\\rot 2;pos"), 3);
    EXPECT_THAT(m.Said(), ElementsAre("1 -0.49 -1.2", "2 -1.57 -0.03", "1 -0.49 -1.2"));
    // A word with the ";" inside it is no command.
    EXPECT_EQ(m.SavesOf("\\pos;rot"), 0);
    EXPECT_THAT(m.Said(), ElementsAre("Unknown command: pos;rot"));
}

TEST(ConsoleDispatch, MarksWordsAndUnknownLines) {
    struct Case {
        const char* line;
        int saves;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"\\bind", 1, {"usage: bind key command"}},
        {"hello there", 0, {"Unknown command: hello there"}},
        {"\\", 0, {"Unknown command: "}},
        {"\\k", 0, {"Unknown command: k"}},
        {"KILL", 1, {}},  // a command in a single game that does nothing there
        {"/Pos", 1, {"0.39 -0.49 -1.2"}},
        {".pos 1,2,3", 1, {"1 2 3"}},
        {"pos 1 2 3", 1, {"0.39 -0.49 -1.2"}},  // one argument "1 2 3", which is no number
        {"   \t  ", 0, {}},
    };
    for (const Case& c : cases) {
        ConsoleMachine m(GModes::SingleGame);
        EXPECT_EQ(m.SavesOf(c.line), c.saves) << c.line;
        EXPECT_EQ(m.Said(), c.said) << c.line;
    }
}

TEST(ConsoleDispatch, ArgumentsAreRunsOfTheArgumentSet) {
    std::vector<std::string> args;
    CConsole::SplitArguments(
        "hi, all;x\tb\x01"
        "c 'd' \xe9"
        "e",
        args);
    EXPECT_THAT(args, ElementsAre("hi", " all", "x", "b", "c ", "d", " ", "e"));
    CConsole::SplitArguments("~`!@#$%^&*()-\"_=.+\\|{}[]<>?/: aZ9", args);
    EXPECT_THAT(args, ElementsAre("~`!@#$%^&*()-\"_=.+\\|{}[]<>?/: aZ9"));
    CConsole::SplitArguments("", args);
    EXPECT_THAT(args, IsEmpty());
}

TEST(ConsoleDispatch, HostileLinesAreCutOrRefusedWithoutHarm) {
    ConsoleMachine m(GModes::SingleGame);
    // 1,000 chained parts run one by one: the depth of a chain is no depth of calls.
    std::string chain = "pos 1";
    for (int i = 0; i < 999; ++i) chain += ";\\pos 2";
    EXPECT_EQ(m.SavesOf(chain), 1000);
    EXPECT_EQ(m.Said().size(), 1000u);
    // A line of 100,000 characters, NUL, tabs and bytes above 127.
    EXPECT_EQ(m.SavesOf("\\" + std::string(100000, 'x')), 0);
    EXPECT_EQ(m.Said().at(0).size(), std::string("Unknown command: ").size() + 100000);
    EXPECT_EQ(m.SavesOf(std::string("pos \0"
                                    "5\t6\xff"
                                    "7",
                                    10)),
              1);
    EXPECT_THAT(m.Said(), ElementsAre("5 6 7"));
    EXPECT_EQ(m.SavesOf(std::string(50000, ';')), 0);
    EXPECT_EQ(m.Said().size(), 1u);
    // A number too large to hold is no number.
    EXPECT_EQ(m.SavesOf("timelimit 1e400"), 1);
    EXPECT_THAT(m.Said(), ElementsAre("timelimit value  (sets time limit)", "current time limit:  10"));
}

TEST(ConsoleDispatch, AnUnmarkedMultiplayerLineIsChatCutTo200) {
    ConsoleMachine m(GModes::MultiplayerServer);
    m.s->Console.OnCommand(std::string(250, 'a'));
    m.s->Console.OnCommand("\\kill ;ready");
    m.s->Console.OnCommand("\\say hi, all");
    const auto chat = m.RequestsNamed("SayToAll");
    ASSERT_EQ(chat.size(), 3u);
    EXPECT_EQ(chat[0]->args.at(1).AsString(), std::string(200, 'a'));
    EXPECT_EQ(chat[1]->args.at(1).AsString(), "ready");
    EXPECT_EQ(chat[2]->args.at(1).AsString(), "hi");
    EXPECT_TRUE(chat[2]->args.at(2).IsNil());  // say sends with no colour
    EXPECT_EQ(m.RequestsNamed("PlayerKill").size(), 1u);
    // Both parts of a marked chain run.
    m.s->Console.OnCommand("\\kill ;\\ready");
    EXPECT_EQ(m.RequestsNamed("PlayerKill").size(), 2u);
    EXPECT_EQ(m.RequestsNamed("SetStateRequest").size(), 1u);
    // The word alone with its ";" is one unknown word.
    m.s->Console.OnCommand("\\kill;ready");
    EXPECT_THAT(m.Said(), ElementsAre("Unknown command: kill;ready"));
}

TEST(ConsoleDispatch, ALockedClientRunsNoCommandButStillChats) {
    ConsoleMachine m(GModes::MultiplayerClient);
    m.s->MPCfg.ClientConsoleLockdown = true;
    EXPECT_EQ(m.SavesOf("\\name x"), 0);
    EXPECT_THAT(m.Said(), ElementsAre("Console is locked!"));
    EXPECT_EQ(m.SavesOf("\\nosuch x"), 0);
    EXPECT_THAT(m.Said(), ElementsAre("Unknown command: nosuch x"));
    m.s->Console.OnCommand("hello");
    EXPECT_EQ(m.RequestsNamed("SayToAll").size(), 1u);
}

TEST(ConsoleDispatch, ADedicatedServerListsCompletionsForALineOfNoCommand) {
    ConsoleMachine m(GModes::DedicatedServer);
    m.eng.SetDedicatedServer(true);
    m.s->Console.OnCommand("\\ma");
    EXPECT_THAT(m.Said(), ElementsAre(">ma", "    map", "    maplist", "    maxplayers", "    maxspectators"));
}

TEST(ConsoleCompletion, ListsMatchesAndLeavesTheCommonPrefix) {
    struct Case {
        const char* text;
        std::vector<std::string> said;
        const char* edit;
    };
    const Case cases[] = {
        {"tim", {">tim", "    timedemo", "    timelimit"}, "\\time"},
        {"\\K", {">k", "    kick", "    kickid", "    kill"}, "\\ki"},
        {"show", {">show", "    showfps", "    showtimer", "    showtimercountup", "    showweapon"}, "\\show"},
        {"rel", {}, "\\reloadmap "},
        {"map dm", {}, "\\map dm"},
        {"zzz", {}, "\\zzz"},
    };
    for (const Case& c : cases) {
        ConsoleMachine m(GModes::SingleGame);
        Hud_OnConsoleTab(*m.s, c.text);
        EXPECT_EQ(m.Said(), c.said) << c.text;
        EXPECT_EQ(m.eng.Console().CurrentText(), c.edit) << c.text;
    }
    ConsoleMachine m(GModes::SingleGame);
    m.eng.Console().SetCurrentText("kept");
    Hud_OnConsoleTab(*m.s, "  ");
    EXPECT_EQ(m.eng.Console().CurrentText(), "kept");
}

TEST(ConsoleChat, QuickMessagesTakeTheirColourPrefixAndTheirAudience) {
    ConsoleMachine m(GModes::MultiplayerServer);
    m.s->Cfg.Set("MessagesTexts", Value::List({"#3Go go go", "#xGo", std::string(250, 'b'), "team only"}));
    m.s->Cfg.Set("MessagesSayAll", Value::List({1, 1, 1, 0}));
    Hud_OnSayTo(*m.s, 1);
    Hud_OnSayTo(*m.s, 2);
    Hud_OnSayTo(*m.s, 3);
    Hud_OnSayTo(*m.s, 9);  // no text at the slot: nothing
    const auto chat = m.RequestsNamed("SayToAll");
    ASSERT_EQ(chat.size(), 3u);
    const auto rgb = m.eng.Menus().GetTextColor(3);
    EXPECT_EQ(chat[0]->args[1].AsString(), "Go go go");
    EXPECT_EQ(chat[0]->args[2].AsNumber(), RGB(rgb[0], rgb[1], rgb[2]));
    EXPECT_EQ(chat[1]->args[1].AsString(), "#xGo");
    EXPECT_EQ(chat[1]->args[2].AsNumber(), RGB(255, 0, 0));
    EXPECT_EQ(chat[2]->args[1].AsString(), std::string(200, 'b'));
    // To the team without a local player: nothing is sent, but the console closes.
    m.eng.Console().Activate(true, 1);
    Hud_OnSayTo(*m.s, 4);
    EXPECT_TRUE(m.RequestsNamed("SayToTeam").empty());
    EXPECT_FALSE(m.eng.Console().IsActive());
    // In a single game the say modes do nothing.
    ConsoleMachine single(GModes::SingleGame);
    Hud_OnSayToAll(*single.s, "hi");
    EXPECT_TRUE(single.Requests().empty());
}

}  // namespace
}  // namespace grim::test
