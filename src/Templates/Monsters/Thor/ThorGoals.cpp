// Thor's goals: the idle walk with its roulette, the strike, the walk to a strike, the drop of
// the hammer and the idle animation. See Thor.h.
#include <cmath>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/Thor/Thor.h"
#include "stock/Actions.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// Runs the boss as goals that bid for control: the idle walk's constant 0.01 is the lowest, then
// come the idle animation at 0.3, the walk to the player at 0.4, the strike at 0.5 and the hammer
// drop at 0.9. A goal hands over by writing a name to the brain's `_submode`; the goal that
// answers clears the request in OnInit and holds its bid through `active`. Updates move in small
// steps and return early while a turn, walk or animation runs. `_ABdone`, set when the drop ends,
// switches reach and blow to the fist phase.
constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180;

// Null when the brain drives something other than a Thor or he has no context yet, so each caller
// tests the result before it touches the game.
Thor* ThorOf(CAiBrain& brain) {
    auto* t = dynamic_cast<Thor*>(brain.Objactor());
    return t && t->HasContext() ? t : nullptr;
}

// Without a player this gives Thor's own position, so callers need no null check.
Vec3 PlayerGround(const Thor& t) {
    const CPlayer* p = GameCtx(t).Player.get();
    return p ? Vec3{p->_groundx, p->_groundy, p->_groundz} : t.Ground();
}

bool Turning(Thor& t) {
    return t._rotatingWithAnim.value_or(false) || t.IsRotating();
}

bool Walking(const Thor& t) {
    return t._isWalking.value_or(false);
}

bool Animating(const Thor& t) {
    return t._isAnimating.value_or(false);
}

// Lowers the destination yaw by `degrees`, modulo 2π keeping its sign.
void ShiftAim(Thor& t, double degrees) {
    // Reads the destination already set, so it has to follow the call that aims at the player.
    // fmod keeps the sign: 0.1 rad shifted by 30 degrees gives about -0.42, not 5.86.
    t._angleDest = std::fmod(t._angleDest - degrees * kRad, 2 * kPi);
}

}  // namespace

// ---- idleThor ----

void IdleThorGoal::DeclareFields(FieldList<IdleThorGoal>& f) {
    f.Add("lastAmbient", &IdleThorGoal::lastAmbient)
        .Add("GuardStill", &IdleThorGoal::GuardStill)
        .Add("walked", &IdleThorGoal::walked)
        .Add("OLDonlyWPmove", &IdleThorGoal::OLDonlyWPmove);
}

void IdleThorGoal::OnInit(CAiBrain& brain) {
    Thor* t = ThorOf(brain);
    if (!t) return;
    t->SetIdle();
    GuardStill = t->GuardStillData;
    // Saved before the line below may overwrite it; OnRelease puts it back, so the idle rule does
    // not leak into the other goals.
    OLDonlyWPmove = t->onlyWPmove;
    if (!brain._walkArea.get()) t->onlyWPmove = t->useOnlyWaypointsWhenGuard;
    walked = false;
}

// The time is stamped before the draw, so a draw of nothing or of "idle" also uses up the second,
// and the next try waits for it. True means `_submode` is set and the caller must start no move of
// its own.
bool IdleThorGoal::Draw(CAiBrain& brain, Thor& t) {
    if (!(brain._currentTime > lastAmbient + 1.0)) return false;
    lastAmbient = brain._currentTime;
    const auto i = DrawRoulette(t._actions, GameCtx(t).Rng);
    if (!i || t._actions[*i].name == "idle") return false;
    brain._submode = t._actions[*i].name;
    return true;
}

