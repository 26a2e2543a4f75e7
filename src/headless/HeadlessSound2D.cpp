// The headless engine's handle sounds.
#include "headless/HeadlessSound2D.h"

#include <algorithm>
#include <cmath>

namespace grim::headless {

namespace {
// Handles go to the record as numbers; they stay far below 2^53.
double AsNumber(SoundHandle h) {
    return static_cast<double>(h);
}
}  // namespace

SoundHandle HeadlessSound2D::Create(const std::string& sample) {
    log_.Record("SOUND2D.Create", {std::string_view(sample)});
    // An empty sample is recorded but uses up no handle, so the next real sound still gets the
    // next number in sequence.
    if (sample.empty()) return NoSound;
    Live s;
    s.handle = next_++;
    s.sample = sample;
    live_.push_back(std::move(s));
    return live_.back().handle;
}

HeadlessSound2D::Live* HeadlessSound2D::Get(SoundHandle h) {
    // The pointer leads into the vector, so it holds only until the next Create, Delete or Forget.
    auto it = std::find_if(live_.begin(), live_.end(), [h](const Live& s) { return s.handle == h; });
    return it == live_.end() ? nullptr : &*it;
}

const HeadlessSound2D::Live* HeadlessSound2D::Find(SoundHandle h) const {
    auto it = std::find_if(live_.begin(), live_.end(), [h](const Live& s) { return s.handle == h; });
    return it == live_.end() ? nullptr : &*it;
}

void HeadlessSound2D::DisableRandomize(SoundHandle h) {
    log_.Record("SOUND2D.DisableRandomize", {AsNumber(h)});
    if (Live* s = Get(h)) s->randomize = false;
}

void HeadlessSound2D::SetLoopCount(SoundHandle h, int count) {
    log_.Record("SOUND2D.SetLoopCount", {AsNumber(h), count});
    // A count below 0 is stored as 0. The count is only kept: it does not end the playing state,
    // which lasts until Stop or removal.
    if (Live* s = Get(h)) s->loops = std::max(0, count);
}

void HeadlessSound2D::Play(SoundHandle h) {
    log_.Record("SOUND2D.Play", {AsNumber(h)});
    if (Live* s = Get(h)) s->playing = true;
}

void HeadlessSound2D::Stop(SoundHandle h) {
    log_.Record("SOUND2D.Stop", {AsNumber(h)});
    if (Live* s = Get(h)) s->playing = false;
}

bool HeadlessSound2D::IsPlaying(SoundHandle h) const {
    const Live* s = Find(h);
    return s && s->playing;
}

void HeadlessSound2D::SetVolume(SoundHandle h, double volume, double fadeSeconds) {
    // The record takes the raw arguments before any check, so a call with an unknown handle or a
    // volume of NaN still shows up there.
    log_.Record("SOUND2D.SetVolume", {AsNumber(h), volume, fadeSeconds});
    Live* s = Get(h);
    if (!s || !std::isfinite(volume)) return;
    // The volume takes its target at once, 130 becoming 100 and -5 becoming 0; the fade is stored
    // beside it as a length and nothing here runs it down.
    s->volume = std::clamp(volume, 0.0, 100.0);
    s->fade = std::isfinite(fadeSeconds) && fadeSeconds > 0 ? fadeSeconds : 0;
}

void HeadlessSound2D::Delete(SoundHandle h) {
    log_.Record("SOUND2D.Delete", {AsNumber(h)});
    // An unknown handle removes nothing. Since next_ only grows, a deleted handle never comes to
    // mean a later sound.
    std::erase_if(live_, [h](const Live& s) { return s.handle == h; });
}

void HeadlessSound2D::Forget(SoundHandle h) {
    log_.Record("SOUND2D.Forget", {AsNumber(h)});
    // The effect on the list is that of Delete; only the name in the record differs.
    std::erase_if(live_, [h](const Live& s) { return s.handle == h; });
}

bool HeadlessSound2D::Exists(SoundHandle h) const {
    return Find(h) != nullptr;
}

}  // namespace grim::headless
