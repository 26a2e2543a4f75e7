// The stock editor's frame hooks, run while the mouse pointer is free.
#pragma once

namespace grim {

class Editor {
public:
    virtual ~Editor() = default;
    virtual void Tick(double delta) {}
    virtual void Render(double delta) {}
};

}  // namespace grim
