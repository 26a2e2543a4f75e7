// Alastor's goals (idle, the two passes of the flight, the phase change, the ground fight and
// the breath) and the methods his animations' events call: see Alastor.h.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/Alastor/Alastor.h"
#include "Templates/Monsters/Alastor/AlastorMath.h"
#include "stock/EarthQuake.h"
#include "stock/Explosion.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// One step of a goal's countdown: the count falls by one and is gone once below 0; true when
// none is left (the goal's pause is over).
template <class T>
bool RunDown(std::optional<T>& count) {
    // A count of n lets n calls go by and ends on the next: 2 becomes 1, then 0, and the third
    // call takes it below zero and returns true. A count that is already gone returns true at
    // once.
    if (count) {
        *count -= 1;
        if (*count < 0) count.reset();
    }
    return !count;
}

constexpr double kPi = std::numbers::pi;
constexpr const char* kAmbient[] = {"alastor_ambient-stereo1", "alastor_ambient-stereo2", "alastor_ambient-stereo3"};

// The goals' common way to their actor. Null means that the brain drives something else or that he
// has no context yet, so a caller that has tested the result may use GameCtx and the engine
// interfaces.
Alastor* BossOf(CAiBrain& brain) {
    auto* a = dynamic_cast<Alastor*>(brain.Objactor());
    return a && a->HasContext() ? a : nullptr;
}

bool Turning(CActor& a) {
    return a.IsRotating();
}
bool Moving(const CActor& a) {
    return a._isWalking.value_or(false);
}
bool Animating(const CActor& a) {
    return a._isAnimating.value_or(false);
}

// Copies the engine's floor point into `_groundx`, `_groundy` and `_groundz`, which Ground, YawTo,
// Ahead and the axis test work from. A result that is not finite is dropped and the last good
// point stays.
void ReadFloor(Alastor& a) {
    if (a._Entity == NoEntity) return;
    const Vec3 g = a.Ctx().E.entity->PO_GetPawnFloorPos(a._Entity);
    if (Finite(g)) a._groundx = g.x, a._groundy = g.y, a._groundz = g.z;
}

void PlayAmbient(Alastor& a) {
    a.PlayRandomSound2D(Value::List({Value(kAmbient[0]), Value(kAmbient[1]), Value(kAmbient[2])}));
}

double TimeScale(Alastor& a) {
    if (a._Entity == NoEntity) return 1;
    // A scale of 1 stands in for a missing entity or a value that is not finite, so the ramps
    // built on this number cannot spread a NaN into the speed.
    const double s = a.Ctx().E.mdl->GetAnimTimeScale(a._Entity, a._CurAnimIndex);
    return std::isfinite(s) ? s : 1;
}
void SetTimeScale(Alastor& a, double s) {
    if (a._Entity != NoEntity) a.Ctx().E.mdl->SetAnimTimeScale(a._Entity, a._CurAnimIndex, s);
}

// The yaw in radians from his floor point to a point: the angle of the x and z differences.
double YawTo(const Alastor& a, Vec3 p) {
    // With x as the first argument, yaw 0 looks along +z and grows toward +x: a point 10 further
    // along x at the same z gives pi / 2. Ahead uses the same convention with sine for x and
    // cosine for z, so the two must change together.
    return std::atan2(p.x - a._groundx, p.z - a._groundz);
}
double Deg(double rad) {
    return rad * 180 / kPi;
}
Vec3 Ahead(const Alastor& a, double len) {
    return {a._groundx + std::sin(a.angle) * len, a._groundy, a._groundz + std::cos(a.angle) * len};
}

// The point of the list nearest `to` on the ground plane (the first on a tie), and its distance.
std::optional<std::pair<Vec3, double>> Nearest(std::span<const LevelPoint> points, Vec3 to) {
    std::optional<std::pair<Vec3, double>> best;
    for (const LevelPoint& p : points) {
        const double d = HorizontalDistance(p.at, to);
        if (!best || d < best->second) best = std::make_pair(p.at, d);
    }
    return best;
}

// A level's point collection as the ground fight reads it; an entry left out is logged.
std::vector<LevelPoint> BreathList(Alastor& a, const char* name) {
    // A level without the object is a normal case and gives an empty list, which the ground fight
    // reads as having no breath points.
    const CObject* area = GameCtx(a).GObjects.Find(name);
    if (!area) return {};
    std::vector<LevelPoint> points = PointsOf(*area);
    const Value listed = area->GetField("Points");
    const std::size_t given = listed.IsTable() ? listed.AsTable()->Length() : 0;
    // Compares the table's length with what PointsOf kept. When the table is longer than
    // `kMaxLevelPoints`, the difference is not reported.
    if (given > points.size() && given <= kMaxLevelPoints)
        a.Log(std::string(name) + ": " + std::to_string(given - points.size()) +
              " points without finite X, Y and Z left out");
    return points;
}

}  // namespace

// ---- idleAlastor ----

void IdleAlastorGoal::DeclareFields(FieldList<IdleAlastorGoal>& f) {
    f.Add("lastAmbient", &IdleAlastorGoal::lastAmbient).Add("_submode", &IdleAlastorGoal::_submode);
}