// Picks one action per call, in order of precedence: stand guard, shorten the step after a block,
// pause after a walk, draw a submode, then walk. Nothing is decided while he still walks or turns.
void IdleThorGoal::OnUpdate(CAiBrain& brain) {
    Thor* t = ThorOf(brain);
    if (!t || Walking(*t) || Turning(*t)) return;
    GameContext& S = GameCtx(*t);
    const double sphere = t->_SphereSize.value_or(1);
    if (GuardStill) {
        if (Draw(brain, *t)) return;
        // With no submode drawn he glances up to 60 degrees to either side, and clearing the flag
        // lets the next free update walk.
        t->RotateWithAnim(DrawWhole(S.Rng, -60, 60));
        GuardStill = false;
        return;
    }
    // Blocked within the last 2/30 s: the step shrinks to 65% but not below 40% of `walkStep`.
    // With 6 it goes 6, 3.9, 2.54, 2.4 and stays there.
    if (t->_lastCantMoveTime + 2.0 / 30 > brain._currentTime) {
        brain._walkStepLocal = std::max(brain._walkStepLocal.value_or(t->walkStep) * 0.65, 0.4 * t->walkStep);
        return;
    }
    // Needs a completed walk request in `walked`, so two pauses cannot follow each other without a
    // walk between them.
    if (t->stopAfterWalking > 0 && FRand(S.Rng, 0, 1) <= t->stopAfterWalking && walked) {
        GuardStill = true;
        walked = false;
        const Vec3 from{t->_groundx, t->_groundy + 6 * sphere, t->_groundz};
        const Vec3 to = Add(from, {std::sin(t->angle) * 4 * sphere, 0, std::cos(t->angle) * 4 * sphere});
        // A wall within four sphere sizes ahead makes him turn 100 to 260 degrees, which leaves
        // him facing roughly away from it.
        if (S.E.world->LineTraceFixedGeom(from, to).hit) t->RotateWithAnim(DrawWhole(S.Rng, 100, 260));
        return;
    }
    if (Chances(S.Rng, 24) && Draw(brain, *t)) return;
    // Undoes the shrinking by 10% a walk, up to `walkStep`: 2.4 becomes 2.64, then 2.9.
    const double step = std::min(brain._walkStepLocal.value_or(t->walkStep) * 1.1, t->walkStep);
    brain._walkStepLocal = step;
    const double dist = FRand(S.Rng, step, 2 * step);
    const double a = t->angle + FRand(S.Rng, -30, 30) * kRad;
    const Vec3 dir{std::sin(a), 0, std::cos(a)};
    const Vec3 target = Add(t->Ground(), grim::Scale(dir, dist));
    // Lies three sphere sizes past the target, so floor is required beyond the spot where he stops
    // and not just under it.
    const Vec3 probe = Add(t->Ground(), grim::Scale(dir, dist + 3 * sphere));
    const double top = t->minYwhenPFXandSound;
    // Looks for floor in the 20 units below `top`; ground deeper than that counts as a drop.
    auto floorUnder = [&](Vec3 p) { return S.E.world->LineTraceFixedGeom({p.x, top, p.z}, {p.x, top - 20, p.z}).hit; };
    if (floorUnder(target) && floorUnder(probe)) {
        walked = t->WalkTo(target.x, t->_groundy, target.z, false) || walked;
        return;
    }
    if (Chances(S.Rng, 29)) {
        t->RotateToVectorWithAnim(PlayerGround(*t));
        return;
    }
    // Reaches six sphere sizes past the drawn distance, since the probe already adds three:
    // distance 9 and sphere 1 give 15.
    const double len = Dist2D(probe.x, probe.z, t->_groundx, t->_groundz) + 3 * sphere;
    const double base = std::atan2(probe.x - t->_groundx, probe.z - t->_groundz);
    const Vec3 from{t->_groundx, top + 10, t->_groundz};
    // Tries 35 degrees to one side, then to the other, and takes the first line without fixed
    // geometry in its way.
    for (double turn : {35.0, -35.0}) {
        const double b = base + turn * kRad;
        const Vec3 to{t->_groundx + std::sin(b) * len, top + 10, t->_groundz + std::cos(b) * len};
        if (!S.E.world->LineTraceFixedGeom(from, to).hit) {
            t->WalkTo(to.x, t->_groundy, to.z, false);
            return;
        }
    }
    // Both sides are blocked, so the walk to the player takes over instead of the same search
    // repeating.
    brain._submode = "walkToPlayerAndStrike";
}

