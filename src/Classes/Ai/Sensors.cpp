// The brain's senses, once per logic step before the goals run: the falling test, the distance
// to the enemy, the confusion and infighting targets, the visibility refresh and the record of
// where and how the enemy was last seen.
#include <cmath>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

Vec3 GroundOf(const CActor& a) {
    return {a._groundx, a._groundy, a._groundz};
}

double Distance(Vec3 a, Vec3 b) {
    return Dist3D(a.x, a.y, a.z, b.x, b.y, b.z);
}

// How an enemy moves: the player keeps its own record; a monster taken as an enemy stands,
// facing where it looks.
struct Motion {
    Vec3 velocity;
    double speed = 0, orientation = 0;
};
Motion MotionOf(const CActor& enemy) {
    if (const auto* p = dynamic_cast<const CPlayer*>(&enemy))
        return {{p->_velocityx, p->_velocityy, p->_velocityz}, p->_velocity, p->_orientation};
    return {{}, 0, enemy.angle};
}

void KeepVelocity(CAiBrain& b, Vec3 v) {
    b._velocityx = v.x, b._velocityy = v.y, b._velocityz = v.z;
    b._velocity = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void ReadVelocity(CAiBrain& b, const CActor& actor, GameContext& S) {
    // An actor without an entity counts as standing still.
    KeepVelocity(b, actor._Entity != NoEntity ? S.E.entity->GetVelocity(actor._Entity) : Vec3{});
}

}  // namespace

// Uses the actor unchecked, so it may only be called while the brain has one; `Sense` calls it
// with its actor resolved. Setting the last-seen time to -100 ends the hunt goal's memory: at
// brain time 10 the difference is 110, far past its 3 seconds. The hook runs last and finds the
// actor stopped and the record already cleared.
void CAiBrain::LoseTarget() {
    CActor* actor = Objactor();
    actor->Stop();
    _enemyLastSeenTime = -100;
    if (auto hook = actor->ActorHooks().OnConfuseEnemyLost) hook(*actor);
}

void CAiBrain::PreUpdate() {
    CActor* actor = Objactor();
    if (!actor || !actor->HasContext()) return;
    GameContext& S = GameCtx(*actor);
    // The velocity read with the floor test holds for the falling test and the senses: nothing
    // in between moves the entity.
    bool velocityRead = false;
    // When the test is skipped, the floor fields and the falling count keep their last values and
    // only the senses run.
    if (!actor->_DontCheckFloors && S.E.body && actor->_Entity != NoEntity) {
        const BODY::PawnMotion motion = S.E.body->PO_GetPawnMotion(actor->_Entity, *S.E.entity);
        const BODY::FloorTest& floor = motion.floor;
        _onFloor = floor.onFloor;
        _floorNormalX = floor.normal.x, _floorNormalY = floor.normal.y, _floorNormalZ = floor.normal.z;
        if (!floor.onFloor) {
            // Stored before the test below, which reads `_velocityy` from the brain.
            KeepVelocity(*this, motion.velocity);
            velocityRead = true;
            if (_velocityy < -0.01) {
                // `timeToIdle` counts steps here, not seconds. From 6, six sinking steps bring it
                // to 0 with the senses still running; the seventh starts the falling animation. It
                // then rests at -1, so later steps of the same fall neither restart the animation
                // nor reach the senses.
                if (timeToIdle > 0) {
                    timeToIdle -= 1;
                } else {
                    if (timeToIdle == 0) {
                        actor->Stop();
                        const auto& falling = actor->s_SubClass->Falling;
                        if (!falling.empty()) {
                            const auto n = falling.size();
                            const auto pick = PickIndex(S.Rng, n);
                            actor->SetAnim(falling[pick], true);
                            // Remembered so that landing can tell this animation from one started
                            // by something else.
                            _animNameFalling = falling[pick];
                        } else {
                            actor->SetIdle();
                        }
                    }
                    timeToIdle = -1;
                    return;
                }
            } else {
                // Off the floor but not sinking, as in the rise of a jump, so the count starts
                // over.
                timeToIdle = 6;
            }
        } else {
            // Only the falling animation is ended on landing; if another one has replaced it, that
            // one plays on.
            if (_animNameFalling && actor->Animation == *_animNameFalling) {
                actor->SetIdle();
                _animNameFalling.reset();
                // The idle animation's start may have ended the actor: the senses find it anew.
                actor = nullptr;
            } else {
                KeepVelocity(*this, motion.velocity);
                velocityRead = true;
            }
            timeToIdle = 6;
        }
    }
    if (!actor) {
        // Looks the owner up again and reads the velocity itself, since this path has not stored
        // it.
        UpdateSensors();
        return;
    }
    Sense(actor, S, velocityRead);
}

void CAiBrain::UpdateSensors() {
    CActor* actor = Objactor();
    if (!actor || !actor->HasContext()) return;
    Sense(actor, GameCtx(*actor), false);
}

