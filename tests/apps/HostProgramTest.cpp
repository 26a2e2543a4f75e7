// The host program as a user runs it: exit codes and messages of bad scripts, options and
// folders; keys as the engine handles them; the default home folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostOptions.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The code stays -1 when the program did not exit by itself, for instance when a signal ended it,
// so a crash matches none of the expected codes.
struct Ran {
    int code = -1;
    std::string out;  // standard output and standard error
};

// The single quotes keep the shell from splitting a path at spaces or expanding signs in it.
std::string Quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// text check and not as an exception.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A folder for one run: the home folder, the script and the program's output.
class HostProgram : public ::testing::Test {
protected:
    // Only the path is built here; the folder is not created by the fixture.
    std::filesystem::path Home() const { return dir.path() / "home"; }
    static std::string Data() { return std::string(GRIMVANE_SOURCE_DIR) + "/data"; }
    // Each script gets a file of its own, so that a table of cases can name several.
    std::string Script(const std::string& text) {
        // The counter rises before use, giving script1.txt, script2.txt and so on. A table of
        // cases calls Script for all its rows before the first run, so with one shared name every
        // row would run the text of the last.
        const auto p = dir.path() / ("script" + std::to_string(++scripts_) + ".txt");
        // Binary mode writes the bytes as given, which matters for the cases made of form feeds
        // and vertical tabs.
        std::ofstream(p, std::ios::binary) << text;
        return Quoted(p);
    }
    // Runs the program with the arguments after `env` (variable assignments for it).
    Ran Run(const std::string& args, const std::string& env = "") {
        // Each run overwrites the same file, so its text has to be read before the next run
        // starts.
        const auto out = dir.path() / "out.txt";
        // The text in `env` stands in front of the program's name, where the shell takes
        // assignments or a command such as `env -u`. Standard output is redirected first and
        // standard error then joined to it, so both land in one file. Input comes from /dev/null,
        // so that the program cannot wait for a terminal.
        const std::string cmd =
            env + " " + Quoted(GRIMVANE_HOST_BIN) + " " + args + " > " + Quoted(out) + " 2>&1 < /dev/null";
        const int status = std::system(cmd.c_str());
        Ran r;
        // std::system returns a wait status and not the exit code; the code can be taken out only
        // when the process exited normally.
        if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
        r.out = ReadAll(out);
        return r;
    }
    // The usual way to run a script: the source tree's data, the test's own home and a new script
    // file.
    Ran RunScript(const std::string& text) {
        return Run("--data " + Quoted(Data()) + " --home " + Quoted(Home()) + " " + Script(text));
    }

    TempDir dir;
    int scripts_ = 0;
};

