// The rows of the magic card table. Each card is won in one campaign level, whose level row carries
// the same index; the language file holds the name and description texts numbered here.
#include "HUD/MagicCards.h"

#include <cstddef>
#include <utility>

#include "Main/Definitions.h"
#include "Main/Session.h"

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

// The spans point at the two arrays above, which live as long as the program, so a row pointer
// handed out by MagicCards_FindByIndex never goes stale. Each span has a fixed extent of 17, so a
// list of another length does not compile.
constexpr MagicCardTable CardTable{TimeCards, PermCards};

// The all-rows' slots: 12 in the base campaign, 17 narrower ones in the expansion.
constexpr double AllX_gv[] = {56, 135, 214, 292, 369, 447, 525, 604, 681, 759, 835, 913};
// Slot i of a row takes x number i, so a list must hold as many values as the row has slots in
// that campaign. MagicBoard_Setup sets one position per value, whatever count it gave the board.
constexpr double AllX_addon[] = {53, 107, 161, 216, 271, 324, 379, 434, 487, 542, 597, 650, 705, 758, 813, 867, 922};
constexpr double PermSelX[] = {59, 231};
constexpr double TimeSelX[] = {489, 660, 828};

// The two all-rows state 17 slots although AllX_gv holds 12; MagicBoard_Setup cuts the count to 12
// in the base campaign. The two selection rows use the same positions and sizes in both campaigns.
constexpr BoardSlotRow Slots[4] = {
    {BoardSlotsTypes::PermAll, 17, AllX_gv, 55, {55, 92}, AllX_addon, 78, {46, 74}, 78, std::nullopt},
    {BoardSlotsTypes::TimeAll, 17, AllX_gv, 617, {55, 92}, AllX_addon, 638, {46, 74}, 78, std::nullopt},
    {BoardSlotsTypes::PermSel, 2, PermSelX, 179, {137, 227}, PermSelX, 179, {137, 227}, 173, std::nullopt},
    {BoardSlotsTypes::TimeSel, 3, TimeSelX, 364, {138, 228}, TimeSelX, 364, {138, 228}, 173, std::nullopt},
};

// Card index 1 to 34 as its entry in the game's card arrays.
std::size_t Entry(int index) {
    // Index 1 is entry 0 and index 34 entry 33. An index of 0 would wrap to a huge unsigned
    // number, so only indexes from the table may come here.
    return static_cast<std::size_t>(index - 1);
}

// The expansion's cards have indexes from 25 on; the base campaign's card 23 is not given away.
constexpr int kFirstExpansionCard = 25;
// This is silver row 11 (12 + 11 = 23). The set-up leaves its flag as it finds it, so a player who
// has won it keeps it.
constexpr int kCardNotGiven = 23;

// The caller must leave at once on a null result; the log line is already written then, with `op`
// naming the operation that was refused.
MBOARD* BoardOf(Session& S, const char* op) {
    if (!S.E.board) S.E.sys->Log(std::string(op) + ": the engine has no card board; nothing done");
    return S.E.board;
}

}  // namespace

const MagicCardTable& MagicCards() {
    return CardTable;
}

// Walks the golden rows first, then the silver ones; the index values do not overlap, so the order
// cannot change the answer. Index 26 is found at r = 13 of the golden list and comes back as row
// 14. 0 or 35 matches no row and gives nothing.
std::optional<MagicCardPlace> MagicCards_FindByIndex(int index) {
    const std::pair<int, std::span<const MagicCardRow, 17>> lists[] = {{MagicCardsTypes::Time, CardTable.timeCards},
                                                                       {MagicCardsTypes::Perm, CardTable.permCards}};
    for (const auto& [kind, rows] : lists) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].index == index) return MagicCardPlace{kind, static_cast<int>(r + 1), &rows[r]};
        }
    }
    return std::nullopt;
}

}  // namespace grim

