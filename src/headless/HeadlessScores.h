// MPSTATS of the headless engine: the score table's rows, its visibility and how often it was
// emptied.
#pragma once

#include <vector>

#include "platform/MPSTATS.h"

namespace grim::headless {

class HeadlessScores final : public MPSTATS {
public:
    void ClearAll() override;
    void Hide() override;
    void Update(const Row& row) override;

    bool Shown() const { return shown_; }
    int Clears() const { return clears_; }
    // The rows in the order their clients first came.
    const std::vector<Row>& Rows() const { return rows_; }

private:
    bool shown_ = false;
    int clears_ = 0;
    std::vector<Row> rows_;
};

}  // namespace grim::headless
