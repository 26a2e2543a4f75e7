// SOUND of the headless engine: the listener, a record of every sound played and setting made,
// and the sounds that play for a while: positional ones by handle and bound ones by their sound
// entity (a child of the entity they are bound to), each for its sample's length of frame time.
// Sample lengths come from "../Data/Sounds/lengths.txt" (lines "name seconds", "#" comments);
// a sample not listed there lasts kDefaultSampleLength.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "headless/CallText.h"
#include "headless/EntityStore.h"
#include "headless/HeadlessStreams.h"
#include "headless/NodePool.h"
#include "platform/ENGINELOG.h"
#include "platform/ENTITY.h"
#include "platform/FS.h"
#include "platform/SOUND.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

struct PlayedSound {
    std::string name;
    double volume = 0;
    bool once = false;
    std::optional<Vec3> at;
};

inline constexpr double kDefaultSampleLength = 1.0;

class HeadlessSound final : public SOUND {
public:
    // ---- the menus' sound settings: recorded in order (Calls); the 3D providers set by tests,
    // each with whether it can be switched on ----
    void SetRoomType(double a, double b, double c) override { calls_.push_back(CallText("SetRoomType", a, b, c)); }
    bool OffersSetRoomType() const override { return offersRoomType_; }
    // Tests take SetRoomType away, as an engine build without it.
    void SetOffersSetRoomType(bool on) { offersRoomType_ = on; }
    void StreamPause(int stream) override;
    void StreamResume(int stream) override;
    void StreamSetVolume(int stream, double volume) override;
    void StreamLoad(int stream, const std::string& name) override;
    void StreamPlay(int stream) override;
    double StreamGetVolume(int stream) const override;
    void SetVelocityScaleFactor(EntityHandle soundEntity, double factor, double limit) override;
    const StreamTable& Streams() const { return streams_; }
    ENGINELOG* callLog = nullptr;  // the engine's call record, set by the engine
    void EnableAmbients(bool on) override { calls_.push_back(CallText("EnableAmbients", on)); }
    void ApplySoundSettings(double master, double music, double sfx, double speakers, double pan, bool reverseStereo,
                            const std::string& provider3D) override {
        calls_.push_back(CallText("ApplySoundSettings", master, music, sfx, speakers, pan, reverseStereo, provider3D));
    }
    int GetNumOfProviders() const override { return static_cast<int>(providers_.size()); }
    std::string Get3DSoundProviderName(int index) const override {
        return index >= 0 && index < GetNumOfProviders() ? providers_[static_cast<std::size_t>(index)].first
                                                         : std::string();
    }
    std::string GetCurrent3DSoundProviderName() const override { return provider_; }
    bool Set3DSoundProvider(const std::string& name) override {
        for (const auto& [n, ok] : providers_) {
            if (n == name && ok) {
                provider_ = name;
                return true;
            }
        }
        return false;
    }
    void SetProviders(std::vector<std::pair<std::string, bool>> p, std::string current) {
        providers_ = std::move(p), provider_ = std::move(current);
    }
    const std::vector<std::string>& Calls() const { return calls_; }

    struct Property {
        std::string name;
        double value, milliseconds;
    };
    // A SetVolume on a playing sound.
    struct Fade {
        SoundHandle sound;
        double from, to, seconds;
    };
    // A BindSound that played, with its arguments.
    struct Bound {
        EntityHandle entity, parent;
        std::string name;
        double dist1, dist2;
        bool loop;
        int joint;
        bool disablePitch, autoDelete;
    };

    // Sound entities are made in `store` through `entity`; the lengths file is read through `fs`,
    // its bad lines logged through `sys`.
    HeadlessSound(EntityStore& store, ENTITY& entity, const FS& fs, SYSTEM& sys);
    HeadlessSound(const HeadlessSound&) = delete;
    HeadlessSound& operator=(const HeadlessSound&) = delete;

