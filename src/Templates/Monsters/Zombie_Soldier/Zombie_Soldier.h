// Zombie_Soldier: a sword-carrying soldier whose missed blows sound and raise dust, and that
// fights on for a while without its head, in one of two ways: a spin whose sword hurts what it
// sweeps through, or a berserk walk at the player; both end in its own death.
// Nothing in the game beheads a soldier: code outside sets `_headLess` to 1 (and may bind a
// movement process `_proc` with methods `Start` and `SetDir`) and names the update that runs in
// `_customUpdate` ("CustomUpdateHeadless" or "CustomUpdateZombie2"); unset, no update runs.
#pragma once

#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

class Zombie_Soldier : public Derived<Zombie_Soldier, CActor> {
public:
    static void DeclareFields(FieldList<Zombie_Soldier>& f);
    static void DeclareMethods(MethodList<Zombie_Soldier>& m);
    static void DeclareHooks(HookList<Zombie_Soldier>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Zombie_Soldier::OnInitTemplate)
            .Add(&CActorHooks::CustomOnDeath, &Zombie_Soldier::CustomOnDeath)
            .Add(&CActorHooks::CustomUpdate, &Zombie_Soldier::CustomUpdate)
            .Add(&CActorHooks::OnPrecache, &Zombie_Soldier::OnPrecache);
    }
    void OnInitTemplate();
    // The dust of a missed blow.
    void OnPrecache();
    bool CustomOnDeath(CObject* attacker);
    // Runs the update that `_customUpdate` names, when one is named.
    void CustomUpdate();
    // Animation event after a blow: a missed blow plays "missed" and raises dust where the
    // weapon's head meets the ground.
    void IfMissedPlaySound();
    // The headless spin (the AI off) and the berserk walk (the AI on): one logic step each.
    void CustomUpdateHeadless();
    void CustomUpdateZombie2();

    enum class HeadlessUpdate { None, Headless, Zombie2 };
    HeadlessUpdate _customUpdate = HeadlessUpdate::None;
    std::optional<int> _headLess;
    std::optional<double> _startTime;
    // The data's tunables, read when the soldier is made.
    std::optional<std::string> hitGroundJoint;
    double afterBeheadIdleTime = 0, spinAnimTime = 0, timeWhenSpinCasusesDamage = 0, berserkTime = 0;

private:
    // Damages the soldier by its health plus 2, itself the attacker.
    void KillSelf();
    void SweepSword();
    Vec3 PlayerFloor() const;
};

}  // namespace grim
