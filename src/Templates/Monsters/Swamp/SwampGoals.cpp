// The Swamp's goals: its idle walk with the submode draw, the three attacks, the "AB" phase and
// the extinguishing pass. See Swamp.h.
#include <cmath>
#include <limits>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/Swamp/Swamp.h"
#include "Templates/Monsters/Swamp/SwampItems.h"
#include "stock/CLevel.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// Null when the brain drives something other than a Swamp or the boss has no context yet. GameCtx
// is reached only after this check, so a new goal method should test the result first as well.
Swamp* SwampOf(CAiBrain& brain) {
    auto* s = dynamic_cast<Swamp*>(brain.Objactor());
    return s && s->HasContext() ? s : nullptr;
}

// Covers both kinds of turn, the animated one and the plain one. Testing only one would let a goal
// step on while the boss is still turning.
bool Turning(Swamp& s) {
    return s._rotatingWithAnim.value_or(false) || s.IsRotating();
}

// Becomes false when the animation ends and also when another replaces it, so a goal waiting on
// `!Playing` cannot hang on an interrupted animation.
bool Playing(const Swamp& s, const char* anim) {
    return s._isAnimating.value_or(false) && s.Animation == anim;
}

}  // namespace

// ---- idleSwamp ----

void IdleSwampGoal::DeclareFields(FieldList<IdleSwampGoal>& f) {
    f.Add("lastAmbient", &IdleSwampGoal::lastAmbient);
}

void IdleSwampGoal::OnInit(CAiBrain& brain) {
    if (Swamp* s = SwampOf(brain)) s->Stop();
}

// Draws at most once per second of brain time, and not during a turn. As `lastAmbient` starts at
// 1.0, the first draw needs a time above 2.0. A successful draw leaves its name in `_submode` for
// the attack goals and returns before walking is allowed.
void IdleSwampGoal::OnUpdate(CAiBrain& brain) {
    Swamp* s = SwampOf(brain);
    if (!s || Turning(*s)) return;
    if (brain._currentTime > lastAmbient + 1.0) {
        lastAmbient = brain._currentTime;
        const double factor = s->_damage.value_or(false) ? 1.2 : 1.0;
        if (auto i = DrawFirstBelow(s->_actions, GameCtx(*s).Rng, factor)) {
            brain._submode = s->_actions[*i].name;
            return;
        }
        // The damage flag is dropped only after a draw that picks nothing, so the 1.2 factor lasts
        // through successful draws until one fails.
        s->_damage.reset();
    }
    s->_CANWALK = true;
}

void IdleSwampGoal::OnRelease(CAiBrain& brain) {
    brain._rotate180AfterEndWalking.reset();
    if (Swamp* s = SwampOf(brain)) s->_CANWALK.reset();
}

// ---- waterBall, waterHand, getFlames ----

SwampAttackGoal::SwampAttackGoal(Kind k) : kind(k) {
    // Higher than the 0.2, 0.15 and 0.01 that the AB, extinguishing and idle goals return from
    // Evaluate.
    priority = 0.3;
    switch (k) {
        case Kind::WaterBall:
            // `name` and `submode` share one string, which has to match the action name that the
            // idle draw writes to `_submode`.
            name = submode = "waterBall";
            break;
        case Kind::WaterHand:
            name = submode = "waterHand";
            break;
        case Kind::GetFlames:
            name = submode = "getFlames";
            break;
    }
}

void SwampAttackGoal::OnInit(CAiBrain& brain) {
    // The request is consumed before any early return, so a start that fails does not leave it
    // pending.
    brain._submode.reset();
    mode = 0;
    Swamp* s = SwampOf(brain);
    if (!s) return;
    if (kind == Kind::GetFlames) {
        if (!s->Lights() || !s->_bindedPos.empty()) return;  // nothing to throw: the idle goal takes over
        active = true;
        s->RotateToVectorWithAnim(s->PlayerFloor());
        return;
    }
    active = true;
    // The origin lies on the axis of the ring, so the boss faces the centre before attacking.
    s->RotateToVectorWithAnim({0, 0, 0});
}

