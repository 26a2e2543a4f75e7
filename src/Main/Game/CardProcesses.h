// The two processes of slow motion and demon mode. Both count real time (the engine's clock,
// not the slowed frame time), so that an effect lasts as long as it says however slow the world.
#pragma once

#include <optional>

#include "stock/CObject.h"

namespace grim {

class GameContext;

// Slow motion, "PBulletTimeControler.CProcess": the engine's time multiplier eases from 1 to the
// speed over the fade-in, holds it, eases back over the fade-out, and the process then ends by
// itself, leaving the game's `BulletTime` off.
class PBulletTimeControler : public Derived<PBulletTimeControler, CObject> {
public:
    PBulletTimeControler() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<PBulletTimeControler>& f);
    // A speed that is not a number above 0 runs at 1; a negative or non-finite time is taken as 0.
    void New(double speed, double fadeIn, double hold, double fadeOut);
    void Tick(double delta) override;
    // Puts the multiplier back to 1 at once; the process then leaves it alone.
    void Stop();
    void Delete() override;

    // The multiplier at `t` real seconds from the start.
    double MultiplierAt(double t) const;

    double Speed = 1, FadeIn = 0, Hold = 0, FadeOut = 0;
    double Elapsed = 0;

private:
    GameContext& S() const;
    Transient<std::optional<double>> lastTime_;
    bool stopped_ = false;
};

// The demon effect, "DemonFX.CProcess": counts `TickCount` in seconds up to `EffectTime`, then
// ends demon mode, which puts the player back on the weapon of `prevSlot`.
class DemonFX : public Derived<DemonFX, CObject> {
public:
    DemonFX() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<DemonFX>& f);
    void Tick(double delta) override;
    void Delete() override;

    double EffectTime = 10, FadeInTime = 1, FadeOutTime = 0.2;
    double TickCount = 0;
    int prevSlot = 1;

private:
    GameContext& S() const;
    Transient<std::optional<double>> lastTime_;
    bool fxOn_ = false;
};

}  // namespace grim
