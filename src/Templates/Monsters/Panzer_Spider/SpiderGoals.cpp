// Panzer_Spider's two goals: `idleSpider`, the open phase (radar, attack window and table,
// whiskers, roaming, the death start), and `spiderPhase2`, the armour phase (the shock countdown,
// walks over the walk area, pauses and the charge). See Panzer_Spider.h.
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Levels/BossLevels.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/Panzer_Spider/Panzer_Spider.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// Two AI goals share one actor. Each bids through Evaluate, and its OnUpdate works down a list of
// conditions and returns at the first that claims the step. The first goal bids in phase 0, and
// past it while `_mode` names an animation; the second bids in phase 1. Both read the brain's last
// seen enemy point and the actor's tunables. Turns and walks begun in one step are waited for in
// later ones through the actor's flags, so the order of the tests forms the state machine.
constexpr double kDeg = 3.14159265358979323846 / 180;
// What `_startDelay` loses at each OnUpdate, so its 0.5 lasts about 15 updates, however much time
// really passed.
constexpr double kStep = 1.0 / 30;

// Null when the brain drives some other actor; the callers test for it.
Panzer_Spider* SpiderOf(CAiBrain& brain) {
    return dynamic_cast<Panzer_Spider*>(brain.Objactor());
}
bool TurningByAnim(const CActor& a) {
    return a._rotatingWithAnim.value_or(false);
}
bool Walking(const CActor& a) {
    return a._isWalking.value_or(false);
}
// Whether the animation `anim` has ended or given way to another.
bool AnimOver(const CActor& a, const std::string& anim) {
    // A replaced animation counts as over too, so a goal waiting for one that was cut off does not
    // wait forever.
    return a.Animation != anim || !a._isAnimating.value_or(false);
}
// Yaw 0 looks along +z and 90 degrees along +x, which matches the atan2(x, z) used for bearings
// here.
Vec3 Heading(double yaw) {
    return {std::sin(yaw), 0, std::cos(yaw)};
}

}  // namespace

// ---- idleSpider ----

void IdleSpiderGoal::DeclareFields(FieldList<IdleSpiderGoal>& f) {
    f.Add("_mode", &IdleSpiderGoal::_mode)
        .Add("lastTimeOnAttack", &IdleSpiderGoal::lastTimeOnAttack)
        .Add("traceCounter", &IdleSpiderGoal::traceCounter)
        .Add("traceTable", &IdleSpiderGoal::traceTable)
        .Add("_startDelay", &IdleSpiderGoal::_startDelay)
        .Add("b1", &IdleSpiderGoal::b1)
        .Add("b2", &IdleSpiderGoal::b2);
}

// Past phase 0 a started attack still bids 0.9, above the other goal's 0.4, until OnUpdate finds
// the animation over and clears `_mode`.
double IdleSpiderGoal::Evaluate(CAiBrain& brain) {
    const Panzer_Spider* a = SpiderOf(brain);
    if (!a) return 0;
    if (a->_phase == 0) return 0.5;
    return _mode ? 0.9 : 0;
}

void IdleSpiderGoal::OnInit(CAiBrain& brain) {
    Panzer_Spider* a = SpiderOf(brain);
    if (!a || !a->HasContext()) return;
    GameContext& S = GameCtx(*a);
    a->SetIdle();
    _mode.reset();
    // The pause counts from here, so the first attack window opens a full pause after the goal
    // starts.
    lastTimeOnAttack = brain._currentTime;
    traceCounter = 1;
    // Values near 100 lie above the 50 a free ray records, so a heading not yet measured outranks
    // the measured ones; the random part settles which of them comes first.
    for (double& d : traceTable) d = 100 + S.FRand(-1, 1);
    _startDelay = 0.5;
}

// Returns a heading number from 1 to 8, where number k stands for k * 45 degrees. The strict
// comparison keeps the lowest number on a tie.
int IdleSpiderGoal::FreestHeading() const {
    int best = 1;
    for (int k = 2; k <= 8; ++k) {
        if (traceTable[k - 1] > traceTable[best - 1]) best = k;
    }
    return best;
}

