// PORTHOST: the port's native host on the handheld. The layer sends it commands as opens of files
// under "__port__/" (FS's OpenForReading); the host answers with two calls into the layer, on the
// script thread, between the engine's other calls.
#pragma once

#include <optional>

namespace grim {

// The layer's door in from the host.
class PortHostCallbacks {
public:
    virtual ~PortHostCallbacks() = default;
    // The frame after the command "rejoin".
    virtual void PortMenu_Rejoin() = 0;
    // The touch visibility (1 shows, any other value hides) and the display's refresh rate; either
    // may be left out.
    virtual void PortMenu_Sync(std::optional<double> touchVisible, std::optional<double> displayHz) = 0;
};

class PORTHOST {
public:
    virtual ~PORTHOST() = default;
    // Whom the host calls back; nullptr for no one.
    virtual void SetCallbacks(PortHostCallbacks* callbacks) = 0;
};

}  // namespace grim
