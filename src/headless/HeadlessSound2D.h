// SOUND2D of the headless engine: the live handle sounds with their volume, fade and loop count;
// every call goes to the engine's call record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ENGINELOG.h"
#include "platform/SOUND2D.h"

namespace grim::headless {

class HeadlessSound2D final : public SOUND2D {
public:
    explicit HeadlessSound2D(ENGINELOG& log) : log_(log) {}

    SoundHandle Create(const std::string& sample) override;
    void DisableRandomize(SoundHandle h) override;
    void SetLoopCount(SoundHandle h, int count) override;
    void Play(SoundHandle h) override;
    void Stop(SoundHandle h) override;
    bool IsPlaying(SoundHandle h) const override;
    void SetVolume(SoundHandle h, double volume, double fadeSeconds) override;
    void Delete(SoundHandle h) override;
    bool Exists(SoundHandle h) const override;
    // Released at once: no later step of it is kept.
    void Forget(SoundHandle h) override;

    struct Live {
        SoundHandle handle = NoSound;
        std::string sample;
        bool randomize = true, playing = false;
        int loops = 1;
        double volume = 100, fade = 0;
    };
    // The sound of a handle; nothing once deleted.
    const Live* Find(SoundHandle h) const;
    std::size_t LiveCount() const { return live_.size(); }

private:
    Live* Get(SoundHandle h);

    ENGINELOG& log_;
    std::vector<Live> live_;
    SoundHandle next_ = 1;
};

}  // namespace grim::headless
