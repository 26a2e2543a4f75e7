// The stock hit process ("TPlayerHit.CProcess") of a close hit on the local player: each hit
// shakes the view and blurs the screen for a moment, by blending the last frames through the
// world's render target. Its world is injectable, so that other code can filter the blend.
#pragma once

#include "platform/WORLD.h"
#include "stock/CObject.h"

namespace grim {

class TPlayerHit : public Derived<TPlayerHit, CObject> {
public:
    TPlayerHit() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<TPlayerHit>& f);

    // One hit: queues a shake of a strength with a view offset (x, y) and starts the blur.
    void Add(double strength, int x, int y);
    // Runs the blur down by the frame time; while it runs the world blends through target 1,
    // and when it ends it draws to the screen again.
    void Tick(double delta) override;
    // Leaves the world drawing to the screen.
    void Delete() override;

    // The world that Tick and Delete reach: WorldEnv when set, else the engine's.
    WORLD& World() const;
    WORLD* WorldEnv = nullptr;
    // Set once Tick and Delete reach the world through another's stand-in (the port's switch).
    bool _portHit = false;

    // Seconds a hit blurs; the blend's strength at its start.
    double BlurTime = 0.5, BlurAlpha = 0.6;
    int Hits = 0;
    double LastStrength = 0;
    int LastX = 0, LastY = 0;
    double _blurLeft = 0;
};

}  // namespace grim
