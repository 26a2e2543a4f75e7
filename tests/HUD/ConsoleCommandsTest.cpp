// Tests of the console's client settings, binds kept as data, the cheats behind their gate, the
// demo commands and the developer commands of the final build.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Classes/CPlayer/CPlayer.h"
#include "HUD/ConsoleWorld.h"
#include "Main/Cfg.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// FormatValue writes strings with their quotes, so a text setting is compared as "\"kill\"" and a
// number as plain "7".
std::string Setting(const Session& s, const char* key) {
    return FormatValue(s.Cfg.Get(key));
}

// Out-of-range input is treated differently by each command. The HUD size is limited to 3 at the
// top, and zero or less gives 0.1, yet 0.05 is kept. The crosshair ignores 0, 33 and the fraction
// 7.5 and stays at 1. A sensitivity of -1 ends at 100, the same as one that is too high.
TEST(ConsoleSettings, ValuesAreClampedIgnoredOrStoredAsEachCommandSays) {
    struct Case {
        const char* line;
        const char* key;
        const char* stored;
        std::vector<std::string> said;
        int saves;
    };
    const Case cases[] = {
        {"hudsize 0.05", "HUDSize", "0.05", {"current HUD size:  0.05"}, 1},
        {"hudsize 5", "HUDSize", "3", {"current HUD size:  3"}, 1},
        {"hudsize -1", "HUDSize", "0.1", {"current HUD size:  0.1"}, 1},
        {"hudsize 0", "HUDSize", "0.1", {"current HUD size:  0.1"}, 1},
        {"hudsize abc", "HUDSize", "1", {"hudsize value  (sets HUD size)", "current HUD size:  1"}, 1},
        {"crosshair 7.5", "Crosshair", "1", {"current crosshair:  1"}, 1},
        {"crosshair 33", "Crosshair", "1", {"current crosshair:  1"}, 1},
        {"crosshair 0", "Crosshair", "1", {"current crosshair:  1"}, 1},
        {"crosshair 7", "Crosshair", "7", {"current crosshair:  7"}, 2},  // saved at once, then after
        {"msensitivity 250", "MouseSensitivity", "100", {"current mouse sensitivity:  100"}, 1},
        {"msensitivity 0.5", "MouseSensitivity", "0.5", {"current mouse sensitivity:  0.5"}, 1},
        {"msensitivity -1", "MouseSensitivity", "100", {"current mouse sensitivity:  100"}, 1},
        {"fov 70", "FOV", "70", {"current fov:  70"}, 1},
        {"msmooth 1", "SmoothMouse", "true", {"smooth mouse is enabled"}, 1},
        {"msmooth 2", "SmoothMouse", "false", {"smooth mouse is disabled"}, 1},
        {"showtimer", "ShowTimer", "false", {"enables timer display [1/0]"}, 1},
        {"showweapon 0", "ViewWeaponModel", "false", {}, 1},
        {"setmaxfps",
         "MaxFpsMP",
         "125",
         {"Give a new value after this command to change maxfps.", "Give a 0 to remove the limit."},
         1},
    };
    for (const Case& c : cases) {
        ConsoleMachine m(GModes::SingleGame);
        // SavesOf runs the line and counts its saves, so it has to come before the checks of the
        // setting and the messages.
        EXPECT_EQ(m.SavesOf(c.line), c.saves) << c.line;
        EXPECT_EQ(Setting(*m.s, c.key), c.stored) << c.line;
        EXPECT_EQ(m.Said(), c.said) << c.line;
    }
}

TEST(ConsoleSettings, TheTeamChangesOnlyToTheOtherTeam) {
    ConsoleMachine m(GModes::SingleGame);
    m.s->Cfg.Set("Team", 1);
    m.s->Console.OnCommand("team b");
    // The setting counts teams from 0 and the message from 1, so a stored 0 is announced as team
    // 1.
    EXPECT_EQ(Setting(*m.s, "Team"), "0");
    m.s->Console.OnCommand("team Blue");
    m.s->Console.OnCommand("team 7");
    EXPECT_THAT(m.Said(), ElementsAre("current team:  1", "current team:  1", "current team:  1"));
    // A multiplayer client asks the server and prints nothing; the same team sends nothing.
    ConsoleMachine client(GModes::MultiplayerClient);
    client.s->Console.OnCommand("\\team red");
    client.s->Console.OnCommand("\\team 2");
    // By the second line team 2 is already the current one, so only "red" leads to a request and
    // only "team 2" prints.
    EXPECT_EQ(client.RequestsNamed("NewPlayerTeamRequest").size(), 1u);
    EXPECT_THAT(client.Said(), ElementsAre("current team:  2"));
}