    void SetPlayerPos(Vec3 p) override;
    void SetPlayerOrientation(Vec3 forward) override;
    void Play2D(const std::string& name, double volume, bool once) override;
    SoundHandle Play3D(const std::string& name, Vec3 at, double dist1, double dist2) override;
    bool IsPlaying(SoundHandle h) const override;
    void SetVolume(SoundHandle h, double volume, double fadeSeconds) override;
    EntityHandle BindSound(EntityHandle parent, const std::string& name, double dist1, double dist2, bool loop,
                           int joint, bool disablePitch, bool autoDelete) override;
    bool IsBoundPlaying(EntityHandle soundEntity) const override;
    void SetSoundSpeedRandomizer(double spread) override;
    void SetSoundProperties(const std::string& name, double value, double milliseconds) override;
    void ApplySoundSettings(double master, double music, double sfx, double speakers, double pan) override;

    // The physics step's part: playing sounds advance by delta; those at the end of their sample
    // (or of a fade to 0) stop, and a bound one made with autoDelete releases its entity.
    void Step(double delta);

    const std::vector<PlayedSound>& Played() const { return played_; }
    const std::vector<Property>& Properties() const { return properties_; }
    // master, music, sfx, speakers, pan
    const std::array<double, 5>& Settings() const { return settings_; }
    double SpeedRandomizer() const { return speedRandomizer_; }
    Vec3 ListenerPos() const { return listenerPos_; }
    Vec3 ListenerForward() const { return listenerForward_; }
    const std::vector<Fade>& Fades() const { return fades_; }
    const std::vector<Bound>& BoundSounds() const { return bound_; }
    // Whether the sounds played and bound are recorded (Played, BoundSounds); on by default. A
    // driver that runs for long, and reads no record, turns it off so that the records do not
    // grow without end.
    void KeepRecords(bool on) { keepRecords_ = on; }
    // The volume of a playing positional sound, or nothing once it has stopped.
    std::optional<double> Volume(SoundHandle h) const;
    // How long a sample plays.
    double SampleLength(const std::string& name);

private:
    struct Voice {
        double length, elapsed = 0;
        bool loop = false;
        double volume = 100;
        std::optional<Fade> fade;
        double fadeElapsed = 0;
        EntityHandle entity = NoEntity;  // of a bound sound
        bool autoDelete = false;
    };
    // Voices in the order they started, which is the order of their handles: a new one goes at
    // the end. One that ends outside Step stays as a gap (no longer live) until the next Step
    // walks the list and closes the gaps; a lookup by handle is a binary search.
    struct VoiceSlot {
        SoundHandle handle;
        bool live;
        Voice voice;
    };
    using Voices = std::vector<VoiceSlot>;
    StreamTable streams_;
    SoundHandle Start(const std::string& name, bool loop, EntityHandle entity, bool autoDelete);
    // Advances one voice; true when it has ended.
    static bool Advance(Voice& v, double delta);
    // The live voice of a handle, or nullptr.
    VoiceSlot* Find(SoundHandle h);
    const VoiceSlot* Find(SoundHandle h) const;
    // Ends a live voice (it becomes a gap); the entity of a bound one made with autoDelete goes
    // to `release`, to be released once no walk over the voices runs.
    void End(VoiceSlot& slot, std::vector<EntityHandle>& release);
    // Closes the gaps, keeping the order.
    void Compact();
    void LoadLengths();
    // A released sound entity takes its sound with it.
    void Forget(EntityHandle soundEntity);

    EntityStore& store_;
    ENTITY& entity_;
    const FS& fs_;
    SYSTEM& sys_;
    Vec3 listenerPos_, listenerForward_;
    std::vector<PlayedSound> played_;
    std::vector<Property> properties_;
    std::array<double, 5> settings_{};
    double speedRandomizer_ = 0;
    std::vector<Fade> fades_;
    std::vector<Bound> bound_;
    std::optional<std::unordered_map<std::string, double>> lengths_;  // read on first use
    SoundHandle nextSound_ = 1;
    Voices voices_;
    std::size_t gaps_ = 0;  // ended voices still in voices_
    std::unordered_map<EntityHandle, SoundHandle> boundVoices_;
    std::vector<std::string> calls_;
    bool offersRoomType_ = true;
    std::vector<std::pair<std::string, bool>> providers_;
    std::string provider_;
    NodePool<std::unordered_map<EntityHandle, SoundHandle>> boundPool_;
    std::vector<EntityHandle> release_;  // Step's list of entities to release
    // The entity Step is releasing: its voice has ended already, so its release has nothing to
    // forget.
    EntityHandle releasing_ = NoEntity;
    bool keepRecords_ = true;
};

}  // namespace grim::headless
