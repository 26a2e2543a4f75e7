// The stock editor's frame hooks, run while the mouse pointer is free, and the state the game
// resets at level changes.
#pragma once

#include "stock/CObject.h"

namespace grim {

class Editor {
public:
    virtual ~Editor() = default;
    // Starts the editor (once, at start-up, not on a dedicated server).
    virtual void Init() { initialized = true; }
    virtual void Tick(double delta) {}
    virtual void Render(double delta) {}

    bool initialized = false;
    // The editor is in use (its sounds and selections take over from the game's).
    bool Enabled = false;
    // The selected object and the one about to be selected.
    Ref<CObject> SelObj;
    Ref<CObject> ToSelObj;
    // Where the editor puts a new object: the point opposite the camera.
    Vec3 OppositeToCamera;
};

}  // namespace grim