// The dollar sign is taken out so that no placeholder is left, even from "$$PLAYER", where
// removing just one would leave "$PLAYER". The limit of 16 skips the "#3" in front, so that name
// keeps 18 characters in total.
TEST(ConsoleSettings, TheNameKeepsSixteenVisibleCharactersAndNoPlaceholder) {
    const std::pair<const char*, const char*> cases[] = {
        {"ab$PLAYERcd", "abPLAYERcd"},
        {"$KILLER", "KILLER"},
        {"$$PLAYER", "PLAYER"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
        {"#3abcdefghijklmnopqrst", "#3abcdefghijklmnop"},
    };
    for (const auto& [typed, kept] : cases) {
        ConsoleMachine m(GModes::SingleGame);
        m.eng.Console().Activate(true, 0);
        m.s->Console.OnCommand(std::string("name ") + typed);
        EXPECT_EQ(m.s->Cfg.Get("PlayerName").AsString(), kept) << typed;
        EXPECT_THAT(m.Said(), ElementsAre(std::string("current player name:  ") + kept)) << typed;
    }
}

TEST(ConsoleBinds, ABindIsDataNeverScript) {
    ConsoleMachine m(GModes::SingleGame);
    m.s->Console.OnCommand("bind [ kill");
    EXPECT_EQ(Setting(*m.s, "Bind_LBRACKET"), "\"kill\"");
    m.s->Console.OnCommand("bind \\ kill");
    EXPECT_EQ(Setting(*m.s, "Bind_BSLASH"), "\"kill\"");
    m.s->Console.OnCommand("bind");
    EXPECT_THAT(m.Said(), ElementsAre("usage: bind key command"));

    // A tampered configuration: the stored texts are bound, or not, as the literal texts they are.
    std::ofstream(m.home.path() / "config.ini", std::ios::app)
        << "Cfg.Bind_F5 = \"\\\"; Cfg:Save()\"\nCfg.Bind_F6 = \"pos 4;\\\"; Cfg:Save()\"\n";
    // The temporary stream above is closed at the end of its statement, so both lines are on disk
    // before Load reads them.
    m.s->Cfg.Load();
    Cfg_BindKeyCommands(*m.s);
    EXPECT_EQ(m.s->Cfg.Get("Bind_F5").AsString(), "\"; Cfg:Save()");
    // The text for F5 starts with a quote and a semicolon, which is no command word, so it gets no
    // bind. The one for F6 starts with "pos" and is bound.
    EXPECT_EQ(m.eng.KeyBinds().count("F5"), 0u);
    ASSERT_EQ(m.eng.KeyBinds().count("F6"), 1u);
    // Reading the messages also clears them, so the check at the end sees only what the F6 line
    // prints.
    m.Said();
    // The single save belongs to the "pos" command. If the tail ran as script, Cfg:Save() would
    // add a second one; instead it is reported as an unknown command.
    EXPECT_EQ(m.SavesOf(m.eng.KeyBinds().at("F6")), 1);
    EXPECT_THAT(m.Said(), ElementsAre("4 -0.49 -1.2", "Unknown command: \"; Cfg:Save()"));
}

// Difficulties 0 and 1 open the gate in a single game. Difficulty 2 is refused with a message,
// while a multiplayer server does nothing and stays silent, which the null message stands for.
TEST(ConsoleCheats, TheGateOpensOnTheEasyDifficultiesOfASingleGameOnly) {
    struct Case {
        int mode, difficulty;
        bool acts;
        const char* message;
    };
    const Case cases[] = {
        {GModes::SingleGame, 1, true, "Cheats.GVGold"},
        {GModes::SingleGame, 0, true, "Cheats.GVGold"},
        {GModes::SingleGame, 2, false, "Cheats.LowLevelOnly"},
        {GModes::MultiplayerServer, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        ConsoleMachine m(c.mode);
        m.s->Game.Difficulty = c.difficulty;
        m.s->Console.OnCommand("\\gvgold");
        EXPECT_EQ(m.s->Game.PlayerMoney, c.acts ? 99999 : 0) << c.difficulty;
        // The board's cash is checked next to the game's money because the cheat must change both;
        // -1 is what the board reads when the cheat has not acted.
        EXPECT_EQ(m.eng.Board().Cash(), c.acts ? 99999 : -1) << c.difficulty;
        const std::vector<std::string> want =
            c.message ? std::vector<std::string>{m.s->Languages.TXT->Text(c.message)} : std::vector<std::string>{};
        EXPECT_EQ(m.Said(), want) << c.difficulty;
    }
}

// Without the add-on the cheat unlocks the first 24 cards and no more. Running it again with AddOn
// set reaches card index 33 too.
TEST(ConsoleCheats, CardsLevelsTogglesAndPower) {
    ConsoleMachine m(GModes::SingleGame);
    const auto& txt = *m.s->Languages.TXT;
    m.s->Console.OnCommand("gvallcards");
    EXPECT_TRUE(
        std::all_of(m.s->Game.CardsAvailable.begin(), m.s->Game.CardsAvailable.begin() + 24, [](bool b) { return b; }));
    EXPECT_TRUE(
        std::none_of(m.s->Game.CardsAvailable.begin() + 24, m.s->Game.CardsAvailable.end(), [](bool b) { return b; }));
    m.s->Game.AddOn = true;
    m.s->Console.OnCommand("gvallcards");
    EXPECT_TRUE(m.s->Game.CardsAvailable[33]);
    // Drops the messages of the card cheats, so that the next check starts from an empty list.
    m.Said();

    m.s->Console.OnCommand("gvgod");
    // The second call switches the cheat off again, so GOD ends false and both texts appear in
    // order.
    m.s->Console.OnCommand("gvgod");
    m.s->Console.OnCommand("gvkeepbodies");
    EXPECT_FALSE(m.s->GOD);
    EXPECT_TRUE(m.s->Game.Cheat_KeepBodies);
    EXPECT_THAT(m.Said(), ElementsAre(txt.Text("Cheats.GVGodOn"), txt.Text("Cheats.GVGodOff"),
                                      txt.Text("Cheats.GVKeepBodiesOn")));
    // Without a player gvpower still tells both, the ammunition first.
    m.s->Console.OnCommand("gvpower");
    EXPECT_THAT(m.Said(), ElementsAre(txt.Text("Cheats.GVAmmo"), txt.Text("Cheats.GVHealth")));
    m.s->Console.OnCommand("gvalllevels");
    const Table* stats = m.s->Game.LevelsStats.AsTable();
    ASSERT_NE(stats, nullptr);
    // The statistics are a table of tables keyed by level name. The assertions stop the test
    // before a null entry is used.
    const Table* first = stats->Get("C1L4_Cemetery").AsTable();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Get("Finished").AsBool());
}

// The console hands the name on and the engine decides: "../x", "a/b" and ".." are logged or
// dropped without a recording or playback. The last check shows that a refused recording does not
// print "Demo recording scheduled".
TEST(ConsoleDemos, NamesPassOnAndTheEngineRefusesThoseThatAreNotPlain) {
    ConsoleMachine m(GModes::SingleGame);
    m.s->Console.OnCommand("demorecord ../x");
    m.s->Console.OnCommand("demoplay a/b");
    m.s->Console.OnCommand("timedemo ..");
    EXPECT_THAT(m.eng.Console().DemoRecordings(), IsEmpty());
    EXPECT_THAT(m.eng.Console().DemoPlaybacks(), IsEmpty());
    EXPECT_TRUE(std::any_of(m.eng.LogLines().begin(), m.eng.LogLines().end(), [](const std::string& l) {
        return l == "demorecord takes a plain file name (letters, digits, _ - .), not ../x";
    }));
    m.s->Console.OnCommand("demorecord run1");
    m.s->Console.OnCommand("demoplaybmp run1");
    m.s->Console.OnCommand("demostop");
    m.s->Console.OnCommand("demoplay");
    EXPECT_THAT(m.eng.Console().DemoRecordings(), ElementsAre("run1"));
    // The demoplay without a name prints its usage and adds no playback, so the only entry is the
    // one from demoplaybmp, with frame writing on.
    ASSERT_EQ(m.eng.Console().DemoPlaybacks().size(), 1u);
    EXPECT_TRUE(m.eng.Console().DemoPlaybacks()[0].writeFrames);
    EXPECT_THAT(m.Said(),
                ElementsAre("Demo recording scheduled", "Demo stopped", "Usage: demoplay <filename_to_play_from>"));
}

// The words are still in the command table, so a line saves once like other known commands. What
// it saves must equal the text taken before the loop, and nothing is printed.
TEST(ConsoleDeveloper, TheNonFinalCommandsDoNothingInTheFinalBuild) {
    ConsoleMachine m(GModes::SingleGame);
    const std::string before = m.s->Cfg.SavedText();
    for (const char* line : {"tpp 1,1", "server dm_x", "stresstest", "hmrecord", "hmtest", "connectgvtv a:1 pw"}) {
        EXPECT_EQ(m.SavesOf(line), 1) << line;
        EXPECT_FALSE(m.s->Game.TPP) << line;
    }
    EXPECT_THAT(m.Said(), IsEmpty());
    EXPECT_EQ(m.s->Cfg.SavedText(), before);
}

}  // namespace
}  // namespace grim::test