void IdleAlastorGoal::OnInit(CAiBrain& brain) {
    if (Alastor* a = BossOf(brain)) a->Stop();
}

void IdleAlastorGoal::OnUpdate(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    // Passes are drawn in phase 0 alone. As `lastAmbient` starts at 1, the first draw needs a
    // brain time above 2.
    if (!a || a->_phase != 0 || !(brain._currentTime > lastAmbient + 1.0)) return;
    // Stamped before the draw, so a draw that picks no action also waits a full second for the
    // next try.
    lastAmbient = brain._currentTime;
    if (auto i = DrawFirstBelow(a->_actions, GameCtx(*a).Rng)) {
        _submode = a->_actions[*i].name;
        // The flight's attack goals carry the submodes "attack" and "attackFlame", and this is
        // where the drawn name is handed to the brain. A draw without result leaves the brain's
        // submode as it was.
        brain._submode = _submode;
    }
}

// ---- attackFlyAlastor ----

void AttackFlyAlastorGoal::DeclareFields(FieldList<AttackFlyAlastorGoal>& f) {
    f.Add("target", &AttackFlyAlastorGoal::target)
        .Add("pause", &AttackFlyAlastorGoal::pause)
        .Add("soundPlayed", &AttackFlyAlastorGoal::soundPlayed);
}

void AttackFlyAlastorGoal::OnInit(CAiBrain& brain) {
    AttackGoal::OnInit(brain);
    // Set after the base OnInit, so the pass starts from -1 whatever the base leaves in `mode`.
    mode = -1;
    Alastor* a = BossOf(brain);
    if (!a) return;
    const double deg = DrawWhole(GameCtx(*a).Rng, 0, 360);
    const double r = deg * kPi / 180;
    // The sum and the difference of sine and cosine make a vector of length sqrt(2), so he starts
    // about 283 units from the axis at any drawn angle. At 0 degrees that is x = 200, z = 200.
    a->Place({(std::sin(r) + std::cos(r)) * kFarOut, kStartHeight, (std::cos(r) - std::sin(r)) * kFarOut});
    active = true;
    soundPlayed = false;
}

void AttackFlyAlastorGoal::OnUpdate(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    if (!a) return;
    GameContext& S = GameCtx(*a);
    switch (mode) {
        case -1:
            // Place has just moved him, so the floor point is read again before he turns to face
            // the player.
            ReadFloor(*a);
            a->RotateToVector(a->PlayerGround());
            mode = 0;
            break;
        case 0:
            if (Turning(*a)) return;
            // The legs' height changes cancel out: up 44 here, down 6 in the dive, up 6 after it
            // and down 44 at the end, from 150 back to 150.
            a->FlyForward(kRun1, std::nullopt, kUpperHeight - kStartHeight);
            mode = 1;
            break;
        case 1: {
            if (Moving(*a)) return;
            // Drawn before the dive but run down only in mode 5. The default delay of 30 gives a
            // value between 30 and 45, counted in goal updates.
            pause = S.FRand(a->delayBetweenFlyAttacks, 1.5 * a->delayBetweenFlyAttacks);
            ReadFloor(*a);
            const Vec3 p = a->PlayerGround();
            // The player's position is fixed at this moment, so a player who keeps moving can
            // leave the line of the dive.
            target = {p.x, kPassHeight, p.z};
            a->FlyTo(target.x, target.y, target.z);
            // Read once the dive has been started. These two values are the floor of the later
            // slowdown and what mode 5 restores.
            baseScale = scale = TimeScale(*a);
            baseSpeed = a->_Speed;
            mode = 2;
            break;
        }
        case 2: {
            // Within 60 units of the target both speed and animation gain 0.035 per update, up to
            // 2.5 times their base. From a base of 1 the cap is reached in 43 updates.
            if (Length(Sub(a->Ground(), target)) < 60) {
                scale = std::min(scale + 0.035, 2.5 * baseScale);
                a->_Speed = std::min(a->_Speed + 0.035, 2.5 * baseSpeed);
                SetTimeScale(*a, scale);
            }
            if (Moving(*a)) {
                if (!soundPlayed && a->HorizontalFromAxis() < 45) {
                    soundPlayed = true;
                    const char* voice = CoinFlip(S.Rng) ? "alastor_attack1-attackvoice" : "alastor_onfly1";
                    const EntityHandle snd = a->PlaySoundHitBinded(Value(voice), 40, 200, Value("k_szczeka"));
                    S.E.sound->SetVelocityScaleFactor(snd, 0, 0);
                }
                break;
            }
            // The dive has ended. Falling through starts the next leg in this same update, so he
            // does not stand still in the air for one.
            mode = 3;
        }
            [[fallthrough]];
        case 3: {
            // Saved around FlyForward and written back, so the leg after the dive begins at the
            // raised speed whatever that call sets.
            const double raised = a->_Speed;
            a->FlyForward(kRun2, std::nullopt, kUpperHeight - kPassHeight);
            a->_Speed = raised;
            SetTimeScale(*a, scale);
            mode = 4;
            break;
        }
        case 4:
            if (Moving(*a)) {
                // Repeated on every update of the leg, which lays a trail of blasts under his path
                // while speed and animation fall back toward their base.
                a->BlastAhead(8, 2, a->flyDamage);
                scale = std::max(scale - 0.035, baseScale);
                a->_Speed = std::max(a->_Speed - 0.035, baseSpeed);
                SetTimeScale(*a, scale);
                return;
            }
            mode = 5;
            PlayAmbient(*a);
            a->FlyForward(kRun1, std::nullopt, kStartHeight - kUpperHeight);
            break;
        case 5:
            if (Moving(*a)) return;
            // The leg may have ended before the slowdown was complete, so speed and scale are set
            // to their base exactly and the next pass does not start from a raised value.
            scale = baseScale;
            a->_Speed = baseSpeed;
            SetTimeScale(*a, baseScale);
            if (RunDown(pause)) {
                // Giving up `active` is what ends the pass, and it happens only after the pause
                // has run out.
                active = false;
                mode = 0;
            }
            break;
        default:
            break;
    }
}

