// Tests of the campaign level tables and the level load's look-ups: the table shapes, the rows the
// map and the loading screen depend on, and the place and sketch answers for campaign, expansion,
// multiplayer and unknown folders.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "HUD/Levels.h"

namespace grim {
namespace {

// Pins the data of the two level tables and the look-ups over it, so that a changed row, card
// number or folder rule shows up here first. The table tests walk chapters and rows directly,
// while the look-up tests go from a folder name to a place or a sketch path. Find stays inside one
// table, Levels_GetLevelByDir tries both, and Levels_GetSketchByDir also answers for folders that
// no table lists. None of this needs a game session.
std::vector<std::size_t> ChapterSizes(const LevelTable& t) {
    std::vector<std::size_t> sizes;
    for (const LevelChapter& c : t.chapters) sizes.push_back(c.size());
    return sizes;
}

TEST(LevelsTables, ChapterSizesAndRowCounts) {
    EXPECT_EQ(ChapterSizes(LevelsMain()), (std::vector<std::size_t>{5, 6, 4, 5, 4}));
    EXPECT_EQ(ChapterSizes(LevelsAddOn()), (std::vector<std::size_t>{10}));
    // 24 base rows and 10 expansion rows, the same total as the card numbers 1 to 34.
    EXPECT_EQ(LevelsMain().RowCount() + LevelsAddOn().RowCount(), 34u);
}

TEST(LevelsTables, EachCardIndexOnceBaseLowExpansionHigh) {
    auto indexes = [](const LevelTable& t) {
        // A multiset keeps repeats, so a card number used twice fails the comparison, where a
        // plain set would hide it.
        std::multiset<int> s;
        for (const LevelChapter& c : t.chapters)
            for (const LevelRow& r : c) s.insert(r.cardIndex);
        return s;
    };
    std::multiset<int> base, addOn;
    for (int i = 1; i <= 24; ++i) base.insert(i);
    for (int i = 25; i <= 34; ++i) addOn.insert(i);
    EXPECT_EQ(indexes(LevelsMain()), base);
    EXPECT_EQ(indexes(LevelsAddOn()), addOn);
}

TEST(LevelsTables, MovieOnlyOnEachChaptersLastRow) {
    std::vector<std::string> movies;
    for (const LevelTable* t : {&LevelsMain(), &LevelsAddOn()}) {
        for (const LevelChapter& c : t->chapters) {
            for (std::size_t r = 0; r < c.size(); ++r) {
                const bool last = r + 1 == c.size();
                // This fails both ways: on a last row without a movie and on an earlier row with
                // one.
                EXPECT_EQ(c[r].movie.has_value(), last) << c[r].folder;
                if (c[r].movie) movies.emplace_back(*c[r].movie);
            }
        }
    }
    // The order matters: the base chapters in turn, then the expansion's only one.
    EXPECT_EQ(movies, (std::vector<std::string>{"end_of_chapter_1.bik", "end_of_chapter_2.bik", "end_of_chapter_3.bik",
                                                "end_of_chapter_4.bik", "end_of_chapter_5.bik", "vael_outro.bik"}));
}

TEST(LevelsTables, RowsCarryTheirFields) {
    struct Case {
        const LevelTable* table;
        // A place gives the row first and the chapter second, both counted from one: {4, 5} is the
        // fourth row of chapter five.
        LevelPlace place;
        std::string folder;
        int name;
        std::string sketch;
        int condition;
        int cardIndex;
        int minDifficulty;
    };
    // Chapters go by the table and not by the folder's prefix: C3L6_Forest sits in chapter four.
    // The last number is the lowest difficulty at which the row is played, and 0 leaves it open at
    // every one.
    const Case cases[] = {
        {&LevelsMain(), {1, 1}, "C1L4_Cemetery", 283, "sketch_cmentarz", 396, 6, 0},
        {&LevelsMain(), {1, 2}, "C2L2_Prison", 288, "sketch_prison", 401, 19, 2},
        {&LevelsMain(), {2, 3}, "C3L2_Factory", 295, "sketch_fabryka", 408, 21, 1},
        {&LevelsMain(), {4, 4}, "C3L6_Forest", 301, "sketch_forest", 414, 23, 3},
        {&LevelsMain(), {4, 5}, "C5L4_Hell", 306, "sketch_pieklo", 419, 22, 0},
        {&LevelsAddOn(), {3, 1}, "C6L3_Lab", 818, "sketch_lab", 834, 27, 0},
        {&LevelsAddOn(), {4, 1}, "C6L4_Pentagon", 822, "sketch_pentagon", 814, 31, 2},
        {&LevelsAddOn(), {10, 1}, "C6L10_Shadowland", 825, "sketch_shadowland", 815, 30, 0},
    };
    for (const Case& c : cases) {
        const LevelRow& row = c.table->At(c.place);
        EXPECT_EQ(row.folder, c.folder);
        EXPECT_EQ(row.name, c.name) << c.folder;
        // The row holds the bare picture name; Levels_GetSketchByDir answers with "HUD/Map/" in
        // front of it.
        EXPECT_EQ(row.sketch, c.sketch) << c.folder;
        EXPECT_EQ(row.condition, c.condition) << c.folder;
        EXPECT_EQ(row.cardIndex, c.cardIndex) << c.folder;
        EXPECT_EQ(row.minDifficulty, c.minDifficulty) << c.folder;
    }
}

TEST(LevelsGetLevelByDir, PlaceInWhicheverTableHoldsIt) {
    struct Case {
        std::string folder;
        std::optional<LevelPlace> place;
    };
    // The whole name must match exactly, so a change of case or a trailing space finds nothing.
    // C6L4_City is the fifth expansion row, although C6L4_Pentagon, the fourth, shares its prefix.
    const Case cases[] = {
        {"C1L4_Cemetery", LevelPlace{1, 1}},
        {"C2L6_Swamp", LevelPlace{6, 2}},
        {"C5L4_Hell", LevelPlace{4, 5}},
        {"C6L1_Orphanage", LevelPlace{1, 1}},  // the expansion's own chapter numbering
        {"C6L4_City", LevelPlace{5, 1}},
        {"C6L10_Shadowland", LevelPlace{10, 1}},
        {"C6L0_TVKHQ", std::nullopt},  // has a sketch but no place
        {"DM_Sacred", std::nullopt},
        {"c1l4_cemetery", std::nullopt},
        {"C1L4_Cemetery ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Levels_GetLevelByDir(c.folder), c.place) << c.folder;
}

TEST(LevelsFind, SearchesOnlyItsOwnTable) {
    EXPECT_EQ(LevelsAddOn().Find("C1L4_Cemetery"), std::nullopt);
    EXPECT_EQ(LevelsMain().Find("C6L4_City"), std::nullopt);
    // The brackets around the place are needed, since the macro would otherwise split its argument
    // at the comma inside the braces.
    EXPECT_EQ(LevelsMain().Find("C3L1_Train_Station"), (LevelPlace{1, 3}));
}

// Kept at namespace scope because the cases below hold only a view of it.
const std::string kLongName(4096, 'C');

TEST(LevelsGetSketchByDir, CampaignMultiplayerAndNothing) {
    struct Case {
        std::optional<std::string_view> folder;
        std::optional<std::string> sketch;
    };
    // A listed folder gives its row's sketch. Otherwise "DM_", "DMTVK_" or "CTF_" gives the
    // multiplayer sketch, even in the middle of a name, as in MyDM_Arena. Case and underscore
    // count, so dm_lowercase and DMTVK give nothing. C6L0_TVKHQ is matched as a whole name, so one
    // more character loses it.
    const Case cases[] = {
        {"C1L4_Cemetery", "HUD/Map/sketch_cmentarz"},
        {"C2L1_Bridge", "HUD/Map/sketch_most"},
        {"C6L8_Mines", "HUD/Map/sketch_underworld"},
        {"C6L9_Mine", "HUD/Map/sketch_stonepit"},
        {"C6L0_TVKHQ", "HUD/Map/sketch_mp"},
        {"DM_Sacred", "HUD/Map/sketch_mp"},
        {"Old_DMTVK_Yard", "HUD/Map/sketch_mp"},
        {"CTF_Forbidden", "HUD/Map/sketch_mp"},
        {"My_CTF_", "HUD/Map/sketch_mp"},
        {"MyDM_Arena", "HUD/Map/sketch_mp"},
        {"/", std::nullopt},
        {"..", std::nullopt},
        {"../C1L4_Cemetery", std::nullopt},
        {kLongName, std::nullopt},
        {"dm_lowercase", std::nullopt},
        {"DMTVK", std::nullopt},
        {"C6L0_TVKHQ2", std::nullopt},
        {"Unknown_Level", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Levels_GetSketchByDir(c.folder), c.sketch) << c.folder.value_or("<absent>");
    }
}

}  // namespace
}  // namespace grim
