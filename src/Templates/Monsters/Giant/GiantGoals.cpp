// The Giant's goals: the idle wander with its submode draw, the ambient animations, the approach
// with the hit reaction, the zombie-raising blow, the hand sweep, the stakes, the chain break and
// the tornado. Distances are on the ground plane unless said otherwise.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/Giant/Giant.h"

namespace grim {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// The goal's Giant; nothing for a brain of another actor or outside a game.
Giant* GiantOf(CAiBrain& brain) {
    // The cast gives null for a missing actor or one that is no Giant. Checking the context here
    // is what lets the goals call GameCtx on the result without testing again.
    auto* g = dynamic_cast<Giant*>(brain.Objactor());
    return g && g->HasContext() ? g : nullptr;
}

// The submode works as a one-slot message between goals. One goal writes a name, the goal of that
// name sees it in Evaluate, and clearing the slot marks the request as taken.
bool Requested(const CAiBrain& brain, std::string_view submode) {
    return brain._submode && *brain._submode == submode;
}

// With no player this is the Giant's own ground point, so turning or walking to the result stays
// defined.
Vec3 PlayerGround(const Giant& g) {
    const CPlayer* p = g.PlayerOf();
    return p ? Vec3{p->_groundx, p->_groundy, p->_groundz} : Vec3{g._groundx, g._groundy, g._groundz};
}

// Without a player the result is 0, so a "nearer than" test passes and a "farther than" test
// fails.
double PlayerFromCentre(const Giant& g) {
    const CPlayer* p = g.PlayerOf();
    return p ? Dist2D(p->_groundx, p->_groundz, 0, 0) : 0;
}

double FromCentre(const Giant& g) {
    return Dist2D(g._groundx, g._groundz, 0, 0);
}

// Whether a 1 m step along the facing takes the Giant farther from the centre.
bool FacingOut(const Giant& g) {
    // Angle 0 faces +z, hence sine for x and cosine for z. At x = 100, z = 0, an angle of +90
    // degrees gives 101 > 100 and is outward; -90 degrees gives 99 and is not.
    return Dist2D(g._groundx + std::sin(g.angle), g._groundz + std::cos(g.angle), 0, 0) > FromCentre(g);
}

Random& Rng(Giant& g) {
    return GameCtx(g).Rng;
}

void WalkToPoint(Giant& g, Vec3 p, std::optional<double> maxDist = {}) {
    g.WalkTo(p.x, p.y, p.z, false, maxDist);
}

}  // namespace

// ---- idleGiant ----

void IdleGiantGoal::DeclareFields(FieldList<IdleGiantGoal>& f) {
    f.Add("lastAmbient", &IdleGiantGoal::lastAmbient)
        .Add("GuardStill", &IdleGiantGoal::GuardStill)
        .Add("timeChangeStillToFalse", &IdleGiantGoal::timeChangeStillToFalse)
        .Add("walked", &IdleGiantGoal::walked)
        .Add("_walkAfterRot", &IdleGiantGoal::_walkAfterRot);
}

void IdleGiantGoal::OnInit(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    GuardStill = g && g->tun.GuardStill;
    timeChangeStillToFalse.reset();
    walked = false;
    _walkAfterRot = false;
}

