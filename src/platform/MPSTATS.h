// MPSTATS: the engine's multiplayer score table.
#pragma once

namespace grim {

class MPSTATS {
public:
    virtual ~MPSTATS() = default;
    // Empties the score table.
    virtual void ClearAll() = 0;
    virtual void Hide() = 0;
};

}  // namespace grim
