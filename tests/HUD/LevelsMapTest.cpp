// The map and loading screens' operations over the level tables: filling the map at each
// difficulty and state of the records, the next level, the level's title and the progress icons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "HUD/Levels.h"
#include "Menu/MenuWorld.h"

namespace grim::test {
namespace {

// Checks what the map, the next-level search, the title look-up and the loading screen make of the
// level tables at a given difficulty, campaign and set of records. A test sets Difficulty and
// AddOn and writes records through Finish, then calls Fill, which runs the real fill and hands
// back the rows the headless menus received. The fill also writes to the game: it creates missing
// records and picks the table in play, so a test must set its state first.
struct MapWorld : MenuWorld {
    // Fills the map afresh and gives its rows.
    const std::vector<headless::HeadlessMenus::MapLevel>& Fill() {
        Lib().MapReset();
        Levels_FillMap(*s);
        // This is the menus' own list and not a copy, so rows kept from one fill must be read
        // before the next one.
        return Lib().MapLevels();
    }
    std::map<std::string, int> Statuses() {
        std::map<std::string, int> out;
        for (const auto& row : Fill()) out[row.folder] = row.status;
        return out;
    }
    void Finish(const std::string& folder, bool finished = true) {
        // The record has to exist before the next line, which follows Get(folder).AsTable()
        // without a null check.
        Game().MakeEmptyLevelStats(folder);
        Game().LevelsStats.AsTable()->Get(folder).AsTable()->Set("Finished", finished);
    }
    bool Finished(const std::string& folder) {
        const Table* r = Game().LevelsStats.AsTable()->Get(folder).AsTable();
        // A folder without a record counts as unfinished.
        return r && r->Get("Finished").AsBool(false);
    }
    void FinishEveryRow() {
        for (const LevelTable* t : {&LevelsMain(), &LevelsAddOn()})
            for (const LevelChapter& c : t->chapters)
                for (const LevelRow& r : c) Finish(std::string(r.folder));
    }
};

TEST(LevelsFillMap, FirstFillOnInsomniaOpensTheFirstLevelAlone) {
    MapWorld w;
    // A row is below the difficulty when its minimum is higher: at 1 that is Prison (2) and Forest
    // (3), while Factory (1) is playable.
    w.Game().Difficulty = 1;
    const auto& rows = w.Fill();
    ASSERT_EQ(rows.size(), 24u);
    const auto& first = rows[0];
    EXPECT_EQ(first.chapter, 1);
    EXPECT_EQ(first.folder, "C1L4_Cemetery");
    EXPECT_EQ(first.name, w.s->Languages.Text(283));
    EXPECT_EQ(first.sketch, "HUD/Map/sketch_cmentarz");
    EXPECT_EQ(first.cardCondition, w.s->Languages.Text(396));
    EXPECT_EQ(first.cardIndex, 6);
    EXPECT_EQ(first.status, MapLevelStatus::Current);
    // Prison and Forest are Locked here too, although this same fill marks their records finished:
    // the rows before them have not been passed yet.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].status, MapLevelStatus::Locked) << rows[i].folder;
        EXPECT_EQ(rows[i].name, w.Txt("SPStats.Locked")) << rows[i].folder;
        EXPECT_EQ(rows[i].sketch, "HUD/Map/sketch_question") << rows[i].folder;
        EXPECT_EQ(rows[i].cardIndex, 0) << rows[i].folder;
        EXPECT_FALSE(rows[i].cardCondition.empty()) << rows[i].folder;
    }
    // The first chapter holds five rows, so index 5 opens the second.
    EXPECT_EQ(rows[5].chapter, 2);
    // Every row got its record; those below the difficulty are finished from now on.
    EXPECT_TRUE(w.Finished("C2L2_Prison"));
    EXPECT_TRUE(w.Finished("C3L6_Forest"));
    EXPECT_FALSE(w.Finished("C3L2_Factory"));
    EXPECT_FALSE(w.Finished("C1L4_Cemetery"));
    // One record for each base row; the ten expansion rows get none, because a fill handles just
    // the table in play.
    EXPECT_EQ(w.Game().LevelsStats.AsTable()->fields.size(), 24u);
    EXPECT_EQ(w.s->Levels, &LevelsMain());
}

TEST(LevelsFillMap, AfterTheFirstChapterTheLevelBelowTheDifficultyIsPassed) {
    MapWorld w;
    w.Game().Difficulty = 1;
    // These are the five rows of chapter one, so the fill reaches Prison with everything before it
    // finished.
    for (const char* f : {"C1L4_Cemetery", "C1L2_Atrium_Complex", "C1L3_Catacombs", "C1L1_Cathedral", "C1L5_Enclave"})
        w.Finish(f);
    const auto& rows = w.Fill();
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i].status, MapLevelStatus::Finished) << rows[i].folder;
    EXPECT_EQ(rows[1].name, w.s->Languages.Text(284));
    EXPECT_EQ(rows[5].folder, "C2L2_Prison");
    // Prison needs difficulty 2, so at 1 it is passed over and Opera behind it becomes current. It
    // still shows the locked text, the question sketch and no card.
    EXPECT_EQ(rows[5].status, MapLevelStatus::BelowDifficulty);
    EXPECT_EQ(rows[5].name, w.Txt("SPStats.Locked"));
    EXPECT_EQ(rows[5].sketch, "HUD/Map/sketch_question");
    EXPECT_EQ(rows[5].cardIndex, 0);
    EXPECT_EQ(rows[6].folder, "C2L3_Opera");
    EXPECT_EQ(rows[6].status, MapLevelStatus::Current);
    EXPECT_EQ(rows[6].sketch, "HUD/Map/sketch_opera");
    EXPECT_EQ(rows[6].cardIndex, 1);
    for (std::size_t i = 7; i < rows.size(); ++i) EXPECT_EQ(rows[i].status, MapLevelStatus::Locked) << rows[i].folder;
}