// ---- attackFlameAlastor ----

void AttackFlameAlastorGoal::DeclareFields(FieldList<AttackFlameAlastorGoal>& f) {
    f.Add("dest", &AttackFlameAlastorGoal::dest).Add("countdown", &AttackFlameAlastorGoal::countdown);
}

void AttackFlameAlastorGoal::OnInit(CAiBrain& brain) {
    AttackGoal::OnInit(brain);
    mode = -1;
    Alastor* a = BossOf(brain);
    if (!a) return;
    Vec3 from = a->PlayerGround();
    // A player almost on the axis gives no usable direction, so the boss's own side is taken
    // instead.
    if (std::hypot(from.x, from.z) < 0.01) from = a->Ground();
    // Dividing by the length gives a unit vector: a player at x = 30, z = 40 has length 50 and
    // `dest` becomes 0.6, 0, 0.8. He is then placed 270 units out, at x = 162, z = 216.
    const double len = std::hypot(from.x, from.z);
    // A boss on the axis too leaves no side to take: the pass comes from +z.
    dest = len > 1e-9 && std::isfinite(len) ? Vec3{from.x / len, 0, from.z / len} : Vec3{0, 0, 1};
    a->Place({dest.x * (distFly + distFly2), posFar, dest.z * (distFly + distFly2)});
    active = true;
}

void AttackFlameAlastorGoal::OnUpdate(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    if (!a) return;
    GameContext& S = GameCtx(*a);
    switch (mode) {
        case -1:
            ReadFloor(*a);
            a->RotateToVector(a->PlayerGround());
            mode = 0;
            return;
        case 0:
            if (Turning(*a)) return;
            // He and the player were on one line from the axis when he was placed, so facing the
            // player also points him at the tower. Flying 150 of the 270 units brings him to about
            // 120, which is `distFly`.
            a->FlyForward(distFly2);
            mode = 1;
            [[fallthrough]];
        case 1:
            if (Moving(*a)) return;
            // Set before the flight to the hover point but counted only once he has arrived, so
            // the length of that flight does not shorten the flame.
            countdown = 100;
            ReadFloor(*a);
            a->FlyTo(dest.x * kHover, posClose, dest.z * kHover, false, std::string("fly_up"));
            mode = 2;
            return;
        case 2:
            if (Moving(*a)) return;
            if (countdown) {
                // The handle tells whether the flame has been started. While it is held, a draw
                // decides on each update whether he turns after the player again.
                if (a->_flameFX == NoEntity) {
                    a->PlaySoundHitBinded(Value("alastor_attack2-attack"), 40, 200, Value("k_szczeka"));
                    a->StartFlame();
                } else if (Below(S.Rng, 15)) {
                    a->RotateToVector(a->PlayerGround());
                }
                *countdown -= 1;
                // The effect ends ten steps early; its handle keeps the flame test going.
                if (*countdown == 10 && a->_flameFX != NoEntity) S.E.entity->Release(a->_flameFX);
                // From 100 the effect is released on the 90th hover update and the count is gone
                // on the 101st; the flight back starts on the update after that.
                if (*countdown < 0) countdown.reset();
                return;
            }
            // The handle is only forgotten here, because its entity was released when the count
            // reached 10. EndFlame would release it a second time, and a handle left set would
            // keep the next pass from starting a flame.
            a->_flameFX = NoEntity;
            countdown = DrawWhole(S.Rng, 50, 90);
            mode = 3;
            // Back to 120 units from the axis on the same side. The 150 units flown in mode 3 then
            // carry him out to about the distance he started from.
            a->FlyTo(dest.x * distFly, posFar, dest.z * distFly, false, std::string("fly_up"));
            return;
        case 3:
            if (Moving(*a)) return;
            a->FlyForward(distFly2);
            PlayAmbient(*a);
            mode = 4;
            return;
        case 4:
            if (Moving(*a)) return;
            if (RunDown(countdown)) {
                active = false;
                mode = 0;
            }
            return;
        default:
            return;
    }
}

