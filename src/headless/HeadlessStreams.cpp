// The music streams of the headless sound library (see HeadlessStreams.h) and the pitch
// switch of bound sounds: stream state is kept, each call also goes to the call record.
#include <cmath>
#include <string>

#include "headless/HeadlessSound.h"

namespace grim::headless {

namespace {

// Volumes as the sound settings take them: 0 to 100; what is no number leaves the volume as it was.
bool ClampVolume(double& v) {
    if (!std::isfinite(v)) return false;
    v = v < 0 ? 0 : (v > 100 ? 100 : v);
    return true;
}

}  // namespace

void HeadlessSound::StreamPause(int stream) {
    calls_.push_back(CallText("StreamPause", stream));
    if (MusicStream* s = streams_.Find(stream)) s->playing = false;
    if (callLog) callLog->Record("StreamPause", {stream});
}

void HeadlessSound::StreamResume(int stream) {
    calls_.push_back(CallText("StreamResume", stream));
    if (MusicStream* s = streams_.Find(stream); s && !s->name.empty()) s->playing = true;
}

void HeadlessSound::StreamSetVolume(int stream, double volume) {
    calls_.push_back(CallText("StreamSetVolume", stream, volume));
    MusicStream* s = streams_.Find(stream);
    if (s && ClampVolume(volume)) s->volume = volume;
}

void HeadlessSound::StreamLoad(int stream, const std::string& name) {
    calls_.push_back(CallText("StreamLoad", stream, name));
    MusicStream* s = streams_.Find(stream);
    if (!s || name.empty()) {
        sys_.Log("StreamLoad: no music stream " + std::to_string(stream) + " for '" + name + "'");
        return;
    }
    s->name = name;
    s->playing = false;
    if (callLog) callLog->Record("StreamLoad", {stream, std::string_view(name)});
}

void HeadlessSound::StreamPlay(int stream) {
    calls_.push_back(CallText("StreamPlay", stream));
    MusicStream* s = streams_.Find(stream);
    if (!s || s->name.empty()) {
        sys_.Log("StreamPlay: music stream " + std::to_string(stream) + " holds no music");
        return;
    }
    s->playing = true;
    if (callLog) callLog->Record("StreamPlay", {stream});
}

double HeadlessSound::StreamGetVolume(int stream) const {
    const MusicStream* s = streams_.Find(stream);
    return s ? s->volume : 0;
}

void HeadlessSound::SetVelocityScaleFactor(EntityHandle soundEntity, double factor, double limit) {
    if (callLog) callLog->Record("SetVelocityScaleFactor", {static_cast<double>(soundEntity), factor, limit});
}

}  // namespace grim::headless