// Exit codes tell the kinds of result apart: 0 for a script that ran with every expectation met, 1
// for a failed expect, and 2 for a step that could not be read or carried out.
TEST_F(HostProgram, BadScriptsEndWithTheirLineAndExitTwo) {
    struct Case {
        std::string script;
        int code;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"frames 1e12\n", 2, {"error: line 1: frames takes a whole count from 0 to 10000000, not 1e12"}},
        {"frames 1\nframes -1\n", 2, {"error: line 2: frames takes a whole count"}},
        {"frames 1.5\n", 2, {"line 1: frames takes a whole count", "not 1.5"}},
        {"frames nan\n", 2, {"line 1: frames takes a whole count", "not nan"}},
        {"frames 1 inf\n", 2, {"line 1: a frame time is a number of seconds from 0 to 3600, not inf"}},
        {"frames 1 -0.5\n", 2, {"line 1: a frame time is a number of seconds"}},
        {"frames 1 1e300\n", 2, {"line 1: a frame time is a number of seconds"}},
        {"seconds 143165577.5333\n", 2, {"line 1: seconds 143165577.5333 would run more than 10000000 frames"}},
        {"seconds -inf\n", 2, {"line 1: seconds takes a number of seconds"}},
        {"# nothing yet\nprint Gmae.currentTime\n", 2, {"line 2: unknown record Gmae (records: Game, Cfg,"}},
        {"print Game.currentTim\n", 2, {"line 1: unknown field Game.currentTim"}},
        {"expect Cfg.FOVV 95\n", 2, {"line 1: unknown field Cfg.FOVV"}},
        {"print Obj.NoSuchObject.Health\n", 2, {"line 1: no object registered as \"NoSuchObject\""}},
        {"print Templates[\"NoSuch.CItem\"].Model\n", 2, {"line 1: no template \"NoSuch.CItem\""}},
        {"call Game:LoadLevel NoSuchLevel\nframes 1\n",
         2,
         {"console: Level 'NoSuchLevel' not found!!!\nerror: line 1: the game refused to load level NoSuchLevel"}},
        {"jump 3\n", 2, {"line 1: unknown step jump"}},
        // The run ends at the first error: the step after it does not run.
        {"frames x\nprint Game.Counter\n", 2, {"line 1: frames takes a whole count from 0 to 10000000, not x"}},
        {"frames 1 2 3\n", 2, {"line 1: usage: frames N [DELTA]"}},
        // A line of nothing but a form feed or a vertical tab is blank, as any white space is.
        {"\f\n\v\n \t\f\v \nframes 2 # two frames\nprint Game.Counter # \"#\" quoted\n", 0, {"Game.Counter = 2\n"}},
        {"frames 3\nexpect Game.Counter 4\n", 1, {"expect failed: Game.Counter = 3 (expected 4) at line 2\n"}},
        {"frames 3\nexpect Game.Counter 3\n", 0, {}},
    };
    for (const Case& c : cases) {
        const Ran r = RunScript(c.script);
        EXPECT_EQ(r.code, c.code) << c.script << r.out;
        for (const std::string& s : c.says) EXPECT_THAT(r.out, HasSubstr(s)) << c.script;
        // The row with `frames x` prints the counter in its second step. No frame has run by then,
        // so "Game.Counter = 0" in the output would mean that the run went on after the error.
        EXPECT_THAT(r.out, Not(HasSubstr("Game.Counter = 0"))) << "a step ran after an error: " << c.script;
    }
}

TEST_F(HostProgram, BadFoldersAndOptionsAreRefusedBeforeStartUp) {
    // A plain file, given once as the data folder and once as the home folder, to show that
    // existing is not enough.
    std::ofstream(dir.path() / "file") << "x";
    const std::string script = Script("frames 1\n");
    struct Case {
        std::string args;
        std::string says;
    };
    // The last two rows give neither folder nor script, as the option's value alone must be
    // refused. 0.5 is under the lowest rate of 1, and the seed of twenty nines is larger than 64
    // bits can hold.
    const Case cases[] = {
        {"--data " + Quoted(dir.path() / "missing") + " " + script,
         "grimvane: data folder " + (dir.path() / "missing").string() + " does not exist"},
        {"--data " + Quoted(dir.path() / "file") + " " + script, " is not a folder"},
        {"--data " + Quoted(Data()) + " --home " + Quoted(dir.path() / "file") + " " + script,
         "grimvane: home folder " + (dir.path() / "file").string() + " is not a folder"},
        {"--data " + Quoted(Data()) + " --home " + Quoted(Home()) + " " + Quoted(dir.path()),
         "grimvane: " + dir.path().string() + " is a folder, not a script"},
        {"--data " + Quoted(Data()) + " --home " + Quoted(Home()) + " " + Quoted(dir.path() / "none.txt"),
         "cannot open script"},
        {"--fps 0.5", "--fps takes a number from 1 to 1000, not 0.5"},
        {"--seed 99999999999999999999", "--seed takes a whole number"},
    };
    for (const Case& c : cases) {
        const Ran r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.says)) << c.args;
        // The refusal must not come along with talk of a read-only folder or of a "../Data" path,
        // which the arguments do not contain.
        EXPECT_THAT(r.out, Not(HasSubstr("read-only"))) << c.args;
        EXPECT_THAT(r.out, Not(HasSubstr("../Data"))) << c.args;
    }
}