void SwampAttackGoal::OnUpdate(CAiBrain& brain) {
    Swamp* s = SwampOf(brain);
    if (!s) return;
    // Cleared on each update, even when OnInit declined to start, so a getFlames request drawn
    // again cannot linger here.
    if (kind == Kind::GetFlames) brain._submode.reset();
    if (!active) return;
    GameContext& S = GameCtx(*s);
    switch (kind) {
        case Kind::WaterBall:
            if (mode == 0 && !s->_isWalking.value_or(false) && !Turning(*s)) {
                s->SetAnim("atak1", false);
                mode = 1;
            } else if (mode == 1 && !Playing(*s, "atak1")) {
                // The boss was facing the centre, so a quarter turn either way points it along its
                // ring again.
                s->RotateWithAnim(Chances(S.Rng, 49) ? 90 : -90);
                mode = 2;
            } else if (mode == 2 && !Turning(*s)) {
                active = false;
            }
            break;
        case Kind::WaterHand:
            if (mode == 0 && !s->_isWalking.value_or(false) && !Turning(*s)) {
                // `FarAttack` is "atak2" until the AB phase changes it to "atak2_2hand". The wait
                // below must test the same field, or the attack would end at once.
                s->SetAnim(s->FarAttack, false);
                mode = 1;
            } else if (mode == 1 && !Playing(*s, s->FarAttack.c_str())) {
                active = false;
            }
            break;
        case Kind::GetFlames:
            if (mode == 0 && !Turning(*s)) {
                s->SetAnim("atak3", false);
                auto* lights = dynamic_cast<SwampLights*>(s->Lights());
                if (!lights) {
                    active = false;
                    return;
                }
                // The flames are detached from the lights first, then each one's world position is
                // copied into its own `Pos`.
                if (lights->_Entity != NoEntity) S.E.entity->UnregisterAllChildren(lights->_Entity);
                s->_getSwampLights = 0;
                for (std::size_t i = 0; i < lights->_binded.size(); ++i) {
                    const EntityHandle e = lights->_binded[i];
                    auto* flame = dynamic_cast<CItem*>(S.EntityToObject.Find(e));
                    if (!flame) continue;
                    const Vec3 world = S.E.entity->GetWorldPosition(e);
                    // Keys are the binding index plus one: index 0 is stored under 1. An entity
                    // that is no longer an item is skipped and leaves a gap in the keys.
                    s->_bindedPos[static_cast<int>(i) + 1] = world;
                    flame->Pos = world;
                }
                if (lights->_Entity != NoEntity) {
                    // The speed has to be read before the next line sets it to 0, or the value to
                    // restore would be lost.
                    s->_oldeSpeed = S.E.mdl->GetAnimTimeScale(lights->_Entity, lights->_CurAnimIndex);
                    S.E.mdl->SetAnimTimeScale(lights->_Entity, lights->_CurAnimIndex, 0);
                }
                s->_canDamageByFlames = true;
                mode = 1;
            } else if (mode == 1 && !Playing(*s, "atak3")) {
                // The goal ends with the animation but leaves `_bindedPos` filled. Until that map
                // is emptied, OnInit refuses another getFlames.
                active = false;
            }
            break;
    }
}

// ---- AB ----

double SwampABGoal::Evaluate(CAiBrain& brain) {
    const Swamp* s = SwampOf(brain);
    return active || (s && s->_ABdo) ? 0.2 : 0;
}

void SwampABGoal::OnInit(CAiBrain& brain) {
    Swamp* s = SwampOf(brain);
    if (!s) return;
    GameContext& S = GameCtx(*s);
    s->_ABdo = false;
    if (auto* lights = dynamic_cast<SwampLights*>(s->Lights())) lights->BindAll();
    s->_ABdone = true;
    s->SetAnim("AB", false);
    s->FarAttack = "atak2_2hand";
    if (const CLevel* lev = s->Level()) {
        // Bounded by both the level's flames and the six slots. With four flames, slots 0 to 3 are
        // written and the last two keep what they held.
        for (std::size_t i = 0; i < lev->_flames.size() && i < s->_bubbles.size(); ++i) {
            auto made = S.Templates.CloneTemplate("Bubble.CItem");
            if (!made) {
                S.E.sys->Log("Swamp: no Bubble.CItem template: the AB phase lights no bubble");
                break;
            }
            auto* b = dynamic_cast<Bubble*>(made.get());
            if (b) {
                b->_scale = 1.4;
                // Numbered from 1, as `BubbleAt` is called: slot 0 holds bubble 1.
                b->_flameIndex = static_cast<int>(i) + 1;
                b->_modeBurn = true;
            }
            // Owner and burn settings must be set before the move below, which leaves `made`
            // empty. Afterwards only the returned pointer is usable.
            made->ObjOwner = Ref<CObject>(s);
            CObject* obj = S.AddObject(std::move(made), 1.4, lev->_flames[i].Pos, {}, true);
            if (auto* placed = dynamic_cast<Bubble*>(obj); placed && placed->_Entity != NoEntity)
                placed->_CurAnimIndex = S.E.mdl->SetAnim(placed->_Entity, "idle", true, 1.0, 0, {}, {});
            s->_bubbles[i] = Ref<CObject>(obj);
        }
    }
    s->ABeffectON();
    // From here on the idle goal draws its submodes from the AB list.
    s->_actions = s->_actionsAB;
    active = true;
}

void SwampABGoal::OnUpdate(CAiBrain& brain) {
    Swamp* s = SwampOf(brain);
    if (s && active && !Playing(*s, "AB")) active = false;
}

// Runs however the goal ends, so `_afterAB` is set even if the "AB" animation was cut short.
void SwampABGoal::OnRelease(CAiBrain& brain) {
    active = false;
    Swamp* s = SwampOf(brain);
    if (!s) return;
    s->_afterAB = true;
    s->ABeffectOFF();
}

// ---- extinguishFire ----

void ExtinguishFireGoal::DeclareFields(FieldList<ExtinguishFireGoal>& f) {
    f.Add("mode", &ExtinguishFireGoal::mode).Add("sub", &ExtinguishFireGoal::sub);
}

