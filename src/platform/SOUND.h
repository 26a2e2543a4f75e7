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
    // A positional sound; its handle (NoSound when nothing plays).
    virtual SoundHandle Play3D(const std::string& name, Vec3 at, double dist1, double dist2) = 0;
    // SOUND3D: a positional sound plays until its sample ends (a looping one until it is stopped).
    virtual bool IsPlaying(SoundHandle h) const = 0;
    // Takes the sound's volume (0 to 100) to a value over `fadeSeconds`; at 0 it stops.
    virtual void SetVolume(SoundHandle h, double volume, double fadeSeconds) = 0;
    // A sound bound to an entity (at a joint when joint >= 0), played by a sound entity of its own:
    // the entity's handle, NoEntity when nothing plays. `autoDelete` releases the entity when the
    // sound ends.
    virtual EntityHandle BindSound(EntityHandle parent, const std::string& name, double dist1, double dist2, bool loop,
                                   int joint, bool disablePitch, bool autoDelete) = 0;
    // SND: whether the bound sound of a sound entity still plays.
    virtual bool IsBoundPlaying(EntityHandle soundEntity) const = 0;
    // Random spread of positional sounds' playback speed.
    virtual void SetSoundSpeedRandomizer(double spread) = 0;
    // Properties of one sound kind: a value and a time in milliseconds.
    virtual void SetSoundProperties(const std::string& name, double value, double milliseconds) = 0;
    // Volumes 0 to 100, the speaker set-up and the stereo pan.
    virtual void ApplySoundSettings(double master, double music, double sfx, double speakers, double pan) = 0;
    // ---- the menus' sound settings ----
    virtual void SetRoomType(double a, double b, double c) = 0;
    // Not every build of the engine offers SetRoomType: false where it is missing.
    virtual bool OffersSetRoomType() const = 0;
    virtual void StreamPause(int stream) = 0;
    virtual void StreamResume(int stream) = 0;
    virtual void StreamSetVolume(int stream, double volume) = 0;
    // Numbered music streams: a stream takes a music by name, plays it from its start and has a
    // volume of 0 to 100 (0 for a stream never loaded).
    virtual void StreamLoad(int stream, const std::string& name) = 0;
    virtual void StreamPlay(int stream) = 0;
    virtual double StreamGetVolume(int stream) const = 0;
    // SND: how much the speed of a bound sound's entity bends its pitch (0 and 0: not at all).
    virtual void SetVelocityScaleFactor(EntityHandle soundEntity, double factor, double limit) = 0;
    // The stock sound class's switch of the level's ambient sounds (`EnableAmbients` of CSound).
    virtual void EnableAmbients(bool on) = 0;
    // The volumes, the speaker set-up, panning, reversed stereo and the 3D provider's name.
    virtual void ApplySoundSettings(double master, double music, double sfx, double speakers, double pan,
                                    bool reverseStereo, const std::string& provider3D) = 0;
    virtual int GetNumOfProviders() const = 0;
    virtual std::string Get3DSoundProviderName(int index) const = 0;
    virtual std::string GetCurrent3DSoundProviderName() const = 0;
    // False when the provider cannot be switched on; the one in use then stays.
    virtual bool Set3DSoundProvider(const std::string& name) = 0;
};

}  // namespace grim
