// MBOARD of the headless engine: the card board's slot rows and cards as the layer set them up,
// its gold, and the log of its calls. A card sits in its home slot until the driver moves it, as
// a player would drag it, so that IsCardInSlot answers from the board's own state.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/MBOARD.h"

namespace grim::headless {

class HeadlessBoard final : public MBOARD {
public:
    // The first SetupSlots after a card was added starts a new board: the rows, cards and
    // placings of the last one go.
    void SetupSlots(int row, int slots, double y, double width, double height, double spaceWidth, double y2) override;
    void SetSlotPosition(int row, int slot, double x) override;
    void AddCard(int kind, const std::string& name, const std::string& texture, const std::string& desc, int cost,
                 bool won, bool selected, const std::string& bigImage) override;
    void SetCashCheat(int gold) override;
    bool IsCardInSlot(int row, int slot) const override;

    // ---- the driver's side ----
    struct Row {
        bool made = false;
        int slots = 0;
        double y = 0, width = 0, height = 0, spaceWidth = 0, y2 = 0;
        std::vector<double> x;   // by slot; a slot never placed stands at 0
        std::vector<bool> held;  // by slot: a card lies in it
    };
    struct Card {
        int kind = 0;
        std::string name, texture, desc, bigImage;
        int cost = 0;
        bool won = false, selected = false;
    };
    // Fills or empties one slot (a player's move of a card in or out of it); false for a row or
    // slot that the board lacks.
    bool SetCardInSlot(int row, int slot, bool held);
    // The rows by kind (0 to 3), the cards in the order they came, the gold (-1 before any).
    const std::array<Row, 4>& Rows() const { return rows_; }
    const std::vector<Card>& Cards() const { return cards_; }
    int Cash() const { return cash_; }
    const std::vector<std::string>& Calls() const { return log_; }
    void ClearCalls() { log_.clear(); }
    // The log of calls is kept unless switched off (a benchmark measures the layer alone).
    void KeepCallLog(bool on) { keepLog_ = on; }

private:
    Row* Find(int row);
    const Row* Find(int row) const;

    std::array<Row, 4> rows_{};
    std::vector<Card> cards_;
    int cash_ = -1;
    // Cards of each kind added so far, which gives a new card its home slot.
    std::array<int, 3> added_{};
    std::vector<std::string> log_;
    bool keepLog_ = true;
};

}  // namespace grim::headless
