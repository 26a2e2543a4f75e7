// The slow-motion and demon-effect processes.
#include "Main/Game/CardProcesses.h"

#include <algorithm>
#include <cmath>

#include "Main/GameContext.h"

namespace grim {

namespace {
double SaneTime(double t) {
    return std::isfinite(t) && t > 0 ? t : 0;
}

// Real seconds since the last call, from the engine's real clock; 0 at the first call and for a
// clock that goes back.
double RealStep(GameContext& s, std::optional<double>& last) {
    const double now = s.E.inp->GetTime();
    // The first call, a clock that stands still or goes back, and a reading that is not finite all
    // give 0, so the callers' counters never run backwards.
    const double step = last && std::isfinite(now - *last) && now > *last ? now - *last : 0;
    last = now;
    return step;
}
}  // namespace

GameContext& PBulletTimeControler::S() const {
    return GameCtx(*this);
}
GameContext& DemonFX::S() const {
    return GameCtx(*this);
}

void PBulletTimeControler::DeclareFields(FieldList<PBulletTimeControler>& f) {
    f.Add("Speed", &PBulletTimeControler::Speed)
        .Add("FadeIn", &PBulletTimeControler::FadeIn)
        .Add("Hold", &PBulletTimeControler::Hold)
        .Add("FadeOut", &PBulletTimeControler::FadeOut)
        .Add("Elapsed", &PBulletTimeControler::Elapsed);
}

void PBulletTimeControler::New(double speed, double fadeIn, double hold, double fadeOut) {
    Speed = std::isfinite(speed) && speed > 0 ? speed : 1;
    FadeIn = SaneTime(fadeIn);
    // The caller gets the hold by subtraction, so fades longer than the whole effect make it
    // negative; it then counts as 0 and the fades run back to back.
    Hold = SaneTime(hold);
    FadeOut = SaneTime(fadeOut);
    Elapsed = 0;
}

// With Speed 0.5, FadeIn 1.2, Hold 7.6 and FadeOut 1.2, t = 0.6 gives 0.75, t = 5 gives 0.5 and t
// = 9.4 gives 0.75 again. A phase of length 0 fails its test for t >= 0, so nothing divides by
// zero.
double PBulletTimeControler::MultiplierAt(double t) const {
    if (t < FadeIn) return 1 + (Speed - 1) * (t / FadeIn);
    t -= FadeIn;
    if (t < Hold) return Speed;
    t -= Hold;
    if (t < FadeOut) return Speed + (1 - Speed) * (t / FadeOut);
    return 1;
}

void PBulletTimeControler::Tick(double) {
    if (!HasContext() || stopped_) return;
    GameContext& s = S();
    const double step = RealStep(s, lastTime_.value);
    Elapsed += step;
    CGame::SlowMotionCourse& course = s.Game.SlowMotionTrace;
    if (Elapsed >= FadeIn + Hold + FadeOut) {
        Stop();
        // Only the game's current process may clear these; one already replaced must not switch
        // off its successor.
        if (s.Game._BTimeProc == this) {
            s.Game.BulletTime = false;
            s.Game._BTimeProc.reset();
        }
        s.GObjects.ToKill(this);
        return;
    }
    const double m = MultiplierAt(Elapsed);
    if (m < 1) course.slowSeconds += step;
    course.lowest = std::min(course.lowest, m);
    s.E.inp->SetTimeMultiplier(m);
}

void PBulletTimeControler::Stop() {
    // Runs once: a Delete after an earlier Stop must not reset the multiplier that a newer process
    // may have set by then.
    if (stopped_) return;
    stopped_ = true;
    if (HasContext()) S().E.inp->SetTimeMultiplier(1);
}

void PBulletTimeControler::Delete() {
    Stop();
    CObject::Delete();
}

void DemonFX::DeclareFields(FieldList<DemonFX>& f) {
    f.Add("EffectTime", &DemonFX::EffectTime)
        .Add("FadeInTime", &DemonFX::FadeInTime)
        .Add("FadeOutTime", &DemonFX::FadeOutTime)
        .Add("TickCount", &DemonFX::TickCount)
        .Add("prevSlot", &DemonFX::prevSlot);
}

void DemonFX::Tick(double) {
    if (!HasContext()) return;
    GameContext& s = S();
    if (!fxOn_) {
        s.E.world->EnableDemonFX(true);
        fxOn_ = true;
    }
    TickCount += RealStep(s, lastTime_.value);
    if (TickCount < EffectTime) return;
    // EnableDemon(false) gives back the weapon, ends the slow motion and hands this process to
    // ToKill itself.
    if (s.Game._DemonProc == this) {
        s.Game.EnableDemon(false);
    } else {
        s.GObjects.ToKill(this);
    }
}

void DemonFX::Delete() {
    // Switches off only what this process's first Tick switched on.
    if (fxOn_ && HasContext()) S().E.world->EnableDemonFX(false);
    fxOn_ = false;
    CObject::Delete();
}

}  // namespace grim