void IdleGiantGoal::OnUpdate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return;
    const double now = brain._currentTime;
    // The ambient draw comes at most once a second and not during a turn. The time is stored
    // before the draw, so a draw that yields nothing also waits a second.
    if (lastAmbient + 1.0 < now && !g->Turning()) {
        lastAmbient = now;
        if (auto i = DrawFirstBelow(g->_actions, Rng(*g))) {
            const std::string& drawn = g->_actions[*i].name;
            // The drawn name becomes the request that another goal's Evaluate picks up. An
            // idleAnim drawn during a walk is dropped, yet the update still ends here.
            if (!(drawn == "idleAnim" && g->Walking())) brain._submode = drawn;
            return;
        }
    }
    // While a standing animation plays no new walk may start. A running pause is cancelled as
    // well, so the Giant is free to walk once the animation ends.
    if (!g->Walking() && g->_state == "ANIMATING") {
        if (timeChangeStillToFalse) {
            timeChangeStillToFalse.reset();
            GuardStill = false;
        }
        return;
    }
    // The pause counts updates that get this far, not seconds. A draw of 3 runs 2, 1, 0, -1 and
    // lets go on the fourth.
    if (timeChangeStillToFalse) {
        *timeChangeStillToFalse -= 1;
        if (*timeChangeStillToFalse < 0) {
            timeChangeStillToFalse.reset();
            GuardStill = false;
        }
    }
    const double d = g->DistToPlayer();
    // A player closer than 17 ends the standing still, including one set by the tuning, which has
    // no countdown of its own.
    if (!g->Walking() && d < 17) {
        timeChangeStillToFalse.reset();
        GuardStill = false;
    }
    if (GuardStill || g->Walking() || g->Turning()) return;
    const double walkStep = g->AiParams ? g->AiParams->walkStep.value_or(0) : 0;
    // The negated comparison also rejects a NaN, and a missing walkStep counts as 0. In these
    // cases the Giant does not wander.
    if (!(walkStep > 0) || !std::isfinite(walkStep)) return;
    if (!brain._walkStepLocal || !std::isfinite(*brain._walkStepLocal)) brain._walkStepLocal = walkStep;
    double& step = *brain._walkStepLocal;
    // After a recent block the next walks get shorter, down to 40% of walkStep. With a walkStep of
    // 10 the step goes 10, 6.5, 4.225, then stays at 4.
    if (g->_lastCantMoveTime + 2.0 / 30 > now) {
        step = std::max(step * 0.65, 0.4 * walkStep);
        return;
    }
    if (_walkAfterRot) {
        _walkAfterRot = false;
        WalkToPoint(*g, g->RandomArenaPoint(30));
    }
    Random& rng = Rng(*g);
    // The chance is drawn before walked is looked at, so the random sequence advances even when no
    // walk came before. A pause needs a walk since the last pause or since OnInit.
    if (g->tun.stopAfterWalking && FRand(rng, 0, 1) <= *g->tun.stopAfterWalking && walked) {
        timeChangeStillToFalse = DrawWhole(rng, g->tun.stopAfterWalkingTime[0], g->tun.stopAfterWalkingTime[1]);
        GuardStill = true;
        walked = false;
        return;
    }
    // The step shortened by blocks recovers by 10% for each new walk, 4 to 4.4 to 4.84, and is
    // capped at walkStep.
    step = std::min(step * 1.1, walkStep);
    // A close player makes the walk long, 50 to 70, which carries the Giant away. Otherwise it is
    // 1.2 to 2 steps, so 12 to 20 for a step of 10.
    const double length = d < 17 ? FRand(rng, 50, 70) : FRand(rng, 1.2, 2) * step;
    // The heading strays at most 0.1 radian, about 6 degrees, from the last wanted angle, so
    // successive walks bend gently.
    const double heading = g->_angleDest + FRand(rng, -0.1, 0.1);
    const Vec3 target{g->_groundx + length * std::sin(heading), g->_groundy, g->_groundz + length * std::cos(heading)};
    // Targets outside a circle of radius 100 around the origin are replaced by a point from
    // RandomArenaPoint.
    if (Dist2D(target.x, target.z, 0, 0) < 100) {
        WalkToPoint(*g, target);
    } else {
        // This is the bearing of the origin in the same convention as the facing: from x = 100, z
        // = 0 it is -90 degrees. If the facing is off by more than 45 degrees, the Giant turns
        // first and walks later.
        const double toCentre = std::atan2(-g->_groundx, -g->_groundz);
        const double alpha = AngDist(g->angle, toCentre) / kDeg;
        if (std::abs(alpha) > 45) {
            g->RotateToVectorWithAnim(g->RandomArenaPoint(30));
            // The flag is read by the first update that gets past the turning and walking checks
            // above, which means after the turn has ended.
            _walkAfterRot = true;
        } else {
            WalkToPoint(*g, g->RandomArenaPoint(30));
        }
    }
    walked = true;
}

// ---- idleAnim ----

void IdleAnimGoal::DeclareFields(FieldList<IdleAnimGoal>& f) {
    f.Add("done", &IdleAnimGoal::done).Add("animName", &IdleAnimGoal::animName);
}

double IdleAnimGoal::Evaluate(CAiBrain& brain) {
    // The request starts the goal and active keeps it going, since OnInit clears the request.
    return active || Requested(brain, "idleAnim") ? 0.3 : 0;
}

