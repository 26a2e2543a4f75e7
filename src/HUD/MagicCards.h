// The magic card table: the golden (timed) and silver (whole-level) cards in board order, with the
// card index under which the game keeps each card won and selected; the slot rows of the card board
// and the board's set-up and read-back. The tables are constant data for every session; the truth
// about the cards is the game's (CardsAvailable, CardsSelected, PlayerMoney).
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace grim {

struct MagicCardRow {
    std::string_view texture;   // "HUD/Board/Cards/TC_<word>" golden, ".../PC_<word>" silver
    std::string_view bigImage;  // the same path with "Big/" after "HUD/Board/Cards/"
    int name;                   // language text number of the card's name
    int desc;                   // language text number of its description
    int cost;                   // gold to place it
    int index;                  // 1 to 34, its entry in CardsAvailable and CardsSelected
};

// Rows 1 to 12 of each list are the base campaign's cards, rows 13 to 17 the expansion's. The game
// core finds a card's effect by its row, so the order is fixed.
struct MagicCardTable {
    std::span<const MagicCardRow, 17> timeCards;
    std::span<const MagicCardRow, 17> permCards;
};

const MagicCardTable& MagicCards();

// Where a card index lives in the table.
struct MagicCardPlace {
    int kind;  // MagicCardsTypes::Time or MagicCardsTypes::Perm
    int row;   // 1 to 17 in board order
    const MagicCardRow* card;
};

// The card with this index; nothing outside 1 to 34.
std::optional<MagicCardPlace> MagicCards_FindByIndex(int index);

// One slot row of the board: its kind (BoardSlotsTypes), its slot count, and its x positions, y
// and slot size in the base campaign (`_gv`) and in the expansion (`_addon`), in the board
// screen's layout.
struct BoardSlotRow {
    int type;
    int numSlots;
    std::span<const double> x_gv;
    double y_gv;
    double size_gv[2];  // width, height
    std::span<const double> x_addon;
    double y_addon;
    double size_addon[2];
    double spaceWidth;
    std::optional<double> y2;  // no row sets it; the board is given -1
};

std::span<const BoardSlotRow, 4> BoardSlots();

class Session;

// The engine calls these by name around its board screen. Setup lays the rows out and hands the
// board every card, in the expansion first giving the base campaign's cards but index 23, and
// lifts gold that lies 0 to 2 above a won card's cost to 3 above it. UpdateCardsStatus takes the
// board back: a won card out of its home slot is selected, one in it is not; in the base campaign
// the expansion's cards are left alone. An engine without a board is logged and nothing changes.
void MagicBoard_Setup(Session& S);
void MagicBoard_UpdateCardsStatus(Session& S);
// The board keeps no state of its own, so these do nothing.
void MagicBoard_LoadStatus(Session& S);
void MagicBoard_SaveStatus(Session& S);

}  // namespace grim