// Runs with standard error thrown away: what is left is standard output alone.
TEST_F(HostProgram, ErrorsGoToStandardErrorAndOutputToStandardOutput) {
    const auto out = dir.path() / "stdout.txt";
    const auto err = dir.path() / "stderr.txt";
    // The fixture's Run joins both streams in one file and so cannot tell them apart; this one
    // sends each to a file of its own. The shell empties both files at every run, so nothing is
    // left over from the case before.
    const auto run = [&](const std::string& args) {
        const std::string cmd = Quoted(GRIMVANE_HOST_BIN) + " --data " + Quoted(Data()) + " --home " + Quoted(Home()) +
                                " " + args + " > " + Quoted(out) + " 2> " + Quoted(err) + " < /dev/null";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    struct Case {
        std::string args;
        int code;
        std::string error;  // on standard error, never on standard output
    };
    const Case cases[] = {
        {Script("print Game.Counter\nexpect Game.Counter 5\n"), 1, "expect failed: Game.Counter = 0 (expected 5)"},
        {Script("frames x\n"), 2, "error: line 1: frames takes a whole count"},
        {"--play missing.demo", 2, "grimvane: no demo Demos/missing.demo"},
        {"--mode client", 2, "grimvane: a client has no main job of its own"},
    };
    // Both halves are needed: the message has to be on standard error, and it must not be repeated
    // on standard output.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args;
        EXPECT_THAT(ReadAll(err), HasSubstr(c.error)) << c.args;
        EXPECT_THAT(ReadAll(out), Not(HasSubstr(c.error))) << c.args;
    }
    EXPECT_EQ(run(Script("print Game.Counter\n")), 0);
    EXPECT_THAT(ReadAll(out), HasSubstr("Game.Counter = 0\n"));
    // A run without errors leaves standard error completely empty, not merely free of known
    // messages.
    EXPECT_EQ(ReadAll(err), "");
}

// A wrong name is answered with the names that would work, and printing a whole record lists its
// fields.
TEST_F(HostProgram, MessagesNameWhatTheUserCanGive) {
    struct Case {
        std::string args;
        int code;
        std::vector<std::string> says;
    };
    // The space at the end lets the rows append an option or a script directly.
    const std::string folders = "--data " + Quoted(Data()) + " --home " + Quoted(Home()) + " ";
    // In the first two rows the option's value is missing, and the option after it must not be
    // swallowed as a folder name. Ghoul_Gate appears twice, as the object is registered only once
    // its level has been loaded: the same print gives 2 before and 0 after. The unknown event and
    // the unknown console command are only reported, so that run still ends with 0.
    const Case cases[] = {
        {"--data --home " + Quoted(Home()), 2, {"option --data needs a value, not the option --home"}},
        {"--home --seed 3", 2, {"option --home needs a value, not the option --seed"}},
        {"--mode server --clients 2 " + Script("frames 1\n"), 2, {"a match of clients runs no script"}},
        {folders + Script("press Jump2\n"), 2, {"unknown action Jump2 (actions: ", "Fire", "QuickSave", "UseCards"}},
        {folders + Script("key F55\n"), 2, {"unknown key F55 (keys, named as bind names them: ", "F5", "LShift"}},
        {folders + Script("print Game\n"), 0, {"Game = {}\nGame has the fields ", "currentTime", "CardsAvailable"}},
        {folders + Script("call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\nprint Player\n"),
         0,
         {"Player has the fields _Name, _Class", "Health"}},
        {folders + Script("print Obj.Ghoul_Gate\n"), 2, {"no object registered as \"Ghoul_Gate\""}},
        {folders + Script("call Game:LoadLevel C1L4_Cemetery\nprint Obj.Ghoul_Gate\n"),
         0,
         {"Obj.Ghoul_Gate has the fields ", "AIenabled"}},
        {"--developer-log " + folders +
             Script("call Game:Print hello there\nevent NOSUCH 1\nframes 1\nconsole foo bar\n"),
         0,
         {"dev: 0.00: hello there\n", "dev: 0.00: engine event of unknown kind \"NOSUCH\" dropped\n",
          "console: Unknown command: foo bar\n"}},
    };
    for (const Case& c : cases) {
        const Ran r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << r.out;
        for (const std::string& s : c.says) EXPECT_THAT(r.out, HasSubstr(s)) << c.args;
    }
    // Without the option the developer log stays silent.
    const Ran quiet = Run(folders + Script("call Game:Print hello there\n"));
    EXPECT_THAT(quiet.out, Not(HasSubstr("hello there")));
}

