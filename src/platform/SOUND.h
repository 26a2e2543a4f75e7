// SOUND: the listener and one-shot sounds.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

class SOUND {
public:
    virtual ~SOUND() = default;
    virtual void SetPlayerPos(Vec3 p) = 0;
    virtual void SetPlayerOrientation(Vec3 forward) = 0;
    // A non-positional sound at a volume of 0 to 100; `once` plays it without looping.
    virtual void Play2D(const std::string& name, double volume, bool once) = 0;
    virtual void Play3D(const std::string& name, Vec3 at, double dist1, double dist2) = 0;
    // Random spread of positional sounds' playback speed.
    virtual void SetSoundSpeedRandomizer(double spread) = 0;
    // Properties of one sound kind: a value and a time in milliseconds.
    virtual void SetSoundProperties(const std::string& name, double value, double milliseconds) = 0;
    // Volumes 0 to 100, the speaker set-up and the stereo pan.
    virtual void ApplySoundSettings(double master, double music, double sfx, double speakers, double pan) = 0;
};

}  // namespace grim
