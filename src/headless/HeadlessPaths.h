// PATH of the headless engine: no path finder yet; the releases the layer asks for are recorded.
#pragma once

#include <vector>

#include "platform/PATH.h"

namespace grim::headless {

class HeadlessPaths final : public PATH {
public:
    void Release(PathHandle p) override;

    // Every handle other than NoPath given to Release, in order.
    const std::vector<PathHandle>& Released() const { return released_; }

private:
    std::vector<PathHandle> released_;
};

}  // namespace grim::headless
