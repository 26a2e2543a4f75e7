// MPSTATS of the headless engine.
#include "headless/HeadlessScores.h"

namespace grim::headless {

void HeadlessScores::ClearAll() {
    ++clears_;
    rows_.clear();
}

void HeadlessScores::Hide() {
    shown_ = false;
}

void HeadlessScores::Update(const Row& row) {
    // The linear search keeps one row per ClientID: a known client's row is replaced in place, so
    // only new clients reach push_back.
    for (Row& r : rows_) {
        if (r.ClientID == row.ClientID) {
            r = row;
            return;
        }
    }
    rows_.push_back(row);
}

}  // namespace grim::headless
