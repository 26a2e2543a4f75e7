// SOUND of the headless engine: a positional or bound sound plays for its sample's length of
// frame time (a looping one until it is stopped), and a fade to 0 stops it at the fade's end.
#include "headless/HeadlessSound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "headless/NamedNumberLines.h"
#include "platform/Codes.h"

namespace grim::headless {

namespace {

// Sums of frame times miss a sample's length by rounding; this much short of it counts as there.
constexpr double kTimeSlack = 1e-9;

constexpr const char* kLengthsFile = "../Data/Sounds/lengths.txt";

}  // namespace

HeadlessSound::HeadlessSound(EntityStore& store, ENTITY& entity, const FS& fs, SYSTEM& sys)
    : store_(store), entity_(entity), fs_(fs), sys_(sys) {
    // A released sound entity takes its sound with it.
    store_.OnRelease([this](EntityHandle e, const EntityState&) { Forget(e); });
    store_.OnReleaseLight([this](EntityHandle e, LightRecord&) { Forget(e); });
}

void HeadlessSound::Forget(EntityHandle soundEntity) {
    if (soundEntity == releasing_) return;
    auto it = boundVoices_.find(soundEntity);
    if (it == boundVoices_.end()) return;
    if (VoiceSlot* slot = Find(it->second)) {
        slot->live = false;
        ++gaps_;
    }
    boundPool_.Erase(boundVoices_, it);
}

HeadlessSound::VoiceSlot* HeadlessSound::Find(SoundHandle h) {
    return const_cast<VoiceSlot*>(std::as_const(*this).Find(h));
}

const HeadlessSound::VoiceSlot* HeadlessSound::Find(SoundHandle h) const {
    auto it = std::lower_bound(voices_.begin(), voices_.end(), h,
                               [](const VoiceSlot& s, SoundHandle key) { return s.handle < key; });
    return it != voices_.end() && it->handle == h && it->live ? &*it : nullptr;
}

void HeadlessSound::Compact() {
    std::erase_if(voices_, [](const VoiceSlot& s) { return !s.live; });
    gaps_ = 0;
}

void HeadlessSound::SetPlayerPos(Vec3 p) {
    listenerPos_ = p;
}
void HeadlessSound::SetPlayerOrientation(Vec3 f) {
    listenerForward_ = f;
}

void HeadlessSound::Play2D(const std::string& name, double volume, bool once) {
    if (callLog) callLog->Record("SOUND.Play2D", {std::string_view(name), volume, once});
    if (keepRecords_) played_.push_back({name, volume, once, std::nullopt});
}

SoundHandle HeadlessSound::Play3D(const std::string& name, Vec3 at, double, double) {
    if (keepRecords_) played_.push_back({name, 100, true, at});
    if (name.empty()) return NoSound;
    return Start(name, false, NoEntity, false);
}

SoundHandle HeadlessSound::Start(const std::string& name, bool loop, EntityHandle entity, bool autoDelete) {
    const SoundHandle h = nextSound_++;
    // Sounds started and ended outside Step leave gaps; they never outnumber the live voices.
    if (gaps_ > voices_.size() / 2) Compact();
    Voice& v = voices_.emplace_back(VoiceSlot{h, true, Voice{}}).voice;
    v.length = SampleLength(name);
    v.loop = loop;
    v.entity = entity;
    v.autoDelete = autoDelete;
    if (entity != NoEntity) {
        if (auto it = boundVoices_.find(entity); it != boundVoices_.end()) {
            it->second = h;
        } else {
            boundPool_.Insert(boundVoices_, entity, [](SoundHandle&) {}) = h;
        }
    }
    return h;
}

bool HeadlessSound::IsPlaying(SoundHandle h) const {
    return Find(h) != nullptr;
}

std::optional<double> HeadlessSound::Volume(SoundHandle h) const {
    const VoiceSlot* slot = Find(h);
    if (!slot) return std::nullopt;
    return slot->voice.volume;
}

void HeadlessSound::SetVolume(SoundHandle h, double volume, double fadeSeconds) {
    VoiceSlot* slot = Find(h);
    if (!slot || !std::isfinite(volume)) return;
    Voice& v = slot->voice;
    const double to = std::clamp(volume, 0.0, 100.0);
    const double seconds = std::isfinite(fadeSeconds) && fadeSeconds > 0 ? fadeSeconds : 0;
    fades_.push_back({h, v.volume, to, seconds});
    v.fade = fades_.back();
    v.fadeElapsed = 0;
    if (seconds == 0 && Advance(v, 0)) {
        std::vector<EntityHandle> release;
        End(*slot, release);
        for (EntityHandle e : release) entity_.Release(e);
    }
}

EntityHandle HeadlessSound::BindSound(EntityHandle parent, const std::string& name, double dist1, double dist2,
                                      bool loop, int joint, bool disablePitch, bool autoDelete) {
    if (!store_.Contains(parent) || name.empty()) return NoEntity;
    const EntityHandle e = entity_.Create(ETypes::Sound, name);
    entity_.RegisterChild(parent, e, false, joint);
    Start(name, loop, e, autoDelete);
    if (keepRecords_) bound_.push_back({e, parent, name, dist1, dist2, loop, joint, disablePitch, autoDelete});
    return e;
}

bool HeadlessSound::IsBoundPlaying(EntityHandle soundEntity) const {
    return boundVoices_.count(soundEntity) != 0;
}

bool HeadlessSound::Advance(Voice& v, double delta) {
    bool ended = false;
    if (v.fade) {
        v.fadeElapsed += delta;
        if (v.fadeElapsed >= v.fade->seconds - kTimeSlack) {
            v.volume = v.fade->to;
            ended = v.volume <= 0;
            v.fade.reset();
        } else {
            v.volume = v.fade->from + (v.fade->to - v.fade->from) * (v.fadeElapsed / v.fade->seconds);
        }
    }
    if (!v.loop) {
        v.elapsed += delta;
        ended = ended || v.elapsed >= v.length - kTimeSlack;
    }
    return ended;
}

void HeadlessSound::End(VoiceSlot& slot, std::vector<EntityHandle>& release) {
    const Voice& v = slot.voice;
    if (v.entity != NoEntity) {
        boundPool_.Erase(boundVoices_, v.entity);
        if (v.autoDelete) release.push_back(v.entity);
    }
    slot.live = false;
    ++gaps_;
}

void HeadlessSound::Step(double delta) {
    if (!std::isfinite(delta) || delta < 0) return;
    std::vector<EntityHandle>& release = release_;
    release.clear();
    // A step ends at most every voice it has: with that room the list never grows during the walk.
    if (release.capacity() < voices_.size()) release.reserve(2 * voices_.size());
    // One pass advances the live voices in handle order and closes the gaps behind it.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        VoiceSlot& slot = voices_[i];
        if (!slot.live) continue;
        if (Advance(slot.voice, delta)) {
            End(slot, release);
            continue;
        }
        if (kept != i) voices_[kept] = std::move(slot);
        ++kept;
    }
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(kept), voices_.end());
    gaps_ = 0;
    // Released after the walk: a release reaches back into the voices through the store (and
    // no further into Step, so the list is not in use twice). The voice of each entity here has
    // ended already, so its own release skips the look-up.
    for (std::size_t i = 0; i < release.size(); ++i) {
        releasing_ = release[i];
        entity_.Release(release[i]);
    }
    releasing_ = NoEntity;
}

