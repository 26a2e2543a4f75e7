// The host program: its script steps, paths over the records, keys, value printing and expectations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "HostPaths.h"
#include "HostScript.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// Returns whether the steps could be run, not whether their expectations held: a failed `expect`
// still gives true, so callers ask ExpectationsHeld() as well.
bool RunScript(host::Host& h, const std::string& script) {
    std::istringstream in(script);
    return h.RunScript(in);
}

TEST(Host, StepsDriveTheSessionAndPrintValuesAsConfigWritesThem) {
    std::ostringstream out;
    // Default options name no data or home folder, and no level is loaded, so these steps run on
    // the bare session.
    host::Host h(host::Options{}, out);
    h.S().Game.Active = true;
    const bool ok = RunScript(h,
                              "# a comment\n"
                              "frames 30\n"
                              "print Game.currentTime\n"
                              "seconds 1\n"
                              "print Game.currentTime\n"
                              "frames 1 0.1\n"
                              "print Game.LevelTime\n"
                              "print Game.CardsAvailable\n"
                              "print Game.MegaBossHealth\n"
                              "press QuickSave\n"
                              "press Fire\n"
                              "key F5\n"
                              "release Fire\n");
    EXPECT_TRUE(ok);
    EXPECT_THAT(out.str(), HasSubstr("Game.currentTime = 30\n"));
    // currentTime counts frames here: `frames 30` brings it to 30, and `seconds 1` adds 30 more at
    // the default rate, which makes 60.
    EXPECT_THAT(out.str(), HasSubstr("Game.currentTime = 60\n"));
    EXPECT_THAT(out.str(), HasSubstr("Game.MegaBossHealth = nil\n"));
    // Only the start of the list is matched, so the test does not depend on how many cards there
    // are.
    EXPECT_THAT(out.str(), HasSubstr("Game.CardsAvailable = {false,"));
    EXPECT_TRUE(h.ExpectationsHeld());
}

TEST(Host, ExpectationsAndBadSteps) {
    std::ostringstream out;
    host::Host h(host::Options{}, out);
    // Difficulty starts at 1, so the first expectation holds and the second fails. Both steps are
    // well formed, hence RunScript gives true while ExpectationsHeld gives false.
    const bool ok = RunScript(h, "expect Game.Difficulty 1\nexpect Game.Difficulty 2\n");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(h.ExpectationsHeld());
    EXPECT_THAT(out.str(), HasSubstr("expect failed: Game.Difficulty = 1 (expected 2)"));
    // In turn: a count that is no number, a negative count, an unknown step, an unknown action, an
    // unknown key and an unknown call. RunLine itself returns false for these, unlike for a failed
    // expectation.
    for (const char* bad : {"frames x", "frames -1", "jump", "press Nothing", "key Nothing", "call No:Such"}) {
        EXPECT_FALSE(h.RunLine(bad)) << bad;
    }
}

TEST(Host, OptionsAreParsedAndBadOnesRefused) {
    host::CommandLine cl;
    std::string error;
    // The seed is 2^64 - 1, the largest unsigned 64-bit value, so a parser that went through
    // double or a signed type would not return it intact. The count passed to ParseArgs below must
    // match this array's 8 entries.
    const char* good[] = {"grimvane", "--mode", "dedicated", "--seed", "18446744073709551615",
                          "--fps",    "60",     "run.txt"};
    ASSERT_TRUE(host::ParseArgs(8, const_cast<char**>(good), cl, error)) << error;
    EXPECT_EQ(cl.options.mode, "dedicated");
    EXPECT_EQ(cl.options.seed, 18446744073709551615u);
    EXPECT_EQ(cl.options.fps, 60);
    EXPECT_EQ(cl.script, "run.txt");
    EXPECT_FALSE(cl.help);
    using Argv = std::vector<const char*>;
    // The seed 18446744073709551616 is 2^64, one more than fits, and must be refused rather than
    // wrap to 0. 1e3 is refused for a seed though its value is whole. For --fps the cases lie just
    // outside the range or are no number, and two script names are one too many.
    for (const Argv& bad :
         {Argv{"g", "--mode", "coop"}, Argv{"g", "--fps", "0"}, Argv{"g", "--fps", "0.5"}, Argv{"g", "--fps", "1001"},
          Argv{"g", "--fps", "nan"}, Argv{"g", "--seed"}, Argv{"g", "--seed", "-1"}, Argv{"g", "--seed", "1.5"},
          Argv{"g", "--seed", "1e3"}, Argv{"g", "--seed", "18446744073709551616"}, Argv{"g", "--data", ""},
          Argv{"g", "--bogus"}, Argv{"g", "a", "b"}}) {
        host::CommandLine c;
        std::string e;
        // Printing bad[1] needs at least two entries in each case, which a new case must keep to.
        EXPECT_FALSE(host::ParseArgs(static_cast<int>(bad.size()), const_cast<char**>(bad.data()), c, e)) << bad[1];
        EXPECT_FALSE(e.empty());
    }
    // Asking for help is a successful parse that sets a flag. cl still holds the first parse's
    // result, whose help was checked to be false.
    const char* help[] = {"grimvane", "--help"};
    ASSERT_TRUE(host::ParseArgs(2, const_cast<char**>(help), cl, error));
    EXPECT_TRUE(cl.help);
}