// A message that ends in a line break is shown on one line, with no empty line after it.
TEST_F(HostProgram, NoMessageIsFollowedByAnEmptyLine) {
    // With no script named, the program plays the plan MainJob.script from the data folder.
    const Ran r = Run("--data " + Quoted(Data()) + " --home " + Quoted(Home()));
    EXPECT_EQ(r.code, 0) << r.out;
    // An empty line anywhere in the output would show as two line breaks in a row.
    EXPECT_THAT(r.out, Not(HasSubstr("\n\n")));
}

// Each mode's main job: a listen server plays the plan with its own player, a dedicated server
// without one and names the steps it skips, a client has none.
TEST_F(HostProgram, EveryModeRunsItsMainJobOrRefusesIt) {
    const std::string folders = "--data " + Quoted(Data()) + " --home " + Quoted(Home()) + " ";
    struct Case {
        std::string mode;
        int code;
        std::vector<std::string> says;
    };
    // The dedicated server skips the steps that need a local player, names each with its file and
    // line, and still ends with 0. The client refuses with 2 before playing anything.
    const Case cases[] = {
        {"single", 0, {"grimvane: the main job played:\n", "  player:  money found "}},
        {"server", 0, {"grimvane: the main job played:\n", "  player:  money found ", "weapon slot 5 to 6"}},
        {"dedicated",
         0,
         {"grimvane: skipped at " + Data() +
              "/MainJob.script, line 13 (a dedicated server has no local player): "
              "call Object:OnDamage Player 30",
          "line 16 (a dedicated server has no local player): press Backward", "  player:  none\n",
          "grimvane: the main job played:\n"}},
        {"client", 2, {"grimvane: a client has no main job of its own"}},
    };
    for (const Case& c : cases) {
        const Ran r = Run(folders + "--mode " + c.mode);
        EXPECT_EQ(r.code, c.code) << c.mode << r.out;
        for (const std::string& s : c.says) EXPECT_THAT(r.out, HasSubstr(s)) << c.mode;
        // This holds for the client too: its refusal starts with "grimvane:" and not with
        // "error:".
        EXPECT_THAT(r.out, Not(HasSubstr("error:"))) << c.mode;
    }
}

// An error in the main job's plan names the plan's file and line.
TEST_F(HostProgram, AnErrorInThePlanNamesItsFileAndLine) {
    // A full copy, because the plan is overwritten next and the source tree's data must stay as it
    // is.
    const auto data = dir.path() / "data";
    std::filesystem::copy(Data(), data, std::filesystem::copy_options::recursive);
    std::ofstream(data / "MainJob.script", std::ios::trunc) << "frames 1\n# fine so far\nexpect Game.Counter 9\njump\n";
    const Ran r = Run("--data " + Quoted(data) + " --home " + Quoted(Home()));
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_THAT(r.out, HasSubstr("expect failed: Game.Counter = 1 (expected 9) at " +
                                 (data / "MainJob.script").string() + ", line 3\n"));
    EXPECT_THAT(r.out, HasSubstr("error: " + (data / "MainJob.script").string() + ", line 4: unknown step jump"));
}

