// CActor's turning: plain turns toward a heading at the drawn turning speed with a limit on how
// fast a turn speeds up, and big turns made of 45- or 90-degree turn animations.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/CActor/CActor.h"
#include "stock/Kit.h"
#include "stock/StockContext.h"

namespace grim {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr double kTolerance = 0.005;  // radians counted as reached
constexpr double kStepPi = 3.1415;    // the turning step's own value of pi

// The remainder of a division by 2π with the sign of the dividend: headings stay in (−2π, 2π).
double Mod2Pi(double a) {
    return std::fmod(a, 2 * kPi);
}

// Starts a turn by animation toward the heading `dest` (radians) from where the actor faces, or,
// while one runs, queues the same heading given in degrees. False when the turn is too small.
bool StartTurnWithAnim(CActor& a, double dest, double destDegrees) {
    if (!std::isfinite(dest) || !std::isfinite(destDegrees)) return false;
    if (a._rotatingWithAnim.value_or(false)) {
        a._NEXTangleDestAnim = destDegrees;
        return true;
    }
    a._NEXTangleDestAnim.reset();
    a.FullStop();
    const double turn = AngDist(a.angle, dest);
    const double threshold = (a.s_SubClass->rotate45R ? 30 : 70) * kDeg;
    if (!(std::abs(turn) >= threshold)) return false;
    a._angleDestAnim = turn;
    a._rotatingWithAnim = true;
    a._animRotName.reset();
    a._isRotating = true;
    a.WorkMaskChanged();
    return true;
}
}  // namespace

void CActor::RotateTo(double angDegrees) {
    if (_rotatingWithAnim.value_or(false) || !std::isfinite(angDegrees)) return;
    _angleDest = Mod2Pi(angDegrees * kDeg);
    _isRotating = true;
    WorkMaskChanged();
}

void CActor::Rotate(double angDegrees) {
    if (_rotatingWithAnim.value_or(false) || !std::isfinite(angDegrees)) return;
    _angleDest = Mod2Pi(angle + angDegrees * kDeg);
    _isRotating = true;
    WorkMaskChanged();
}

void CActor::RotateToVector(Vec3 t) {
    if (_rotatingWithAnim.value_or(false) || !FiniteXZ(t)) return;
    _angleDest = std::atan2(t.x - _groundx, t.z - _groundz);
    _isRotating = true;
    WorkMaskChanged();
}

bool CActor::IsRotating() {
    _distToAngle = AngDist(angle, _angleDest);
    return _distToAngle > kTolerance || _distToAngle < -kTolerance;
}

void CActor::UpdateRotate(double delta) {
    // Without a drawn speed, a usable one or a frame time that goes forward the actor does not
    // turn; the step is never negative nor infinite, whatever the stored values.
    const std::optional<double> speed = _randomizedParams.RotateSpeed;
    double rs = 0;
    if (speed && *speed > 0 && delta > 0 && std::isfinite(delta)) {
        rs = *speed * delta * 30 * kStepPi / 180;
        if (rs > _lastVel + 0.5 * delta) rs = _lastVel + 0.5 * delta;
        if (!(rs >= 0) || !std::isfinite(rs)) rs = 0;
    }
    _lastVel = rs;
    if (_distToAngle > 0) {
        angle = _distToAngle < rs ? _angleDest : Mod2Pi(angle + rs);
    } else {
        angle = _distToAngle > -rs ? _angleDest : Mod2Pi(angle - rs);
    }
    if (HasContext() && _Entity != NoEntity) Ctx().E.entity->SetOrientation(_Entity, angle);
}

bool CActor::RotateToWithAnim(double angDegrees) {
    return StartTurnWithAnim(*this, angDegrees * kDeg, angDegrees);
}

// A relative request made during a turn is queued as the heading it means from where the actor
// faces at the call.
bool CActor::RotateWithAnim(double angDegrees) {
    return StartTurnWithAnim(*this, angle + angDegrees * kDeg, angle / kDeg + angDegrees);
}

bool CActor::RotateToVectorWithAnim(Vec3 t) {
    if (!FiniteXZ(t)) return false;
    return RotateToWithAnim(std::atan2(t.x - _groundx, t.z - _groundz) / kDeg);
}

void CActor::UpdateRotateWithAnim(double) {
    const ActorSubClass& sub = *s_SubClass;
    ENTITY* ent = HasContext() && _Entity != NoEntity ? Ctx().E.entity : nullptr;
    if (_isAnimating.value_or(false) && _animRotName && Animation == *_animRotName) {
        // A turn animation of length 0 counts as done; a clock outside the animation turns no
        // further than its step.
        double progress = _CurAnimLength > 0 ? _CurAnimTime / _CurAnimLength : 1;
        progress = std::isnan(progress) ? 1 : std::clamp(progress, 0.0, 1.0);
        const double add = _rotateWithAnimgStepAngle.value_or(0) * progress;
        const bool right =
            (sub.rotate90R && Animation == *sub.rotate90R) || (sub.rotate45R && Animation == *sub.rotate45R);
        angle = Mod2Pi(right ? _angleDest - add : _angleDest + add);
        if (ent) ent->SetOrientation(_Entity, angle);
        return;
    }
    if (_NEXTangleDestAnim) {
        _angleDestAnim = AngDist(angle, *_NEXTangleDestAnim * kDeg);
        _NEXTangleDestAnim.reset();
    }
    const double left = _angleDestAnim.value_or(0);
    auto end = [&] {
        _animRotName.reset();
        _isRotating = false;
        _rotatingWithAnim = false;
        _angleDest = angle;
    };
    if (std::abs(left) < 30 * kDeg) return end();
    std::optional<std::string> name;
    double step;
    if (std::abs(left) >= 70 * kDeg && sub.rotate90R) {
        step = kPi / 2;
        name = left < 0 ? sub.rotate90R : sub.rotate90L;
    } else {
        step = kPi / 4;
        name = left < 0 ? sub.rotate45R : sub.rotate45L;
    }
    if (!name) return end();
    _rotateWithAnimgStepAngle = step;
    _animRotName = name;
    _HasMovingCurveRot = "ROOOT";
    SetAnim(*name, false);
    _HasMovingCurveRot.clear();
    _angleDestAnim = left < 0 ? left + step : left - step;
    _angleDest = angle;
}

}  // namespace grim
