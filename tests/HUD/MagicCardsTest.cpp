// Tests of the magic card table: the index rule of the rows, the picture paths, the given rows, the
// index look-up, and that each card's index is the one its awarding level carries.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "HUD/Levels.h"
#include "HUD/MagicCards.h"
#include "Main/Definitions.h"

namespace grim {
namespace {

// The index runs through four blocks: time rows 1 to 12 hold 1 to 12, permanent rows 1 to 12 hold
// 13 to 24, time rows 13 to 17 hold 25 to 29 and permanent rows 13 to 17 hold 30 to 34. The cases
// take both ends of each block, where an offset by one would show first.
TEST(MagicCardsTable, IndexFollowsTheRow) {
    struct Case {
        int kind;
        int row;
        int index;
    };
    const Case cases[] = {
        {MagicCardsTypes::Time, 1, 1},   {MagicCardsTypes::Time, 12, 12}, {MagicCardsTypes::Time, 13, 25},
        {MagicCardsTypes::Time, 17, 29}, {MagicCardsTypes::Perm, 1, 13},  {MagicCardsTypes::Perm, 12, 24},
        {MagicCardsTypes::Perm, 13, 30}, {MagicCardsTypes::Perm, 17, 34},
    };
    for (const Case& c : cases) {
        const auto& rows = c.kind == MagicCardsTypes::Time ? MagicCards().timeCards : MagicCards().permCards;
        // Rows count from 1 and the arrays from 0, so row 13 is read at position 12.
        EXPECT_EQ(rows[c.row - 1].index, c.index) << "kind " << c.kind << " row " << c.row;
    }
    // And across every row: each index 1 to 34 exactly once.
    std::set<int> seen;
    // For k = 13 the formulas give 25 for the time card and 30 for the permanent one. The 34
    // inserts leave a set of 34 only if no index occurs twice.
    for (int k = 1; k <= 17; ++k) {
        EXPECT_EQ(MagicCards().timeCards[k - 1].index, k <= 12 ? k : k + 12) << k;
        EXPECT_EQ(MagicCards().permCards[k - 1].index, k <= 12 ? k + 12 : k + 17) << k;
        seen.insert(MagicCards().timeCards[k - 1].index);
        seen.insert(MagicCards().permCards[k - 1].index);
    }
    EXPECT_EQ(seen.size(), 34u);
}

TEST(MagicCardsTable, PicturePathsFollowTheKind) {
    // A failed ASSERT returns from this lambda alone, so the rest of that row is skipped while the
    // loops go on with the next card.
    auto check = [](const MagicCardRow& r, const std::string& prefix) {
        const std::string texture(r.texture), big(r.bigImage);
        ASSERT_EQ(texture.rfind("HUD/Board/Cards/" + prefix, 0), 0u) << texture;
        EXPECT_GT(texture.size(), ("HUD/Board/Cards/" + prefix).size()) << texture;
        // The folder "HUD/Board/Cards/" is 16 characters long, so substr(16) keeps the bare
        // picture name: TC_Speed must have its big picture at HUD/Board/Cards/Big/TC_Speed.
        EXPECT_EQ(big, "HUD/Board/Cards/Big/" + texture.substr(16)) << texture;
        EXPECT_GT(r.cost, 0) << texture;
    };
    for (const MagicCardRow& r : MagicCards().timeCards) check(r, "TC_");
    for (const MagicCardRow& r : MagicCards().permCards) check(r, "PC_");
}

TEST(MagicCardsTable, GivenRowsKeepTheirValues) {
    struct Case {
        // A reference into the table, not a copy, so the table must outlive the cases.
        const MagicCardRow& row;
        std::string texture;
        int name, desc, cost, index;
    };
    const Case cases[] = {
        {MagicCards().timeCards[0], "HUD/Board/Cards/TC_Speed", 338, 362, 100, 1},
        {MagicCards().timeCards[1], "HUD/Board/Cards/TC_Dexterity", 339, 363, 300, 2},
        {MagicCards().timeCards[2], "HUD/Board/Cards/TC_Fury", 340, 364, 200, 3},
        {MagicCards().timeCards[3], "HUD/Board/Cards/TC_Rage", 341, 365, 500, 4},
        {MagicCards().timeCards[4], "HUD/Board/Cards/TC_Confusion", 342, 366, 200, 5},
        {MagicCards().permCards[0], "HUD/Board/Cards/PC_Soul_Catcher", 350, 374, 500, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row.texture, c.texture);
        EXPECT_EQ(c.row.name, c.name) << c.texture;
        EXPECT_EQ(c.row.desc, c.desc) << c.texture;
        EXPECT_EQ(c.row.cost, c.cost) << c.texture;
        EXPECT_EQ(c.row.index, c.index) << c.texture;
    }
}

TEST(MagicCardsFindByIndex, KindRowAndCardOrNothing) {
    struct Case {
        int index;
        int kind;
        int row;
    };
    // Both ends of the four index blocks, so that a wrong border, such as 25 taken for a permanent
    // card, is caught.
    const Case found[] = {
        {1, MagicCardsTypes::Time, 1},   {12, MagicCardsTypes::Time, 12}, {13, MagicCardsTypes::Perm, 1},
        {24, MagicCardsTypes::Perm, 12}, {25, MagicCardsTypes::Time, 13}, {29, MagicCardsTypes::Time, 17},
        {30, MagicCardsTypes::Perm, 13}, {34, MagicCardsTypes::Perm, 17},
    };
    for (const Case& c : found) {
        const auto place = MagicCards_FindByIndex(c.index);
        // The checks below dereference the optional, so an empty one has to end the test here.
        ASSERT_TRUE(place.has_value()) << c.index;
        EXPECT_EQ(place->kind, c.kind) << c.index;
        EXPECT_EQ(place->row, c.row) << c.index;
        EXPECT_EQ(place->card->index, c.index);
    }
    // 0 and 35 lie just outside the valid range of 1 to 34.
    for (int index : {0, -1, 35, 1000}) EXPECT_FALSE(MagicCards_FindByIndex(index)) << index;
}

// Golden and silver rows 1 to 17 in order, by the level that awards the card.
TEST(MagicCardsTable, EachCardIsTheCardOfItsLevel) {
    const char* time[17] = {"C2L3_Opera",     "C2L6_Swamp",    "C2L4_Asylum",         "C3L4_Castle",    "C5L2_Docks",
                            "C1L4_Cemetery",  "C3L5_Ruins",    "C1L2_Atrium_Complex", "C2L5_Town",      "C4L4_Alastor",
                            "C1L1_Cathedral", "C4L2_Babel",    "C6L1_Orphanage",      "C6L2_LoonyPark", "C6L3_Lab",
                            "C6L4_City",      "C6L6_Colloseum"};
    const char* perm[17] = {
        "C3L1_Train_Station",   "C1L3_Catacombs",     "C5L3_Monastery",     "C2L1_Bridge",   "C1L5_Enclave",
        "C4L1_Oriental_Castle", "C2L2_Prison",        "C3L3_Military_Base", "C3L2_Factory",  "C5L4_Hell",
        "C3L6_Forest",          "C5L1_City_On_Water", "C6L10_Shadowland",   "C6L4_Pentagon", "C6L9_Mine",
        "C6L5_Leningrad",       "C6L8_Mines"};
    // The second character of the folder name picks the table: C6L1_Orphanage is looked up in the
    // add-on's levels, C2L3_Opera in the main ones. An unknown folder gives -1, which no card has
    // as its index, so a misspelt level fails the comparison.
    auto levelCard = [](const char* folder) {
        const LevelTable& t = folder[1] == '6' ? LevelsAddOn() : LevelsMain();
        const auto place = t.Find(folder);
        return place ? t.At(*place).cardIndex : -1;
    };
    for (int k = 0; k < 17; ++k) {
        EXPECT_EQ(levelCard(time[k]), MagicCards().timeCards[k].index) << time[k];
        EXPECT_EQ(levelCard(perm[k]), MagicCards().permCards[k].index) << perm[k];
    }
}

}  // namespace
}  // namespace grim
