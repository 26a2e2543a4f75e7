// The stock hit process: see PlayerHit.h.
#include "stock/PlayerHit.h"

#include <algorithm>
#include <cmath>

#include "stock/StockContext.h"

namespace grim {

namespace {
// The blend's target while a hit blurs; 0 is the screen.
constexpr int kBlurTarget = 1;
}  // namespace

void TPlayerHit::DeclareFields(FieldList<TPlayerHit>& f) {
    f.Add("Hits", &TPlayerHit::Hits)
        .Add("LastStrength", &TPlayerHit::LastStrength)
        .Add("LastX", &TPlayerHit::LastX)
        .Add("LastY", &TPlayerHit::LastY)
        .Add("BlurTime", &TPlayerHit::BlurTime)
        .Add("BlurAlpha", &TPlayerHit::BlurAlpha)
        .Add("_blurLeft", &TPlayerHit::_blurLeft)
        .Add("_portHit", &TPlayerHit::_portHit);
}

WORLD& TPlayerHit::World() const {
    return WorldEnv ? *WorldEnv : *Ctx().E.world;
}

void TPlayerHit::Add(double strength, int x, int y) {
    ++Hits;
    LastStrength = strength;
    LastX = x;
    LastY = y;
    // A blur time from data that is no positive number blurs not at all.
    _blurLeft = std::isfinite(BlurTime) && BlurTime > 0 ? std::min(BlurTime, 10.0) : 0;
}

void TPlayerHit::Tick(double delta) {
    if (_blurLeft <= 0 || !HasContext()) return;
    if (!std::isfinite(delta) || delta < 0) delta = 0;
    _blurLeft = std::max(0.0, _blurLeft - delta);
    if (_blurLeft <= 0) {
        World().SetRenderTarget(0, {});
        return;
    }
    const double share = BlurTime > 0 ? _blurLeft / BlurTime : 0;
    const double alpha = std::clamp(std::isfinite(BlurAlpha) ? BlurAlpha : 0.0, 0.0, 1.0) * share;
    World().SetRenderTarget(kBlurTarget, {alpha, LastStrength, double(LastX), double(LastY), 0, 0, 0});
}

void TPlayerHit::Delete() {
    if (HasContext() && _blurLeft > 0) World().SetRenderTarget(0, {});
    _blurLeft = 0;
    CObject::Delete();
}

}  // namespace grim