TEST(Host, StoredBindsAreBoundAgainAtTheNextStart) {
    TempDir home;
    host::Options opt;
    opt.dataDir = std::string(GRIMVANE_SOURCE_DIR) + "/data";
    opt.homeDir = home.path().string();
    std::ostringstream out;
    {
        // The inner scope destroys the first host before the second is built, so the bind can
        // reach the second one only through what was stored in the shared home folder.
        host::Host first(opt, out);
        // The key is F5 and all the rest, `bind F6 bind`, is its command. A command with spaces
        // shows that the text is kept whole.
        EXPECT_TRUE(first.RunLine("console bind F5 bind F6 bind"));
        EXPECT_EQ(first.Engine().KeyBinds().count("F5"), 1u);
    }
    host::Host second(opt, out);
    ASSERT_EQ(second.Engine().KeyBinds().count("F5"), 1u);
    EXPECT_EQ(second.Engine().KeyBinds().at("F5"), "\\bind F6 bind");  // run as a console command line
    // The stored setting is the command as typed; the leading backslash exists only in the
    // engine's bind.
    EXPECT_EQ(FormatValue(second.S().Cfg.Get("Bind_F5")), "\"bind F6 bind\"");
}

// A host on the bundled data, with the first campaign level loaded and a frame of play run.
class HostOnLevel : public ::testing::Test {
protected:
    // Static, so that the initializer of h can call it while the fixture is still being
    // constructed.
    static host::Options Bundled(const TempDir& home) {
        host::Options opt;
        opt.dataDir = std::string(GRIMVANE_SOURCE_DIR) + "/data";
        opt.homeDir = home.path().string();
        return opt;
    }
    // A failed ASSERT ends SetUp, and googletest then skips the test body, so no test reads the
    // records of a level that did not load.
    void SetUp() override {
        ASSERT_TRUE(h.RunLine("call Game:LoadLevel C1L4_Cemetery")) << out.str();
        ASSERT_TRUE(h.RunLine("call Game:OnPlay true")) << out.str();
        ASSERT_TRUE(h.RunLine("frames 1")) << out.str();
    }
    // Errors get a prefix, so a path that cannot be read is never mistaken for a field whose value
    // is nil.
    std::string Read(const std::string& path) {
        const host::PathValue v = host::ReadPath(h.S(), path);
        return v.error.empty() ? FormatValue(v.value) : "error: " + v.error;
    }

    // The order of these members matters. They are built from top to bottom, and h needs both home
    // and out; they are destroyed in reverse, so the host goes before its folder and its output
    // stream.
    TempDir home;
    std::ostringstream out;
    host::Host h{Bundled(home), out};
};