// The delay and the radar run even while an attack plays. After them come, in order, the running
// attack, the death start, the attack window, the whiskers of a walking spider, and roaming.
void IdleSpiderGoal::OnUpdate(CAiBrain& brain) {
    Panzer_Spider* a = SpiderOf(brain);
    if (!a || !a->HasContext()) return;
    GameContext& S = GameCtx(*a);
    const double now = brain._currentTime;
    const Vec3 last = brain._enemyLastSeenPoint;
    const double A = AngDist(a->angle, std::atan2(last.x - a->_groundx, last.z - a->_groundz));
    _startDelay -= kStep;

    // One radar heading a step.
    if (traceCounter < 1 || traceCounter > 8) traceCounter = 1;
    const Vec3 from = a->Pos;
    const auto radar =
        S.E.world->LineTraceFixedGeom(from, Add(from, grim::Scale(Heading(traceCounter * 45 * kDeg), 50)));
    // A miss, or a distance that is not finite, is stored as the full ray length. Eight updates
    // refresh the whole table.
    traceTable[traceCounter - 1] = radar.hit && std::isfinite(radar.distance) ? radar.distance : 50;
    traceCounter = traceCounter % 8 + 1;

    if (_mode) {
        // Once the animation is over the same update goes on to choose the next action.
        if (!AnimOver(*a, *_mode)) return;
        _mode.reset();
    }

    // A turn in progress is finished first. `_doDeath` is not cleared here, so while it stays set
    // "atak1" starts again after it ends.
    if (a->_doDeath.value_or(false) && !TurningByAnim(*a)) {
        a->BindRandomSound(Value("deathVoice"));
        a->FullStop();
        _mode = "atak1";
        a->SetAnim("atak1", false);
        return;
    }

    const SpiderTunables& t = a->tune;
    const double D = brain._distToNearestEnemy;
    const Vec3 jaw = a->Joint(Panzer_Spider::kJaw) >= 0 && a->_Entity != NoEntity
                         ? S.E.mdl->GetJointPos(a->_Entity, a->Joint(Panzer_Spider::kJaw))
                         : a->Pos;
    // Measured from the jaw joint, or from the actor's position when there is no such joint or
    // entity, so a long body can bite while its centre is still far off.
    const double J = Dist2D(jaw.x, jaw.z, last.x, last.z);
    // The last clause lets a near jaw use the close pause even when the centre is beyond
    // farAttackRange. With a last attack at 10 and a close pause of 3, the window opens once the
    // time passes 13.
    const bool open = (D > t.farAttackRange && lastTimeOnAttack + t.minTimeBetweenAttacksWhenFar < now) ||
                      (D <= t.farAttackRange && lastTimeOnAttack + t.minTimeBetweenAttacksWhenClose < now) ||
                      (J < t.closeAttackRange && lastTimeOnAttack + t.minTimeBetweenAttacksWhenClose < now);
    if (open && std::abs(A) < 40 * kDeg) {
        a->Stop();
        a->_isRotating.reset();
        a->_NEXTangleDestAnim.reset();
        // The window is not spent yet: the attack is tried again in the next update, when the turn
        // may be over.
        if (TurningByAnim(*a)) return;
        a->FullStop();
        // The mark is set ahead of now to vary the pause: at time 100, a draw of 2 and a pause of
        // 3 open the next window after 105. It is set before the choice, so finding no attack
        // costs a pause as well.
        lastTimeOnAttack = now + S.FRand(0, 2.5);
        if (auto attack = ChooseAttack(*a, brain, D, J)) {
            _mode = *attack;
            a->SetAnim(*attack, false);
        }
        return;
    }
    if (open) {
        // An enemy off to the side can still be struck in this wider cone: a viewAngle of 150
        // allows up to 90 degrees either way.
        if (D < t.farAttackRange && !TurningByAnim(*a) && std::abs(A) < 0.6 * t.viewAngle * kDeg && a->CheckAtak1()) {
            lastTimeOnAttack = now + S.FRand(0, 1);
            _mode = "atak1";
            a->FullStop();
            a->SetAnim("atak1", false);
            return;
        }
        if (D < 60 && !Walking(*a) && !TurningByAnim(*a) && brain._seeEnemy.value_or(false)) {
            // The whisker results come from the last walking update, since Whiskers runs only
            // then. They keep the spider from heading straight at the enemy when its way was just
            // blocked.
            if (Below(S.Rng, 10) || b1 || b2) {
                if (Below(S.Rng, 10)) {
                    // No return here: if the turn has begun, the TurningByAnim test below ends the
                    // update.
                    a->RotateToVectorWithAnim(last);
                } else {
                    a->WalkForward(S.FRand(30, 40), false, S.FRand(-125, 125), std::nullopt, std::nullopt, false, true);
                    return;
                }
            } else {
                a->WalkTo(last.x, last.y, last.z, false, S.FRand(10, 15), std::nullopt, false, true);
                return;
            }
        }
    }

    if (Walking(*a)) {
        Whiskers(*a, brain, D);
        return;
    }
    if (TurningByAnim(*a)) return;
    Roam(*a, brain);
}