void IdleAnimGoal::OnInit(CAiBrain& brain) {
    brain._submode.reset();
    done = false;
    active = true;
    if (Giant* g = GiantOf(brain)) {
        g->Stop();
        // OnUpdate waits for this turn to end before it picks an animation.
        g->RotateToVectorWithAnim(PlayerGround(*g));
    }
}

void IdleAnimGoal::OnUpdate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return;
    if (!g->Turning() && !done) {
        const std::vector<std::string>& ambients = g->s_SubClass->Ambients;
        animName.clear();
        if (ambients.size() >= 2) {
            // The first ambient is left out when there are others. With three of them the pick is
            // from two, and the added 1 maps it to index 1 or 2.
            animName = ambients[1 + PickIndex(Rng(*g), ambients.size() - 1)];
        } else if (ambients.size() == 1) {
            animName = ambients[0];  // the only ambient there is
        }
        // IdleGiantGoal looks for this state and starts no walk while it holds, so it is set only
        // if the animation was accepted.
        if (!animName.empty() && g->SetAnim(animName, false)) g->_state = "ANIMATING";
        done = true;
    }
    if (done && !g->Plays(animName)) active = false;
}

// ---- walkAndStrike ----

void WalkAndStrikeGoal::DeclareFields(FieldList<WalkAndStrikeGoal>& f) {
    f.Add("distanceToPlayerStd", &WalkAndStrikeGoal::distanceToPlayerStd)
        .Add("_lastHitByEnemyTime", &WalkAndStrikeGoal::_lastHitByEnemyTime)
        .Add("delayBetweenReactionsOnHit", &WalkAndStrikeGoal::delayBetweenReactionsOnHit)
        .Add("hit", &WalkAndStrikeGoal::hit);
}

// This is more than a query: it consumes the stored hit, draws random numbers and moves the
// reaction timers. An extra call would change the behaviour.
double WalkAndStrikeGoal::Evaluate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return 0;
    if (brain._lastHitByEnemyPosAtHit) {
        // Each hit is seen once, whether it leads to a reaction or not.
        brain._lastHitByEnemyPosAtHit.reset();
        brain._lastHitByEnemy.reset();
        if (!active && Chances(Rng(*g), 69)) {
            const double now = brain._currentTime;
            if (_lastHitByEnemyTime + delayBetweenReactionsOnHit < now && PlayerFromCentre(*g) < 130) {
                // With the player this near there is no reaction. Moving the stored time on by a
                // second puts off the next one, and the 0 returned also passes over a waiting
                // request for this update.
                if (g->DistToPlayer() < 65) {
                    _lastHitByEnemyTime += 1.0;
                    return 0;
                }
                _lastHitByEnemyTime = now;
                const int d = g->tun.delayBeetweenAttack;
                // The next reaction waits a whole number between d and 2d, so 4 to 8 for a tuned
                // 4.
                delayBetweenReactionsOnHit = DrawWhole(Rng(*g), d, 2 * d);
                // No submode is written for a reaction. That is how OnInit tells it from a
                // requested approach.
                return 0.25;
            }
            // A hit that came too early, or with the player too far out, shortens the wait by 0.4,
            // say from 6 to 5.6, but not below 1.
            delayBetweenReactionsOnHit = std::max(delayBetweenReactionsOnHit - 0.4, 1.0);
        }
    }
    return active || Requested(brain, "walkToPlayerAndStrike") ? 0.25 : 0;
}