TEST_F(HostOnLevel, EveryRecordIsReadByPath) {
    // List positions count from 1, so Pos.3 is the third coordinate, z. A position past the end
    // reads as nil, even 99999999999, which is more than 32 bits hold. The bracketed form keeps
    // the dot in "Energy.CItem" from splitting the name into two path steps.
    const std::pair<const char*, const char*> cases[] = {
        {"Game.CardsAvailable.3", "false"},
        {"Game.CardsAvailable.99", "nil"},  // past the end of the list
        {"Game.MegaBossHealth", "nil"},     // declared, unset
        {"Game", "{}"},
        {"Cfg.KeyPrimaryQuickSave", "\"F5\""},
        {"Cfg.Bind_F5", "nil"},
        {"Cfg.BestExplosives.2", "41"},
        {"Hud.Enabled", "true"},
        {"Player.Health", "100"},
        {"Player", "{}"},
        {"Frame.SCREEN_WIDTH", "1024"},
        {"Languages.Texts.12", "\"Multiplayer\""},
        {"Languages.Texts.99999999999", "nil"},
        {"Languages.Encoding", "\"iso-8859-1\""},
        {"Languages.TXT.OK", "\"OK\""},
        {"TXT.OK", "\"OK\""},
        {"TXT.Menu.Back", "\"Back\""},
        {"Lev._Name", "\"C1L4_Cemetery\""},
        {"Lev.Map", "\"C1L4_Cemetery.map\""},
        {"Lev.Pos.3", "-32"},
        {"Lev.Actions", "nil"},  // a field of the level's class, unset
        {"Console.Cmd_BIND", "\"bind key command  (binds a key to a console command)\""},
        {"MPCfg.GameMode", "\"\""},  // a single game clears it
        {"MPCfg.GameState", "2"},
        {"Templates[\"Energy.CItem\"].HealthAdd", "25"},
        {"Templates[\"Energy.CItem\"]._Class", "\"CItem\""},
        {"Obj.Armor_Crypt.BaseObj", "\"ArmorWeak.CItem\""},
        {"Obj[\"Armor_Crypt\"].Pos.2", "-3.8"},
        {"Obj.Armor_Crypt.ArmorAdd", "50"},  // from the template, in the object's bag
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(Read(path), want) << path;
}

TEST_F(HostOnLevel, UnknownRecordsAndFieldsAreErrorsNeverNil) {
    // The message names the place where reading stopped: the record, the field with its path so
    // far, or the malformed part. In Templates.Energy the unquoted dot form looks for a template
    // named just "Energy". Stepping into a nil value or a number is an error too, with its own
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"Gmae.currentTime",
         "unknown record Gmae (records: Game, Cfg, Hud, Player, Lev, Frame, Languages, TXT, "
         "Console, MPCfg, Templates, Obj, Menu, Draw, Strips, Saves, Favorites, Map, Board, Requests, Port, "
         "EngineLog)"},
        {"Game.currentTim", "unknown field Game.currentTim"},
        {"Game.CardsAvailable.x", "unknown field Game.CardsAvailable.x"},
        {"Game.MegaBossHealth.1", "Game.MegaBossHealth is nil"},
        {"Game.currentTime.1", "Game.currentTime is a number, not a table"},
        {"Cfg.FOVV", "unknown field Cfg.FOVV"},
        {"Hud.Enable", "unknown field Hud.Enable"},
        {"Player.Healht", "unknown field Player.Healht"},
        {"Frame.PW", "unknown field Frame.PW"},
        {"Languages.Text", "unknown field Languages.Text"},
        {"Languages.Texts.OK", "Languages.Texts holds texts by number, as in Languages.Texts.12"},
        {"TXT.Ok", "unknown field TXT.Ok"},
        {"TXT.Menu.Bak", "unknown field TXT.Menu.Bak"},
        {"Lev.Mapp", "unknown field Lev.Mapp"},
        {"Console.Cmd_BINDD", "unknown field Console.Cmd_BINDD"},
        {"MPCfg.Mode", "unknown field MPCfg.Mode"},
        {"Templates.Energy", "no template \"Energy\" (Templates.Energy)"},
        {"Templates[\"Energy.CItem\"].HealthAd", "unknown field Templates[\"Energy.CItem\"].HealthAd"},
        {"Obj.Armor_Crpyt.Pos", "no object registered as \"Armor_Crpyt\" (Obj.Armor_Crpyt)"},
        {"Obj.Armor_Crypt.Poss", "unknown field Obj.Armor_Crypt.Poss"},
        {"Obj", "Obj is followed by an object's registry name, as in Obj.NAME.FIELD"},
        {"Game..x", "bad path Game..x: a field name is missing after \"Game.\""},
        {"Game[\"x", "bad path Game[\"x: a quoted name is written [\"NAME\"]"},
        {".x", "bad path .x: a path begins with a record's name, as in Game.currentTime"},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(Read(path), std::string("error: ") + want) << path;
}