// An empty result means no attack this time. The order matters: far attacks first, then the jaw,
// then the middle distances, where a slowed player is spared "atak2".
std::optional<std::string> IdleSpiderGoal::ChooseAttack(Panzer_Spider& a, CAiBrain& brain, double D, double J) {
    GameContext& S = GameCtx(a);
    const SpiderTunables& t = a.tune;
    if (D > t.farAttackRange) {
        if (brain._seeEnemy.value_or(false) && Below(S.Rng, 90)) return "atak3";
        if (a.CheckAtak1()) return "atak1";
        return std::nullopt;
    }
    if (J < t.closeAttackRange && Below(S.Rng, 98)) return "atak4";
    // Above 30 "atak1" needs no CheckAtak1, below 15 it does. At 20 the choice falls through to
    // the lines below.
    if (D > 30 || (D < 15 && a.CheckAtak1())) return "atak1";
    const CPlayer* player = S.Player.get();
    const bool slowed = player && player->_slowDown.value_or(false);
    if (Below(S.Rng, 90) && !slowed) return "atak2";
    if (slowed && Below(S.Rng, 20)) return std::nullopt;
    if (a.CheckAtak1()) return "atak1";
    return std::nullopt;
}

// Casts two rays of 30 ahead from either side of the root joint. One blocked ray steers the walk
// by 10 degrees; two blocked rays stop it and turn the spider to the freest radar heading.
void IdleSpiderGoal::Whiskers(Panzer_Spider& a, CAiBrain& brain, double D) {
    GameContext& S = GameCtx(a);
    const int root = a.Joint(Panzer_Spider::kRoot);
    const bool body = a._Entity != NoEntity;
    const Vec3 rootPos = body ? S.E.mdl->GetJointPos(a._Entity, root) : a.Pos;
    auto start = [&](Vec3 offset) {
        Vec3 p = body ? S.E.mdl->TransformPointByJoint(a._Entity, root, offset) : a.Pos;
        // Both rays start at one height, whatever the tilt of the joint does to the offsets.
        p.y = rootPos.y - 3;
        return p;
    };
    const Vec3 s1 = start({-1, 5, -10}), s2 = start({-1, 5, 10});
    b1 = S.E.world->LineTraceFixedGeom(s1, Add(s1, grim::Scale(Heading(a.angle + kDeg), 30))).hit;
    b2 = S.E.world->LineTraceFixedGeom(s2, Add(s2, grim::Scale(Heading(a.angle - kDeg), 30))).hit;
    if (b1 && b2) {
        const double now = brain._currentTime;
        const SpiderTunables& t = a.tune;
        // The same degrees the radar cast along: heading 3 gives 135.
        const double freest = FreestHeading() * 45.0;
        a.Stop();
        // With no enemy in sight, or an attack less than 5 ago, there is nothing to wait for and
        // the turn starts at once.
        if (!brain._seeEnemy.value_or(false) || lastTimeOnAttack + 5 > now) {
            a.RotateToWithAnim(freest);
            return;
        }
        const bool above90 = !Below(S.Rng, 91);
        const double pause = D > t.farAttackRange ? t.minTimeBetweenAttacksWhenFar : t.minTimeBetweenAttacksWhenClose;
        if (above90 && lastTimeOnAttack + pause + 2 < now) return;  // the next step's window decides
        a.RotateToWithAnim(freest);
    } else if (b1) {
        a.Rotate(10);
    } else if (b2) {
        a.Rotate(-10);
    }
}