// The goal may hand over at once by writing another submode and returning before active is set.
// Otherwise it picks the starting mode: 0 approaches the player, 3 walks straight ahead to change
// the distance.
void WalkAndStrikeGoal::OnInit(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return;
    distanceToPlayerStd = 72;
    const double std_ = distanceToPlayerStd;
    const double r = PlayerFromCentre(*g);
    const double d = g->DistToPlayer();
    Random& rng = Rng(*g);
    hit = false;
    if (!Requested(brain, "walkToPlayerAndStrike")) {
        // For 72 this band runs from 61.2 to 82.8. A Giant that was hit with the player inside it
        // attacks without an approach.
        if (d > 0.85 * std_ && d < 1.15 * std_) {
            g->RotateToVectorWithAnim(PlayerGround(*g));
            brain._submode = Chances(rng, 49) ? "spawn" : "strike";
            return;
        }
        if (d > 110 && Chances(rng, 49)) {
            brain._submode = "spikes";
            return;
        }
        hit = true;
    }
    if (g->Walking()) {
        g->Stop();
        // A Giant stopped in mid-walk turns only if the player is more than 50 off its facing; a
        // standing one turns in either case.
        if (g->GetAngleDistToPlayer() > 50) g->RotateToVectorWithAnim(PlayerGround(*g));
    } else {
        g->RotateToVectorWithAnim(PlayerGround(*g));
    }
    brain._submode.reset();
    mode = 0;
    if (d <= 1.1 * std_) {
        // At 79.2 or nearer, a player far from the centre is answered with stakes, provided this
        // is a hit reaction or the Giant stands nearer the centre than the player.
        if (r > 120 && (hit || FromCentre(*g) < r)) {
            brain._submode = "spikes";
            return;
        }
        if (Chances(rng, 49)) {
            brain._submode = Chances(rng, 39) ? "spikes" : "spawn";
            return;
        }
        mode = 3;
    }
    active = true;
}

// Mode 0 waits for the turn, 1 watches the walk to the player and 2 the pause after it. Mode 3
// waits for the turn before the walk ahead, and 4 waits for that walk to end. The tests run in
// order, so one update can pass through several modes.
void WalkAndStrikeGoal::OnUpdate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return;
    const double std_ = distanceToPlayerStd;
    auto striking = [&] {
        const double d = g->DistToPlayer();
        return d > 0.85 * std_ && d < 1.15 * std_;
    };
    if (mode == 0 && !g->Turning()) {
        // The walk's limit is 15 less than the distance: with the player 90 away, 75.
        WalkToPoint(*g, PlayerGround(*g), g->DistToPlayer() - 15);
        mode = 1;
    }
    if (mode == 1) {
        if (g->Walking()) {
            if (striking()) {
                // The band is tested during the walk so that the Giant stops at the reach of the
                // sweep instead of going on to the end.
                g->FullStop();
                brain._submode = "strike";
                active = false;
            } else if (FromCentre(*g) > 100 && FacingOut(*g)) {
                g->Stop();
                g->RotateToVectorWithAnim(g->RandomArenaPoint(40, 0.0));
                active = false;
            }
        } else {
            g->SetAnim("idle2", false);
            mode = 2;
        }
    }
    if (mode == 2 && !g->Plays("idle2")) {
        if (striking()) {
            brain._submode = "strike";
        } else if (g->DistToPlayer() > 100 && Chances(Rng(*g), 59)) {
            brain._submode = "spikes";
        }
        active = false;
    }
    if (mode == 3 && !g->Turning()) {
        const double len = GameCtx(*g).FRand(50, 70);
        const Vec3 target{g->_groundx + len * std::sin(g->angle), g->_groundy, g->_groundz + len * std::cos(g->angle)};
        WalkToPoint(*g, Dist2D(target.x, target.z, 0, 0) < 100 ? target : g->RandomArenaPoint(30));
        mode = 4;
    }
    if (mode == 4 && !g->Walking()) active = false;
    // Refreshing the time on each update makes the delay between reactions run from the end of
    // this goal, not from the hit that began it.
    _lastHitByEnemyTime = brain._currentTime;
}

// ---- spawn ----

void GiantSpawnGoal::DeclareFields(FieldList<GiantSpawnGoal>& f) {
    f.Add("distanceToPlayerStd", &GiantSpawnGoal::distanceToPlayerStd);
}

double GiantSpawnGoal::Evaluate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return 0;
    if (active) return 0.3;
    // A request waits here until the turn begun by the asking goal is over. Once the chain is
    // broken no new one is accepted, though a running goal goes on.
    return Requested(brain, "spawn") && !g->_ABdone.value_or(false) && !g->Turning() ? 0.3 : 0;
}