// ---- ABAlastor: the fall, the floor breaks and the charge ----

void ABAlastorGoal::DeclareFields(FieldList<ABAlastorGoal>& f) {
    f.Add("mode", &ABAlastorGoal::mode)
        .Add("countdown", &ABAlastorGoal::countdown)
        .Add("soundPlayed", &ABAlastorGoal::soundPlayed)
        .Add("landed", &ABAlastorGoal::landed);
}

double ABAlastorGoal::Evaluate(CAiBrain& brain) {
    const Alastor* a = BossOf(brain);
    // The value lies between the ground fight's 0.3 while active and its 0.1 while not. A
    // requested phase change therefore outranks that goal only after it has cleared `active`,
    // which Decide does when it sees `_ABdo`.
    return a && a->_ABdo ? 0.2 : 0;
}

void ABAlastorGoal::OnInit(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    if (!a) return;
    a->Stop();
    soundPlayed = landed = false;
    GameContext& S = GameCtx(*a);
    // Phase 0 means he is still flying: he is lifted above the tower to fall onto it. In later
    // phases he is on foot and goes to the axis by himself.
    if (a->_phase == 0) {
        if (a->_flySound != NoEntity) S.E.entity->Release(a->_flySound);
        a->_flySound = NoEntity;
        // With x and z at 0 he drops along the tower's axis, which is where the first floor break
        // is meant to happen.
        a->Place({0, 400, 0});
        a->_selfrotate = true;
        mode = 0;
        a->SetAnim("spada", true);
        a->_randomizedParams.RotateSpeed = a->RotateSpeedGround;
        a->RotateSpeed = a->RotateSpeedGround;
        if (a->fallingFX) {
            // Effects left from an earlier start are released before the list is refilled, since
            // clearing it alone would lose their handles.
            for (EntityHandle fx : a->_fallingFX) S.E.entity->Release(fx);
            a->_fallingFX.clear();
            for (const char* j : {"wing_l_z1_3", "wing_l_z_3", "wing_p_z1_2", "wing_p_z_3"})
                a->_fallingFX.push_back(a->BindFX(*a->fallingFX, 1.0, Value(j)));
        }
        if (a->_Entity != NoEntity) {
            S.E.entity->PO_EnableGravity(a->_Entity, true);
            // `_gravityOn` mirrors the engine's setting and has to change together with it.
            a->_gravityOn = true;
            S.E.entity->SetVelocity(a->_Entity, {0, -20, 0});
        }
        return;
    }
    mode = 0;
    // Beyond 5 units he first turns toward the axis and Break starts the walk in mode 0. Closer
    // than that, mode 1 skips both the turn and the walk.
    if (a->HorizontalFromAxis() > 5) {
        a->RotateToVectorWithAnim({0, a->_groundy, 0});
    } else {
        mode = 1;
    }
}

void ABAlastorGoal::Fall(Alastor& a) {
    GameContext& S = GameCtx(a);
    ENTITY& ent = *S.E.entity;
    if (mode == 0) {
        ReadFloor(a);
        if (!soundPlayed && a._groundy < 250) {
            soundPlayed = true;
            if (a._Entity != NoEntity)
                S.E.sound->BindSound(a._Entity, "actor/giant/meteor-fall3", 100, 400, false, -1, false, true);
        }
        // Written as a negation so that a height that compares false keeps him falling. The sound
        // starts below 250 and the floor gives way below 190.
        if (!(a._groundy < 190)) return;
        a._selfrotate = false;
        mode = 1;
        a.ExplodePhase();
        CAiBrain* brain = a.Brain();
        // His fall speed is taken from the brain and given back to the entity, without any
        // sideways part, so that he goes on down the axis through the floor he has just broken.
        // Without a brain it is 0.
        const double vy = brain ? brain->_velocityy : 0;
        if (a._Entity != NoEntity) {
            if (a.havokInfluenceInMonsterMovementOnGround)
                ent.PO_SetMonsterMovementConst(a._Entity, *a.havokInfluenceInMonsterMovementOnGround, true);
            ent.SetVelocity(a._Entity, {0, vy, 0});
        }
        // The brain is switched off below and this delay governs its return. A ragdoll fall needs
        // longer, so it is based on the floor pieces' lifetime: 4 plus a random part of 1 gives
        // 150 instead of 30.
        a.enableAIin = 30;
        if (a._ragdollWhenFalling) {
            a._isAnimating = false;
            // The pawn's own physics goes off before the ragdoll comes on; the landing undoes the
            // two in the opposite order.
            if (a._Entity != NoEntity) ent.PO_Enable(a._Entity, false);
            a.EnableRagdoll(true, false);
            a.enableAIin = (a.FloorsTimeToDelete + a.FloorsTimeToDeleteRandomize) * 30;
        }
        if (a._Entity != NoEntity) ent.SetVelocity(a._Entity, {0, vy, 0});
        countdown = 5;
        a.AIenabled = false;
        a.WorkMaskChanged();
        return;
    }
    if (mode != 1) return;
    if (countdown) {
        *countdown -= 1;
        // From 5 this is the second update after the break. The count is gone on the sixth, and
        // the landing follows on the seventh.
        if (*countdown == 3 && a.resurectFX) {
            const Vec3 at = Add(a.GetJointPos(a.resurectFX->joint), {0, a.resurectFX->deltaY, 0});
            if (Finite(at)) a.AddPFX(a.resurectFX->name, a.resurectFX->size, at);
        }
        if (*countdown < 0) {
            countdown.reset();
            if (!a._ragdollWhenFalling) a.SetAnim("idle2", true, std::nullopt, 0.6);
        }
        return;
    }
    if (a._ragdollWhenFalling) {
        a.EnableRagdoll(false, false);
        if (a._Entity != NoEntity) ent.PO_Enable(a._Entity, true);
        // The ragdoll may have come to rest anywhere, so he is put back on the axis before the
        // floor is made solid under him.
        a.Place({0, 156, 0});
        a.ForceAnim("idle2", true);
    }
    Land(a);
}

