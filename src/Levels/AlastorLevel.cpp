// The tower level's music streams: see AlastorLevel.h.
#include "Levels/AlastorLevel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Main/GameContext.h"
#include "stock/CLevel.h"

namespace grim {

namespace {

// A field that is missing or no text gives an empty name, which the caller treats like a missing
// stream.
std::string StreamName(const CLevel& lev, const char* field) {
    const Value v = lev.GetField(field);
    return v.IsString() ? v.AsString() : std::string();
}

}  // namespace

void AlastorMusicFirstPlay(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    SOUND& snd = *S.E.sound;
    const std::string first = StreamName(lev, "Music1stPhase"), second = StreamName(lev, "Music2ndPhase");
    if (first.empty()) {
        lev.DataWarning("no Music1stPhase: the fight starts without music");
    } else {
        const Value ambient = S.Cfg.Get("AmbientVolume");
        // The finite test is needed because clamp would let NaN through; a missing setting plays
        // at 100.
        const double volume = ambient.IsNumber() && std::isfinite(ambient.AsNumber()) ? ambient.AsNumber() : 100;
        snd.StreamLoad(0, first);
        // The volume is set before the stream starts, so no moment is heard at another one.
        snd.StreamSetVolume(0, std::clamp(volume, 0.0, 100.0));
        snd.StreamPlay(0);
    }
    if (second.empty()) {
        lev.DataWarning("no Music2ndPhase: the music does not change when the boss comes down");
    } else {
        snd.StreamLoad(1, second);
        snd.StreamSetVolume(1, 0);
    }
}

}  // namespace grim
