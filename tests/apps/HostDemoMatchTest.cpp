// The host's demos and its server match: a run recorded and played back frame for frame, demo
// files that cannot be played, the options that ask for them, and a short match of clients.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "HostMatch.h"
#include "HostScript.h"
#include "HostTestSupport.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// Checks demos from recording to playback, and a scripted server match. One host records and
// another plays over the same home folder, so only the demo file passes between them; changed and
// broken files are written straight into the Demos folder. PlayDemo returns false for a file that
// cannot be played, while a demo that plays but differs returns true and fails ExpectationsHeld
// instead. The match tests hold the server and its clients side by side and compare the state of
// each.
TEST(HostDemo, APlayedRecordingGivesThePlayerStatesItRecordedFrameForFrame) {
    TempDir home;
    std::vector<headless::DemoFrame> recorded;
    {
        // The recording host lives only in this block, so it is gone before the playing host
        // starts on the same home.
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        h.RecordDemo("walk.demo");
        // The 20 frames with Forward held and the 10 after its release make the 30 frames expected
        // below.
        std::istringstream script(
            "call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\npress Forward\nframes 20\n"
            "release Forward\nframes 10\n");
        ASSERT_TRUE(h.RunScript(script));
        ASSERT_TRUE(h.FinishRecording());
        EXPECT_THAT(out.str(), HasSubstr("demo recorded to Demos/walk.demo, 30 frames on level C1L4_Cemetery"));
        // Copied out because the host, and the demo inside it, ends with the block.
        recorded = h.Engine().Demo().Recorded().frames;
    }
    ASSERT_EQ(recorded.size(), 30u);
    EXPECT_NE(recorded.front().pos, recorded.back().pos);  // the player walked
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    ASSERT_TRUE(h.PlayDemo("walk.demo"));
    EXPECT_THAT(out.str(), HasSubstr("played on level C1L4_Cemetery: 30 frames, 0 player states differ"));
    EXPECT_TRUE(h.ExpectationsHeld());
    // The game played the recorded input again: its own player walked to where the recording ended.
    ASSERT_TRUE(h.S().Player);
    const Vec3 at = h.Engine().GetPosition(h.S().Player->_Entity);
    // The difference count allows a small tolerance, so the end point is compared here much more
    // tightly.
    EXPECT_NEAR(at.x, recorded.back().pos.x, 1e-9);
    EXPECT_NEAR(at.z, recorded.back().pos.z, 1e-9);
}

// A demo whose player states were changed after recording: each changed frame is counted, and
// the playback fails like an expectation.
TEST(HostDemo, ATamperedDemoCountsItsDifferingFrames) {
    TempDir home;
    std::string text;
    {
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        h.RecordDemo("walk.demo");
        std::istringstream script(
            "call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\npress Forward\nframes 10\n"
            "call Object:OnDamage Player 30\nframes 10\n");
        ASSERT_TRUE(h.RunScript(script));
        ASSERT_TRUE(h.FinishRecording());
        // Read only after FinishRecording, which writes the file.
        std::ifstream in(home.path() / "Demos" / "walk.demo");
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    // The damage is stored as a step and dealt again on playback. Without it the health of the
    // last ten frames could not match, and the untouched case below would fail.
    ASSERT_THAT(text, HasSubstr("step call Object:OnDamage Player 30\n"));
    // Each frame line's fields: frame DELTA PLAYER X Y Z ANGLE HEALTH ARMOR.
    const auto tamper = [&](std::size_t field, const std::function<std::string(const std::string&)>& change,
                            int every) {
        std::istringstream in(text);
        std::string out;
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            // The counter stands after the && and so advances on frame lines only. With 20 frames,
            // every = 1 changes all of them, 2 changes frames 0, 2, 4 and so on, 10 in all, and 4
            // changes frames 0, 4, 8, 12 and 16, 5 in all.
            if (line.starts_with("frame ") && n++ % every == 0) {
                std::vector<std::string> f;
                std::istringstream words(line);
                for (std::string w; words >> w;) f.push_back(w);
                // Field 0 is the word "frame" itself, so 2 is the player flag, 3 is X, 7 the
                // health and 8 the armour.
                f[field] = change(f[field]);
                line.clear();
                for (const auto& w : f) line += (line.empty() ? "" : " ") + w;
            }
            // Puts back the newline that getline took. The head, the steps and the closing count
            // pass through unchanged, so the demo stays playable and differs only in its states.
            out += line + "\n";
        }
        return out;
    };
    // Takes the amount first and gives back the change for tamper, which parses the field, adds
    // the amount and writes it as text again.
    const auto plus = [](double d) { return [d](const std::string& v) { return FormatNumber(std::stod(v) + d); }; };
    // The last two cases lie on either side of the tolerance: X off by 0.0005 still matches,
    // armour off by 0.01 does not. Clearing the player flag makes every frame differ, because the
    // playing game does have a player.
    const struct {
        const char* name;
        std::string text;
        const char* says;
        bool held;
    } cases[] = {
        {"untouched", text, "20 frames, 0 player states differ", true},
        {"health raised in every frame", tamper(7, plus(10), 1), "20 frames, 20 player states differ", false},
        {"X moved by 5 in every other frame", tamper(3, plus(5), 2), "20 frames, 10 player states differ", false},
        {"no player anywhere",
         tamper(
             2, [](const std::string&) { return "0"; }, 1),
         "20 frames, 20 player states differ", false},
        {"within the tolerance", tamper(3, plus(0.0005), 1), "20 frames, 0 player states differ", true},
        {"armour beyond it", tamper(8, plus(0.01), 4), "20 frames, 5 player states differ", false},
    };
    for (const auto& c : cases) {
        // The cases share one file name, so the text of the case before must be emptied out first.
        std::ofstream(home.path() / "Demos" / "played.demo", std::ios::binary | std::ios::trunc) << c.text;
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        ASSERT_TRUE(h.PlayDemo("played.demo")) << c.name << out.str();
        EXPECT_THAT(out.str(), HasSubstr(c.says)) << c.name;
        EXPECT_EQ(h.ExpectationsHeld(), c.held) << c.name;
    }
}

