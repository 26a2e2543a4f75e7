// The rows of the magic card table. Each card is won in one campaign level, whose level row carries
// the same index; the language file holds the name and description texts numbered here.
#include "HUD/MagicCards.h"

#include <cstddef>
#include <utility>

#include "Main/Definitions.h"

namespace grim {
namespace {

// Golden row k: index k (rows 1-12), 12 + k (rows 13-17).
// Texts: names 338-349 and 870-874, descriptions 362-373 and 880-884.
constexpr MagicCardRow TimeCards[17] = {
    {"HUD/Board/Cards/TC_Speed", "HUD/Board/Cards/Big/TC_Speed", 338, 362, 100, 1},
    {"HUD/Board/Cards/TC_Dexterity", "HUD/Board/Cards/Big/TC_Dexterity", 339, 363, 300, 2},
    {"HUD/Board/Cards/TC_Fury", "HUD/Board/Cards/Big/TC_Fury", 340, 364, 200, 3},
    {"HUD/Board/Cards/TC_Rage", "HUD/Board/Cards/Big/TC_Rage", 341, 365, 500, 4},
    {"HUD/Board/Cards/TC_Confusion", "HUD/Board/Cards/Big/TC_Confusion", 342, 366, 200, 5},
    {"HUD/Board/Cards/TC_Endurance", "HUD/Board/Cards/Big/TC_Endurance", 343, 367, 400, 6},
    {"HUD/Board/Cards/TC_Iron_Skin", "HUD/Board/Cards/Big/TC_Iron_Skin", 344, 368, 1000, 7},
    {"HUD/Board/Cards/TC_Time_Drag", "HUD/Board/Cards/Big/TC_Time_Drag", 345, 369, 300, 8},
    {"HUD/Board/Cards/TC_Time_Crawl", "HUD/Board/Cards/Big/TC_Time_Crawl", 346, 370, 600, 9},
    {"HUD/Board/Cards/TC_Time_Halt", "HUD/Board/Cards/Big/TC_Time_Halt", 347, 371, 900, 10},
    {"HUD/Board/Cards/TC_Time_Bonus", "HUD/Board/Cards/Big/TC_Time_Bonus", 348, 372, 500, 11},
    {"HUD/Board/Cards/TC_Great_Time_Bonus", "HUD/Board/Cards/Big/TC_Great_Time_Bonus", 349, 373, 800, 12},
    {"HUD/Board/Cards/TC_Empowered_Arms", "HUD/Board/Cards/Big/TC_Empowered_Arms", 870, 880, 700, 25},
    {"HUD/Board/Cards/TC_Bottomless_Ammo", "HUD/Board/Cards/Big/TC_Bottomless_Ammo", 871, 881, 800, 26},
    {"HUD/Board/Cards/TC_Frailty", "HUD/Board/Cards/Big/TC_Frailty", 872, 882, 900, 27},
    {"HUD/Board/Cards/TC_Demon_Form", "HUD/Board/Cards/Big/TC_Demon_Form", 873, 883, 1200, 28},
    {"HUD/Board/Cards/TC_Rebirth", "HUD/Board/Cards/Big/TC_Rebirth", 874, 884, 1000, 29},
};

// Silver row k: index 12 + k (rows 1-12), 17 + k (rows 13-17). Row 17 is the 666-ammunition card.
// Texts: names 350-361 and 875-879, descriptions 374-385 and 885-889.
constexpr MagicCardRow PermCards[17] = {
    {"HUD/Board/Cards/PC_Soul_Catcher", "HUD/Board/Cards/Big/PC_Soul_Catcher", 350, 374, 500, 13},
    {"HUD/Board/Cards/PC_Soul_Keeper", "HUD/Board/Cards/Big/PC_Soul_Keeper", 351, 375, 300, 14},
    {"HUD/Board/Cards/PC_Soul_Feast", "HUD/Board/Cards/Big/PC_Soul_Feast", 352, 376, 700, 15},
    {"HUD/Board/Cards/PC_Dark_Pact", "HUD/Board/Cards/Big/PC_Dark_Pact", 353, 377, 600, 16},
    {"HUD/Board/Cards/PC_Vitality", "HUD/Board/Cards/Big/PC_Vitality", 354, 378, 500, 17},
    {"HUD/Board/Cards/PC_Greater_Vitality", "HUD/Board/Cards/Big/PC_Greater_Vitality", 355, 379, 1000, 18},
    {"HUD/Board/Cards/PC_Ammo_Seeker", "HUD/Board/Cards/Big/PC_Ammo_Seeker", 356, 380, 400, 19},
    {"HUD/Board/Cards/PC_Gold_Seeker", "HUD/Board/Cards/Big/PC_Gold_Seeker", 357, 381, 800, 20},
    {"HUD/Board/Cards/PC_Extra_Use", "HUD/Board/Cards/Big/PC_Extra_Use", 358, 382, 600, 21},
    {"HUD/Board/Cards/PC_Card_Mastery", "HUD/Board/Cards/Big/PC_Card_Mastery", 359, 383, 1000, 22},
    {"HUD/Board/Cards/PC_Restraint", "HUD/Board/Cards/Big/PC_Restraint", 360, 384, 300, 23},
    {"HUD/Board/Cards/PC_Last_Breath", "HUD/Board/Cards/Big/PC_Last_Breath", 361, 385, 1500, 24},
    {"HUD/Board/Cards/PC_Life_Thief", "HUD/Board/Cards/Big/PC_Life_Thief", 875, 885, 1200, 30},
    {"HUD/Board/Cards/PC_Regeneration", "HUD/Board/Cards/Big/PC_Regeneration", 876, 886, 1000, 31},
    {"HUD/Board/Cards/PC_Armor_Mending", "HUD/Board/Cards/Big/PC_Armor_Mending", 877, 887, 900, 32},
    {"HUD/Board/Cards/PC_Dread", "HUD/Board/Cards/Big/PC_Dread", 878, 888, 800, 33},
    {"HUD/Board/Cards/PC_Abundance", "HUD/Board/Cards/Big/PC_Abundance", 879, 889, 1500, 34},
};

constexpr MagicCardTable Table{TimeCards, PermCards};

}  // namespace

const MagicCardTable& MagicCards() {
    return Table;
}

std::optional<MagicCardPlace> MagicCards_FindByIndex(int index) {
    const std::pair<int, std::span<const MagicCardRow, 17>> lists[] = {{MagicCardsTypes::Time, Table.timeCards},
                                                                       {MagicCardsTypes::Perm, Table.permCards}};
    for (const auto& [kind, rows] : lists) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].index == index) return MagicCardPlace{kind, static_cast<int>(r + 1), &rows[r]};
        }
    }
    return std::nullopt;
}

}  // namespace grim
