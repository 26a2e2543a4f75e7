// AlastorKing's goal `groundAttackAlastorB`: its modes, the stun, the golem hunt, the choice of
// an attack by distance, angle and sight, and the walks between them. See AlastorKing.h.
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/AlastorKing/AlastorKing.h"

namespace grim {

namespace {

// Runs the boss's fight one brain step at a time, with `_mode` and the animation of the same name
// as its state. OnUpdate passes down a chain in which the first step that claims the update ends
// it: the playing mode, a waiting stun, the golem hunt, a new attack, then a walk or turn. The
// attack tests share the `lastTime...` marks, which OnInit spreads around the brain's clock, and a
// passing test changes its mark. So a test must be called last, when all else already speaks for
// the attack.
constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;

// Gives null when the brain drives some other actor, so each caller tests the result before it
// uses it.
AlastorKing* KingOf(CAiBrain& brain) {
    return dynamic_cast<AlastorKing*>(brain.Objactor());
}

// The index is the number of the KingMode, so the order here must follow the enum. The same texts
// are the animation names that SetMode plays and ModeStep compares with.
const std::string kModeNames[] = {
    "", "atak_hit", "atak_wall_of_fire", "atak_zieje", "atak_fireballs", "atak_sphere_of_fire", "stuned", "laugh"};
const std::string kIdle1 = "idle1";

Value ModeValue(const GroundAttackAlastorB& g) {
    return g._mode == KingMode::None ? Value() : Value(KingModeName(g._mode));
}
// Nil clears the mode. A value that is neither nil nor a known name is refused and leaves `_mode`
// as it was.
bool SetModeValue(GroundAttackAlastorB& g, const Value& v) {
    if (v.IsNil()) {
        g._mode = KingMode::None;
        return true;
    }
    if (!v.IsString()) return false;
    // Entry 0 stands for None and is skipped; the bound must grow with the enum and kModeNames.
    for (int i = 1; i < 8; ++i) {
        if (v.AsString() == kModeNames[i]) {
            g._mode = static_cast<KingMode>(i);
            return true;
        }
    }
    return false;  // a name of no mode is refused
}

// Without a player the last seen point stands in, so turning still has a target.
Vec3 PlayerGround(const AlastorKing& k, const CAiBrain& brain) {
    const CPlayer* p = GameCtx(k).Player.get();
    if (!p) return brain._enemyLastSeenPoint;
    return {p->_groundx, p->_groundy, p->_groundz};
}

}  // namespace

const std::string& KingModeName(KingMode m) {
    return kModeNames[static_cast<int>(m)];
}

// `_golemHunt` is given a reader but no writer, unlike `_mode`, which goes through SetModeValue.
void GroundAttackAlastorB::DeclareFields(FieldList<GroundAttackAlastorB>& f) {
    f.Add("ziejeDist", &GroundAttackAlastorB::ziejeDist)
        .Add("hitDist", &GroundAttackAlastorB::hitDist)
        .Add("minAttackDistance", &GroundAttackAlastorB::minAttackDistance)
        .Add("veryFar", &GroundAttackAlastorB::veryFar)
        .Add("lastTimeHit", &GroundAttackAlastorB::lastTimeHit)
        .Add("lastTimeWall", &GroundAttackAlastorB::lastTimeWall)
        .Add("lastTimeZieje", &GroundAttackAlastorB::lastTimeZieje)
        .Add("lastTimeFireball", &GroundAttackAlastorB::lastTimeFireball)
        .Add("lastTimeShock", &GroundAttackAlastorB::lastTimeShock)
        .Add("lastTimeLaugh", &GroundAttackAlastorB::lastTimeLaugh)
        .Add("TimeBetweenHit", &GroundAttackAlastorB::TimeBetweenHit)
        .Add("TimeBetweenWall", &GroundAttackAlastorB::TimeBetweenWall)
        .Add("TimeBetweenZieje", &GroundAttackAlastorB::TimeBetweenZieje)
        .Add("TimeBetweenFireball", &GroundAttackAlastorB::TimeBetweenFireball)
        .Add("TimeBetweenShock", &GroundAttackAlastorB::TimeBetweenShock)
        .Custom("_mode", ModeValue, SetModeValue)
        .Custom("_golemHunt", [](const GroundAttackAlastorB& g) { return RefName(g._golemHunt); });
}

void GroundAttackAlastorB::OnInit(CAiBrain& brain) {
    AlastorKing* k = KingOf(brain);
    if (!k || !k->HasContext()) return;
    GameContext& S = GameCtx(*k);
    brain._submode.reset();
    active = true;
    k->SetAnim(kIdle1, false);
    k->RotateToVectorWithAnim(PlayerGround(*k, brain));
    const double now = brain._currentTime;
    // A mark ahead of the clock delays the first use beyond one interval. With TimeBetweenWall 4
    // the first wall can come 7 to 10 seconds from now, while the breath and the hit, marked in
    // the past, come sooner than their interval.
    lastTimeFireball = now + S.FRand(0, 2);
    lastTimeZieje = now - S.FRand(2, 5);
    lastTimeWall = now + S.FRand(3, 6);
    lastTimeHit = now - S.FRand(2, 5);
    lastTimeShock = -100;
    // ModeStep asks for 5 seconds since this mark, so the first laugh can come 4 to 5 seconds
    // after the start.
    lastTimeLaugh = now - S.FRand(0, 1);
    // An interval that is no number, or is negative, reads as 0: the attack is always ready.
    auto interval = [&](std::string_view key) { return std::max(0.0, AiNumber(*k, key).value_or(0)); };
    TimeBetweenHit = interval("TimeBetweenHit");
    TimeBetweenWall = interval("TimeBetweenWall");
    TimeBetweenZieje = interval("TimeBetweenZieje");
    TimeBetweenFireball = interval("TimeBetweenFireball");
    TimeBetweenShock = interval("TimeBetweenShock");
}

void GroundAttackAlastorB::OnRelease(CAiBrain& brain) {
    active = false;
    // EndFlame is called here too, so that a breath cut short by the goal's end does not depend on
    // its animation to put the flame out.
    if (AlastorKing* k = KingOf(brain)) k->EndFlame();
}

bool GroundAttackAlastorB::Ready(AlastorKing& k, CAiBrain& brain, double& mark, double T) {
    const double now = brain._currentTime;
    if (!(mark + T < now)) return false;
    k.FullStop();
    // The new mark lies in the future and the interval is added again by the test, so the true
    // pause is 2 to 2.2 intervals. With T 5 and now 100 the mark becomes 105 to 106, and the next
    // pass comes after 110 to 111.
    mark = now + GameCtx(k).FRand(T, 1.2 * T);
    return true;
}

bool GroundAttackAlastorB::CanWall(CAiBrain& brain) {
    AlastorKing* k = KingOf(brain);
    return k && Ready(*k, brain, lastTimeWall, TimeBetweenWall);
}
bool GroundAttackAlastorB::CanZieje(CAiBrain& brain) {
    AlastorKing* k = KingOf(brain);
    return k && Ready(*k, brain, lastTimeZieje, TimeBetweenZieje);
}
bool GroundAttackAlastorB::CanFireball(CAiBrain& brain) {
    AlastorKing* k = KingOf(brain);
    return k && Ready(*k, brain, lastTimeFireball, TimeBetweenFireball);
}
// Changes nothing, unlike the other tests: ChooseAttack moves the mark itself, and only once it
// has found a golem.
bool GroundAttackAlastorB::CanShock(CAiBrain& brain) const {
    return lastTimeShock + TimeBetweenShock < brain._currentTime;
}

// Unlike Ready, it stops the boss before the last tests, so a blocked strike still halts him; the
// mark moves only when the way is free.
bool GroundAttackAlastorB::CanHit(CAiBrain& brain) {
    AlastorKing* k = KingOf(brain);
    if (!k || !(lastTimeHit + TimeBetweenHit < brain._currentTime)) return false;
    GameContext& S = GameCtx(*k);
    k->FullStop();
    if (k->_Entity == NoEntity) return false;
    const int root = S.E.mdl->GetJointIndex(k->_Entity, "root");
    // Two lines, from 8 units on either side of the root joint, meet at one point 35 units ahead.
    // If fixed geometry cuts either of them, the strike is refused.
    const Vec3 a = S.E.mdl->TransformPointByJoint(k->_Entity, root, {0, 0, -8});
    const Vec3 b = S.E.mdl->TransformPointByJoint(k->_Entity, root, {0, 0, 8});
    const Vec3 end = Add(a, {35 * std::sin(k->angle), 0, 35 * std::cos(k->angle)});
    if (!Finite(a) || !Finite(b) || !Finite(end)) return false;
    if (S.E.world->LineTraceFixedGeom(a, end).hit) return false;
    if (S.E.world->LineTraceFixedGeom(b, end).hit) return false;
    lastTimeHit = brain._currentTime + S.FRand(TimeBetweenHit, 1.2 * TimeBetweenHit);
    return true;
}

// Both halves must change together: ModeStep holds the mode only while the current animation bears
// the name of `_mode`.
void GroundAttackAlastorB::SetMode(AlastorKing& k, KingMode m) {
    k.SetAnim(KingModeName(m), false);
    _mode = m;
}

void GroundAttackAlastorB::OnUpdate(CAiBrain& brain) {
    AlastorKing* k = KingOf(brain);
    if (!k || !k->HasContext()) return;
    if (ModeStep(*k, brain)) return;
    // The stun waits until a turning animation is over. It stands before the hunt and the attacks,
    // so neither can start while a golem's blow is waiting to be answered.
    if (k->_gotDamage.value_or(false) && !k->_rotatingWithAnim.value_or(false)) {
        k->Stun();
        _mode = KingMode::Stuned;
        return;
    }
    GameContext& S = GameCtx(*k);
    const Vec3 P = brain._enemyLastSeenPoint;
    const double D = brain._distToNearestEnemy;
    // An angle of 0 looks along +z, so x comes first: a point straight along +x gives 90 degrees.
    // A is the unsigned turn still needed, in degrees.
    const double toP = std::atan2(P.x - k->_groundx, P.z - k->_groundz);
    const double A = std::abs(AngDist(k->angle, toP)) * kDegPerRad;
    const bool seen = brain._seeEnemy.value_or(false);
    // The default lies just under the 20 that Move tests for, so where no waypoint is found the
    // point counts as reachable.
    double wpDist = 19;
    if (S.E.wpt) {
        if (auto wp = S.E.wpt->GetClosest(P)) {
            if (auto at = S.E.wpt->GetPosition(*wp)) wpDist = Length(Sub(*at, P));
        }
    }
    // The hunt goes first and claims the update as long as its golem exists, so the player is not
    // attacked meanwhile.
    if (HuntStep(*k)) return;
    if (!k->_rotatingWithAnim.value_or(false) && ChooseAttack(*k, brain, D, A, seen)) return;
    if (!k->_isRotating.value_or(false) && !k->_isWalking.value_or(false)) Move(*k, brain, D, A, seen, wpDist);
}

bool GroundAttackAlastorB::ModeStep(AlastorKing& k, CAiBrain& brain) {
    if (_mode == KingMode::None) return false;
    GameContext& S = GameCtx(k);
    if (k._canRotate) {
        // While the mode lets him turn he follows the player; otherwise a turn in progress is
        // ended at the present angle, so that the attack keeps its direction.
        k.RotateToVector(PlayerGround(k, brain));
    } else if (k._isRotating.value_or(false)) {
        k._angleDest = k.angle;
        k._isRotating = false;
    }
    k._moveWithAnimationDoNotUpdateAngle = false;
    // The mode lasts as long as its own animation plays. Another animation, or the end of this
    // one, leads on to the laugh or to no mode.
    if (k.Animation == KingModeName(_mode) && k._isAnimating.value_or(false)) return true;
    k._moveWithAnimationDoNotUpdateAngle = true;
    const double now = brain._currentTime;
    const CPlayer* p = S.Player.get();
    const bool hurt = p && p->_lastTimeHit + 120 > S.Game.currentTime;
    // A laugh may follow an attack, but not a stun or another laugh, and not while a golem's blow
    // waits for its stun.
    if ((hurt || Chances(S.Rng, 19)) && _mode != KingMode::Stuned && _mode != KingMode::Laugh &&
        !k._gotDamage.value_or(false) && lastTimeLaugh + 5 < now) {
        if (Chances(S.Rng, 79)) {
            SetMode(k, KingMode::Laugh);
            // With the 5 seconds of the test above, the next laugh is 10 to 11 seconds away at the
            // earliest.
            lastTimeLaugh = now + S.FRand(5, 6);
            return true;
        }
    }
    _mode = KingMode::None;
    // False lets the same update go on to choose the next action, so no step is lost between two
    // modes.
    return false;
}

bool GroundAttackAlastorB::HuntStep(AlastorKing& k) {
    CObject* hunted = _golemHunt.get();
    if (!hunted) {
        // A golem that no longer exists frees this update for an attack; one that is still there
        // but dead ends the update below.
        _golemHunt.reset();
        return false;
    }
    auto* golem = dynamic_cast<CActor*>(hunted);
    if (!golem || !(golem->Health > 0)) {
        _golemHunt.reset();
        return true;
    }
    GameContext& S = GameCtx(k);
    const double d = Length(Sub(Vec3{golem->_groundx, golem->_groundy, golem->_groundz}, k.Ground()));
    if (d < k.distWhenSphereAttack) {
        k.FullStop();
        SetMode(k, KingMode::Sphere);
        // The hunt is dropped as soon as the ring of fire starts; a golem that survives it must be
        // found again by ChooseAttack.
        _golemHunt.reset();
    } else if (!k._isWalking.value_or(false)) {
        k.WalkTo(golem->_groundx, golem->_groundy, golem->_groundz, false, S.FRand(50, 60));
    }
    return true;
}

// D is the distance to the enemy, A the angle to him in degrees and S whether he is seen; the game
// context is therefore G here.
bool GroundAttackAlastorB::ChooseAttack(AlastorKing& k, CAiBrain& brain, double D, double A, bool S) {
    GameContext& G = GameCtx(k);
    if (CanShock(brain)) {
        double nearest = 9999;
        G.GObjects.Actors([&](CObject& o) {
            auto& a = static_cast<CActor&>(o);
            if (a.Model != "stonegolem" || !(a.Health > 0) || !a.AIenabled) return;
            const double d = Length(Sub(Vec3{a._groundx, a._groundy, a._groundz}, k.Ground()));
            // Each nearer golem replaces the one before, so the nearest is left. `_golemHunt` is
            // empty on entry, since HuntStep lets the update pass only after clearing it.
            if (d < nearest) {
                nearest = d;
                k.FullStop();
                lastTimeShock = brain._currentTime + G.FRand(1, 3);
                _golemHunt = Ref<CObject>(&o);
            }
        });
        if (_golemHunt) return true;
    }
    if (D < ziejeDist) {
        // The test stands last because it stops the boss and may use up the interval. With hitDist
        // 30 the strike needs a distance between 25 and 35.
        if (D > hitDist - 5 && D < hitDist + 5 && Chances(G.Rng, 79) && S && A < 30 && CanHit(brain)) {
            SetMode(k, KingMode::Hit);
            return true;
        }
        if (Chances(G.Rng, 29) && D > minAttackDistance && A < 25 && CanWall(brain)) {
            SetMode(k, KingMode::Wall);
            return true;
        }
        if (D > 10 && A < 46 && CanZieje(brain)) {
            SetMode(k, KingMode::Zieje);
            return true;
        }
    } else if (D < veryFar) {
        const double wallAngle = S ? 25 : 26;
        // A player in sight draws the wall only below 50; a hidden one draws it anywhere in this
        // band, up to veryFar.
        if ((!S || D < 50) && A < wallAngle && CanWall(brain)) {
            SetMode(k, KingMode::Wall);
            return true;
        }
        if (A < 45 && CanFireball(brain)) {
            SetMode(k, KingMode::Fireballs);
            return true;
        }
    }
    return false;
}

void GroundAttackAlastorB::Move(AlastorKing& k, CAiBrain& brain, double D, double A, bool S, double wpDist) {
    GameContext& G = GameCtx(k);
    const Vec3 P = brain._enemyLastSeenPoint;
    // For a fifteenth of a second after he could not move he tries a walk with another drawn
    // direction, instead of repeating the walk that failed.
    if (brain._currentTime < k._lastCantMoveTime + 2.0 / 30) {
        if (!k._rotatingWithAnim.value_or(false)) k.WalkForward(G.FRand(20, 30), false, G.FRand(100, 260));
        return;
    }
    auto walkNear = [&](Vec3 c, double spread, double lo, double hi) {
        // The offsets are drawn apart for x and z, so the goal lies in a square around c, at the
        // height of c.
        const double x = c.x + G.FRand(-spread, spread), z = c.z + G.FRand(-spread, spread);
        k.WalkTo(x, c.y, z, false, G.FRand(lo, hi));
    };
    if (D > veryFar) {
        if (!S || Chances(G.Rng, 79)) {
            if (A > 40 && Chances(G.Rng, 89)) {
                k.RotateToVectorWithAnim(P);
            } else if (Chances(G.Rng, 19) && !S) {
                walkNear(k.ArenaCentre(), 120, 50, 120);
            } else {
                // The spread is a sixth of veryFar but at most 15: a veryFar of 60 gives 10, and
                // 100 gives 15.
                walkNear(P, std::min(veryFar / 6, 15.0), 60, 80);
            }
            return;
        }
        // The player is in sight here, since the branch above takes every case without sight. It
        // is the one attack beyond veryFar.
        if (A < 30 && CanFireball(brain)) {
            SetMode(k, KingMode::Fireballs);
        } else {
            k.RotateToVectorWithAnim(P);
        }
        return;
    }
    // Turning comes first, so that the walks below start with the goal roughly ahead.
    if (A > 40) {
        k.RotateToVectorWithAnim(P);
    } else if (wpDist > 20 && Chances(G.Rng, 54)) {
        if (Chances(G.Rng, 79)) {
            walkNear(P, 40, 40, 80);
        } else {
            walkNear(k.ArenaCentre(), 120, 40, 80);
        }
    } else if (D < minAttackDistance) {
        if (Chances(G.Rng, 19) && !S && CanWall(brain)) {
            SetMode(k, KingMode::Wall);
        } else {
            k.WalkForward(G.FRand(20, 50), false, G.FRand(-30, 30));
        }
    } else {
        walkNear(P, 6, 50, 80);
    }
}

}  // namespace grim