void GiantSpawnGoal::OnInit(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    brain._submode.reset();
    active = true;
    mode = -1;
    distanceToPlayerStd = 46;
    if (!g) return;
    // References from an earlier run are dropped, so OnRelease acts on the objects listed since
    // this point.
    g->_spawns.clear();
    // With 46 the limit is 50.6. Farther away the goal starts in mode -1, which turns and then
    // walks; nearer it skips the approach.
    if (g->DistToPlayer() > 1.1 * distanceToPlayerStd) {
        if (!g->Walking()) {
            g->RotateToVectorWithAnim(PlayerGround(*g));
        } else {
            g->Stop();
            if (g->GetAngleDistToPlayer() > 50) g->RotateToVectorWithAnim(PlayerGround(*g));
        }
    } else {
        g->Stop();
        mode = 0;
    }
}

void GiantSpawnGoal::OnUpdate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return;
    const double std_ = distanceToPlayerStd;
    if (mode == -1 && !g->Turning() && !g->Walking()) {
        mode = 0;
        const double d = g->DistToPlayer();
        // The walk is limited to the distance less 27.6, so 72.4 for a player 100 away. Mode 0 may
        // stop it sooner.
        if (d > 1.1 * std_) WalkToPoint(*g, PlayerGround(*g), d - 0.6 * std_);
    }
    if (mode == 0) {
        if (g->Walking()) {
            const double d = g->DistToPlayer();
            if (FromCentre(*g) > 100 && FacingOut(*g)) g->FullStop();
            if (d > 0.85 * std_ && d < 1.15 * std_) g->FullStop();
        }
        // The player may have moved during the walk, so the Giant turns once more. Mode 1 holds
        // the blow until that turn is done.
        if (!g->Walking() && !g->Turning()) {
            g->RotateToVectorWithAnim(PlayerGround(*g));
            mode = 1;
        }
    }
    if (mode == 1 && !g->Turning()) {
        mode = 2;
        g->SetAnim("atak1", false);
    }
    if (mode == 2 && !g->Plays("atak1")) active = false;
}

void GiantSpawnGoal::OnRelease(CAiBrain& brain) {
    active = false;
    Giant* g = GiantOf(brain);
    if (!g) return;
    // This runs on release and not at the end of the animation, so an interrupted goal also
    // removes what is still listed.
    for (const Ref<CObject>& r : g->_spawns) {
        if (CObject* o = r.get()) GameCtx(*g).GObjects.ToKill(o);
    }
    g->_spawns.clear();
}

// ---- strike ----

void GiantStrikeGoal::DeclareFields(FieldList<GiantStrikeGoal>& f) {
    f.Add("lastTimeDamage", &GiantStrikeGoal::lastTimeDamage)
        .Add("oldPos1", &GiantStrikeGoal::oldPos1)
        .Add("oldPos2", &GiantStrikeGoal::oldPos2);
}

double GiantStrikeGoal::Evaluate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return 0;
    if (active) return 0.3;
    // Unlike the spawn goal this one accepts a request during a turn; mode 0 of OnUpdate then
    // waits for the turn to finish.
    return Requested(brain, "strike") && !g->_ABdone.value_or(false) ? 0.3 : 0;
}

void GiantStrikeGoal::OnInit(CAiBrain& brain) {
    active = true;
    brain._submode.reset();
    oldPos1 = oldPos2 = Vec3{};
    mode = 0;
    Giant* g = GiantOf(brain);
    if (!g) return;
    g->Stop();
    if (!g->Turning()) g->RotateToVectorWithAnim(PlayerGround(*g));
    // Without a turning animation the Giant sweeps while it turns the extra 30 degrees.
    g->_angleDest = std::fmod(g->_angleDest + 30 * kDeg, 2 * kPi);
}