void ABAlastorGoal::Land(Alastor& a) {
    GameContext& S = GameCtx(a);
    // `HealthOnGround` counts only when positive; otherwise the old maximum is used, and his
    // present health if there is none. The boss bar, the maximum and the current health all take
    // this one number, so the ground fight starts with a full bar.
    const double health = a.HealthOnGround > 0 ? a.HealthOnGround : a._HealthMax.value_or(a.Health);
    S.Game.MegaBossHealthMax = health;
    a._HealthMax = health;
    a.Health = health;
    for (EntityHandle fx : a._fallingFX) S.E.entity->Release(fx);
    a._fallingFX.clear();
    a.ExplodePhase2();
    // Clearing the request drops Evaluate to 0 so that the goal can be left, and OnRelease then
    // brings in the ground goals. Mode 2 keeps Fall idle if another update comes first.
    a._ABdo.reset();
    mode = 2;
    a.SwitchMusic();
}

void ABAlastorGoal::Break(Alastor& a) {
    GameContext& S = GameCtx(a);
    const Vec3 axis{0, a._groundy, 0};
    switch (mode) {
        case 0:
            if (Turning(a)) return;
            a.WalkTo(axis.x, axis.y, axis.z);
            mode = 1;
            return;
        case 1:
            if (Moving(a)) return;
            // A walk can end short of the axis. Above 12 units he is sent again and mode 0 waits
            // for any turn; nearer than that counts as arrived.
            if (a.HorizontalFromAxis() > 12) {
                a.WalkTo(axis.x, axis.y, axis.z);
                mode = 0;
                return;
            }
            a.FullStop();
            // Floors 1 to 3 can be broken through. The fourth is the last, so there he calls on
            // the statues instead.
            if (a._floorNo >= 4) {
                a.StartCharge();
                mode = 4;
            } else {
                a.SetAnim("break_flo", false);
                mode = 2;
            }
            return;
        case 2:
            // The wait also ends if another animation has replaced "break_flo", so an interrupted
            // break cannot hold him in this mode.
            if (a.Animation == "break_flo" && Animating(a)) return;
            mode = 3;
            if (a.fallingAnim) a.ForceAnim(*a.fallingAnim, true, 2.0, 0.8);
            a.ExplodePhase2();
            return;
        case 3: {
            const Vec3 g = a.Ground();
            // The trace runs from 0.5 above his floor point to 2.5 below it. Without a hit he is
            // still dropping and the landing waits.
            if (!S.E.world->LineTraceFixedGeom(Add(g, {0, 0.5, 0}), Sub(g, {0, 2.5, 0})).hit) return;
            a.FootFX("s_l_kostka");
            a.FootFX("s_p_kostka");
            if (a._Entity != NoEntity)
                S.E.sound->BindSound(a._Entity, "actor/alastor/alastor_attacks-naskok", 40, 200, false, -1, false,
                                     true);
            a.QuakeAtPlayer();
            landed = true;
            // Each floor is fought with a full bar, so his health is refilled once he has landed.
            if (a._HealthMax) a.Health = *a._HealthMax;
            a._ABdo.reset();
            mode = 0;
            return;
        }
        case 4:
            if (a.Animation == "charge" && Animating(a)) {
                // When the last statue falls during the charge only the sound stops at once. The
                // animation plays to its end, and EndCharge follows.
                if (a.LivingMonks() == 0) a.StopChargeSound();
                return;
            }
            a.EndCharge();
            a._ABdo.reset();
            mode = 0;
            return;
        default:
            return;
    }
}

void ABAlastorGoal::OnUpdate(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    if (!a) return;
    if (a->_phase == 0) {
        Fall(*a);
    } else {
        Break(*a);
    }
}

void ABAlastorGoal::OnRelease(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    // The goal list is exchanged once, when the fall from the flight ends. After later floor
    // breaks the ground goals stay as they are.
    if (!a || a->_phase != 0) return;
    // The ground goals replace the flight's; the brain keeps its position in the new list.
    brain._goals.clear();
    for (const std::string& g : a->aiGoalsGround) brain.AddState(g);
    // Set last: from now on OnInit and OnUpdate take the walking branch, and the idle goal draws
    // no more flight passes.
    a->_phase = 1;
}