namespace grim {

std::span<const BoardSlotRow, 4> BoardSlots() {
    return Slots;
}

void MagicBoard_LoadStatus(Session&) {}
void MagicBoard_SaveStatus(Session&) {}

// The order matters: cards given away in the expansion must be flagged before AddCard passes their
// flags to the board, and the gold test comes last because it reads the same flags.
void MagicBoard_Setup(Session& S) {
    MBOARD* board = BoardOf(S, "MagicBoard:Setup");
    if (!board) return;
    CGame& g = S.Game;
    MagicBoard_LoadStatus(S);
    if (g.AddOn) {
        for (const auto& rows : {CardTable.timeCards, CardTable.permCards})
            for (const MagicCardRow& c : rows)
                if (c.index < kFirstExpansionCard && c.index != kCardNotGiven) g.CardsAvailable[Entry(c.index)] = true;
    }
    for (const BoardSlotRow& row : Slots) {
        const bool addOn = g.AddOn;
        // More than 4 slots singles out the two all-rows: 17 becomes 12 in the base campaign,
        // while the selection rows keep 2 and 3. The count then agrees with the length of the x
        // list picked below.
        const int count = !addOn && row.numSlots > 4 ? 12 : row.numSlots;
        const double* size = addOn ? row.size_addon : row.size_gv;
        board->SetupSlots(row.type, count, addOn ? row.y_addon : row.y_gv, size[0], size[1], row.spaceWidth,
                          row.y2.value_or(-1));
        const std::span<const double> xs = addOn ? row.x_addon : row.x_gv;
        for (std::size_t i = 0; i < xs.size(); ++i) board->SetSlotPosition(row.type, static_cast<int>(i), xs[i]);
    }
    const std::pair<int, std::span<const MagicCardRow, 17>> kinds[] = {{MagicCardsTypes::Time, CardTable.timeCards},
                                                                       {MagicCardsTypes::Perm, CardTable.permCards}};
    for (const auto& [kind, rows] : kinds) {
        for (const MagicCardRow& c : rows) {
            board->AddCard(kind, S.Languages.Text(c.name), std::string(c.texture), S.Languages.Text(c.desc), c.cost,
                           g.CardsAvailable[Entry(c.index)], g.CardsSelected[Entry(c.index)], std::string(c.bigImage));
        }
    }
    // Gold that lies 0, 1 or 2 above a won card's cost is lifted to 3 above it; the nearest
    // match wins.
    if (g.PlayerMoney <= 0) return;
    // With 301 gold and a won card costing 300, over = 0 finds no match, over = 1 does, and the
    // gold rises by 2 to 303. That is outside the tested range, so running the set-up again lifts
    // nothing more.
    for (int over = 0; over <= 2; ++over) {
        for (const auto& rows : {CardTable.timeCards, CardTable.permCards}) {
            for (const MagicCardRow& c : rows) {
                if (!g.CardsAvailable[Entry(c.index)] || c.cost + over != g.PlayerMoney) continue;
                g.PlayerMoney += 3 - over;
                board->SetCashCheat(g.PlayerMoney);
                // Leaves all three loops, so the gold is lifted once even when several won cards
                // have the same cost.
                return;
            }
        }
    }
}

void MagicBoard_UpdateCardsStatus(Session& S) {
    MBOARD* board = BoardOf(S, "MagicBoard_UpdateCardsStatus");
    if (!board) return;
    CGame& g = S.Game;
    const std::pair<int, std::span<const MagicCardRow, 17>> kinds[] = {{BoardSlotsTypes::TimeAll, CardTable.timeCards},
                                                                       {BoardSlotsTypes::PermAll, CardTable.permCards}};
    for (const auto& [home, rows] : kinds) {
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const MagicCardRow& c = rows[k];
            // A skipped card keeps its CardsSelected flag as it was: a card not won, and in the
            // base campaign the indexes 25 to 34.
            if (!g.CardsAvailable[Entry(c.index)] || (c.index >= kFirstExpansionCard && !g.AddOn)) continue;
            // Slot k, counted from 0, is the home of the list's row k + 1. Index 14 is silver row
            // 2, so slot 1 of PermAll is asked; if the card is not there, entry 13 becomes true.
            g.CardsSelected[Entry(c.index)] = !board->IsCardInSlot(home, static_cast<int>(k));
        }
    }
    MagicBoard_SaveStatus(S);
}

}  // namespace grim