// The first run plays no level, so there is nothing to write. The later two record under one name
// in the same home, and only the second of them finds a demo to replace.
TEST(HostDemo, ARecordingNeedsALevelAndSaysWhenItReplacesADemo) {
    TempDir home;
    {
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        h.RecordDemo("none.demo");
        ASSERT_TRUE(h.RunLine("frames 3"));
        EXPECT_FALSE(h.FinishRecording());
        EXPECT_THAT(out.str(), HasSubstr("the demo Demos/none.demo was not written: the run played no level"));
        // A failed recording must not leave an empty or partial file behind either.
        EXPECT_FALSE(std::filesystem::exists(home.path() / "Demos" / "none.demo"));
    }
    for (const char* replaced : {"", "; it replaced the demo of that name recorded before"}) {
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        h.RecordDemo("level.demo");
        std::istringstream script("call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\nframes 2\n");
        ASSERT_TRUE(h.RunScript(script));
        ASSERT_TRUE(h.FinishRecording());
        // The newline at the end of the expected text matters: without it the first round, which
        // expects no note, would also pass if the note about a replaced demo were printed.
        EXPECT_THAT(out.str(), HasSubstr(std::string("demo recorded to Demos/level.demo, 2 frames on level "
                                                     "C1L4_Cemetery") +
                                         replaced + "\n"));
    }
}