// ---- groundAttackAlastor ----

void GroundAttackAlastorGoal::DeclareFields(FieldList<GroundAttackAlastorGoal>& f) {
    f.Add("atak1minDistance", &GroundAttackAlastorGoal::atak1minDistance)
        .Add("attackMode", &GroundAttackAlastorGoal::attackMode)
        .Add("mode", &GroundAttackAlastorGoal::mode)
        .Add("destPoint", &GroundAttackAlastorGoal::destPoint);
}

void GroundAttackAlastorGoal::OnInit(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    if (!a) return;
    atak1minDistance = a->breathAttackDistMin;
    // Drops the submode that led here, such as "breath", so that the goal answering to it is not
    // asked for again.
    brain._submode.reset();
    // Raises this goal's own score from 0.1 to 0.3, above that of a phase change.
    active = true;
    a->SetAnim("idle1", false);
    a->RotateToVectorWithAnim(a->PlayerGround());
    attackMode.reset();
    breathPoints = BreathList(*a, "alastorBreath");
    // Breath points without their list of wrong points: none is wrong.
    breathPointsWrong = BreathList(*a, "alastorBreathWrong");
}

void GroundAttackAlastorGoal::Act(Alastor& a, const char* anim) {
    a.SetAnim(anim, false);
    // The animation's name doubles as the running action: OnUpdate decides nothing new until that
    // animation has ended.
    attackMode = anim;
}

void GroundAttackAlastorGoal::WalkAway(Alastor& a) {
    a.RotateToVectorWithAnim({0, a._groundy, 0});
    mode = 0;
    // This is not an animation, so OnUpdate treats it apart: mode 0 waits for the turn toward the
    // axis, then mode 1 for the walk.
    attackMode = "WALKAWAY";
}

void GroundAttackAlastorGoal::Close(Alastor& a, double d, double angleToPlayer) {
    Random& rng = GameCtx(a).Rng;
    const double turn = std::abs(angleToPlayer);
    // The limit grows with his anger: 70 at a ratio of 0, 80 at 0.5. On success he walks straight
    // ahead to gain room.
    if (Below(rng, static_cast<int>(std::floor(70 + 20 * a._pissedOffRatio)))) {
        // Tries 40, 35 and so on down to 10 and takes the first length that ends inside the
        // tower's radius. From the axis with a radius of 40 that is 35, since a point on the
        // radius itself does not count. If none fits he turns round.
        double len = 40;
        while (len >= 10 && std::hypot(Ahead(a, len).x, Ahead(a, len).z) >= a.towerRadius) len -= 5;
        if (len < 10) {
            a.RotateWithAnim(180);
            return;
        }
        const Vec3 to = Ahead(a, len);
        a.WalkTo(to.x, to.y, to.z);
        return;
    }
    if (Below(rng, 30)) {
        if (turn > 60 && d > 8) {
            a.RotateToVectorWithAnim(a.PlayerGround());
        } else {
            Act(a, "zieje01");
        }
        return;
    }
    if (turn > 90 && d > 10) {
        a.RotateToVectorWithAnim(a.PlayerGround());
        return;
    }
    if (a._floorNo <= 2 && Below(rng, 5)) {
        Act(a, "idle1");
        return;
    }
    if (Below(rng, 15)) {
        Act(a, "idle2");
        return;
    }
    a.RotateToVectorWithAnim(a.PlayerGround());
}

