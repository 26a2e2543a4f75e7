// MBOARD: the engine's magic card board, the screen between levels on which the player moves the
// cards won into the rows of cards to use. The layer lays its slot rows out, hands it every card
// and reads back which slots hold a card; drawing, moving and charging are the board's own.
#pragma once

#include <string>

namespace grim {

class MBOARD {
public:
    virtual ~MBOARD() = default;
    // Creates a slot row of a kind (BoardSlotsTypes): its slot count, its y, a slot's width and
    // height, the space width, and a second y (the layer passes -1).
    virtual void SetupSlots(int row, int slots, double y, double width, double height, double spaceWidth,
                            double y2) = 0;
    // Places slot `slot` (from 0) of a row at x.
    virtual void SetSlotPosition(int row, int slot, double x) = 0;
    // Adds the next card of a kind (MagicCardsTypes): the cards of a kind arrive in board order,
    // so that the k-th belongs to home slot k - 1 of its kind's all-row.
    virtual void AddCard(int kind, const std::string& name, const std::string& texture, const std::string& desc,
                         int cost, bool won, bool selected, const std::string& bigImage) = 0;
    // The board's gold.
    virtual void SetCashCheat(int gold) = 0;
    // True when that slot (from 0) of the row holds a card; false for a row or slot it lacks.
    virtual bool IsCardInSlot(int row, int slot) const = 0;
};

}  // namespace grim