TEST(HostDemo, DemoFilesThatCannotBePlayedAreRefused) {
    // A good head for the cases to build on, so that what each one adds must be the cause of its
    // refusal.
    static constexpr const char* kHead = "grimvane-demo 2\nlevel C1L4_Cemetery\nseed 1\nmode single\n";
    // The binary case gives its length, 3, because its text begins with a zero byte and would
    // otherwise be taken as empty. A frame with no end line after it counts as cut off, while "end
    // 3" after no frames is a count that does not match. The step cases close with a proper frame
    // and "end 1", which leaves the step as the only fault.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "the demo is empty"},
        {"binary", std::string(kHead) + std::string("\0\x7f\n", 3), "binary bytes"},
        {"cut off", std::string(kHead) + "frame 0.1 1 0 0 0 1 1 1\n", "cut off"},
        {"a count that does not match", std::string(kHead) + "end 3\n", "does not match"},
        {"another format", "P5\n1 1\n", "not a demo of this game"},
        {"the older format without input", "grimvane-demo 1\nlevel C1L4_Cemetery\nend 0\n", "older format"},
        {"no seed", "grimvane-demo 2\nlevel C1L4_Cemetery\nseed -1\nmode single\nend 0\n", "no seed"},
        {"a frame with no number", std::string(kHead) + "frame nan 1 0 0 0 1 1 1\nend 1\n", "a frame it cannot read"},
        {"an angle out of range", std::string(kHead) + "frame 0.1 1 0 0 0 70000 1 1\nend 1\n",
         "a frame it cannot read"},
        {"a level outside the levels folder", "grimvane-demo 2\nlevel ../Maps\nseed 1\nmode single\nend 0\n",
         "is not in the data folder"},
        {"another mode", "grimvane-demo 2\nlevel C1L4_Cemetery\nseed 1\nmode server\nend 0\n",
         "recorded in mode server; play it with --mode server"},
        {"a step that writes the settings", std::string(kHead) + "step call Cfg:Save\nframe 0.1 0 0 0 0 0 0 0\nend 1\n",
         "a demo does not run this step"},
        {"a step that is no input", std::string(kHead) + "step frames 5\nframe 0.1 0 0 0 0 0 0 0\nend 1\n",
         "Demos/bad.demo, step 1: a demo does not run this step: frames 5"},
        {"a step that cannot run", std::string(kHead) + "step call No:Such\nframe 0.1 0 0 0 0 0 0 0\nend 1\n",
         "Demos/bad.demo, step 1: unknown operation No:Such"},
    };
    for (const auto& c : cases) {
        TempDir home;
        // Made by hand, as nothing has recorded into this fresh home.
        std::filesystem::create_directories(home.path() / "Demos");
        std::ofstream(home.path() / "Demos" / "bad.demo", std::ios::binary) << c.text;
        std::ostringstream out;
        host::Host h(Bundled(home), out);
        EXPECT_FALSE(h.PlayDemo("bad.demo")) << c.name;
        EXPECT_THAT(out.str(), HasSubstr(c.message)) << c.name;
        // A refusal must leave the console out of playback, also where the head is good and a
        // later step is the cause.
        EXPECT_FALSE(h.Engine().Console().DemoIsPlaying()) << c.name;
    }
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    EXPECT_FALSE(h.PlayDemo("missing.demo"));
    EXPECT_THAT(out.str(), HasSubstr("no demo Demos/missing.demo"));
}

TEST(HostDemo, DemoTextsReadBackAsWritten) {
    // The values are ones that are easily lost in text. The seed is the largest unsigned 64-bit
    // number, which a double cannot hold exactly; 1.0 / 30 comes back equal only if enough digits
    // are written; one step contains quotes; two steps share the number 0, so their order must
    // survive; and the second frame has no player.
    headless::Demo d{"C1L4_Cemetery",
                     18446744073709551615u,
                     "server",
                     {{0, "call Game:OnPlay true"}, {0, "press Forward"}, {1, "event QUAKE 1 \"two words\" -"}},
                     {{1.0 / 30, true, {0.1, 1.8, -32}, 32767.5, 100, 0}, {0.5, false, {}, 0, 0, 0}}};
    std::string error;
    const auto back = headless::ReadDemo(headless::WriteDemo(d), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->level, d.level);
    EXPECT_EQ(back->seed, d.seed);
    EXPECT_EQ(back->mode, d.mode);
    EXPECT_EQ(back->steps, d.steps);
    EXPECT_EQ(back->frames, d.frames);
}

TEST(HostDemo, OptionsNameDemosByPlainNamesAndClientsOnlyForAServer) {
    using Argv = std::vector<const char*>;
    // Each list breaks one rule: a demo name that climbs out of the folder, holds a slash or
    // starts with a dot; clients without server mode; a client count of 0, 17 or 1.5; recording
    // and playing at once; or playing together with a script.
    for (const Argv& bad :
         {Argv{"g", "--record", "../x.demo"}, Argv{"g", "--play", "a/b"}, Argv{"g", "--play", ".hidden"},
          Argv{"g", "--clients", "2"}, Argv{"g", "--mode", "server", "--clients", "0"},
          Argv{"g", "--mode", "server", "--clients", "17"}, Argv{"g", "--mode", "server", "--clients", "1.5"},
          Argv{"g", "--record", "a", "--play", "b"}, Argv{"g", "--play", "a", "run.txt"}}) {
        // New for each list, so an error text can come only from this parse.
        host::CommandLine c;
        std::string e;
        // ParseArgs takes the argument type of main, hence the cast; the strings are literals and
        // must not be written to.
        EXPECT_FALSE(host::ParseArgs(static_cast<int>(bad.size()), const_cast<char**>(bad.data()), c, e)) << bad[1];
        EXPECT_FALSE(e.empty());
    }
    const char* good[] = {"g", "--mode", "server", "--clients", "2"};
    host::CommandLine cl;
    std::string error;
    ASSERT_TRUE(host::ParseArgs(5, const_cast<char**>(good), cl, error)) << error;
    EXPECT_EQ(cl.options.clients, 2);
}

