// Swamp: the water boss of C2L6_Swamp, wading in a ring about the world's vertical axis (the
// water's surface at height 61). Translucent, only `Bubble` damage hurts it and other hits ripple
// and splash its water; from its idle walk it throws water balls, raises tentacles near the
// player and hurls the swamp lights' flames. Below `ABHp` of its health its "AB" phase lights six
// burning bubbles on the level's flames; after it a `Bubble` hit turns it solid and sends it round
// its ring to put them out, while every weapon hurts it. Its death ends the level through demon
// mode (the protocol's ending; the body is hidden, never removed).
//
// The phase flags that the goals hand each other (`_ABdo`, `_ABdone`, `_ABdone1`, `_ABdoNEXT`,
// `_noBubbleToExtin`) are fields of the boss, typed, beside its brain.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

class Swamp;
class CLevel;

// The water's surface, and the methane bubbles' height.
inline constexpr double kSwampWaterY = 61;
inline constexpr double kSwampMethaneY = 60;

// ---- goals ----
class IdleSwampGoal : public Derived<IdleSwampGoal, AiGoal> {
public:
    IdleSwampGoal() { name = "idleSwamp"; }
    static void DeclareFields(FieldList<IdleSwampGoal>& f);
    static void DeclareHooks(HookList<IdleSwampGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &IdleSwampGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &IdleSwampGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &IdleSwampGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &IdleSwampGoal::OnRelease);
    }
    double Evaluate(CAiBrain&) { return 0.01; }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
    double lastAmbient = 1.0;
};

// waterBall, waterHand and getFlames: the attack-goal convention, each with its own start.
class SwampAttackGoal : public Derived<SwampAttackGoal, AttackGoal> {
public:
    enum class Kind { WaterBall, WaterHand, GetFlames };
    SwampAttackGoal() = default;
    explicit SwampAttackGoal(Kind k);
    static void DeclareHooks(HookList<SwampAttackGoal>& h) {
        h.Add(&GoalHooks::OnInit, &SwampAttackGoal::OnInit).Add(&GoalHooks::OnUpdate, &SwampAttackGoal::OnUpdate);
    }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    Kind kind = Kind::WaterBall;
};

class SwampABGoal : public Derived<SwampABGoal, AiGoal> {
public:
    SwampABGoal() { name = "AB"; }
    static void DeclareHooks(HookList<SwampABGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &SwampABGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &SwampABGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &SwampABGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &SwampABGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
};

// One pass round the ring putting the burning bubbles out. `mode` 0 turning toward the first,
// 1 walking (`sub` 0 toward a bubble, 1 putting it out); `direction` is fixed once per pass.
class ExtinguishFireGoal : public Derived<ExtinguishFireGoal, AiGoal> {
public:
    ExtinguishFireGoal() { name = "extinguishFire"; }
    static void DeclareFields(FieldList<ExtinguishFireGoal>& f);
    static void DeclareHooks(HookList<ExtinguishFireGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &ExtinguishFireGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &ExtinguishFireGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &ExtinguishFireGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &ExtinguishFireGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
    int mode = 0, sub = 0;
    std::optional<int> direction;
};

// ---- the boss ----
class Swamp : public Derived<Swamp, BossActor> {
public:
    Swamp();
    static void DeclareFields(FieldList<Swamp>& f);
    static void DeclareMethods(MethodList<Swamp>& m);
    static void DeclareHooks(HookList<Swamp>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Swamp::OnInitTemplate)
            .Add(&CActorHooks::OnPrecache, &Swamp::OnPrecache)
            .Add(&CActorHooks::OnCreateEntity, &Swamp::OnCreateEntity)
            .Add(&CActorHooks::CustomUpdate, &Swamp::CustomUpdate)
            .Add(&CActorHooks::CustomOnDamage, &Swamp::CustomOnDamage)
            .Add(&CActorHooks::CustomOnHit, &Swamp::CustomOnHit)
            .Add(&CActorHooks::CustomOnDeath, &Swamp::CustomOnDeath)
            .Add(&CActorHooks::CustomDelete, &Swamp::CustomDelete)
            .Add(&CActorHooks::OnTick, &Swamp::OnTick);
    }
    void OnInitTemplate();
    void OnPrecache();
    void OnCreateEntity();
    void CustomUpdate();
    DamageOverride CustomOnDamage(int body, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal);
    void CustomOnHit(double damage);
    bool CustomOnDeath(CObject* attacker);
    void CustomDelete();
    void OnTick(double delta);
    void OnDeathUpdate() override;
    void RestoreFromSave() override;

