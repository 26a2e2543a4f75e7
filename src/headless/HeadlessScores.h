// MPSTATS of the headless engine: the score table's visibility and how often it was emptied.
#pragma once

#include "platform/MPSTATS.h"

namespace grim::headless {

class HeadlessScores final : public MPSTATS {
public:
    void ClearAll() override;
    void Hide() override;

    bool Shown() const { return shown_; }
    int Clears() const { return clears_; }

private:
    bool shown_ = false;
    int clears_ = 0;
};

}  // namespace grim::headless
