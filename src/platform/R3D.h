// R3D: the renderer's screen.
#pragma once

namespace grim {

class R3D {
public:
    virtual ~R3D() = default;
    virtual void ScreenSize(int& w, int& h) const = 0;
};

}  // namespace grim
