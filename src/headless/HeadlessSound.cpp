// SOUND of the headless engine: a positional sound is recorded at full volume, played once.
#include "headless/HeadlessSound.h"

namespace grim::headless {

void HeadlessSound::SetPlayerPos(Vec3 p) { listenerPos_ = p; }
void HeadlessSound::SetPlayerOrientation(Vec3 f) { listenerForward_ = f; }

void HeadlessSound::Play2D(const std::string& name, double volume, bool once) {
    played_.push_back({name, volume, once, std::nullopt});
}

void HeadlessSound::Play3D(const std::string& name, Vec3 at, double, double) {
    played_.push_back({name, 100, true, at});
}

void HeadlessSound::SetSoundSpeedRandomizer(double spread) { speedRandomizer_ = spread; }

void HeadlessSound::SetSoundProperties(const std::string& name, double value, double milliseconds) {
    properties_.push_back({name, value, milliseconds});
}

void HeadlessSound::ApplySoundSettings(double master, double music, double sfx, double speakers, double pan) {
    settings_ = {master, music, sfx, speakers, pan};
}

}  // namespace grim::headless