// A run recorded on the main job and played back: the untouched demo holds, a tampered one fails
// with its count of differing frames.
TEST_F(HostProgram, TheMainJobsDemoPlaysBackCleanAndATamperedOneExitsOne) {
    const std::string folders = "--data " + Quoted(Data()) + " --home " + Quoted(Home()) + " ";
    const Ran rec = Run(folders + "--record main.demo");
    ASSERT_EQ(rec.code, 0) << rec.out;
    // The count depends on the plan and on how the game plays it, so a change to either can move
    // it. The number stands in three checks of this test, which must be changed together.
    EXPECT_THAT(rec.out, HasSubstr("grimvane: demo recorded to Demos/main.demo, 1673 frames on level C1L4_Cemetery\n"));
    const Ran clean = Run(folders + "--play main.demo");
    EXPECT_EQ(clean.code, 0) << clean.out;
    // Playback compares the player's state frame by frame with the recorded one, so 0 differences
    // means that the run was repeated exactly.
    EXPECT_THAT(clean.out, HasSubstr("1673 frames, 0 player states differ from the recording\n"));

    // Health raised by 1 in every frame.
    std::istringstream in(ReadAll(Home() / "Demos" / "main.demo"));
    std::string tampered;
    for (std::string line; std::getline(in, line);) {
        // Only lines that start with "frame " carry a player state; the others are copied
        // unchanged.
        if (line.starts_with("frame ")) {
            std::vector<std::string> f;
            std::istringstream words(line);
            for (std::string w; words >> w;) f.push_back(w);
            // Words count from 0 with "frame" itself as f[0], so the health is the eighth word of
            // the line. std::to_string writes six decimals, so 100 becomes "101.000000", which is
            // still read as a number.
            f[7] = std::to_string(std::stod(f[7]) + 1);
            line.clear();
            // Puts the words back with one space between them and none in front of the first.
            for (const auto& w : f) line += (line.empty() ? "" : " ") + w;
        }
        // std::getline takes the line break away, so it has to be added again.
        tampered += line + "\n";
    }
    std::ofstream(Home() / "Demos" / "tampered.demo", std::ios::trunc) << tampered;
    // Playback must go on past the first difference, as the message has to count all 1673 frames.
    const Ran bad = Run(folders + "--play tampered.demo");
    EXPECT_EQ(bad.code, 1) << bad.out;
    EXPECT_THAT(bad.out, HasSubstr("1673 frames, 1673 player states differ from the recording\n"));

    // A run that plays no level records nothing.
    const Ran none = Run(folders + "--record empty.demo " + Script("frames 2\n"));
    EXPECT_EQ(none.code, 2);
    EXPECT_THAT(none.out, HasSubstr("the run played no level"));
    EXPECT_FALSE(std::filesystem::exists(Home() / "Demos" / "empty.demo"));
}

// Help is a success, so it ends with 0, and it needs neither a data folder nor a script.
TEST_F(HostProgram, HelpPrintsTheUsage) {
    const Ran r = Run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.out, HasSubstr("usage: grimvane [OPTIONS] [SCRIPT|-]"));
    EXPECT_THAT(r.out, HasSubstr("--home DIR"));
}

TEST_F(HostProgram, LogLinesNameTheDataFolderGiven) {
    // The folder exists but holds nothing. That is enough for the program to start and run the
    // script; only the log tells of the language file, under the path of the folder given.
    std::filesystem::create_directories(dir.path() / "empty");
    const Ran r =
        Run("--data " + Quoted(dir.path() / "empty") + " --home " + Quoted(Home()) + " " + Script("frames 1\n"));
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out,
                HasSubstr("language file " + (dir.path() / "empty").string() + "/LScripts/Main/Lang_English.txt"));
    EXPECT_THAT(r.out, Not(HasSubstr("../Data")));
}

