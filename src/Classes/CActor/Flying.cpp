// CActor's flying: flight requests, the per-frame flight straight at the destination or steered
// by the heading with a smoothed pitch, the obstacle test in flight, and the animation events
// that launch and end a physics flight.
#include <cmath>
#include <numbers>

#include "Classes/CActor/CActor.h"
#include "stock/StockContext.h"

namespace grim {

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

bool CActor::FlyTo(double destx, double desty, double destz, bool run, std::optional<std::string> animName,
                   bool disableInitialRotate, std::optional<double> maxDist) {
    // Kept for the end of the flight too: UpdateFlying makes its final turn to _destAngle when
    // this is false.
    _disableInitialRotate = disableInitialRotate;
    if (!std::isfinite(destx) || !std::isfinite(desty) || !std::isfinite(destz) ||
        (maxDist && !std::isfinite(*maxDist)))
        return false;
    const double d1 = Dist3D(_groundx, _groundy, _groundz, destx, desty, destz);
    if (d1 < 0.04) return false;
    // Gives the turn-away test of UpdateFlying a starting value for the new goal. A smaller
    // distance left from an earlier flight could end this one at once when the goal is within a
    // unit.
    if (_flyWithAngle.value_or(false)) _lastDistToEnd = d1;
    _walkMaxDist = maxDist;
    _walkTotalMove = 0;
    // The request counts as accepted, but no flight starts and the actor's state stays as it was.
    if (NeverMove) return true;

    const bool running = RunningWalk(run);
    ResetWalkSums();
    _notIsWalkingTimer.reset();
    _destx = destx, _desty = desty, _destz = destz;
    _destAngle = std::atan2(destx - _groundx, destz - _groundz);

    // An actor whose speeds were never drawn (no brain) flies at 1.
    const RandomizedParams& r = _randomizedParams;
    // A running flight uses RunSpeed alone. Otherwise FlySpeed comes first and WalkSpeed stands in
    // for it.
    const std::optional<double> speed = running ? r.RunSpeed : (r.FlySpeed ? r.FlySpeed : r.WalkSpeed);
    _Speed = speed.value_or(1.0);
    std::optional<std::string> anim = std::move(animName);
    // The caller's animation wins over the template's. If neither gives a name, the current
    // animation goes on.
    if (const Value& named = SubClassEntry(running ? "flyRun" : "flyWalk"); !anim && named.IsString())
        anim = named.AsString();
    if (anim) {
        // Must follow the assignment of _Speed, because WalkAnimSpeed multiplies by it for
        // animations with a moving curve.
        const double animSpeed = WalkAnimSpeed(*anim);
        SetAnim(*anim, !_doNotLoopWalkAnim.value_or(false), animSpeed);
    }
    if (!disableInitialRotate) RotateToVector({destx, desty, destz});
    _distToEnd = d1;
    _distStart = 0;
    _forceMove = true;
    _state = "WALKING";
    _isWalking = true;
    _flying = true;
    WorkMaskChanged();
    return true;
}

bool CActor::FlyForward(double dist, std::optional<double> ang, std::optional<double> up,
                        std::optional<std::string> animName, bool disableInitialRotate, std::optional<double> maxDist) {
    if (!std::isfinite(dist) || (ang && !std::isfinite(*ang)) || (up && !std::isfinite(*up))) return false;
    double a = _angleDest;
    // The angle is relative to _angleDest, the heading being turned to, not to the current one.
    if (ang) a = std::fmod(a + *ang * kPi / 180, 2 * kPi);
    // A negative distance becomes a positive one in the opposite direction: -3 at heading 0 aims 3
    // units along -z.
    if (dist < 0) a += kPi;
    const double reach = std::abs(dist);
    return FlyTo(_groundx + std::sin(a) * reach, _groundy + up.value_or(0), _groundz + std::cos(a) * reach, false,
                 std::move(animName), disableInitialRotate, maxDist);
}

void CActor::UpdateFlying(double delta) {
    if (!HasContext() || !(delta > 0) || !std::isfinite(delta)) return;
    // Measures what the actor really moved since the last frame, so a blocked flight adds nothing
    // to these sums while its planned distance keeps growing.
    const double vel = Dist3D(_lastgroundx, _lastgroundy, _lastgroundz, _groundx, _groundy, _groundz);
    _butMove += vel;
    _distStart += vel;
    _lastgroundx = _groundx, _lastgroundy = _groundy, _lastgroundz = _groundz;
    _walkTotalMove += vel;
    if (_walkMaxDist) {
        if (_walkTotalMove > *_walkMaxDist) {
            Stop();
            return;
        }
    }

    auto end = [&] {
        EndWalk();
        _flying.reset();
    };
    const Vec3 D{_destx - _groundx, _desty - _groundy, _destz - _groundz};
    const double e = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
    const bool withAngle = _flyWithAngle.value_or(false);
    if (withAngle) {
        // Ends when it turns away within a unit of the goal, reaches it, or has flown far past it.
        if ((_lastDistToEnd && *_lastDistToEnd < e && e < 1.0) || e < 0.05 || _distStart > 3 * _distToEnd) {
            end();
            return;
        }
        _lastDistToEnd = e;
        // The heading is aimed again each frame, since the steered flight moves along the current
        // angle and may not yet face the goal.
        RotateToVector({_destx, _desty, _destz});
    } else {
        if (_distStart > _distToEnd - 0.02) {
            if (!_disableInitialRotate) RotateTo(_destAngle * 180 / kPi);
            end();
            return;
        }
        // Also keeps the division by e below away from zero.
        if (e < 0.01) {
            end();
            return;
        }
    }

    Vec3 move;
    if (withAngle) {
        double p = std::atan2(D.y, std::hypot(D.x, D.z));
        // A descent may be sped up, as if falling; a divisor of 0 counts as none.
        double a = 1.0;
        // A downward pitch of -0.5 with a divisor of 0.5 gives a factor of 2. Level and climbing
        // flight keep 1.
        if (flyEmulateGravityEffect && *flyEmulateGravityEffect != 0 && p < 0) a = 1 - p / *flyEmulateGravityEffect;
        const double most = smoothFly * delta;
        // The pitch may change by smoothFly * delta per frame: 2 and 0.1 allow 0.2 radians. The
        // first frame of a flight has no previous pitch and takes the wanted one at once.
        if (_lastPitch && std::abs(p - *_lastPitch) > most) p = *_lastPitch + (p > *_lastPitch ? most : -most);
        _lastPitch = p;
        const double k = _Speed * delta * a;
        move = {std::cos(p) * std::sin(angle) * k, std::sin(p) * k, std::cos(p) * std::cos(angle) * k};
    } else {
        const double k = _Speed * delta / e;
        move = {D.x * k, D.y * k, D.z * k};
    }
    // Added before ObstacleTest runs, which compares this planned length with the distance really
    // covered.
    _shouldMove += std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z);
    ApplyMove(move, delta, true);
    if (checkColInFlight) ObstacleTest(*checkColInFlight, true);
}

// Launches the physics flight with the velocity in _vdest. A missing or non-finite vector leaves
// the body as it is, without even marking it as flying.
void CActor::SetVel() {
    if (!AIenabled || !_vdest || !HasContext() || _Entity == NoEntity) return;
    if (!std::isfinite(_vdest->x) || !std::isfinite(_vdest->y) || !std::isfinite(_vdest->z)) return;
    ENTITY& ent = *Ctx().E.entity;
    ent.PO_SetFlying(_Entity, true);
    ent.SetVelocity(_Entity, *_vdest);
}

void CActor::StopFlying() {
    if (!AIenabled || !HasContext() || _Entity == NoEntity) return;
    // Takes back the flying mark that SetVel set; no velocity is changed here.
    Ctx().E.entity->PO_SetFlying(_Entity, false);
}

}  // namespace grim