void IdleSpiderGoal::Roam(Panzer_Spider& a, CAiBrain& brain) {
    GameContext& S = GameCtx(a);
    if (Below(S.Rng, 15)) return;
    // Written as a negation so that a delay that is not a number also holds the spider still.
    if (!(_startDelay < 0)) return;
    if (Below(S.Rng, 30)) {
        a.RotateToVectorWithAnim(brain._enemyLastSeenPoint);
        return;
    }
    // An x of exactly 0 is taken as no point seen yet; the player's position is then stored in the
    // brain, where later updates read it too.
    if (brain._enemyLastSeenPoint.x == 0) {
        if (const CPlayer* p = S.Player.get(); p && p->_Entity != NoEntity)
            brain._enemyLastSeenPoint = S.E.entity->GetPosition(p->_Entity);
    }
    const Vec3 last = brain._enemyLastSeenPoint;
    const double d = S.FRand(20, 30), ang = S.FRand(0, 6.28);
    // The sine and cosine sums form a vector of length 1.41, so the target lies about 28 to 42
    // from the last seen point, not 20 to 30.
    const Vec3 target{last.x + d * (std::sin(ang) + std::cos(ang)), last.y,
                      last.z + d * (std::cos(ang) - std::sin(ang))};
    a.RotateToVector(target);
    a.WalkTo(target.x, target.y, target.z, false, S.FRand(30, 45), std::nullopt, false, true);
}

// ---- spiderPhase2 ----

void SpiderPhase2Goal::DeclareFields(FieldList<SpiderPhase2Goal>& f) {
    f.Add("_lastTimeAtak", &SpiderPhase2Goal::_lastTimeAtak)
        .Add("_modePreCharge", &SpiderPhase2Goal::_modePreCharge)
        .Add("_anim", &SpiderPhase2Goal::_anim)
        .Add("walked", &SpiderPhase2Goal::walked)
        .Add("_x", &SpiderPhase2Goal::_x)
        .Add("_y", &SpiderPhase2Goal::_y)
        .Add("_z", &SpiderPhase2Goal::_z)
        .Add("timeChangeStillToFalse", &SpiderPhase2Goal::timeChangeStillToFalse)
        .Add("GuardStill", &SpiderPhase2Goal::GuardStill);
}

// Evaluate has side effects: each call refreshes the boss bar and runs WalkDamage, in either
// phase, so the number of calls matters.
double SpiderPhase2Goal::Evaluate(CAiBrain& brain) {
    Panzer_Spider* a = SpiderOf(brain);
    if (!a || !a->HasContext()) return 0;
    SetBossBarValue(GameCtx(*a).Game, a->Health);
    a->WalkDamage();
    return a->_phase == 1 ? 0.4 : 0;
}

void SpiderPhase2Goal::OnInit(CAiBrain& brain) {
    Panzer_Spider* a = SpiderOf(brain);
    if (!a || !a->HasContext()) return;
    GameContext& S = GameCtx(*a);
    a->Stop();
    a->PlayRandomSound2D(Value("phase2"));
    a->_isRotating.reset();
    a->_NEXTangleDestAnim.reset();
    a->_delayShock = 40;
    // The mark lies ahead of now: with a pause of 10 the draw is 2 to 4, and the first charge
    // comes after 12 to 14.
    _lastTimeAtak = brain._currentTime + S.FRand(2, 2 + 0.2 * a->tune.minTimeBetweenAttacks2ndPhase);
}