void IdleThorGoal::OnRelease(CAiBrain& brain) {
    brain._rotate180AfterEndWalking.reset();
    if (Thor* t = ThorOf(brain)) t->onlyWPmove = OLDonlyWPmove;
}

// ---- strikeThor ----

void StrikeThorGoal::DeclareFields(FieldList<StrikeThorGoal>& f) {
    f.Add("done", &StrikeThorGoal::done).Add("delay", &StrikeThorGoal::delay);
}

// The request starts the goal; once OnInit has cleared it, `active` alone carries the bid.
double StrikeThorGoal::Evaluate(CAiBrain& brain) {
    return active || brain._submode == "strike" ? 0.5 : 0;
}

void StrikeThorGoal::OnInit(CAiBrain& brain) {
    brain._submode.reset();
    active = true;
    done = false;
    Thor* t = ThorOf(brain);
    if (!t) return;
    t->Stop();
    t->RotateToVectorWithAnim(PlayerGround(*t));
    ShiftAim(*t, t->hammer.hitAngleDisplace);
    // Holds the goal for 15 updates before it looks at the turn; the sixteenth is the first that
    // can start the blow.
    delay = 15;
}

void StrikeThorGoal::OnUpdate(CAiBrain& brain) {
    Thor* t = ThorOf(brain);
    if (!t || !active) return;
    if (delay) {
        if (--*delay <= 0) delay.reset();
        return;
    }
    if (!done) {
        if (Turning(*t)) return;
        GameContext& S = GameCtx(*t);
        if (t->_ABdone) {
            t->SetAnim("atak3", false);
        } else {
            int chance = brain._distToNearestEnemy > 50 ? 65 : 75;
            // 101 lies above a draw out of a hundred, so on difficulty 0, or after a walk that
            // ended by itself, the blow is "atak1".
            if (t->_walkedBeforeStrike || S.Game.Difficulty == 0) chance = 101;
            const ThorMlot* h = t->Hammer();
            // Above a third of its health the hammer rules out "atak2": with a maximum of 300 the
            // limit is 99. Without a recorded maximum, any health above zero counts as strong.
            const bool strong = h && h->Health > 0.33 * h->_HealthMax.value_or(h->Health);
            t->SetAnim(Draw100(S.Rng) < chance || strong ? "atak1" : "atak2", false);
        }
        done = true;
        return;
    }
    if (!Animating(*t)) {
        active = false;
        if (t->eeffxx != NoEntity) {
            GameCtx(*t).E.entity->Release(t->eeffxx);
            // Forgetting the handle keeps a later strike from releasing the same entity twice.
            t->eeffxx = NoEntity;
        }
    }
}

void StrikeThorGoal::OnRelease(CAiBrain& brain) {
    active = false;
    // The forced choice holds for one strike only.
    if (Thor* t = ThorOf(brain)) t->_walkedBeforeStrike = false;
}

// ---- walkAndStrikeThor ----

void WalkAndStrikeThorGoal::DeclareFields(FieldList<WalkAndStrikeThorGoal>& f) {
    f.Add("_lastHitByEnemyTime", &WalkAndStrikeThorGoal::_lastHitByEnemyTime)
        .Add("delayBetweenReactionsOnHit", &WalkAndStrikeThorGoal::delayBetweenReactionsOnHit)
        .Add("distanceToPlayerStd", &WalkAndStrikeThorGoal::distanceToPlayerStd)
        .Add("mode", &WalkAndStrikeThorGoal::mode);
}

