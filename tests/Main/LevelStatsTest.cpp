// Level statistics: the best result per level, kept across runs in the home folder, and the
// pause switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Classes/PlayerWorld.h"
#include "port/Loader.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Returns -1 both when the level has no record and when the field is not a number. A count of 0
// therefore proves that the record exists, while a boolean field such as Finished reads as -1 and
// has to be checked with AsBool.
double Stat(CGame& g, const std::string& level, const std::string& field) {
    const Table* r = g.LevelsStats.AsTable()->Get(level).AsTable();
    return r ? r->Get(field).AsNumber(-1) : -1;
}

// Ends the level "Yard" with the given finds at a difficulty.
struct Ending {
    int difficulty;
    double time;
    // The money here leaves the bonus out; End adds the two together before the game sees them.
    int kills, money, bonus;
};

// Puts the finds straight into the game's counters and calls UpdateLevelStats, so no level has to
// be loaded or played. It reads the player through P(), so the world must still have one.
void End(PlayerWorld& w, const Ending& e) {
    w.Game().Difficulty = e.difficulty;
    w.Game().LevelTime = e.time;
    w.Game().BodyCountTotal = e.kills;
    // The found money includes the bonus: {3, 100, 5, 40, 2} sets 42, and the record is then
    // expected to show GoldFound 40.
    w.Game().PlayerMoneyFound = e.money + e.bonus;
    w.P().BonusItems = e.bonus;
    w.Game().UpdateLevelStats();
}

// The record's key comes from the level's _Name, so giving it a name is all these tests need in
// place of a loaded level.
struct StatsWorld : PlayerWorld {
    StatsWorld() { s->Lev->_Name = "Yard"; }
};

// Every value carries its own difficulty field, so one record can mix results of several runs. The
// second ending ties on kills (5 and 5) and takes over MonstersDiff, but its 50 seconds and 30
// gold are below 100 and 40 and change neither value.
TEST(LevelStats, EachValueKeepsTheBestAndEqualValuesTakeTheLaterDifficulty) {
    StatsWorld w;
    End(w, {3, 100, 5, 40, 2});
    End(w, {0, 50, 5, 30, 9});
    EXPECT_EQ(Stat(w.Game(), "Yard", "MonstersKilled"), 5);
    EXPECT_EQ(Stat(w.Game(), "Yard", "MonstersDiff"), 0);    // equal count: the later difficulty
    EXPECT_EQ(Stat(w.Game(), "Yard", "GameplayTime"), 100);  // the longest time
    EXPECT_EQ(Stat(w.Game(), "Yard", "TimeDiff"), 3);
    EXPECT_EQ(Stat(w.Game(), "Yard", "Difficulty"), 3);
    EXPECT_EQ(Stat(w.Game(), "Yard", "GoldFound"), 40);
    EXPECT_EQ(Stat(w.Game(), "Yard", "Finished"), -1);  // a boolean, read below
    EXPECT_TRUE(w.Game().LevelsStats.AsTable()->Get("Yard").AsTable()->Get("Finished").AsBool());
}

