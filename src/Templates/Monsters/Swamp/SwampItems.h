// The objects of the swamp's fight that are no boss: the water ripples ("StoneX.CItem"), the
// methane and burning bubbles ("Bubble.CItem", the level's only source of `Bubble` damage), the
// water ball ("BubbleV2.CItem"), the tentacle ("SwampTentacle.CActor"), and the level's swamp
// lights with their flames ("SwampLights.CItem", "SwampLightFlame.CItem").
#pragma once

#include <optional>
#include <vector>

#include "Classes/CActor/CActor.h"
#include "Classes/CItem/CItem.h"

namespace grim {

// A ring of waves on the water. With `speedUp` and `speedDown` both 0 its amplitude `_amp` is
// its owner's to set (the body's main ripple); otherwise, while `_up`, it swells by `speedUp` x
// `impAmplitude` a second up to `impAmplitude`, then dies down by `speedDown` x `impAmplitude`
// a second and, at 0, reports `_canKillme`: its owner may reuse or remove it.
class StoneX : public Derived<StoneX, CItem> {
public:
    static void DeclareFields(FieldList<StoneX>& f);
    static void DeclareHooks(HookList<StoneX>& h) { h.Add(&CItemHooks::OnApply, &StoneX::OnApply); }
    void OnApply(const CItem* old);
    void Wave(double delta);

    int _no = 0;
    double _amp = 0;
    double impAmplitude = 0, impPeriod = 0, impRange = 0, impSpeed = 0;
    double speedUp = 0.5, speedDown = 2.0;
    bool _up = true;
    bool _notBinded = false;
    bool _canKillme = false;
};

// A bubble of the swamp. A methane bubble (`_modeBurn` false) rises from the water ("wyplywa")
// and pops by itself after `TimeToLive` steps; a burning one (`_modeBurn`, made on the level's
// flames) burns (`_burnin`) until its `Extinguish`, and burns again when shown after being
// disabled. A shot that reaches a bubble not `_disabled` bursts it: `BurstDamage` of the attack
// type `Bubble` to its owner when the owner stands within `BurstRange`; a methane bubble is gone
// then, a burning one stays.
class Bubble : public Derived<Bubble, CItem> {
public:
    Bubble() { Immortal = false; }
    static void DeclareFields(FieldList<Bubble>& f);
    static void DeclareMethods(MethodList<Bubble>& m);
    static void DeclareHooks(HookList<Bubble>& h) {
        h.Add(&CItemHooks::OnApply, &Bubble::OnApply).Add(&CItemHooks::CustomOnDamage, &Bubble::CustomOnDamage);
    }
    void OnApply(const CItem* old);
    bool CustomOnDamage(const DamageCall& hit);
    // Shown again after a pass of the boss: drawn, enabled, and a burning one lit anew.
    void Show();
    void Extinguish();
    // The burst: the owner's `Bubble` damage; false when the owner is out of reach or gone.
    bool Burst();

    double _scale = 1;
    int _flameIndex = 0;
    bool _modeBurn = false;
    bool _disabled = false;
    bool _burnin = false;
    double BurstDamage = 0, BurstRange = 0;
};

// The water ball: flies as thrown, under gravity; it splashes at its first contact and hurts
// the player by `Damage` when the contact is his; one that meets nothing goes after its time.
class BubbleV2 : public Derived<BubbleV2, CItem> {
public:
    static void DeclareFields(FieldList<BubbleV2>& f);
    static void DeclareHooks(HookList<BubbleV2>& h) {
        h.Add(&CItemHooks::OnApply, &BubbleV2::OnApply).Add(&CItemHooks::CustomOnCollision, &BubbleV2::OnContact);
    }
    void OnApply(const CItem* old);
    bool OnContact(const CollisionReport& r);
    void Splash(bool hitPlayer);

    double Damage = 0;
    bool _splashed = false;
};

// A tentacle of water: rises where it is made ("atak"), strikes the player once when he stands
// within `HitRange` of it while it rises (`HitDamage`), and goes once its animation is over.
class SwampTentacle : public Derived<SwampTentacle, CActor> {
public:
    static void DeclareFields(FieldList<SwampTentacle>& f);
    static void DeclareHooks(HookList<SwampTentacle>& h) {
        h.Add(&CActorHooks::OnCreateEntity, &SwampTentacle::OnCreateEntity)
            .Add(&CActorHooks::CustomUpdate, &SwampTentacle::CustomUpdate);
    }
    void OnCreateEntity();
    void CustomUpdate();

    double HitRange = 3, HitDamage = 0;
    bool _struck = false;
    int _steps = 0;
};

// A flame of the swamp lights: a small item whose `Pos` its lights, or the boss, moves.
class SwampLightFlame : public Derived<SwampLightFlame, CItem> {};

// The swamp lights: a cluster of flames bound to its entity, each `FlameOffsets` entry from it.
// `_binded` lists the flames' entities (each an object of the registry with its `Pos`);
// `BindAll` puts every flame back at its place and binds it again.
class SwampLights : public Derived<SwampLights, CItem> {
public:
    static void DeclareFields(FieldList<SwampLights>& f);
    static void DeclareMethods(MethodList<SwampLights>& m);
    static void DeclareHooks(HookList<SwampLights>& h) { h.Add(&CItemHooks::OnApply, &SwampLights::OnApply); }
    void OnApply(const CItem* old);
    void BindAll();

    std::vector<EntityHandle> _binded;
    std::vector<Vec3> FlameOffsets;
    std::string FlameTemplate = "SwampLightFlame.CItem";
};

inline constexpr std::size_t kMaxSwampLightFlames = 16;

}  // namespace grim
