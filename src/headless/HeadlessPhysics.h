// PHYSICS of the headless engine: the warm-up runs the layer asked for, recorded.
#pragma once

#include <vector>

#include "platform/PHYSICS.h"

namespace grim::headless {

class HeadlessPhysics final : public PHYSICS {
public:
    void WarmUp(int steps) override;

    const std::vector<int>& WarmUps() const { return warmUps_; }

private:
    std::vector<int> warmUps_;
};

}  // namespace grim::headless
