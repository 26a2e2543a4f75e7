// PHYSICS: the rigid-body world.
#pragma once

namespace grim {

class PHYSICS {
public:
    virtual ~PHYSICS() = default;
    // Runs this many physics steps at once, so that a new level's bodies settle before play.
    virtual void WarmUp(int steps) = 0;
};

}  // namespace grim