// Distances and target timers are kept up in every call, but the enemy is chosen and looked for
// only when the refresh draw succeeds or is forced. Until then `r_closestEnemy` and `_seeEnemy`
// keep the answer of the last refresh.
void CAiBrain::Sense(CActor* actor, GameContext& S, bool velocityRead) {
    if (!velocityRead) ReadVelocity(*this, *actor, S);
    const Vec3 me = GroundOf(*actor);
    // Without a local player (a dedicated server, between levels) there is no player to sense.
    CPlayer* player = S.Player.get();
    Vec3 enemyPoint;
    if (player) {
        enemyPoint = GroundOf(*player);
        _distToNearestEnemy = Distance(enemyPoint, me);
    }
    if (_confuseEnemyTimer) {
        if (CActor* c = _confuseEnemy.get(); !c || c->Health <= 0) {
            // A target that is gone is as dead as one at 0.
            _confuseEnemyTimer = -1;
            LoseTarget();
        }
        // Each call takes a thirtieth of a second, so a timer of 2 lasts about 60 calls. Running
        // out this way does not go through `LoseTarget`.
        _confuseEnemyTimer = *_confuseEnemyTimer - 1.0 / 30;
        if (*_confuseEnemyTimer < 0) {
            _confuseEnemy.reset();
            _confuseEnemyTimer.reset();
        }
    }
    const bool confusion = S.Game.ConfuseEnemies;
    if (confusion) {
        // Confusion of the whole game replaces a confusion of this one actor.
        _confuseEnemy.reset();
        _confuseEnemyTimer.reset();
        if (CActor* l = _lockedEnemy.get(); l && l->Health <= 0) {
            _lockedEnemy.reset();
            LoseTarget();
        }
    }
    // A locked target overrides the distance to the player measured above.
    if (CActor* l = _lockedEnemy.get()) _distToNearestEnemy = Distance(GroundOf(*l), me);

    const double updateSpeed = actor->AiParams ? actor->AiParams->updateSpeed : 0;
    const bool forced = _forceUpdateVisibility.value_or(false);
    // With an `updateSpeed` of 0.25 a draw below 25 refreshes. The draw stands first and is made
    // even when a refresh is forced, so swapping the two conditions would change the sequence of
    // random numbers.
    if (!(Draw100(S.Rng) < updateSpeed * 100) && !forced) return;
    _forceUpdateVisibility.reset();
    r_closestEnemy.reset();
    _seeEnemy.reset();
    CActor* candidate = static_cast<CActor*>(player);
    if ((confusion || _confuseEnemy) && !actor->disableFreeze) {
        if (CActor* c = _confuseEnemy.get()) {
            _lockedEnemy = Ref<CActor>(c);
        } else if (Below(S.Rng, 7)) {
            auto& pool = candidates_.value;
            pool.clear();
            S.GObjects.Actors([&](CObject& o) {
                auto& a = static_cast<CActor&>(o);
                if (&a != actor && a.Health > 0 && a._AIBrain && !a.NotCountable && a.AIenabled) pool.push_back(&a);
            });
            if (pool.empty()) {
                _lockedEnemy.reset();
            } else {
                const auto pick = PickIndex(S.Rng, pool.size());
                _lockedEnemy = Ref<CActor>(pool[pick]);
            }
        }
        if (CActor* l = _lockedEnemy.get()) {
            if (l->Health <= 0) {
                _lockedEnemy.reset();
                LoseTarget();
            } else {
                // The point still held the player's position; the sight test and the last-seen
                // record below need those of the locked target.
                enemyPoint = GroundOf(*l);
                _distToNearestEnemy = Distance(enemyPoint, me);
            }
        }
        // Without a lock the candidate is null and the refresh ends with no enemy; it does not
        // fall back to the player.
        candidate = _lockedEnemy.get();
    }
    // The last-seen record is left alone, so the hunt goal can still go to the old point until its
    // memory runs out.
    if (!candidate || candidate->Health <= 0) return;
    const ActorAiParams* ai = actor->AiParams.get();
    bool seen = false;
    if (ai && ai->seeThruWalls) {
        // Distance alone decides here; a target exactly at `viewDistance360` is not seen.
        seen = _distToNearestEnemy < ai->viewDistance360;
    } else if (S.E.body) {
        seen = S.E.body->SeesEntity(actor->_Entity, candidate->_Entity);
    }
    if (seen && S.Observer) S.Observer->BrainSighting(*actor);
    bool record = false;
    // Until the first sighting such an actor records the candidate's position even when unseen.
    // The hunt goal then finds a fresh last-seen time and bids 0.4, so the actor walks toward an
    // enemy it has not yet seen. The first sighting sets `_hunted`, and later refreshes take the
    // other branch.
    if (ai && ai->huntPlayer && !_hunted) {
        if (seen) {
            r_closestEnemy = Ref<CActor>(candidate);
            _hunted = true;
            _seeEnemy = true;
        }
        record = true;
    } else {
        if (seen) {
            _seeEnemy = true;
            r_closestEnemy = Ref<CActor>(candidate);
        }
        // `alwaysSee` keeps the record fresh but does not set `_seeEnemy`, which still needs a
        // real sighting.
        record = seen || (ai && ai->alwaysSee);
    }
    if (!record) return;
    const Motion m = MotionOf(*candidate);
    // Stamped with the brain's own clock, the one the goals compare it with.
    _enemyLastSeenTime = _currentTime;
    _enemyLastSeenPoint = enemyPoint;
    _enemyLastSeenOrientation = m.orientation;
    _enemyLastSeenVelocity = m.velocity;
    _enemyLastSeenVelocitySpeed = m.speed;
}

}  // namespace grim
