// The stock music fade process: see MusicFade.h.
#include "stock/MusicFade.h"

#include <algorithm>
#include <cmath>

#include "Main/GameContext.h"

namespace grim {

// Moves a stream's volume towards its end value, one step per Tick. AddMusicFade checks the
// figures, clones or builds the process, fills it through Setup and only then hands it to the
// registry, so that Tick finds its values ready.
void PMusicFade::DeclareFields(FieldList<PMusicFade>& f) {
    f.Add("Stream", &PMusicFade::Stream)
        .Add("StartVolume", &PMusicFade::StartVolume)
        .Add("EndVolume", &PMusicFade::EndVolume)
        .Add("Rate", &PMusicFade::Rate)
        .Add("_volume", &PMusicFade::_volume)
        .Add("_done", &PMusicFade::_done);
}

void PMusicFade::Setup(int stream, double startVolume, double endVolume, double rate, Done done) {
    Stream = stream;
    StartVolume = std::clamp(startVolume, 0.0, 100.0);
    EndVolume = std::clamp(endVolume, 0.0, 100.0);
    Rate = rate;
    _volume = StartVolume;
    done_ = std::move(done);
}

void PMusicFade::Tick(double delta) {
    if (_done || !HasContext() || !std::isfinite(delta) || delta < 0) return;
    GameContext& S = GameCtx(*this);
    // With a rate of 0.1 and a delta of 0.5 the step is 5 volume points.
    const double step = Rate * 100 * delta;
    // The min and max land exactly on the end volume, which the equality test below needs.
    _volume = EndVolume > _volume ? std::min(EndVolume, _volume + step) : std::max(EndVolume, _volume - step);
    S.E.sound->StreamSetVolume(Stream, _volume);
    if (_volume != EndVolume) return;
    // Set before the closing action, so a further Tick cannot run it again.
    _done = true;
    if (done_) done_(S);
    S.GObjects.ToKill(this);
}

PMusicFade* AddMusicFade(GameContext& S, int stream, double startVolume, double endVolume, double rate,
                         PMusicFade::Done done) {
    // A rate of 0 or less would never reach the end volume.
    if (!std::isfinite(startVolume) || !std::isfinite(endVolume) || !std::isfinite(rate) || !(rate > 0)) {
        S.E.sys->Log("PMusicFade: a volume or rate that is no number; stream " + std::to_string(stream) +
                     " keeps its volume");
        return nullptr;
    }
    auto made = S.Templates.CloneTemplate("PMusicFade.CProcess");
    std::unique_ptr<PMusicFade> fade(dynamic_cast<PMusicFade*>(made.get()));
    if (fade) {
        // Ownership passes only after the cast succeeds; otherwise `made` still frees the clone.
        made.release();
    } else {
        fade = std::make_unique<PMusicFade>();
    }
    fade->Setup(stream, startVolume, endVolume, rate, std::move(done));
    return static_cast<PMusicFade*>(S.GObjects.Add(S.TempObjName(), std::move(fade)));
}

}  // namespace grim
