// StoneGolem: the project's own stand-in of the stone golems that sleep on the last level until
// a platform wakes them: an actor whose brain starts off and whose `WakeUp` switches it on.
// Awake, it goes for the boss of the level (the nearest living boss actor) and strikes it with
// its "attack" animation's `Strike` event, naming itself as the attacker; with no boss standing
// it hunts the player as its data's goals say.
#pragma once

#include "Classes/CActor/CActor.h"

namespace grim {

class StoneGolem;

// The golem's march on the boss: 0.6 while a living boss stands in the level. It walks to the
// boss and, within its data's `attackRange`, turns to it and plays "attack".
class GolemAttackGoal : public Derived<GolemAttackGoal, AiGoal> {
public:
    GolemAttackGoal() { name = "golemAttack"; }
    static void DeclareHooks(HookList<GolemAttackGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &GolemAttackGoal::Evaluate)
            .Add(&GoalHooks::OnUpdate, &GolemAttackGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &GolemAttackGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
};

class StoneGolem : public Derived<StoneGolem, CActor> {
public:
    StoneGolem();
    static void DeclareMethods(MethodList<StoneGolem>& m) {
        m.Add("WakeUp", [](StoneGolem& g, std::span<const Value>) {
             g.WakeUp();
         }).Add("Strike", [](StoneGolem& g, std::span<const Value>) { g.Strike(); });
    }
    static void DeclareHooks(HookList<StoneGolem>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &StoneGolem::OnInitTemplate);
    }
    void OnInitTemplate() { SetAIBrain(); }
    // The brain runs from the next step on; a golem that is dead stays so.
    void WakeUp() {
        if (_died) return;
        AIenabled = true;
        WorkMaskChanged();
    }
    // The nearest living boss of the level; nothing when none stands.
    CActor* Boss() const;
    // The blow of the attack animation: `weaponDamage` to the boss within `weaponRange` (or
    // `attackRange`) of the golem, the golem named as the attacker; a boss out of reach is missed.
    void Strike();
};

}  // namespace grim
