// CActor's walking: walk requests along the path finder's waypoints or straight, the legs of a
// walk with the sideways offset of waypoints while the enemy is in sight, the floor test, the
// per-frame move by root motion or at the actor's speed with its acceleration limit, the
// obstacle test over brain steps, moving by an animation's own motion, the stops, the idle
// fallback and the joint position query.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/CActor/CActor.h"
#include "Main/GameContext.h"
#include "stock/Kit.h"
#include "stock/Nearness.h"

namespace grim {

namespace {
constexpr double kPi = std::numbers::pi;
// A walk waits for the turn on the spot while more than this is left of it (the game's own
// rounding of 60 degrees).
constexpr double kStartTurnLimit = 60 * 3.14 / 180;
// Turns counts of brain steps into brain time for ObstacleTest.
constexpr double kBrainStep = 1.0 / 30;

// Missing and non-finite settings both become nothing, so the path search gets no limit rather
// than an unusable one.
std::optional<double> Number(const Value& v) {
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}

// A uniformly drawn name of a template list of alternative animations; nothing when the list
// holds no name.
std::optional<std::string> DrawAlternative(StockContext& ctx, const Value& list) {
    const Table* t = list.AsTable();
    if (!t || t->list.empty()) return std::nullopt;
    const double r = ctx.FRand(0, static_cast<double>(t->list.size()));
    // The draw is cut to an index: with three entries 2.9 gives 2. The clamps keep a draw equal to
    // the size, here 3.0, on the last entry.
    const Value& v = t->list[std::min(static_cast<std::size_t>(std::max(r, 0.0)), t->list.size() - 1)];
    if (!v.IsString()) return std::nullopt;
    return v.AsString();
}

// The climb factor of the level in play, when it has one.
double WalkUp(const CActor& a) {
    // Without a level or a finite factor the climb is 0, and walking adds no upward movement.
    const auto& lev = GameCtx(a).Lev;
    if (!lev) return 0;
    return lev->AI_walkUp && std::isfinite(*lev->AI_walkUp) ? *lev->AI_walkUp : 0;
}
}  // namespace

const Value& CActor::SubClassEntry(std::string_view key) const {
    const Table* t = s_SubClass->raw.AsTable();
    return t ? t->Get(key) : NilValue();
}

// Gives nothing for an actor without a brain; the callers then leave their time stamps unchanged.
std::optional<double> CActor::BrainClock() const {
    if (!_AIBrain) return std::nullopt;
    return _AIBrain->_currentTime;
}

bool CActor::RunningWalk(bool run) const {
    if (NeverRun) run = false;
    // Tested last, so it prevails when both settings are on.
    if (NeverWalk) run = true;
    return run;
}

// Starts the measurements of a new walk or flight. With the previous window absent, ObstacleTest
// cannot judge the first one, and resetting the last position keeps earlier movement out of the
// new distance.
void CActor::ResetWalkSums() {
    _walkTotalMove = 0;
    _shouldMove = 0;
    _butMove = 0;
    _lastShouldMove.reset();
    _lastbutMove.reset();
    _lastgroundx = _groundx, _lastgroundy = _groundy, _lastgroundz = _groundz;
}

// Also records in _HasMovingCurve that the animation carries its own movement, which UpdateWalking
// then uses instead of the actor's speed. Such an animation is played faster to move faster: a
// speed of 1.5 at _Speed 2 gives 3. _Speed must therefore be set before the call.
double CActor::WalkAnimSpeed(const std::string& anim) {
    const auto rec = s_SubClass->Animations.find(anim);
    if (rec == s_SubClass->Animations.end()) return 1.0;
    double speed = rec->second.speed.value_or(1.0);
    if (rec->second.movingCurve.Truthy()) {
        speed *= _Speed;
        _HasMovingCurve = true;
    }
    return speed;
}

// Milder than Stop: _state, _flying and the last pitch stay as they are.
void CActor::EndWalk() {
    _isWalking.reset();
    _notIsWalkingTimer = _notIsWalkingTimerAmount;
}

// Carries out one frame's displacement. The caller must have a context and a positive delta, since
// the move is divided by it.
void CActor::ApplyMove(Vec3 move, double delta, bool flight) {
    // Settings from data may be anything: a move that is not finite is no move.
    if (!Finite(move)) move = {};
    ENTITY& ent = *Ctx().E.entity;
    if (_Entity == NoEntity || !ent.PO_Exist(_Entity)) {
        // Without a physics body there is nothing for the engine to move, so the position is
        // advanced directly.
        Pos = {Pos.x + move.x, Pos.y + move.y, Pos.z + move.z};
        return;
    }
    // The engine takes a velocity: 0.05 units in a frame of 0.025 become 2 units per second.
    const Vec3 v{move.x / delta, move.y / delta, move.z / delta};
    if (flight) {
        ent.SetVelocity(_Entity, v);
    } else {
        ent.PO_Move(_Entity, v);
    }
}

bool CActor::WalkTo(double destx, double desty, double destz, bool run, std::optional<double> maxDist,
                    std::optional<std::string> animName, bool useOnlyWP, bool walkWithAngle, bool moveBackward) {
    _walkWithAngle = walkWithAngle;
    _state = "PREWALK";
    // Done before the checks, so a refused request also ends the walk in progress.
    _isWalking.reset();
    if (!Finite(Vec3{destx, desty, destz}) || (maxDist && !std::isfinite(*maxDist))) return false;
    if (NeverMove) return true;
    if (flyingMode.value_or(false)) return FlyTo(destx, desty, destz, run);
    if (!HasContext() || Dist3D(_groundx, _groundy, _groundz, destx, desty, destz) < 0.04) return false;
    PATH& path = *Ctx().E.path;
    const ActorSubClass& sub = *s_SubClass;

    _preferWP = useOnlyWP;
    // The path object is created on the first walk and used again by later ones.
    if (_Path == NoPath) _Path = path.Create();
    _walkMaxDist = maxDist;
    const bool running = RunningWalk(run);
    ResetWalkSums();
    if (!doNotUseWP) {
        path.GetShortest(_Path, {_groundx, _groundy, _groundz}, {destx, desty, destz},
                         Number(SubClassEntry("WPminDist")), Number(SubClassEntry("WPmaxDist")));
    }
    _destx = destx, _desty = desty, _destz = destz;
    _destAngle = std::atan2(destx - _groundx, destz - _groundz);

    std::string mode = running ? "run" : "walk";
    _Speed = 1.0;
    // The speed follows the requested mode, and another animation name keeps 1. _forceWalkAnim is
    // applied after the speeds, so it changes the animation but not the speed.
    if (animName) mode = *animName;
    if (mode == "run" && _randomizedParams.RunSpeed) _Speed = *_randomizedParams.RunSpeed;
    if (mode == "walk" && _randomizedParams.WalkSpeed) _Speed = *_randomizedParams.WalkSpeed;
    if (_forceWalkAnim) mode = *_forceWalkAnim;

    if (Animation != mode) {
        // Both kinds of walk share the one drawn alternative.
        for (const char* kind : {"run", "walk"}) {
            const Value& list = SubClassEntry(kind);
            if (mode != kind || !list.AsTable()) continue;
            // A new alternative is drawn in about 19 percent of the requests, or when the template
            // has no animation called by the kind itself. Otherwise the last one drawn stays in
            // use, so the gait does not change with each request.
            const bool draw = Ctx().FRand(0, 100) < 19 || !sub.Animations.contains(kind);
            if (draw) {
                if (auto name = DrawAlternative(Ctx(), list)) _runAltAnim = std::move(name);
            }
            if (_runAltAnim) mode = *_runAltAnim;
        }
    }
    // Needs the final animation name and _Speed, both settled above.
    double animSpeed = WalkAnimSpeed(mode);
    _rotatingWithAnim.reset();
    _moveBackward = moveBackward;

    if (!doNotUseWP && !path.IsFinished(_Path)) {
        _forceMove.reset();
        // The first leg starts from here: a first waypoint too near to be a leg must not leave
        // the walk on the previous walk's point.
        _Point = {_groundx, _groundy, _groundz};
        _distToEnd = 0;
        _distStart = 0;
        NextPoint();
    } else {
        // No waypoints are available, and this actor may not walk straight to the goal.
        if (onlyWPmove) return false;
        if (!_disableRotatingWhileWalking.value_or(false)) {
            RotateToVector({destx, desty, destz});
            if (moveBackward) _angleDest += kPi;
        }
        // The straight leg needs a floor at the destination. A refusal is stamped with the brain's
        // time, which ObstacleTest reads as a recent failure to move.
        if (_preferWP && !FloorAtDestination(false)) {
            _forceMove = false;
            if (auto t = BrainClock()) _lastCantMoveTime = *t;
            return false;
        }
        _distToEnd = Dist2D(_groundx, _groundz, destx, destz);
        _distStart = 0;
        _forceMove = true;
    }

    if (Animation != mode) {
        // A negative speed plays the animation in reverse.
        if (moveBackward) animSpeed = -animSpeed;
        SetAnim(mode, !_doNotLoopWalkAnim.value_or(false), animSpeed);
        _walkAnimSpeedMax = animSpeed;
        // For an animation speed of 2 the playing speed begins at 0.2. A value kept from before
        // stays, unless it is above the new maximum.
        if (!_walkAnimSpeed) _walkAnimSpeed = 0.1 * animSpeed;
        if (*_walkAnimSpeed > animSpeed) _walkAnimSpeed = animSpeed;
    }
    _isWalking = true;
    WorkMaskChanged();
    _notIsWalkingTimer.reset();
    _state = "WALKING";
    return true;
}

bool CActor::WalkForward(double dist, bool run, std::optional<double> ang, std::optional<double> maxDist,
                         std::optional<std::string> animName, bool useOnlyWP, bool walkWithAngle, bool moveBackward) {
    double a = _angleDest;
    if (ang) a = std::fmod(a + *ang * kPi / 180, 2 * kPi);
    // Puts the goal behind the actor. WalkTo turns the heading by another half turn, so the actor
    // backs toward the goal while still facing ahead.
    if (moveBackward) a += kPi;
    const double x = _groundx + std::sin(a) * dist, z = _groundz + std::cos(a) * dist;
    if (flyingMode.value_or(false)) return FlyTo(x, _groundy, z, run);
    return WalkTo(x, _groundy, z, run, maxDist, std::move(animName), useOnlyWP, walkWithAngle, moveBackward);
}

// Probes the destination and a point _checkRadius beyond it. With both set, each needs a floor;
// otherwise one is enough.
bool CActor::FloorAtDestination(bool both) {
    const double dx = _destx - _groundx, dz = _destz - _groundz;
    const double len = std::hypot(dx, dz);
    // Straight above or below: there is no direction to look farther along.
    const double ux = len > 1e-9 ? dx / len : 0, uz = len > 1e-9 ? dz / len : 0;
    const bool at = CheckYLevel(_destx, _desty, _destz);
    // The first probe settles the result here: success when one is enough, failure when both are
    // needed. Otherwise the second probe decides.
    if (at != both) return at;
    return CheckYLevel(_destx + ux * _checkRadius, _desty, _destz + uz * _checkRadius);
}

bool CActor::CheckYLevel(double x, double y, double z) {
    // Without a physics body the floor is not tested and the point is accepted.
    if (!HasContext() || _Entity == NoEntity || !Ctx().E.entity->PO_Exist(_Entity)) return true;
    if (!Finite(Vec3{x, y, z})) return false;
    const double s = _SphereSize.value_or(0.8);
    // The ray starts three sphere sizes above the point. With s = 0.8 it starts 2.4 above, and
    // accepted distances from 1.2 to 3.6 mean a floor less than 1.2 above or below the given
    // height.
    const WORLD::TraceHit hit = Ctx().E.world->LineTraceFixedGeom({x, y + 3 * s, z}, {x, y - 3 * s, z});
    return hit.hit && hit.distance > 1.5 * s && hit.distance < 4.5 * s;
}

// Starts the next leg by setting its target, heading and length. False means that no leg could be
// started, and UpdateWalking then ends the walk.
bool CActor::NextPoint() {
    if (!HasContext() || _Path == NoPath) return false;
    PATH& path = *Ctx().E.path;
    const bool turn = !_disableRotatingWhileWalking.value_or(false);
    const Vec3 dest{_destx, _desty, _destz};
    // The waypoints are used up, so the last leg goes straight to the destination under the same
    // floor condition as in WalkTo.
    if (path.IsFinished(_Path)) {
        _distToEnd = Dist2D(_groundx, _groundz, _destx, _destz);
        _distStart = 0;
        if (turn) RotateToVector(dest);
        if (_moveBackward) _angleDest += kPi;
        if (onlyWPmove) {
            if (auto t = BrainClock()) _lastCantMoveTime = *t;
            _isWalking.reset();
            return false;
        }
        if (_preferWP && !FloorAtDestination(false)) {
            _forceMove = false;
            if (auto t = BrainClock()) _lastCantMoveTime = *t;
            _isWalking.reset();
            return false;
        }
        _forceMove = true;
        return true;
    }

    Vec3 wp = path.GetNextPoint(_Path);
    // Measured before DisplaceWaypoint may shift the point, so the nearness test below refers to
    // the path's own waypoint.
    const double l = Dist3D(_groundx, _groundy, _groundz, wp.x, wp.y, wp.z);
    if (path.IsFinished(_Path)) {
        // The last waypoint: skipped when the destination is hardly farther than it.
        const double dist = Dist3D(_groundx, _groundy, _groundz, _destx, _desty, _destz);
        // With the last waypoint 10 away, a destination 12 away is below the limit of 13 and is
        // approached directly.
        if (dist < 1.3 * l && !onlyWPmove) {
            if (turn) RotateToVector(dest);
            if (_moveBackward) _angleDest += kPi;
            // Cutting the corner asks for a floor at both probes, more than the ordinary last leg
            // does. If it fails, the waypoint is walked to after all.
            if (!_preferWP || FloorAtDestination(true)) {
                _forceMove = true;
                _distToEnd = dist;
                _distStart = 0;
                return true;
            }
        }
    } else {
        DisplaceWaypoint(wp);
    }

    // Written as a negation so that a distance that is not a number is refused along with one too
    // short to give a direction.
    if (!(l > 0.01)) {
        _isWalking.reset();
        return false;
    }
    _Point = wp;
    if (turn) RotateToVector(_Point);
    if (_moveBackward) _angleDest += kPi;
    // Horizontal, because UpdateWalking adds up horizontal distance against it.
    _distToEnd = Dist2D(_groundx, _groundz, _Point.x, _Point.z);
    _distStart = 0;
    return true;
}

// Shifts a waypoint sideways while the enemy is seen. The point is changed at the very end, so a
// check that fails leaves the path's own waypoint in place.
void CActor::DisplaceWaypoint(Vec3& wp) {
    if (!_displacement || !(std::abs(*_displacement) > 0.15)) return;
    CAiBrain* brain = Brain();
    if (!brain || !brain->_seeEnemy.value_or(false)) return;
    GameContext& S = GameCtx(*this);
    WORLD& world = *S.E.world;
    const double s = _SphereSize.value_or(0.8);
    const double x = _groundx, y = _groundy, z = _groundz;

    const double Dx = _destx - x, Dz = _destz - z;
    const double dist = std::hypot(Dx, Dz);
    // With the destination straight above or below there is no side to step to.
    if (!(dist >= 1e-4)) return;
    // A unit vector at right angles to the line to the destination. For a destination along +z it
    // is (-1, 0), so a positive displacement goes toward -x.
    const double vx = -Dz / dist, vz = Dx / dist;
    const double sign = *_displacement < 0 ? -1 : 1;
    const double attackRange = AiParams && AiParams->attackRange ? *AiParams->attackRange : 0;
    // Limited to half of the distance left outside the attack range: at distance 10 with a range
    // of 4, a wish of 5 becomes 3. Within the range it becomes 0.
    double range = sign * std::min(std::abs(*_displacement), std::max(0.0, (dist - attackRange) * 0.5));
    Vec3 P{wp.x + vx * range, wp.y, wp.z + vz * range};
    const double h = wp.y + 0.5;

    const WORLD::TraceHit side = world.LineTraceFixedGeom({wp.x, h, wp.z}, {P.x, h, P.z});
    if (side.hit) {
        if (!(side.distance > 2 * s)) return;
        // Stays two sphere sizes off the wall: a hit at 2.5 with s = 0.8 leaves 0.9. A wall nearer
        // than that cancels the shift.
        range = sign * (side.distance - 2 * s);
        P = {wp.x + vx * range, wp.y, wp.z + vz * range};
    }
    // The displaced point must be in a clear line from the actor, and the destination in a clear
    // line from it.
    if (world.LineTraceFixedGeom({x, y + 0.5, z}, {P.x, h, P.z}).hit) return;
    if (world.LineTraceFixedGeom({P.x, h, P.z}, {_destx, _desty + 0.5, _destz}).hit) return;

    // A floor must lie beyond the displaced point, reached from the waypoint without a wall.
    const double reach = range < 0 ? range - s : range + s;
    const double tx = wp.x + vx * reach, tz = wp.z + vz * reach;
    const WORLD::TraceHit floor = world.LineTrace({tx, wp.y + 3 * s, tz}, {tx, wp.y - 3 * s, tz});
    if (!floor.hit) return;
    if (floor.entity != NoEntity) {
        const CObject* o = S.EntityToObject.Find(floor.entity);
        // An item lying there is not accepted as floor.
        if (o && o->_Class == "CItem") return;
    }
    if (!(floor.distance > 1.5 * s && floor.distance < 4.5 * s)) return;
    const Vec3 from{wp.x, wp.y + 3 * s, wp.z};
    const WORLD::TraceHit wall = world.LineTraceFixedGeom(from, floor.point);
    const double length = Dist3D(from.x, from.y, from.z, floor.point.x, floor.point.y, floor.point.z);
    // The ray ends on the floor itself, so a hit in the last tenth of its length counts as that
    // floor and not as a wall between.
    if (!wall.hit || wall.distance > 0.9 * length) {
        wp.x = P.x;
        wp.z = P.z;
    }
}

void CActor::UpdateWalking(double delta) {
    if (!HasContext() || !(delta > 0) || !std::isfinite(delta)) return;
    ENTITY& ent = *Ctx().E.entity;
    // While the actor is still turning, a zero move is sent each frame so that the body stays in
    // place.
    if (std::abs(_distToAngle) > kStartTurnLimit && !disbleRotWhenStartWalk.value_or(false) && !_walkWithAngle) {
        ent.PO_Move(_Entity, {});
        return;
    }
    // A walk that follows the turning angle has no purpose once the turn is over, so it goes to
    // idle.
    if (_walkWithAngle && !_isRotating.value_or(false) && !_panzer.value_or(false)) {
        SetIdle();
        return;
    }
    const double vel = Dist2D(_lastgroundx, _lastgroundz, _groundx, _groundz);
    _butMove += vel;
    // The walk's distance is kept with or without a limit: the host's summary reports it.
    _walkTotalMove += vel;
    if (_walkMaxDist) {
        if (_walkTotalMove > *_walkMaxDist) {
            SetIdle();
            return;
        }
    }
    // The walk depends on its animation; when none is playing it is stopped.
    if (!_isAnimating.value_or(false)) {
        Stop();
        return;
    }
    _distStart += vel;
    _lastgroundx = _groundx, _lastgroundy = _groundy, _lastgroundz = _groundz;

    // The leg is over within 0.05 of its length. A straight leg is the last one and ends the walk,
    // while a waypoint leg asks NextPoint for another.
    if (_distStart > _distToEnd - 0.05) {
        if (_forceMove.value_or(false) || !NextPoint()) {
            EndWalk();
            return;
        }
    }
    // Read after the leg's end: the next leg may be the straight one to the destination.
    const bool straight = _forceMove.value_or(false);
    const Vec3 target = straight ? Vec3{_destx, _desty, _destz} : _Point;
    // This close there is no usable direction, and the division by the horizontal length below
    // would approach zero.
    if (Dist2DBelow(_groundx, _groundz, target.x, target.z, 0.01)) {
        if (straight || !NextPoint()) EndWalk();
        return;
    }
    const Vec3 step{target.x - _groundx, target.y - _groundy, target.z - _groundz};

    Vec3 move;
    double d;
    if (_HasMovingCurve) {
        Vec3 m = Ctx().E.mdl->GetAnimMovement(_Entity, delta);
        // The animation's movement is laid along the line to the target, or along the actor's own
        // heading when the walk follows its angle or animation.
        double h = _walkWithAngle ? angle : std::atan2(step.x, step.z);
        if (_moveWithAnimation) h = angle;
        if (_moveBackward) m.x = -m.x, m.z = -m.z;
        if (_overrideMovingCurve) m.x *= *_overrideMovingCurve, m.z *= *_overrideMovingCurve;
        // Turns the movement from the model's axes into the world: one unit forward along z at a
        // heading of pi/2 becomes one unit along +x.
        move = {m.x * std::cos(h) + m.z * std::sin(h), 0, -m.x * std::sin(h) + m.z * std::cos(h)};
        d = std::sqrt(m.x * m.x + m.z * m.z);
        move.y = d * WalkUp(*this);
        // The last step ends on the end of the leg rather than overshoot it by much.
        if (!doNotDampMovementIfLastStepPassesDestination.value_or(false) && d > 0 &&
            _distStart + d > _distToEnd + 0.2) {
            // With a leg of 5, 4.9 already walked and a step of 0.4, the factor is 0.25 and the
            // step becomes 0.1.
            const double k = (_distToEnd - _distStart) / d;
            move.x *= k, move.z *= k, d *= k;
        }
    } else {
        const double len = std::hypot(step.x, step.z);
        move = {step.x / len * delta * _Speed, 0, step.z / len * delta * _Speed};
        d = std::hypot(move.x, move.z);
        if (maxWalkAcc) {
            // _lastD is the length of the previous step, not a speed: from 0.02 with an
            // acceleration of 1 and a delta of 0.02, the next step may be at most 0.04 long.
            const double limit = _lastD + *maxWalkAcc * delta;
            if (d > limit) {
                const double k = d > 0 ? limit / d : 0;
                move.x *= k, move.z *= k;
                d = limit;
            }
            _lastD = d;
            _v_vel = move;
        }
        // Computed after the limit, so the climb follows the shortened step.
        move.y = d * WalkUp(*this);
    }
    _shouldMove += d;
    ApplyMove(move, delta, false);
    ObstacleTest(CollisionDetect, false);
}

// Compares planned with real movement over one brain step and stops an actor that keeps being
// blocked. It needs a brain for its clock and has no effect while the AI is off.
void CActor::ObstacleTest(double factor, bool flight) {
    CAiBrain* brain = Brain();
    if (!brain || !AIenabled) return;
    const double t = brain->_currentTime;
    // Several frames can share one brain time. Their sums are collected and judged once the clock
    // has changed.
    if (_lastCheck && *_lastCheck != t) {
        // A walk measures this window against the plan of the window before, a flight against
        // its own plan.
        const double planned = flight ? _shouldMove : _lastShouldMove.value_or(0);
        // A window counts as blocked when the real distance is below both the planned share and
        // the window before. With 0.2 planned and a factor of 0.5, that means under 0.1 and
        // slowing down.
        if (_lastShouldMove && _butMove < planned * factor && _butMove < _lastbutMove.value_or(0) && planned > 0.01) {
            const bool again = t < _lastCantMoveTime + 2 * kBrainStep;
            // A flight stops at the second recent block, a walk at the third. The old time stamps
            // are read here before the lines below overwrite them.
            if (flight ? again : again && t < _lastlastCantMoveTime + 3 * kBrainStep) Stop();
            if (!flight) _lastlastCantMoveTime = _lastCantMoveTime;
            _lastCantMoveTime = t;
        }
        _lastShouldMove = _shouldMove;
        _lastbutMove = _butMove;
        _shouldMove = 0;
        _butMove = 0;
    }
    _lastCheck = t;
}

void CActor::MoveWithAnimation(double delta) {
    if (!HasContext() || !(delta > 0) || !std::isfinite(delta)) return;
    Vec3 m = Ctx().E.mdl->GetAnimMovement(_Entity, delta);
    if (_overrideMovingCurve) {
        const double f = *_overrideMovingCurve;
        m = {m.x * f, m.y * f, m.z * f};
    }
    // The angle kept in _oldAngle is used when the animation turns the actor but its movement
    // should hold the earlier direction.
    const double h = _moveWithAnimationDoNotUpdateAngle.value_or(false) ? _oldAngle : angle;
    ApplyMove({m.x * std::cos(h) + m.z * std::sin(h), 0, -m.x * std::sin(h) + m.z * std::cos(h)}, delta, false);
}

// Changes the actor's own records and sends nothing to the engine; FullStop also halts the body.
void CActor::Stop() {
    _state = "IDLE";
    _isWalking.reset();
    _flying.reset();
    // Otherwise the next steered flight would have its first pitch limited by the last one of this
    // flight.
    _lastPitch.reset();
    _notIsWalkingTimer = _notIsWalkingTimerAmount;
}

void CActor::FullStop() {
    Stop();
    if (HasContext() && _Entity != NoEntity) Ctx().E.entity->PO_Move(_Entity, {});
    // Makes the current heading the wanted one, which cancels what is left of a turn.
    _angleDest = angle;
    _isRotating = false;
    _NEXTangleDestAnim.reset();
}

bool CActor::SetIdle(std::optional<bool> once) {
    Stop();
    const bool loop = once && *once ? *once : true;  // the idle always loops
    const auto& anims = s_SubClass->Animations;
    // The first ambient is tried when there is no idle animation or it could not be set. The actor
    // has been stopped by then even if the result is false.
    if (anims.contains("idle") && SetAnim("idle", loop)) return true;
    const auto& ambients = s_SubClass->Ambients;
    if (!ambients.empty() && anims.contains(ambients.front())) return SetAnim(ambients.front(), loop);
    return false;
}

Vec3 CActor::GetJointPos(const std::string& name) const {
    if (!HasContext() || _Entity == NoEntity) return Pos;
    const Engine& E = Ctx().E;
    const int joint = name.empty() ? -1 : E.mdl->GetJointIndex(_Entity, name);
    // An empty or unknown joint name gives the entity's world position instead of failing.
    return joint < 0 ? E.entity->GetWorldPosition(_Entity) : E.mdl->GetJointPos(_Entity, joint);
}

}  // namespace grim