double ExtinguishFireGoal::Evaluate(CAiBrain& brain) {
    const Swamp* s = SwampOf(brain);
    return active || (s && s->_ABdoNEXT) ? 0.15 : 0;
}

void ExtinguishFireGoal::OnInit(CAiBrain& brain) {
    Swamp* s = SwampOf(brain);
    if (!s) return;
    GameContext& S = GameCtx(*s);
    s->_ABdoNEXT = false;
    active = true;
    // The nearest bubble farther than 30; when every one is within 30, the nearest of all.
    std::optional<int> far, near;
    // Both comparisons are strict, so equal distances keep the lower number. Bubbles at 12, 45 and
    // 80 give the one at 45; with only 12 and 20, the one at 12 is taken.
    double farBest = std::numeric_limits<double>::infinity(), nearBest = farBest;
    for (int n = 1; n <= 6; ++n) {
        CObject* o = s->BubbleAt(n);
        auto* b = dynamic_cast<Bubble*>(o);
        if (!b) continue;
        if (b->_Entity != NoEntity) S.E.entity->EnableDraw(b->_Entity, false);
        b->_disabled = true;
        const double d = Dist2D(b->Pos.x, b->Pos.z, s->_groundx, s->_groundz);
        if (d < nearBest) nearBest = d, near = n;
        if (d > 30 && d < farBest) farBest = d, far = n;
    }
    // Falls back to 1 when no bubble exists, which keeps the number within 1 to 6 for OnUpdate.
    s->_noBubbleToExtin = far.value_or(near.value_or(1));
    if (CObject* b = s->BubbleAt(s->_noBubbleToExtin)) s->RotateToVectorWithAnim(static_cast<CItem*>(b)->Pos);
    mode = 0;
    sub = 0;
    direction.reset();
}

// Each bubble takes a walk (`sub` 0) and a step onward (`sub` 1). An empty slot passes through
// both without moving the boss, so gaps in the ring do not stall the pass.
void ExtinguishFireGoal::OnUpdate(CAiBrain& brain) {
    Swamp* s = SwampOf(brain);
    if (!s || !active) return;
    auto* target = dynamic_cast<Bubble*>(s->BubbleAt(s->_noBubbleToExtin));
    if (mode == 0) {
        if (Turning(*s)) return;
        mode = 1;
        sub = 0;
        if (target) s->WalkTo(target->Pos.x, s->_groundy, target->Pos.z, false);
        return;
    }
    if (sub == 0) {
        if (!target) {
            sub = 1;  // its bubble is gone: step on to the next
            return;
        }
        const double d = Dist2D(target->Pos.x, target->Pos.z, s->_groundx, s->_groundz);
        if (d < 25) {
            s->FullStop();
            sub = 1;
            s->RotateToVector(target->Pos);
            if (target->_burnin) {
                s->_doNotLoopWalkAnim = true;
                // If the forward walk is refused, "atak4" is played on the spot, so the
                // extinguishing animation still runs and the wait in `sub` 1 has something to wait
                // for.
                if (!s->WalkForward(20, false, 0.0, std::nullopt, std::string("atak4"))) s->SetAnim("atak4", false);
            } else {
                s->WalkForward(20, false);
            }
        } else if (!s->_isWalking.value_or(false)) {
            // Restarts a walk that ended 25 or more from the bubble; otherwise the boss would
            // stand there for good.
            s->WalkTo(target->Pos.x, s->_groundy, target->Pos.z, false);
        }
        return;
    }
    if (Playing(*s, "atak4")) return;
    s->_doNotLoopWalkAnim.reset();
    // Chosen at the first step onward and then kept: a negative side value counts down, zero or
    // positive counts up. Recomputing it at each bubble could send the boss back and forth.
    if (!direction) direction = s->SideValue() < 0 ? -1 : 1;
    int n = s->_noBubbleToExtin + *direction;
    // The numbers wrap round the ring: 6 going up becomes 7, then 1; 1 going down becomes 0, then
    // 6.
    if (n > 6) n = 1;
    if (n < 1) n = 6;
    s->_noBubbleToExtin = n;
    // This goal does not lower the count itself, it only reads it once "atak4" is over. At zero it
    // starts the `timeOutAfterExtinguished` delay and ends the pass; otherwise it walks on, even
    // to bubbles already out.
    if (s->BurningCount() == 0) {
        s->_startBubblesIn = s->timeOutAfterExtinguished;
        active = false;
        s->ABeffectOFF();
        return;
    }
    if (auto* next = dynamic_cast<Bubble*>(s->BubbleAt(n))) s->WalkTo(next->Pos.x, s->_groundy, next->Pos.z, false);
    sub = 0;
}

// Releasing the goal early also clears `_ABdone1`, but `_startBubblesIn` is set only by a
// completed pass.
void ExtinguishFireGoal::OnRelease(CAiBrain& brain) {
    active = false;
    if (Swamp* s = SwampOf(brain)) s->_ABdone1 = false;
}

}  // namespace grim
