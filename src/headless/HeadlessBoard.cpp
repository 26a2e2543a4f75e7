// The headless card board.
#include "headless/HeadlessBoard.h"

#include "headless/CallText.h"

namespace grim::headless {

namespace {
// The most slots a row takes: a count past it is the layer's fault, kept to this in the model.
constexpr int kMaxSlots = 64;

// The all-row that holds a kind's home slots (golden cards, kind 1, in row 0; silver cards, kind
// 2, in row 1); -1 for a kind that has none.
int HomeRow(int kind) {
    // The result serves as a row index, while added_ is indexed by the kind itself.
    return kind == 1 || kind == 2 ? kind - 1 : -1;
}
}  // namespace

// Gives null both for a row number outside the array and for a row that SetupSlots has not made,
// so callers need only the one test.
HeadlessBoard::Row* HeadlessBoard::Find(int row) {
    return row >= 0 && row < static_cast<int>(rows_.size()) && rows_[static_cast<std::size_t>(row)].made
               ? &rows_[static_cast<std::size_t>(row)]
               : nullptr;
}
const HeadlessBoard::Row* HeadlessBoard::Find(int row) const {
    return const_cast<HeadlessBoard*>(this)->Find(row);
}

void HeadlessBoard::SetupSlots(int row, int slots, double y, double width, double height, double spaceWidth,
                               double y2) {
    if (keepLog_) log_.push_back(CallText("SetupSlots", row, slots, y, width, height, spaceWidth, y2));
    // Cards mark the last board as finished. Several SetupSlots calls in a row, with no card
    // between them, therefore build up one board. The gold and the log outlast the change.
    if (!cards_.empty()) {
        rows_ = {};
        cards_.clear();
        added_ = {};
    }
    // Tested after the reset above, so even a call with a bad row number clears a finished board.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    Row& r = rows_[static_cast<std::size_t>(row)];
    r = Row{};
    r.made = true;
    // Both vectors below get this size, so a slot number checked against r.slots is a valid index
    // into them. A count of -3 becomes 0 and 100 becomes 64.
    r.slots = slots < 0 ? 0 : slots > kMaxSlots ? kMaxSlots : slots;
    r.y = y, r.width = width, r.height = height, r.spaceWidth = spaceWidth, r.y2 = y2;
    r.x.assign(static_cast<std::size_t>(r.slots), 0.0);
    r.held.assign(static_cast<std::size_t>(r.slots), false);
}

void HeadlessBoard::SetSlotPosition(int row, int slot, double x) {
    if (keepLog_) log_.push_back(CallText("SetSlotPosition", row, slot, x));
    Row* r = Find(row);
    if (r && slot >= 0 && slot < r->slots) r->x[static_cast<std::size_t>(slot)] = x;
}

void HeadlessBoard::AddCard(int kind, const std::string& name, const std::string& texture, const std::string& desc,
                            int cost, bool won, bool selected, const std::string& bigImage) {
    if (keepLog_) log_.push_back(CallText("AddCard", kind, name, texture, desc, cost, won, selected, bigImage));
    cards_.push_back({kind, name, texture, desc, bigImage, cost, won, selected});
    const int home = HomeRow(kind);
    // A card without a home row is still listed in cards_, but fills no slot.
    if (home < 0) return;
    int& n = added_[static_cast<std::size_t>(kind)];
    // The count before this card is its slot: the first golden card fills slot 0 of row 0, the
    // second slot 1. The count goes on when the row is full or not made, so in a row of 3 the
    // fourth card gets no slot.
    if (Row* r = Find(home); r && n < r->slots) r->held[static_cast<std::size_t>(n)] = true;
    ++n;
}

void HeadlessBoard::SetCashCheat(int gold) {
    if (keepLog_) log_.push_back(CallText("SetCashCheat", gold));
    cash_ = gold;
}

bool HeadlessBoard::IsCardInSlot(int row, int slot) const {
    const Row* r = Find(row);
    return r && slot >= 0 && slot < r->slots && r->held[static_cast<std::size_t>(slot)];
}

// Changes only the slot's mark. It neither asks which card is meant nor alters cards_, so moving a
// card takes two calls, one to empty the old slot and one to fill the new.
bool HeadlessBoard::SetCardInSlot(int row, int slot, bool held) {
    Row* r = Find(row);
    if (!r || slot < 0 || slot >= r->slots) return false;
    r->held[static_cast<std::size_t>(slot)] = held;
    return true;
}

}  // namespace grim::headless