TEST(LevelsFillMap, OnlyOneRowIsCurrentAndRecordsOutOfOrderStayLocked) {
    MapWorld w;
    w.Game().Difficulty = 2;
    w.Finish("C2L3_Opera");  // finished out of order
    w.Finish("C4L4_Alastor");
    auto st = w.Statuses();
    // Cemetery is the first unfinished row and takes the current place, so Opera's own finished
    // record does not open it.
    EXPECT_EQ(st["C1L4_Cemetery"], MapLevelStatus::Current);
    EXPECT_EQ(st["C2L3_Opera"], MapLevelStatus::Locked);
    // The row after a finished one would be current, but the first current row wins.
    EXPECT_EQ(st["C2L4_Asylum"], MapLevelStatus::Locked);
    // This row follows the finished Alastor across a chapter border, and stays locked for the same
    // reason as Asylum.
    EXPECT_EQ(st["C5L1_City_On_Water"], MapLevelStatus::Locked);
    int current = 0;
    // Each comparison adds 0 or 1, so this counts the current rows over the whole map.
    for (const auto& [f, s] : st) current += s == MapLevelStatus::Current;
    EXPECT_EQ(current, 1);
}

// With every record finished no row is current, and the rows below the difficulty show.
TEST(LevelsFillMap, RowsBelowEachDifficulty) {
    struct Case {
        int difficulty;
        std::set<std::string> below;
        std::size_t baseRows;
    };
    const Case cases[] = {
        {0, {"C2L2_Prison", "C3L2_Factory", "C3L6_Forest", "C6L4_Pentagon"}, 24},
        {1, {"C2L2_Prison", "C3L6_Forest", "C6L4_Pentagon"}, 24},
        {2, {"C3L6_Forest"}, 24},
        {3, {}, 20},
    };
    for (const Case& c : cases) {
        MapWorld w;
        w.Game().Difficulty = c.difficulty;
        // Both tables are finished up front, since the loop below fills the map from each in turn.
        w.FinishEveryRow();
        std::set<std::string> below;
        std::size_t rows = 0;
        // The set gathers both campaigns, which is how Pentagon, an expansion row, gets into it,
        // while the row count takes the base campaign alone.
        for (bool addOn : {false, true}) {
            w.Game().AddOn = addOn;
            for (const auto& row : w.Fill()) {
                EXPECT_NE(row.status, MapLevelStatus::Current) << row.folder;
                if (row.status == MapLevelStatus::BelowDifficulty) below.insert(row.folder);
                if (!addOn) ++rows;
            }
        }
        EXPECT_EQ(below, c.below) << c.difficulty;
        EXPECT_EQ(rows, c.baseRows) << c.difficulty;
    }
}

TEST(LevelsFillMap, TraumaLeavesOutTheFifthChapterAndItsRecords) {
    MapWorld w;
    w.Game().Difficulty = 3;
    const auto& rows = w.Fill();
    // Chapters of 5, 6, 4 and 5 rows make 20; the four rows of the fifth are left out.
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows.back().folder, "C4L4_Alastor");
    // A row left out of the map gets no record either, unlike a locked one.
    EXPECT_FALSE(w.Game().LevelsStats.AsTable()->Get("C5L1_City_On_Water").IsTable());
    // The rows reference is not read past this point, since the next fill replaces the list behind
    // it.
    w.Game().AddOn = true;
    // The expansion is a single chapter of ten rows, and difficulty 3 removes none of them.
    EXPECT_EQ(w.Fill().size(), 10u);
    EXPECT_EQ(w.s->Levels, &LevelsAddOn());
}

TEST(LevelsFillMap, PolishShowsItsOwnLockedText) {
    MapWorld w;
    // Set before the fill, because the locked text is chosen while the rows are made.
    w.s->Cfg.Set("Language", "polish");
    const auto& rows = w.Fill();
    EXPECT_EQ(rows[1].name, "Zablokowany");
    // The open row still takes its name from the language texts; the special wording is for locked
    // rows.
    EXPECT_EQ(rows[0].name, w.s->Languages.Text(283));
}