TEST_F(HostProgram, KeyF5QuickSavesWithTheDefaultSettings) {
    // The home folder is new, so no config.ini changes the keys. The frame after the key gives the
    // game a step to act on it before the file is read.
    const Ran r = RunScript(
        "call Game:LoadLevel C1L4_Cemetery\n"
        "call Game:OnPlay true\n"
        "frames 2\n"
        "key F5\n"
        "frames 1\n");
    ASSERT_EQ(r.code, 0) << r.out;
    // The start of play saved "StartLevel" in the same slot; the key's save came after it.
    EXPECT_THAT(ReadAll(Home() / "SaveGames" / "0" / "SaveGame.Info"), HasSubstr("o.Type = \"Quick\""));
}

TEST_F(HostProgram, ABoundKeyRunsItsConsoleLine) {
    // F6 is bound to a line that binds F7; F7's own line then answers with its usage message.
    const Ran r = RunScript(
        "console bind F6 bind F7 bind\n"
        "expect Cfg.Bind_F7 nil\n"
        "key F6\n"
        "expect Cfg.Bind_F7 \"bind\"\n"
        "key f7\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("console: usage: bind key command\n"));
    // The binding was made by a key press and not typed at the console, and it must still be
    // written to the settings file.
    EXPECT_THAT(ReadAll(Home() / "config.ini"), HasSubstr("Bind_F7"));
}

TEST_F(HostProgram, TheHomeFolderIsTheUsersDataFolderWhenNoneIsGiven) {
    // Deliberately without --home. The bind step gives the program a setting to write, so
    // config.ini shows which folder it chose.
    const std::string args = "--data " + Quoted(Data()) + " " + Script("console bind F6 bind\n");
    const Ran xdg = Run(args, "XDG_DATA_HOME=" + Quoted(dir.path() / "xdg"));
    EXPECT_EQ(xdg.code, 0) << xdg.out;
    EXPECT_THAT(ReadAll(dir.path() / "xdg" / "grimvane" / "config.ini"), HasSubstr("Bind_F6"));
    const auto perms = std::filesystem::status(dir.path() / "xdg" / "grimvane").permissions();
    // Others get no rights at all on a folder that the program makes itself. The mask removes bits
    // such as set-group-ID, which a parent folder can pass on.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    // A relative XDG value is ignored: the home is then under HOME.
    const Ran relative = Run(args, "XDG_DATA_HOME=relative HOME=" + Quoted(dir.path() / "user"));
    EXPECT_EQ(relative.code, 0) << relative.out;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "user" / ".local" / "share" / "grimvane" / "config.ini"));

    // Here `env` is the command itself and not an assignment: it starts the program with both
    // variables removed. With nothing to build a path from, the program has to ask for --home.
    const Ran none = Run(args, "env -u XDG_DATA_HOME -u HOME");
    EXPECT_EQ(none.code, 2);
    EXPECT_THAT(none.out, HasSubstr("give --home DIR"));
}

// Checks the rule itself without starting the program, which also allows unset variables and
// values that are awkward to pass through a shell.
TEST(HostHome, DefaultHomeFollowsTheXdgRules) {
    struct Case {
        const char *xdg, *home;
        std::optional<std::string> want;
    };
    // An unset, empty or relative XDG value falls back to HOME with ".local/share" added. HOME has
    // to be absolute too: "home/u" gives no folder, just as when it is unset.
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/grimvane"},
        {"x/data", "/home/u", "/home/u/.local/share/grimvane"},
        {"", "/home/u", "/home/u/.local/share/grimvane"},
        {nullptr, "/home/u", "/home/u/.local/share/grimvane"},
        {nullptr, "home/u", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = host::DefaultHome(c.xdg, c.home);
        // The path is turned into a string, and a missing one stays missing, so that both sides
        // have the type of `want`.
        EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, c.want)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
}  // namespace grim::test