void GiantStrikeGoal::OnUpdate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return;
    if (mode == 0) {
        if (!g->Turning()) {
            g->SetAnim("atak2", false);
            mode = 1;
        }
        return;
    }
    if (mode != 1) return;
    if (!g->Plays("atak2")) {
        active = false;
        return;
    }
    GameContext& S = GameCtx(*g);
    const int j1 = S.E.mdl->GetJointIndex(g->_Entity, "d_l_3_3");
    const int j2 = S.E.mdl->GetJointIndex(g->_Entity, "d_l_1_3");
    // Without both joints there is no contact test, but the check above still ends the goal with
    // the animation.
    if (j1 < 0 || j2 < 0) return;
    const Vec3 p1 = S.E.mdl->GetJointPos(g->_Entity, j1), p2 = S.E.mdl->GetJointPos(g->_Entity, j2);
    // Old minus new points against the hand's motion, which the minus signs in the final velocity
    // undo. A hand going from x = 1 to x = 3 gives -2, and -force * -2 / 2 is +force.
    const Vec3 d1 = Sub(oldPos1, p1), d2 = Sub(oldPos2, p2);
    // The positions are stored before the range and time checks can return, so the next difference
    // spans one update and not the whole wait.
    oldPos1 = p1;
    oldPos2 = p2;
    CPlayer* p = S.Player.get();
    if (!p || !g->tun.handRange) return;
    const Vec3 eye{p->_groundx, p->_groundy + 1.7, p->_groundz};
    const double e1 = Length(Sub(p1, eye)), e2 = Length(Sub(p2, eye));
    // Either hand may hit. The 0.6 second gap keeps one sweep from hurting the player on each
    // update that a hand stays in range.
    if (!(e1 < *g->tun.handRange || e2 < *g->tun.handRange) || !(lastTimeDamage + 0.6 < brain._currentTime)) return;
    lastTimeDamage = brain._currentTime;
    g->HurtPlayer(g->tun.damageHandHit.value_or(0));
    S.E.sound->Play2D("actor/giant/giant_hand-hit", 100, true);
    p = S.Player.get();  // the blow may have ended the player
    if (!p || p->_Entity == NoEntity) return;
    // The first joint gives the direction if it is within 5 of the eye point, otherwise the second
    // does. This limit is separate from handRange.
    const Vec3 d = e1 < 5 ? d1 : d2;
    const double len = std::hypot(d.x, d.z);
    // A hand that did not move gives no direction to throw the player in.
    if (!(len > 0) || !std::isfinite(len)) return;
    const double force = g->tun.strikeForceXZ.value_or(0);
    S.E.impact->PO_SetPlayerFlying(p->_Entity, 0.5);
    // Dividing by the length leaves only the hand's direction, so the throw is equally strong for
    // a slow and a fast hand.
    S.E.entity->SetVelocity(p->_Entity, {-force * d.x / len, g->tun.strikeForceY.value_or(0), -force * d.z / len});
}

// ---- spikes ----

double GiantSpikesGoal::Evaluate(CAiBrain& brain) {
    // The chain break is not checked here, so the stakes can still be requested after it, unlike
    // the spawn and the strike.
    return active || Requested(brain, "spikes") ? 0.3 : 0;
}

void GiantSpikesGoal::OnInit(CAiBrain& brain) {
    active = true;
    brain._submode.reset();
    mode = 0;
    Giant* g = GiantOf(brain);
    if (!g) return;
    g->Stop();
    // A player within 17 of the centre causes no turn.
    if (PlayerFromCentre(*g) > 17) g->RotateToVectorWithAnim(PlayerGround(*g));
}

void GiantSpikesGoal::OnUpdate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return;
    if (mode == 0 && !g->Turning()) {
        mode = 1;
        g->SetAnim("kolce", false);
    }
    if (mode == 1 && !g->Plays("kolce")) active = false;
}

// ---- abreak ----

double ChainBreakGoal::Evaluate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return 0;
    // With a maximum of 1000 and ABHp of 0.5, the break is due below 500 health. It also waits
    // until no submode is pending and no turn is running. Once started, the goal returns 0.5
    // instead.
    if (g->ABHp && g->_HealthMax && *g->_HealthMax * *g->ABHp > g->Health && !g->_ABdone.value_or(false) &&
        !brain._submode && !g->Turning())
        return 0.2;
    return active ? 0.5 : 0;
}

void ChainBreakGoal::OnInit(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    brain._submode.reset();
    active = true;
    if (!g) return;
    // Set at the start, this keeps the break from coming due again and already shuts out new spawn
    // and strike requests.
    g->_ABdone = true;
    g->Stop();
    g->SetAnim("zrywa_lancuch", false);
}

void ChainBreakGoal::OnUpdate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (g && !g->Plays("zrywa_lancuch")) active = false;
}

void ChainBreakGoal::OnRelease(CAiBrain& brain) {
    active = false;
    Giant* g = GiantOf(brain);
    if (!g) return;
    // IdleGiantGoal draws from _actions, so this swap changes which submodes it can request from
    // now on.
    g->_actions = g->tun.actionsAB;
    g->EnterTornadoPhase(brain);
}