// Far longer than any folder in the tables, to show that such a name just finds nothing.
const std::string kLong(4096, 'C');

TEST(LevelsGetNextLevel, NextPlayableLevelWrapOrNothing) {
    struct Case {
        std::optional<std::string> folder;
        int difficulty;
        bool addOn;
        std::optional<std::string> next;
    };
    // The search starts after the given row and skips rows below the difficulty. From Enclave at 1
    // it passes Prison (minimum 2) and gives Opera; at 2 it gives Prison. From Babel at 2 it
    // passes Forest (minimum 3) and gives Alastor. After a table's last row it wraps to that
    // table's first, so Hell leads to Cemetery.
    const Case cases[] = {
        {"C1L5_Enclave", 1, false, "C2L3_Opera"},
        {"C1L5_Enclave", 2, false, "C2L2_Prison"},
        {"C5L4_Hell", 1, false, "C1L4_Cemetery"},
        {"C6L10_Shadowland", 1, true, "C6L1_Orphanage"},
        {"C3L1_Train_Station", 0, false, "C3L3_Military_Base"},
        {"C4L4_Alastor", 3, false, "C5L1_City_On_Water"},  // the map's Trauma rule is not applied
        {"C4L2_Babel", 2, false, "C4L4_Alastor"},
        {"C6L3_Lab", 1, true, "C6L4_City"},
        {"C6L3_Lab", 1, false, std::nullopt},  // not in the table in play
        {"MyDM_Arena", 1, false, std::nullopt},
        {std::nullopt, 1, false, std::nullopt},
        {"", 1, false, std::nullopt},
        {"/", 1, false, std::nullopt},
        {"..", 1, false, std::nullopt},
        {kLong, 1, false, std::nullopt},
    };
    for (const Case& c : cases) {
        MapWorld w;
        w.Game().Difficulty = c.difficulty;
        w.Game().AddOn = c.addOn;
        std::optional<std::string_view> folder;
        // The view points into the cases array, which outlives the call.
        if (c.folder) folder = *c.folder;
        // The cut to 40 characters keeps the 4096-character name from flooding a failure message.
        EXPECT_EQ(Levels_GetNextLevel(*w.s, folder), c.next) << c.folder.value_or("<nil>").substr(0, 40);
    }
}

TEST(LevelsGetLevelName, TitleByTheTableInPlay) {
    MapWorld w;
    const CLanguages& l = w.s->Languages;
    struct Case {
        std::optional<std::string> folder;
        bool addOn;
        std::optional<std::string> title;
    };
    // The numbers come from the row's place and not from its folder name: C5L4_Hell is the fourth
    // row of chapter five, hence C05E04, but C1L4_Cemetery is the first row of its chapter, hence
    // C01E01. Expansion titles leave the chapter out.
    const Case cases[] = {
        {"C2L3_Opera", false, "C02E02 - " + l.Text(289)},
        {"C5L4_Hell", false, "C05E04 - " + l.Text(306)},
        {"C1L4_Cemetery", false, "C01E01 - " + l.Text(283)},
        {"C6L10_Shadowland", true, "Vael E10 - " + l.Text(825)},
        {"C6L1_Orphanage", true, "Vael E01 - " + l.Text(816)},
        {"C6L10_Shadowland", false, std::nullopt},
        {"C1L4_Cemetery", true, std::nullopt},
        {std::nullopt, false, std::nullopt},
        {"", false, std::nullopt},
        {"..", false, std::nullopt},
        {kLong, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // No map fill runs in this test, so the title has to follow the flag itself.
        w.Game().AddOn = c.addOn;
        std::optional<std::string_view> folder;
        if (c.folder) folder = *c.folder;
        EXPECT_EQ(Levels_GetLevelName(*w.s, folder), c.title) << c.folder.value_or("<nil>").substr(0, 40);
    }
    // If the texts were empty, the titles above would still match with nothing after the dash;
    // this rules that out.
    EXPECT_FALSE(l.Text(289).empty());
}

TEST(LoadScreenFillIcons, ThirtyIconsFromZero) {
    MapWorld w;
    LoadScreen_FillIcons(*w.s);
    const auto& icons = w.Lib().ProgressIcons();
    ASSERT_EQ(icons.size(), 30u);
    // Thirty distinct whole keys with 0 the lowest and 29 the highest leave no gap between them.
    EXPECT_EQ(icons.begin()->first, 0);
    EXPECT_EQ(icons.rbegin()->first, 29);
    EXPECT_EQ(icons.at(0).x, 275);
    EXPECT_EQ(icons.at(0).y, 92);
    EXPECT_EQ(icons.at(0).texture, "HUD/loading/s_1");
    EXPECT_EQ(icons.at(22).texture, "HUD/loading/s_8");
    EXPECT_EQ(icons.at(29).x, 220);
    EXPECT_EQ(icons.at(29).texture, "HUD/loading/s_5");
}

}  // namespace
}  // namespace grim::test