TEST_F(HostOnLevel, PlayerAndLevAreNilWhenThereAreNone) {
    h.S().Game.Close();
    h.S().Player = nullptr;
    h.S().Lev = nullptr;
    EXPECT_EQ(Read("Player"), "nil");
    EXPECT_EQ(Read("Lev"), "nil");
    // The record alone reads as nil, but a field under it has nothing to be read from, so that is
    // an error.
    EXPECT_EQ(Read("Lev._Name"), "error: Lev is nil (there is none now)");
}

TEST_F(HostOnLevel, KeysGiveTheActionsOfTheKeySettingsForOneFrame) {
    // Tab is the scoreboard's key by default; the HUD shows the statistics while it is reported.
    EXPECT_TRUE(h.RunLine("key Tab"));
    h.RunFrames(1, 1.0 / 30);
    EXPECT_TRUE(h.S().Hud._showSPStats);
    h.RunFrames(1, 1.0 / 30);
    EXPECT_FALSE(h.S().Hud._showSPStats);

    // A tap ends without letting go of what `press` holds.
    EXPECT_TRUE(h.RunLine("press Scoreboard"));
    // Key names are matched without regard to case: `tab` here, `Tab` above.
    EXPECT_TRUE(h.RunLine("key tab"));
    h.RunFrames(2, 1.0 / 30);
    EXPECT_TRUE(h.S().Hud._showSPStats);
    // Without this release the held action would keep the statistics on and spoil the check after
    // the settings change.
    EXPECT_TRUE(h.RunLine("release Scoreboard"));

    // The settings decide: another key for the action, and none for the old one.
    h.S().Cfg.Set("KeyAlternativeScoreboard", "Q");
    // Both settings of the action must change: with Tab still the primary key, the next tap would
    // show the statistics again.
    h.S().Cfg.Set("KeyPrimaryScoreboard", "None");
    EXPECT_TRUE(h.RunLine("key Tab"));
    h.RunFrames(1, 1.0 / 30);
    EXPECT_FALSE(h.S().Hud._showSPStats);
    EXPECT_TRUE(h.RunLine("key q"));
    h.RunFrames(1, 1.0 / 30);
    EXPECT_TRUE(h.S().Hud._showSPStats);
    EXPECT_EQ(h.Engine().Input().Key(Keys::Q), 1);  // the key's own state, for the frame it went down
    h.RunFrames(1, 1.0 / 30);
    EXPECT_EQ(h.Engine().Input().Key(Keys::Q), 0);
}

TEST(Host, BlankLinesCommentsQuotedValuesAndControlBytes) {
    std::ostringstream out;
    host::Host h(host::Options{}, out);
    for (const char* blank : {"", "\f", "\v", " \t\f\v\r ", "# a comment", "   # indented comment"})
        EXPECT_TRUE(h.RunLine(blank)) << static_cast<int>(blank[0]);
    EXPECT_TRUE(h.RunLine("frames 2 # two frames"));
    // The counter is 2 because the line above ran two frames, which also shows that its trailing
    // comment was dropped and not read as a frame time.
    EXPECT_TRUE(h.RunLine("expect Game.Counter 2 # no comment in the value"));
    EXPECT_TRUE(h.RunLine("console bind F8 bind # quiet"));
    EXPECT_TRUE(h.RunLine("expect Cfg.Bind_F8 \"bind\""));
    h.S().Cfg.Set("PlayerName", "a#b c");
    EXPECT_TRUE(h.RunLine("expect Cfg.PlayerName \"a#b c\" # a quoted # is text"));
    // Checked before the next step, which is meant to fail and would make this false.
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    // A value equal to a word of the step is still the value, not the path.
    EXPECT_TRUE(h.RunLine("expect Game.Difficulty expect"));
    EXPECT_THAT(out.str(), HasSubstr("expect failed: Game.Difficulty = 1 (expected expect)"));
    // Control bytes of a bad line reach the terminal written out, not as themselves.
    EXPECT_FALSE(h.RunLine("print Game.\x1b[2J"));
    EXPECT_THAT(out.str(), HasSubstr("error: bad path Game.\\x1b[2J: "));
}

}  // namespace
}  // namespace grim::test