// Not a pure query: it consumes the record of the last hit, even while active, so one hit is
// judged once. A hit that passes the chance and comes after the delay returns 0.4 and draws a new
// delay, 2 to 4 with `delayBeetweenAttack` at 2. One that comes too early shortens the delay by
// 0.4, down to 1, so steady fire provokes him sooner.
double WalkAndStrikeThorGoal::Evaluate(CAiBrain& brain) {
    Thor* t = ThorOf(brain);
    if (t && brain._lastHitByEnemyPosAtHit) {
        brain._lastHitByEnemy = {};
        brain._lastHitByEnemyPosAtHit.reset();
        GameContext& S = GameCtx(*t);
        if (!active && Chances(S.Rng, Walking(*t) ? 30 : 40)) {
            const double now = brain._currentTime;
            if (_lastHitByEnemyTime + delayBetweenReactionsOnHit < now) {
                _lastHitByEnemyTime = now;
                delayBetweenReactionsOnHit = DrawWhole(S.Rng, static_cast<int>(t->delayBeetweenAttack),
                                                       static_cast<int>(2 * t->delayBeetweenAttack));
                return 0.4;
            }
            delayBetweenReactionsOnHit = std::max(1.0, delayBetweenReactionsOnHit - 0.4);
        }
    }
    return active || brain._submode == "walkToPlayerAndStrike" ? 0.4 : 0;
}

void WalkAndStrikeThorGoal::OnInit(CAiBrain& brain) {
    brain._submode.reset();
    Thor* t = ThorOf(brain);
    if (!t) return;
    // The fists reach a fixed 18; the hammer's reach comes from the data.
    distanceToPlayerStd = t->_ABdone ? 18 : t->hammer.hitPosDisplace;
    t->Stop();
    mode = 0;
    active = true;
    t->RotateToVectorWithAnim(PlayerGround(*t));
}

// Mode 0 waits for the turn, mode 1 follows the walk. The walk aims at where the player stood when
// it began.
void WalkAndStrikeThorGoal::OnUpdate(CAiBrain& brain) {
    Thor* t = ThorOf(brain);
    if (!t || !active) return;
    const Vec3 pg = PlayerGround(*t);
    const double d = brain._distToNearestEnemy;
    if (mode == 0) {
        if (Turning(*t)) return;
        if (d > distanceToPlayerStd) {
            t->WalkTo(pg.x, pg.y, pg.z, false);
            mode = 1;
        } else {
            active = false;
            t->WalkTo(pg.x, pg.y, pg.z, false);
        }
        return;
    }
    if (Walking(*t)) {
        // Within 3 units of the reach he stops and strikes: for 18, between 15 and 21.
        if (std::abs(d - distanceToPlayerStd) < 3) {
            t->Stop();
            brain._submode = "strike";
            active = false;
        }
        return;
    }
    // The walk ended short of the reach: he either aims and walks again or strikes from where he
    // stands.
    if (Chances(GameCtx(*t).Rng, 74)) {
        t->RotateToVectorWithAnim(pg);
        mode = 0;
        return;
    }
    t->Stop();
    t->_walkedBeforeStrike = true;
    brain._submode = "strike";
    active = false;
}

void WalkAndStrikeThorGoal::OnRelease(CAiBrain&) {
    active = false;
}

// ---- dropHammer ----

void DropHammerGoal::DeclareFields(FieldList<DropHammerGoal>& f) {
    f.Add("mode", &DropHammerGoal::mode);
}

// `_weaponE` is emptied in OnInit, so the drop cannot start a second time, and `active` holds the
// bid until it ends.
double DropHammerGoal::Evaluate(CAiBrain& brain) {
    if (active) return 0.9;
    const Thor* t = ThorOf(brain);
    return t && !t->_ABdone && t->_weaponE.get() && t->_weaponDied.value_or(false) ? 0.9 : 0;
}