void GroundAttackAlastorGoal::Far(Alastor& a, CAiBrain&, double d, double angleToPlayer) {
    Random& rng = GameCtx(a).Rng;
    const Vec3 player = a.PlayerGround();
    // The attacks go where he faces, so he first turns until the player is within about 30 degrees
    // and chooses again on a later update.
    if (std::abs(angleToPlayer) > 30.1) {
        a.RotateToVectorWithAnim(player);
        return;
    }
    const double P = std::hypot(player.x, player.z);
    const double S = a.HorizontalFromAxis();
    // The attack starts with its direction held: OnUpdate turns him during an animation only while
    // `_canRotate` is true.
    a._canRotate = false;
    a._moveWithAnimationDoNotUpdateAngle = false;
    // The limit shrinks with anger, 4 at a ratio of 0 and 2 at 0.2. From 0.4 up it is 0 or less.
    if (Below(rng, static_cast<int>(std::floor(4 - 10 * a._pissedOffRatio)))) {
        Act(a, "idle2");
        return;
    }
    // Looks 29 units ahead, a little past the closest attack distance, to see whether the fight is
    // leading him off the tower.
    const Vec3 edge = Ahead(a, minAttackDistance + 4);
    const double E = std::hypot(edge.x, edge.z);
    if (E > a.towerRange && !(P > a.towerRange)) {
        WalkAway(a);
        return;
    }
    if (a._floorNo >= 4 && P > a.towerRange && E >= a.towerRange) {
        double nearest = 999;
        bool wrong = false;
        destPoint.reset();
        if (auto n = Nearest(breathPoints, player)) {
            destPoint = n->first;
            nearest = n->second;
        }
        // A wrong point beats the breath point only when it is strictly nearer to the player. With
        // a breath point at 20 and a wrong one at 12 he walks back to the axis instead of
        // breathing.
        for (const LevelPoint& w : breathPointsWrong) {
            const double dw = HorizontalDistance(w.at, player);
            if (dw < nearest) {
                nearest = dw;
                wrong = true;
            }
        }
        if (nearest < 45) {
            if (wrong || Below(rng, 6) || !destPoint) {
                WalkAway(a);
                return;
            }
            if (HorizontalDistance(*destPoint, a.Ground()) > 10) a.RotateToVectorWithAnim(*destPoint);
            if (CAiBrain* b = a.Brain()) {
                // The breath goal takes its place from the brain's `_point` and ends at once
                // without it, so the point is passed along with the submode. Clearing `active`
                // below then lets this goal give way.
                b->_point = destPoint;
                b->_submode = "breath";
            }
            mode = 0;
            active = false;
            return;
        }
    }
    // With the default limits, 25 to 35 gives "atak3", 35 to 50 gives "atak2", and from 50 on he
    // either walks nearer or uses "atak1".
    if (d < atak3minDistance) {
        Act(a, "atak3");
    } else if (d < atak1minDistance) {
        Act(a, "atak2");
    } else if ((Below(rng, 25) && P < 40) || (S > 33 && a._floorNo <= 3)) {
        a.WalkTo(player.x, player.y, player.z, false, GameCtx(a).FRand(20, 40));
    } else {
        Act(a, "atak1");
    }
}

void GroundAttackAlastorGoal::Decide(Alastor& a, CAiBrain& brain) {
    // Tested before everything else so that a requested phase change need not wait for a turn or a
    // walk to finish.
    if (a._ABdo) {
        active = false;
        a.Stop();
        return;
    }
    if (Turning(a) || Moving(a)) return;
    const double d = brain._distToNearestEnemy;
    // Without a finite distance there is no enemy to act on, and he stays as he is.
    if (!std::isfinite(d)) return;
    const double toPlayer = Deg(AngDist(a.angle, YawTo(a, a.PlayerGround())));
    if (d < minAttackDistance) {
        Close(a, d, toPlayer);
    } else {
        Far(a, brain, d, toPlayer);
    }
}

void GroundAttackAlastorGoal::OnUpdate(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    if (!a) return;
    if (!attackMode) {
        Decide(*a, brain);
        return;
    }
    if (*attackMode == "WALKAWAY") {
        if (mode == 0) {
            if (Turning(*a)) return;
            a->WalkTo(0, a->_groundy, 0, false, GameCtx(*a).FRand(26, 42));
            mode = 1;
        } else if (!Moving(*a)) {
            attackMode.reset();
        }
        return;
    }
    if (!Animating(*a)) {
        // "atak2" is the attack whose flame is closed here, at the end of its animation.
        if (*attackMode == "atak2") a->EndFlame();
        attackMode.reset();
        // Undoes what Far set for the attack, so later walks and turns run with the usual setting.
        a->_moveWithAnimationDoNotUpdateAngle = true;
        return;
    }
    if (a->_canRotate.value_or(false)) {
        a->RotateToVector(a->PlayerGround());
    } else if (Turning(*a)) {
        a->FullStop();
    }
}

void GroundAttackAlastorGoal::OnRelease(CAiBrain& brain) {
    active = false;
    // The goal can be left in the middle of a flame, which would otherwise go on burning. EndFlame
    // does nothing when none is lit.
    if (Alastor* a = BossOf(brain)) a->EndFlame();
}

// ---- breathAlastor ----

void BreathAlastorGoal::DeclareFields(FieldList<BreathAlastorGoal>& f) {
    f.Add("angleDest", &BreathAlastorGoal::angleDest);
}

void BreathAlastorGoal::OnUpdate(CAiBrain& brain) {
    Alastor* a = BossOf(brain);
    if (!a || !brain._point) {
        active = false;
        return;
    }
    const Vec3 point = *brain._point;
    switch (mode) {
        case 0:
            if (Turning(*a)) return;
            // Within 1.2 units he counts as being on the point already, and mode 1 finds him
            // standing and goes on.
            if (HorizontalDistance(a->Ground(), point) > 1.2) a->WalkTo(point.x, point.y, point.z);
            mode = 1;
            return;
        case 1: {
            if (Moving(*a)) {
                const Vec3 p = a->PlayerGround();
                // The breath makes sense only while the player stays out near this point. He gives
                // up the walk once the player is within 70 of the axis or more than 70 from the
                // point.
                if (std::hypot(p.x, p.z) < 70 || HorizontalDistance(p, point) > 70) {
                    a->Stop();
                    active = false;
                }
                return;
            }
            // The arctangent gives the yaw from the point toward the axis, and adding 180 turns it
            // outward. For x = 80, z = 0 it is -90, so he faces 90, away from the tower along +x.
            angleDest = Deg(std::atan2(-point.x, -point.z)) + 180;
            mode = 2;
            return;
        }
        case 2:
            if (Turning(*a)) return;
            a->RotateTo(angleDest);
            a->SetAnim(Below(GameCtx(*a).Rng, 50) ? "zieje02" : "zieje02a", false);
            mode = 3;
            return;
        case 3:
            if (Animating(*a) && (a->Animation == "zieje02" || a->Animation == "zieje02a")) return;
            active = false;
            a->EndFlame();
            return;
        default:
            return;
    }
}