TEST(HostDemo, ScriptsPauseAndEndALevelIntoItsStatistics) {
    TempDir home;
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    // The wrong Pause argument comes last, so everything before it has run. Finished turns true
    // with UpdateLevelStats and false again with ClearLevelsStats, while the game stays paused.
    std::istringstream script(
        "call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\ncall Game:Pause true\nexpect Game.Paused true\n"
        "frames 3\ncall Game:UpdateLevelStats\nexpect Game.LevelsStats.C1L4_Cemetery.Finished true\n"
        "expect Game.LevelsStats.C1L4_Cemetery.TotalMonsters 10\ncall Game:ClearLevelsStats false\n"
        "expect Game.LevelsStats.C1L4_Cemetery.Finished false\ncall Game:Pause maybe\n");
    // False because of the last line alone; the expectations are judged separately on the next
    // line.
    EXPECT_FALSE(h.RunScript(script));
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    EXPECT_THAT(out.str(), HasSubstr("usage: call Game:Pause true|false"));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "LevelsStats.ini"));
}

TEST(HostMatch, AServerWithTwoScriptedClientsPlaysAShortMatch) {
    TempDir home;
    host::Options opt = Bundled(home);
    opt.mode = "server";
    host::Match m(opt, 2);
    std::ostringstream out;
    // The 2 and the 30 multiply to the 60 frames named in the report.
    ASSERT_TRUE(m.RunScripted("C1L4_Cemetery", 2, 30, out));
    EXPECT_THAT(out.str(), HasSubstr("grimvane: match on C1L4_Cemetery, 2 clients, 60 frames\n"));
    // The second client killed the first: the table counts it, and every client's statistics agree
    // with the server's.
    const std::string table = "client name score kills deaths\n1 Player1 0 0 1\n2 Player2 1 1 0\n";
    EXPECT_THAT(out.str(), HasSubstr(table));
    // Each client's table is built from its own session and compared as whole text, so a client
    // that missed the kill would show here.
    for (std::size_t i = 0; i < m.ClientCount(); ++i) EXPECT_EQ(m.ScoreTable(*m.Client(i).s), table) << i;
    EXPECT_EQ(m.Server().eng.Scores().Rows().size(), 2u);
    EXPECT_TRUE(m.Server().s->Game.FindPlayerByClientID(1)->_died);
    EXPECT_THAT(out.str(), ::testing::ContainsRegex("client 1: walked [0-9.]+ on the server, dead\n"));
    // Each client's input moved its own pawn on the server.
    for (std::uint8_t id : {1, 2}) {
        const CPlayer* p = m.Server().s->Game.FindPlayerByClientID(id);
        ASSERT_TRUE(p);
        // CurAction is a set of bits, so the mask finds Forward whatever else is held. Player 1
        // has died by now, yet it is still found and still holds the bit.
        EXPECT_TRUE(p->CurAction & Actions::Forward);
    }
    // The space after the 0 matters: a client that walked 0.5 prints "walked 0.5 " and does not
    // match.
    EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("walked 0 ")));
}

TEST(HostMatch, AThirdClientsHeadFliesOnTheServerAndEveryClientShowsItFromTheNetworksEntityCreate) {
    TempDir home;
    host::Options opt = Bundled(home);
    opt.mode = "server";
    host::Match m(opt, 3);
    std::ostringstream out;
    ASSERT_TRUE(m.RunScripted("C1L4_Cemetery", 2, 30, out));
    // Every player came in holding the slot-1 weapon; the third threw its head once.
    EXPECT_THAT(out.str(), HasSubstr("client 3: heads thrown 1, shown on 3 of 3 clients\n"));
    // Each client holds one copy of the head, bound to the server's network id, and nothing is
    // copied twice: another pass over the same server copies nothing.
    const std::size_t copies = m.CopyNewEntities();
    EXPECT_EQ(m.CopyNewEntities(), copies);
    for (std::size_t i = 0; i < m.ClientCount(); ++i) {
        int glows = 0;
        m.Client(i).eng.Store().ForEach([&](EntityHandle, const headless::EntityState& st) {
            // The comparison adds 0 or 1. Exactly one such entity on each client rules out both a
            // copy that never arrived and one made twice.
            glows += st.type == ETypes::ParticleFX && st.resource == "FX_grim_2";
        });
        EXPECT_EQ(glows, 1) << i;
    }
}

}  // namespace
}  // namespace grim::test