    // Looks: solid (every weapon hurts) and translucent (only `Bubble` does).
    void ABeffectON();
    void ABeffectOFF();

    // Animation events.
    void DisturbWater(std::optional<Vec3> at);
    void ThrowBubble();
    void Fireball();
    void SplashFX(const std::string& joint, std::optional<Vec3> offset);
    void Extin();
    void CreateTentacle(double offset);

    // Helpers of the goals.
    // The side value: the sine of the angle between the outward radial line and the heading
    // (0 at the centre); `inward` whether the boss heads toward the centre.
    double SideValue(bool* inward = nullptr) const;
    // The ±45° turn that sets the boss along its ring; nothing when none applies (p = 0).
    std::optional<double> RingTurn() const;
    void RingWalk();
    void FlyFlames(double delta);
    // The six burning bubbles, in flame order; nothing for a slot without one.
    CObject* BubbleAt(int number) const;
    // The swamp lights and the level, when there.
    CObject* Lights() const;
    CLevel* Level() const;
    Vec3 Floor() const { return {_groundx, _groundy, _groundz}; }
    Vec3 PlayerFloor() const;
    int BurningCount() const;

    // Tunables (template data), checked at OnInitTemplate.
    double ABHp = 0.5;
    double minTimeBetweenBubble = 30;
    double timeOutAfterExtinguished = 150;
    double flamesSpeed = 12, flamesDamage = 10, disturbFlyingFlames = 0;
    std::string splashFX = "FX_splash.CActor";
    double waterWALKImpAmplitude = 0.3, waterWALKImpPeriod = 1, waterWALKImpRange = 4, waterWALKImpSpeed = 1;
    double throwDistMinus = 0;
    // From AiParams: the ring, the water ball's elevation, the tentacle animation (rewritten at
    // "AB") and the submodes after "AB".
    double walkRadiusMin = 40, walkRadiusMax = 76;
    double bubbleThrowAngle = 30;
    std::string FarAttack = "atak2";
    std::vector<SubmodeAction> _actionsAB;

    // Look.
    std::optional<bool> _ABeffectON, _canGetNormalDamage, bulletsFliesThru;
    int _oldRagdollColGroup = 6;
    // Phases.
    std::optional<bool> _afterAB;
    std::array<Ref<CObject>, 6> _bubbles;
    std::optional<double> _startBubblesIn;
    bool _ABdo = false, _ABdone = false, _ABdone1 = false, _ABdoNEXT = false;
    int _noBubbleToExtin = 1;
    // Ripples: hit slots and walking slots, 0 to 2.
    std::array<Ref<CObject>, 3> _waterImpact, _objONWaterImpact;
    int _currentWaterImapct = 0, _currentCircle = 0;
    // Flames.
    std::optional<int> _getSwampLights;
    double _targetx = 0, _targety = 0, _targetz = 0;
    std::map<int, Vec3> _bindedPos;
    EntityHandle _bindedEnergy = NoEntity;
    double _oldeSpeed = 1;
    bool _canDamageByFlames = false;
    // Timers.
    double _lastTimeMethan = 0, _lastPlayedDamage = 0;

private:
    void CheckLevel();
    void ApplyLook(bool solid);
    void MakeMethaneBubble();
    void HitRipple(int body, Vec3 at);
    CObject* AddRipple(Vec3 at, CObject* owner);
    void RemoveAll(std::span<Ref<CObject>> objects);
    void Warn(const std::string& m) const;
    std::map<std::string, FresnelDefinition, std::less<>> fresnelAB_;
    std::vector<BindFXRow> bindFX_;
    // `hits` and `hitsSplash` of the data's `Sounds`.
    std::vector<std::string> hitSounds_;
    std::optional<std::string> splashSound_;
    Transient<bool> levelChecked_;
};

}  // namespace grim