double HeadlessSound::SampleLength(const std::string& name) {
    if (!lengths_) LoadLengths();
    auto it = lengths_->find(name);
    return it == lengths_->end() ? kDefaultSampleLength : it->second;
}

void HeadlessSound::LoadLengths() {
    lengths_.emplace();
    auto text = fs_.ReadFile(kLengthsFile);
    if (!text) return;
    auto where = [](int line) { return std::string(kLengthsFile) + ":" + std::to_string(line) + ": "; };
    auto bad = [&](int line) { sys_.Log(where(line) + "not a line \"sample seconds\" with seconds above 0"); };
    for (const NamedNumbers& entry : ReadNamedNumberLines(*text, 1, bad)) {
        const double seconds = entry.numbers[0];
        if (!std::isfinite(seconds) || seconds <= 0) {
            bad(entry.line);
        } else if (!lengths_->emplace(entry.name, seconds).second) {
            sys_.Log(where(entry.line) + "sample " + entry.name + " given twice");
        }
    }
}

void HeadlessSound::SetSoundSpeedRandomizer(double spread) {
    speedRandomizer_ = spread;
}

void HeadlessSound::SetSoundProperties(const std::string& name, double value, double milliseconds) {
    properties_.push_back({name, value, milliseconds});
}

void HeadlessSound::ApplySoundSettings(double master, double music, double sfx, double speakers, double pan) {
    settings_ = {master, music, sfx, speakers, pan};
}

}  // namespace grim::headless
