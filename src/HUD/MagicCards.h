// The magic card table: the golden (timed) and silver (whole-level) cards in board order, with the
// card index under which the game keeps each card won and selected. Constant data for every session.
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

}  // namespace grim
