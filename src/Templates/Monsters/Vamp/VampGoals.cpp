// The vampire boss's goals: the roulette of `attackVamp` and its four actions. See Vamp.h.
#include <cmath>

#include "Main/GameContext.h"
#include "Templates/Items/VampItems.h"
#include "Templates/Monsters/Vamp/Vamp.h"

namespace grim {

namespace {

// Draws the vampire's next move and plays it out over many updates. AttackVampGoal writes the
// drawn action's name into the brain's _submode, and the action goal whose `answers` equals that
// name then rates itself 0.5 instead of 0. Its OnInit clears the name and sets `active`, which
// alone keeps the rating up until the action ends. From there each OnUpdate steps through small
// numbered phases, waiting for a turn, a walk or an animation to finish before it moves on. The
// earthquake also owns a helper process, held in the vampire's _proc, which must be run out and
// handed over for killing at the end.
constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;
constexpr const char* kEarthquakeProcess = "TEarthquake.CProcess";
const std::string kTakeStone = "take_stone";
const std::string kThrowStone = "throw_stone";
const std::string kEarthquake = "earthquake";

Vamp* VampOf(CAiBrain& brain) {
    return dynamic_cast<Vamp*>(brain.Objactor());
}
bool Turning(CActor& a) {
    return a._isRotating.value_or(false);
}
bool Animating(const CActor& a) {
    return a._isAnimating.value_or(false);
}
bool Walking(const CActor& a) {
    return a._isWalking.value_or(false);
}

}  // namespace

void AttackVampGoal::OnUpdate(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    // No draw is made during a turn, so a new action can't cut into a rotation that is still
    // running.
    if (!v || !v->HasContext() || Turning(*v)) return;
    const std::vector<SubmodeAction>& table =
        brain._seeEnemy.value_or(false) ? v->actionsWhenEnemy : v->actionsWhenNoEnemy;
    if (auto pick = DrawRoulette(table, v->Ctx().Rng)) {
        // The name is copied into the request's own string: no allocation once it has grown.
        if (!brain._submode) brain._submode.emplace();
        brain._submode->assign(table[*pick].name);
    }
}

double VampActionGoal::Evaluate(CAiBrain& brain) {
    // `active` must count here because OnInit empties _submode: without it the rating would fall
    // to 0 as soon as the action had started.
    if (active || (brain._submode && *brain._submode == answers)) return 0.5;
    return 0;
}

// ---- ambient ----

void AnimVampGoal::DeclareFields(FieldList<AnimVampGoal>& f) {
    f.Add("mode", &AnimVampGoal::mode).Add("timer", &AnimVampGoal::timer);
}

void AnimVampGoal::OnInit(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    if (!v || !v->HasContext()) return;
    GameContext& S = GameCtx(*v);
    v->Stop();
    // The chance is drawn before the sighting is tested, so the random stream moves on even when
    // no enemy has been seen. A time of 0 means there is no point to turn to.
    if (Chances(S.Rng, 34) && brain._enemyLastSeenTime > 0) v->RotateToVectorWithAnim(brain._enemyLastSeenPoint);
    mode = 0;
    active = true;
    brain._submode.reset();
    timer = DrawWhole(S.Rng, 60, 120);
}

void AnimVampGoal::OnUpdate(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    if (!v || !v->HasContext() || !active) return;
    if (mode == 0) {
        if (Turning(*v)) return;
        const std::vector<std::string>& ambients = v->s_SubClass->Ambients;
        const std::string* pick = Pick(v->Ctx().Rng, std::span<const std::string>(ambients));
        // A missing ambient list or a refused animation ends the goal, and mode still goes to 1,
        // so the block below runs once more in this same update.
        if (!pick || !v->SetAnim(*pick, false)) active = false;
        mode = 1;
    }
    if (mode == 1) {
        if (!Animating(*v)) active = false;
        timer -= 1;
        // The timer is a cap for an animation that runs on too long: a draw of 60 reaches -1, and
        // ends the goal, on the 61st count.
        if (timer < 0) active = false;
    }
}

// ---- walk ----

void WalkVampGoal::DeclareFields(FieldList<WalkVampGoal>& f) {
    f.Add("mode", &WalkVampGoal::mode).Add("rnd", &WalkVampGoal::rnd).Add("timerWalk", &WalkVampGoal::timerWalk);
}

void WalkVampGoal::OnInit(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    brain._submode.reset();
    mode = 0;
    if (!v || !v->HasContext()) return;
    const std::vector<LevelPoint>& points = v->WalkPoints();
    // With no walk points the goal stays as it was, and since _submode is already cleared it no
    // longer rates itself by name.
    if (points.empty()) return;
    const std::size_t i = PickIndex(v->Ctx().Rng, points.size());
    v->RotateToVectorWithAnim(points[i].at);
    active = true;
    // Stored counting from 1, so 0 and below mean no point: drawing index 2 of 4 gives rnd 3, read
    // back as points[2].
    rnd = static_cast<int>(i) + 1;
}

void WalkVampGoal::OnUpdate(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    if (!v || !v->HasContext() || !active) return;
    const std::vector<LevelPoint>& points = v->WalkPoints();
    // The point list is fetched anew in each update, so the stored number is checked against its
    // present size before it is used as an index.
    if (rnd < 1 || static_cast<std::size_t>(rnd) > points.size()) {
        active = false;
        return;
    }
    if (mode == 0) {
        if (Turning(*v)) return;
        const Vec3 p = points[static_cast<std::size_t>(rnd - 1)].at;
        // The walk starts only after the turn has ended. Mode 1 then runs in the same update, so
        // the timer's first count falls on this step.
        v->WalkTo(p.x, p.y, p.z, false);
        timerWalk = DrawWhole(v->Ctx().Rng, 200, 400);
        mode = 1;
    }
    if (mode == 1) {
        timerWalk -= 1;
        if (timerWalk < 0) {
            // Time ran out while the vampire may still be on its way, so the walk has to be
            // stopped by hand. An arrival needs no Stop and ends the goal through the test below.
            v->Stop();
            active = false;
        }
        if (!Walking(*v)) active = false;
    }
}

// ---- stone throw ----

void ThrowVampGoal::DeclareFields(FieldList<ThrowVampGoal>& f) {
    f.Add("submode", &ThrowVampGoal::submode);
}

void ThrowVampGoal::OnInit(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    brain._submode.reset();
    if (!v) return;
    v->Stop();
    active = true;
    submode = 0;
    v->RotateToVectorWithAnim(brain._enemyLastSeenPoint);
}

void ThrowVampGoal::OnUpdate(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    if (!v || !active) return;
    // This goal's own `submode` counts its phases and is separate from the brain's _submode: 0
    // turns, 1 takes the stone, 2 throws it. The tests run in sequence, so one update can pass
    // through several phases if nothing holds them.
    if (submode == 0 && !Turning(*v)) {
        v->SetAnim(kTakeStone, false);
        submode = 1;
    }
    if (submode == 1 && !Animating(*v)) {
        v->SetAnim(kThrowStone, false);
        submode = 2;
    }
    // A different animation also ends the goal; otherwise something that replaced the throw, such
    // as a looping one, would keep it active.
    if (submode == 2 && (!Animating(*v) || v->Animation != kThrowStone)) active = false;
}

void ThrowVampGoal::OnRelease(CAiBrain& brain) {
    active = false;
    Vamp* v = VampOf(brain);
    // Leaving the goal, whether finished or broken off, also kills the process still tied to the
    // vampire.
    if (v && v->_proc) v->KillProc();
}

// ---- earthquake ----

void EarthqVampGoal::DeclareFields(FieldList<EarthqVampGoal>& f) {
    f.Add("i", &EarthqVampGoal::i).Add("substate", &EarthqVampGoal::substate);
}

void EarthqVampGoal::OnInit(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    brain._submode.reset();
    if (!v || !v->HasContext()) return;
    v->Stop();
    active = true;
    const std::vector<LevelPoint>& points = v->WalkPoints();
    const Vec3 g{v->_groundx, v->_groundy, v->_groundz};
    double best = 99999;
    i = -1;
    // Finds the walk point nearest in three dimensions. The strict comparison keeps the first of
    // equals: distances 8, 3 and 3 give i = 2, counted from 1. If no point is nearer than 99999, i
    // stays -1 and the quake starts where the vampire stands.
    for (std::size_t n = 0; n < points.size(); ++n) {
        const double d = Length(Sub(points[n].at, g));
        if (d < best) best = d, i = static_cast<int>(n) + 1;
    }
    if (i > 0) {
        v->RotateToVectorWithAnim(points[static_cast<std::size_t>(i - 1)].at);
        substate = -1;
    } else {
        substate = 1;
    }
}

void EarthqVampGoal::OnUpdate(CAiBrain& brain) {
    Vamp* v = VampOf(brain);
    if (!v || !v->HasContext()) return;
    GameContext& S = GameCtx(*v);
    const std::vector<LevelPoint>& points = v->WalkPoints();
    const bool pointOk = i >= 1 && static_cast<std::size_t>(i) <= points.size();
    // Phases run from -1 (turn to the point) through 0 (walk there) to 1 (quake). A point number
    // that no longer fits the list skips straight to the quake.
    if (active && substate == -1) {
        if (!pointOk) {
            substate = 1;
        } else if (!Turning(*v)) {
            const Vec3 p = points[static_cast<std::size_t>(i - 1)].at;
            v->WalkTo(p.x, p.y, p.z, false);
            substate = 0;
        }
    }
    if (active && substate == 0 && !Walking(*v)) {
        if (!pointOk) {
            substate = 1;
        } else {
            const LevelPoint& p = points[static_cast<std::size_t>(i - 1)];
            // Height is left out, so a point slightly above or below the ground position still
            // counts as reached. A walk that stopped short is retried on a draw, or else the goal
            // gives up.
            if (Dist2D(v->_groundx, v->_groundz, p.at.x, p.at.z) > 0.5) {
                if (Below(S.Rng, 33)) {
                    v->WalkTo(p.at.x, p.at.y, p.at.z, false);
                } else {
                    active = false;
                }
            } else {
                substate = 1;
                // The point's angle is in radians and is turned into degrees here: 1.5708 becomes
                // about 90. A point without an angle faces 0.
                v->RotateToWithAnim(p.A.value_or(0) * kDegPerRad);
            }
        }
    }
    if (substate != 1) return;
    // The quake starts only from this goal; a process left from an earlier pass is run out below.
    if (active && !Turning(*v) && !v->_proc) {
        v->SetAnim(kEarthquake, false);
        auto made = S.Templates.CloneTemplate(kEarthquakeProcess);
        auto* proc = dynamic_cast<TEarthquake*>(made.get());
        if (!proc) {
            S.E.sys->Log("Vamp '" + v->_Name + "': no TEarthquake.CProcess template; the earthquake shakes nothing");
            active = false;
            return;
        }
        // Ownership passes to GObjects here; `proc` still points at the same object, since moving
        // the unique_ptr doesn't move what it holds.
        CObject* held = S.GObjects.Add(S.TempObjName(), std::move(made));
        v->_proc = Ref<CObject>(held);
        proc->Init({v->_groundx, v->_groundy, v->_groundz}, v, v->StonesObject(), v->stones);
    }
    // Not tied to `active`, so a running quake is stepped to its end even after the goal has
    // switched off. With no process, or one of another type, the cast gives null and nothing
    // happens.
    if (auto* proc = dynamic_cast<TEarthquake*>(v->_proc.get())) {
        proc->UpdateQuake();
        if (!Animating(*v)) {
            active = false;
            // The timeout is forced below zero before one last UpdateQuake, so that call sees it
            // as expired. The vampire's reference is then dropped before the object is queued for
            // killing.
            proc->TimeOut = -1;
            proc->UpdateQuake();
            v->_proc.reset();
            S.GObjects.ToKill(proc);
        }
    }
}

}  // namespace grim