// Each block below claims the update until its state clears: shock, turn before the charge,
// animation, postponed walk, pause, walk. Only a spider free of them all picks something new.
void SpiderPhase2Goal::OnUpdate(CAiBrain& brain) {
    Panzer_Spider* a = SpiderOf(brain);
    if (!a || !a->HasContext()) return;
    GameContext& S = GameCtx(*a);
    const double now = brain._currentTime;
    const SpiderTunables& t = a->tune;

    if (a->_delayShock) {
        a->_delayShock = *a->_delayShock - 1;
        // The test is for below zero, so a count of 40 holds the goal for 41 updates.
        if (*a->_delayShock < 0) a->_delayShock.reset();
        if (!a->_isAnimating.value_or(false)) a->SetAnim("idle", true);
        return;
    }
    if (_modePreCharge) {
        if (TurningByAnim(*a)) return;
        a->SetAnim("charge", false);
        _lastTimeAtak = now;
        _anim = "charge";
        // No pause may follow a charge until a new walk has been chosen.
        walked = false;
        _modePreCharge.reset();
    }
    if (_anim) {
        if (!AnimOver(*a, *_anim)) return;
        // The pause counts from the end of the charge, plus up to a fifth: with 10, the next one
        // comes after 10 to 12.
        _lastTimeAtak = now + S.FRand(0, 0.2 * t.minTimeBetweenAttacks2ndPhase);
        _anim.reset();
    }
    // `_x` alone marks a walk that ChooseWalk put off until the turn ends.
    if (_x) {
        if (!TurningByAnim(*a)) {
            a->WalkTo(*_x, _y.value_or(a->_groundy), _z.value_or(a->_groundz), false);
            _x.reset();
            _y.reset();
            _z.reset();
        }
        return;
    }
    if (timeChangeStillToFalse) {
        timeChangeStillToFalse = *timeChangeStillToFalse - 1;
        if (*timeChangeStillToFalse < 0) {
            timeChangeStillToFalse.reset();
            GuardStill = false;
        }
    }
    if (GuardStill) return;
    if (Walking(*a)) return;

    if (_lastTimeAtak + t.minTimeBetweenAttacks2ndPhase < now) {
        Vec3 target = brain._enemyLastSeenPoint;
        // The charge aims at where the player is now; the last seen point serves only when there
        // is no player entity.
        if (const CPlayer* p = S.Player.get(); p && p->_Entity != NoEntity)
            target = S.E.entity->GetPosition(p->_Entity);
        a->RotateToVectorWithAnim(target);
        _modePreCharge = true;
        return;
    }
    // Reached only after the walk has ended. `walked` is tested last, so the random draw is used
    // up even when it is false.
    if (t.stopAfterWalking && S.FRand(0, 1) <= *t.stopAfterWalking && walked) {
        timeChangeStillToFalse = DrawWhole(S.Rng, t.stopAfterWalkingMin, t.stopAfterWalkingMax);
        GuardStill = true;
        walked = false;
        return;
    }
    ChooseWalk(*a, brain);
}

void SpiderPhase2Goal::ChooseWalk(Panzer_Spider& a, CAiBrain& brain) {
    GameContext& S = GameCtx(a);
    const std::vector<Vec3>& points = a.WalkPoints(brain);
    const int n = static_cast<int>(points.size());
    if (!a.tune.walkAreaRandom) {
        if (n > 0) brain._walkAreaNo = brain._walkAreaNo % n + 1;
        walked = true;
        return;
    }
    if (n == 0) return;  // nothing to walk to: the goal waits (said once, when the area was read)
    int r = DrawWhole(S.Rng, 1, n);
    // Avoids the same point twice running by taking a neighbour: of 4 points, a repeated 4 becomes
    // 3 and a repeated 2 becomes 3.
    if (n > 1 && r == brain._walkAreaNo) r = r == n ? r - 1 : r + 1;
    brain._walkAreaNo = r;
    const Vec3 p = points[static_cast<std::size_t>(r - 1)];
    const double heading = std::atan2(p.x - a._groundx, p.z - a._groundz);
    // A point within 60 degrees of the facing is walked to at once; for others the point is kept
    // and the turn comes first.
    if (std::abs(AngDist(a.angle, heading)) <= 60 * kDeg) {
        a.WalkTo(p.x, p.y, p.z, false);
    } else {
        _x = p.x;
        _y = p.y;
        _z = p.z;
        a.RotateToVectorWithAnim(p);
    }
    walked = true;
}

// ---- the walk area ----

const std::vector<Vec3>& Panzer_Spider::WalkPoints(CAiBrain& brain) {
    // The points are cached per area object, so changes inside the same area are not read again.
    // `walkAreaRead_` tells a missing area already reported from one not looked at yet, which
    // keeps the log to one line.
    CObject* area = brain._walkArea.get();
    if (walkAreaRead_ && area == walkAreaOf_.get()) return walkPoints_;
    walkAreaOf_ = Ref<CObject>(area);
    walkAreaRead_ = true;
    walkPoints_.clear();
    if (!area) {
        if (tune.walkAreaRandom) Log("no walk area: the armour phase does not walk");
        return walkPoints_;
    }
    // `raw` points into this value, so it has to stay alive while `raw` is used.
    const Value given_ = area->GetField("Points");
    const Table* raw = given_.AsTable();
    const std::size_t given = raw ? raw->Sequence().size() : 0;
    for (const LevelPoint& p : PointsOf(*area)) walkPoints_.push_back(p.at);
    if (walkPoints_.size() < given)
        Log("its walk area '" + area->_Name + "' has " + std::to_string(given - walkPoints_.size()) +
            " points without three finite numbers; they are left out");
    if (walkPoints_.empty() && tune.walkAreaRandom)
        Log("its walk area '" + area->_Name + "' holds no point: the armour phase does not walk");
    return walkPoints_;
}

}  // namespace grim