// The record to beat is 40 gold with 2 bonus items at difficulty 3, and the second ending is at
// difficulty 0. A wantDiff of 3 thus means that the record stood. With 41 gold the bonus falls
// from 2 to 0, because it belongs to the record gold and is not a best value of its own.
TEST(LevelStats, GoldEqualToTheRecordCountsOnlyWithMoreBonusItems) {
    const struct {
        const char* name;
        int money, bonus;
        double wantBonus, wantDiff;
    } cases[] = {
        {"more bonus items", 40, 5, 5, 0},
        {"fewer bonus items", 40, 1, 2, 3},
        {"more gold", 41, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A new world for each case, or the record of one case would be the one the next has to
        // beat.
        StatsWorld w;
        End(w, {3, 1, 0, 40, 2});
        End(w, {0, 1, 0, c.money, c.bonus});
        EXPECT_EQ(Stat(w.Game(), "Yard", "BonusItems"), c.wantBonus) << c.name;
        EXPECT_EQ(Stat(w.Game(), "Yard", "GoldDiff"), c.wantDiff) << c.name;
    }
}

TEST(LevelStats, TotalsAreReplacedAndTheKeyJoinsWhiteSpace) {
    StatsWorld w;
    w.eng.SetFinalBuild(false);
    // Two spaces and a tab: each run of white space becomes a single underscore, giving
    // "My_Level_One".
    w.s->Lev->_Name = "My  Level\tOne";
    w.Game().TotalActors = 30;
    w.Game().TotalSecrets = 4;
    w.Game().UpdateLevelStats();
    // Lower than the 30 before it, so a rule that kept the best would still show 30.
    w.Game().TotalActors = 12;
    w.Game().UpdateLevelStats();
    EXPECT_EQ(Stat(w.Game(), "My_Level_One", "TotalMonsters"), 12);
    EXPECT_EQ(Stat(w.Game(), "My_Level_One", "TotalSecrets"), 4);
    EXPECT_THAT(w.eng.EditorOutput(), Contains(HasSubstr("UpdateLevelStats: My_Level_One")));
}

TEST(LevelStats, WithoutAPlayerTheTotalsAndTheEndStillCount) {
    StatsWorld w;
    // Must not reach the record: once the player is gone, SecretsFound is expected to be 0 and not
    // 3.
    w.P().SecretsFound = 3;
    // Marking and deleting are separate steps, and the player is gone only after the second. From
    // here on P() and End cannot be used, so the test sets the total and calls UpdateLevelStats
    // itself.
    w.s->GObjects.ToKill(&w.P());
    w.s->GObjects.DeleteKilled();
    ASSERT_FALSE(w.s->Player);
    w.Game().TotalActors = 9;
    w.Game().UpdateLevelStats();
    EXPECT_EQ(Stat(w.Game(), "Yard", "SecretsFound"), 0);
    EXPECT_EQ(Stat(w.Game(), "Yard", "TotalMonsters"), 9);
    EXPECT_TRUE(w.Game().LevelsStats.AsTable()->Get("Yard").AsTable()->Get("Finished").AsBool());
}

TEST(LevelStats, EmptyRecordsAndClearing) {
    StatsWorld w;
    // An empty name makes no record at all, not one under an empty key.
    w.Game().MakeEmptyLevelStats("");
    EXPECT_TRUE(w.Game().LevelsStats.AsTable()->fields.empty());
    End(w, {2, 10, 4, 0, 0});
    w.Game().MakeEmptyLevelStats("Yard");  // has one: unchanged
    EXPECT_EQ(Stat(w.Game(), "Yard", "MonstersKilled"), 4);
    w.Game().PlayerMoney = 100;
    // Passing false only takes back Finished; the best values and the money stay. Passing true,
    // further down, drops the records and resets money and cards as well.
    w.Game().ClearLevelsStats(false);
    EXPECT_FALSE(w.Game().LevelsStats.AsTable()->Get("Yard").AsTable()->Get("Finished").AsBool());
    EXPECT_EQ(Stat(w.Game(), "Yard", "MonstersKilled"), 4);
    EXPECT_EQ(w.Game().PlayerMoney, 100);
    w.Game().CardsAvailable[3] = true;
    w.Game().ClearLevelsStats(true);
    EXPECT_TRUE(w.Game().LevelsStats.AsTable()->fields.empty());
    EXPECT_EQ(w.Game().PlayerMoney, 0);
    EXPECT_FALSE(w.Game().CardsAvailable[3]);
}

// Reads in binary, so that the text can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadHome(const LevelWorld& w, const std::string& name) {
    std::ifstream in(w.home.path() / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LevelStats, OutliveTheProcessInTheHomeFolder) {
    StatsWorld w;
    // UpdateLevelStats writes the file itself; no separate save or shutdown comes before the
    // second run reads it.
    End(w, {1, 61.5, 7, 20, 1});
    // A second run on the same home folder reads them back at start.
    headless::HeadlessEngine eng(w.data.path(), w.home.path());
    // Shares nothing with the first session but the two folders, so the values can only have come
    // from disk.
    Session again(eng.engine());
    RunLoader(again);
    again.Game.Init();
    EXPECT_EQ(Stat(again.Game, "Yard", "MonstersKilled"), 7);
    EXPECT_EQ(Stat(again.Game, "Yard", "GameplayTime"), 61.5);
    EXPECT_EQ(Stat(again.Game, "Yard", "GoldFound"), 20);
}

TEST(LevelStats, ADamagedFileKeepsWhatCanBeReadAndACopyOfItself) {
    StatsWorld w;
    End(w, {1, 10, 7, 0, 0});
    std::string text = ReadHome(w, "LevelsStats.ini");
    // Adds a readable record with a negative count, then bytes that are no record. The count is
    // read as 0, where a dropped record would give -1.
    text += "Stats.Level = {Name = \"Broken\", MonstersKilled = -3}\n\x01\x02 garbage\n";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before LoadLevelsStats opens the file.
    std::ofstream(w.home.path() / "LevelsStats.ini", std::ios::binary) << text;

    w.Game().LoadLevelsStats();
    EXPECT_EQ(Stat(w.Game(), "Yard", "MonstersKilled"), 7);
    EXPECT_EQ(Stat(w.Game(), "Broken", "MonstersKilled"), 0);
    EXPECT_EQ(ReadHome(w, "LevelsStats.ini.corrupt"), text);
    EXPECT_THAT(w.eng.LogLines(), Contains(HasSubstr("is damaged; a copy is kept")));
    // Writing again replaces the damaged file; the copy stays.
    End(w, {1, 10, 8, 0, 0});
    EXPECT_EQ(ReadHome(w, "LevelsStats.ini.corrupt"), text);
    EXPECT_THAT(ReadHome(w, "LevelsStats.ini"), HasSubstr("MonstersKilled = 8"));
}

TEST(Pause, PausesASingleGameAndItsSoundsWhileTheClockRuns) {
    PlayerWorld w;
    w.Game().OnPlay(false);
    w.Game().Pause(true);
    EXPECT_TRUE(w.Game().Paused);
    EXPECT_TRUE(w.eng.Menus().SoundsPaused());
    const int before = w.Game().currentTime;
    // The pause does not stop currentTime: three frames still move it on by 3.
    w.Frames(3);
    EXPECT_EQ(w.Game().currentTime, before + 3);
    w.Game().Pause(false);
    EXPECT_FALSE(w.Game().Paused);
    EXPECT_FALSE(w.eng.Menus().SoundsPaused());
}

TEST(Pause, IsRefusedInMultiplayerUnlessARecordingOrDemoPlays) {
    LevelWorld w({.mode = GModes::MultiplayerServer});
    w.Game().Pause(true);
    EXPECT_FALSE(w.Game().Paused);
    EXPECT_FALSE(w.eng.Menus().SoundsPaused());
    // The mode is still multiplayer; the demo alone makes the same call succeed.
    w.eng.SetDemoPlaying(true);
    w.Game().Pause(true);
    EXPECT_TRUE(w.Game().Paused);
}

}  // namespace
}  // namespace grim::test