void BreathAlastorGoal::OnRelease(CAiBrain& brain) {
    active = false;
    // The point is used up with this breath; left in place, it could serve a later start with an
    // old position.
    brain._point.reset();
    if (Alastor* a = BossOf(brain)) {
        a->_moveWithAnimationDoNotUpdateAngle = true;
        a->EndFlame();
    }
}

// ---- animation events ----

void Alastor::StartFlame() {
    // One flame at a time: a held handle makes a repeated call harmless. If the joints give no
    // direction, the handle stays empty and a later call can try again.
    if (_flameFX != NoEntity || !flamerFX || !HasContext()) return;
    auto line = FlameLine();
    if (!line) return;
    _flameFX = GameCtx(*this).AddPFX(*flamerFX, Reach().size, line->first, QuatFromNormalX(line->second));
}

void Alastor::EndFlame() {
    if (_flameFX == NoEntity || !HasContext()) return;
    Ctx().E.entity->Release(_flameFX);
    // Cleared with the release, so that a second EndFlame, for instance from OnRelease after the
    // attack has ended, does not release it again.
    _flameFX = NoEntity;
}

void Alastor::Throw() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const MDL& mdl = *S.E.mdl;
    Vec3 at = mdl.TransformPointByJoint(_Entity, mdl.GetJointIndex(_Entity, "d_l_5_3"), {});
    // Moved 3 units along his facing from the joint, so the ball appears in front of the hand.
    at = {at.x + std::sin(angle) * 3, at.y, at.z + std::cos(angle) * 3};
    if (!Finite(at)) return;
    auto made = S.Templates.CloneTemplate("FireBallAlastor.CItem");
    if (!made) {
        Log("no FireBallAlastor.CItem template: nothing is thrown");
        return;
    }
    made->SetField("Pos", ToValue(at));
    made->ObjOwner = Ref<CObject>(this);
    CObject* ball = S.GObjects.Add(S.TempObjName(), std::move(made));
    ball->SetField("Pos", ToValue(at));
    ball->Apply();
    ball->Synchronize(0);
    _objTakenToThrow = Ref<CObject>(ball);
    // The player's present floor point is stored before ThrowTaken is called.
    if (CAiBrain* b = Brain()) b->_enemyLastSeenPoint = PlayerGround();
    ThrowTaken(std::nullopt, true);
}

void Alastor::StrikeGround() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const Vec3 hand = GetJointPos("d_p_5_3");
    if (!Finite(hand)) return;
    // The blast takes x and z from the hand but its height from his floor point, so it goes off 1
    // unit above the ground however high the hand is.
    Explosion2(S, {hand.x, _groundy + 1.0, hand.z}, 5000, 7, std::nullopt, AttackTypes::Rocket, strikeDamage);
    if (FXwhenHit) S.AddObject(*FXwhenHit, 1.0, hand, {}, true);
    if (HitDecal) {
        // Looks 3 units straight down from the hand; a hand higher than that leaves no decal.
        const WORLD::TraceHit hit = S.E.world->LineTraceFixedGeom(hand, Sub(hand, {0, 3.0, 0}));
        // The level's own geometry answers with no entity: it is the fixed mesh the decal lies on.
        if (hit.hit && S.E.impact) S.E.impact->SpawnDecal(hit.entity, *HitDecal, hit.point, {0, 1, 0}, 10);
    }
}

void Alastor::Stomp(const std::string& joint, std::optional<double> modif) {
    if (!HasContext()) return;
    // The factor scales range and camera motion but not the duration: 0.5 halves `StompRange`.
    // Camera values that are not set stay unset.
    const double p = modif.value_or(1.0);
    GameContext& S = GameCtx(*this);
    const Vec3 at = GetJointPos(joint);
    // Without an earthquake process, or with a joint that has no finite position, the shaking is
    // skipped and the foot effect is still tried.
    if (auto* quake = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get()); quake && Finite(at)) {
        quake->Add(at, StompTimeOut, StompRange * p, CameraMov ? std::optional(*CameraMov * p) : std::nullopt,
                   CameraRot ? std::optional(*CameraRot * p) : std::nullopt, 1.0);
    }
    FootFX(joint);
}

void Alastor::FootFX(const std::string& joint, std::optional<double>) {
    if (!HasContext() || _Entity == NoEntity) return;
    const MDL& mdl = *Ctx().E.mdl;
    const Vec3 at = mdl.TransformPointByJoint(_Entity, mdl.GetJointIndex(_Entity, joint), {});
    if (Finite(at)) GameCtx(*this).AddPFX("but", 0.8, at);
}

}  // namespace grim
