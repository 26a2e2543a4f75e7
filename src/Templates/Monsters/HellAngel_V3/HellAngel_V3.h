// HellAngel_V3: the flying angel that fires rockets and rocket-jumps. Its goal `rocketJump`
// lifts it with a blast at its feet (the take-off animation's SetVel and RocketJump events), fires
// one straight rocket at the top of the jump and lands. It takes no damage from its own rockets
// and blasts, and explosions do not push it while it lives. Everything else is its data's.
#pragma once

#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

// The rocket jump: due every `RJumpFreq` seconds of brain time plus a drawn extra (0 to 2 s)
// while the brain has its enemy, refused by a ceiling lower than the jump or an enemy that the
// top of the jump would not see. `mode`: 0 take-off and ascent, 1 descent after the shot, 2
// landing.
class RocketJumpGoal : public Derived<RocketJumpGoal, AiGoal> {
public:
    RocketJumpGoal() { name = "rocketJump"; }
    static void DeclareFields(FieldList<RocketJumpGoal>& f);
    static void DeclareHooks(HookList<RocketJumpGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &RocketJumpGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &RocketJumpGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &RocketJumpGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &RocketJumpGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);

    double lastTimeRJump = 0;
    double lastTimeRJumpRnd = 0.5;
    int mode = 0;
};

class HellAngel_V3 : public Derived<HellAngel_V3, CActor> {
public:
    HellAngel_V3();
    static void DeclareFields(FieldList<HellAngel_V3>& f);
    static void DeclareMethods(MethodList<HellAngel_V3>& m);
    static void DeclareHooks(HookList<HellAngel_V3>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &HellAngel_V3::OnInitTemplate)
            .Add(&CActorHooks::OnCreateEntity, &HellAngel_V3::OnCreateEntity)
            .Add(&CActorHooks::CustomOnDeath, &HellAngel_V3::CustomOnDeath)
            .Add(&CActorHooks::CustomOnDamage, &HellAngel_V3::CustomOnDamage)
            .Add(&CActorHooks::GetThrowItemRotation, &HellAngel_V3::GetThrowItemRotation)
            .Add(&CActorHooks::OnThrow, &HellAngel_V3::OnThrow);
    }
    void OnInitTemplate();
    void OnCreateEntity();
    bool CustomOnDeath(CObject* attacker);
    DamageOverride CustomOnDamage(int body, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal);
    std::optional<Quat> GetThrowItemRotation();
    void OnThrow(Vec3 velocity, double yaw, std::optional<double> pitch);
    // The take-off blast: a rocket made at the throw joint explodes there at once.
    void RocketJump();

    // The data's jump tunables, read when the angel is made: launch speed (units per second) and
    // seconds between jumps; without either the angel never jumps.
    std::optional<double> JumpVelocity, RJumpFreq;
};

// The rotation of a rotation about X by `x`, then about Y by `y`, then about Z by `z` (radians).
Quat QuatFromEuler(double x, double y, double z);

}  // namespace grim