void DropHammerGoal::OnInit(CAiBrain& brain) {
    brain._submode.reset();
    Thor* t = ThorOf(brain);
    if (!t) return;
    GameContext& S = GameCtx(*t);
    // The bar changes from the hammer's health to his own, with his present health as the full
    // mark.
    SetBossBar(S.Game, t->Health, t->Health);
    if (CObject* h = t->_weaponE.get(); h && h->_Entity != NoEntity) {
        const int joint = S.E.mdl->GetJointIndex(h->_Entity, "mlot");
        // Six bursts along the hammer, at 0, 5.6, 11.2, 16.8, 22.4 and 28 on the joint's x axis.
        // They need its entity, so they come before ToKill.
        for (int i = 0; i <= 5; ++i)
            S.AddPFX("hammerExplosion", 4.0, S.E.mdl->TransformPointByJoint(h->_Entity, joint, {i / 5.0 * 28, 0, 0}));
        if (const Value& list = t->lightWhenDestroy; list.IsTable()) {
            (void)S.E.mdl->TransformPointByJoint(h->_Entity, joint, {14, 0, 0});
            AddAction(S, list);
        }
        S.GObjects.ToKill(h);
    }
    t->_weaponE.reset();
    // The hammerless set replaces the old, in a copy of the data of this Thor alone.
    auto sub = std::make_shared<ActorSubClass>(*t->s_SubClass);
    sub->Ambients = {"idle1_nohammer"};
    sub->rotate45L = "rot45Lnh";
    sub->rotate45R = "rot45Pnh";
    sub->rotate90L = "rot90Lnh";
    sub->rotate90R = "rot90Pnh";
    t->s_SubClass = std::move(sub);
    t->_forceWalkAnim = "walk_nohammer";
    t->Stop();
    t->SetAnim("idle2_nohammer", false);
    if (t->_Entity != NoEntity) S.E.entity->UnregisterAllChildren(t->_Entity);
    active = true;
    mode = 0;
}

void DropHammerGoal::OnUpdate(CAiBrain& brain) {
    Thor* t = ThorOf(brain);
    if (!t || !active) return;
    if (mode == 0) {
        // Goes on when the animation has ended or another has replaced it, so an interruption
        // cannot hold him here.
        if (!Animating(*t) || t->Animation != "idle2_nohammer") {
            t->RotateToVectorWithAnim(PlayerGround(*t));
            mode = 1;
        }
        return;
    }
    if (!Turning(*t)) {
        // Set only after the turn to the player, so the fist phase begins when he faces him.
        t->_ABdone = true;
        active = false;
    }
}

// ---- idleAnimThor ----

void IdleAnimThorGoal::DeclareFields(FieldList<IdleAnimThorGoal>& f) {
    f.Add("done", &IdleAnimThorGoal::done);
}

double IdleAnimThorGoal::Evaluate(CAiBrain& brain) {
    return active || brain._submode == "idleAnim" ? 0.3 : 0;
}

void IdleAnimThorGoal::OnInit(CAiBrain& brain) {
    brain._submode.reset();
    done = false;
    active = true;
    Thor* t = ThorOf(brain);
    if (!t) return;
    t->Stop();
    t->RotateToVectorWithAnim(PlayerGround(*t));
    ShiftAim(*t, DrawWhole(GameCtx(*t).Rng, -30, 30));
}

void IdleAnimThorGoal::OnUpdate(CAiBrain& brain) {
    Thor* t = ThorOf(brain);
    if (!t || !active) return;
    if (!done) {
        if (Turning(*t)) return;
        const auto& amb = t->s_SubClass->Ambients;
        // After the drop the list holds just the hammerless idle. If nothing starts, `done` is
        // still set and the next update ends the goal.
        if (!amb.empty() && t->SetAnim(amb[PickIndex(GameCtx(*t).Rng, amb.size())], false)) t->_state = "ANIMATING";
        done = true;
        return;
    }
    if (!Animating(*t)) active = false;
}

void IdleAnimThorGoal::OnRelease(CAiBrain&) {
    active = false;
}

}  // namespace grim
