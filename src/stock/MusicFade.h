// The stock music fade process ("PMusicFade.CProcess"): takes a music stream's volume from a
// start to an end volume at a rate, then runs its closing action once and removes itself.
#pragma once

#include <functional>

#include "stock/CObject.h"

namespace grim {

class GameContext;

class PMusicFade : public Derived<PMusicFade, CObject> {
public:
    using Done = std::function<void(GameContext&)>;
    PMusicFade() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<PMusicFade>& f);
    // `New`: the stream, its volumes (0 to 100) and the rate, the share of the full volume range
    // passed in a second (0.1: ten seconds from silence to full).
    void Setup(int stream, double startVolume, double endVolume, double rate, Done done);
    void Tick(double delta) override;

    int Stream = 0;
    double StartVolume = 0, EndVolume = 0, Rate = 0.1, _volume = 0;
    bool _done = false;

private:
    Done done_;
};

// Adds one fade to the registry, made from the template (a plain fade when the template is
// missing); nothing, with a log line, for a volume or rate that is no finite number.
PMusicFade* AddMusicFade(GameContext& S, int stream, double startVolume, double endVolume, double rate,
                         PMusicFade::Done done);

}  // namespace grim
