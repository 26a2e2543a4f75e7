// SOUND2D: non-positional sounds held by handle (a level's looping zone sound): made silent and
// stopped, then played, faded and deleted by their handle. A handle is never handed out twice.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

class SOUND2D {
public:
    virtual ~SOUND2D() = default;
    // A new sound of a sample, not playing yet; NoSound when the sample name is empty.
    virtual SoundHandle Create(const std::string& sample) = 0;
    // Switches off the random spread of the sound's pitch.
    virtual void DisableRandomize(SoundHandle h) = 0;
    // How often the sample plays; 0 is endless.
    virtual void SetLoopCount(SoundHandle h, int count) = 0;
    virtual void Play(SoundHandle h) = 0;
    // Stops it without releasing it; whether it plays.
    virtual void Stop(SoundHandle h) = 0;
    virtual bool IsPlaying(SoundHandle h) const = 0;
    // Takes the volume (0 to 100) to a value over `fadeSeconds`.
    virtual void SetVolume(SoundHandle h, double volume, double fadeSeconds) = 0;
    // Stops and releases the sound; a handle already deleted does nothing.
    virtual void Delete(SoundHandle h) = 0;
    virtual bool Exists(SoundHandle h) const = 0;
    // Lets the handle go: the sound plays out (a fade set before it runs to its end) and the
    // engine releases it; the handle names nothing afterwards.
    virtual void Forget(SoundHandle h) = 0;
};

}  // namespace grim