// ---- sucking ----

void SuckingGoal::DeclareFields(FieldList<SuckingGoal>& f) {
    f.Add("meteorCount", &SuckingGoal::meteorCount).Add("delay", &SuckingGoal::delay);
}

double SuckingGoal::Evaluate(CAiBrain& brain) {
    return active || Requested(brain, "sucking") ? 0.3 : 0;
}

void SuckingGoal::OnInit(CAiBrain& brain) {
    mode = -2;
    meteorCount = 0;
    delay.reset();
    Giant* g = GiantOf(brain);
    if (!g) return;
    GameContext& S = GameCtx(*g);
    if (g->s_SubClass->rotateHeadAngle.value_or(0) > 0) {
        // Head tracking would act against the body animation, so it is switched off and its angles
        // are zeroed. OnRelease lifts the block.
        g->_disableRotateHead = true;
        g->_angleAttackX = g->_angleAttackY = 0;
        if (g->_Entity != NoEntity) S.E.mdl->SetHeadTrackRot(g->_Entity, {0, 0, 0});
    }
    g->Stop();
    g->RotateToVectorWithAnim(PlayerGround(*g));
    // A turning animation that started plays instead.
    if (!g->_rotatingWithAnim.value_or(false)) g->SetAnim("dmucha", false);
    g->_shakeCam.reset();
}

void SuckingGoal::OnUpdate(CAiBrain& brain) {
    Giant* g = GiantOf(brain);
    if (!g) return;
    GameContext& S = GameCtx(*g);
    if (mode == -2 && !g->Turning()) mode = -1;
    if (mode == -1 && !g->Plays("dmucha")) {
        g->SetAnim("zasysa", false);
        if (g->_soundSampleTornado == NoSound) {
            g->_soundSampleTornado = S.E.sound2d->Create("actor/giant/tornado");
            S.E.sound2d->DisableRandomize(g->_soundSampleTornado);
            S.E.sound2d->Play(g->_soundSampleTornado);
        }
        // From here active holds the goal in place of the request, so the two lines belong
        // together.
        active = true;
        brain._submode.reset();
        mode = 0;
        g->ShowTornado(true);
        g->BindTornadoEffects();
    }
    if (mode == 0) {
        // The end of the suction undoes its effects in one go: particles, tornado, sound and
        // camera displacement. The sound handle is reset so that a later run creates a new sound.
        if (!g->Plays("zasysa")) {
            mode = 1;
            g->_shakeCam.reset();
            if (g->_Entity != NoEntity) S.E.entity->KillAllChildren(g->_Entity, ETypes::ParticleFX);
            g->ShowTornado(false);
            if (g->_soundSampleTornado != NoSound) {
                S.E.sound2d->SetVolume(g->_soundSampleTornado, 0, 1.0);
                S.E.sound2d->Forget(g->_soundSampleTornado);
                g->_soundSampleTornado = NoSound;
            }
            S.E.cam->SetPositionDisplacement({});
            S.E.cam->SetRotationDisplacement({});
            g->SetAnim("dmucha_up", false);
            g->RotateToVector(PlayerGround(*g));
        } else {
            g->TornadoUpdate();
            if (Chances(S.Rng, 8)) g->RotateToVector(PlayerGround(*g));
        }
    }
    if (mode == 1) {
        if (!g->Plays("dmucha_up")) {
            mode = 2;
            g->SetAnim("idle1", true);
            delay = S.FRand(60, 70);
        } else if (g->throwFreq) {
            const bool draw = FRand(S.Rng, 0, 1) < *g->throwFreq;
            // One draw is made per update, but a meteor needs the animation time to lie between
            // 1.4 and 2.2 and the count to be below 10.
            if (draw && g->_CurAnimTime > 1.4 && g->_CurAnimTime < 2.2 && meteorCount < 10) g->SpitMeteor(meteorCount);
        }
    }
    if (mode == 2) {
        if (delay) {
            *delay -= 1;
            if (*delay < 0) delay.reset();
        } else {
            active = false;
        }
    }
}

void SuckingGoal::OnRelease(CAiBrain& brain) {
    active = false;
    Giant* g = GiantOf(brain);
    if (!g) return;
    g->_disableRotateHead.reset();
    g->ResetTornadoLook();
}

}  // namespace grim
