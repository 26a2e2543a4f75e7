// Thor: the boss of C3L5_Ruins. In the hammer phase he carries "ThorMlot.CItem", a hammer with
// health of its own: he takes no damage, the bar shows the hammer's health, his blows throw the
// player up, and a recharge restores the hammer while lightning strikes it (drawn with the slot-5
// weapon's strip, the level's storm flashing). When the hammer reports its destruction he drops
// it and fights with his fists (parabolic blasts), open to damage; his death ends the level.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "Classes/CItem/CItem.h"
#include "Templates/Monsters/MonsterProtocol.h"

namespace grim {

class Thor;

// The hammer: an ordinary damageable item that, when its health is gone, marks itself `_died`
// and tells Thor (`_weaponDied` of `ObjBoss` of the level); it stays until Thor's drop kills it.
class ThorMlot : public Derived<ThorMlot, CItem> {
public:
    static void DeclareFields(FieldList<ThorMlot>& f);
    static void DeclareHooks(HookList<ThorMlot>& h) {
        h.Add(&CItemHooks::OnApply, &ThorMlot::OnApply).Add(&CItemHooks::CustomOnDamage, &ThorMlot::CustomOnDamage);
    }
    void OnApply(const CItem* old);
    bool CustomOnDamage(const DamageCall& hit);
    std::optional<double> _HealthMax;
    bool _died = false;
};

// ---- goals ----
class IdleThorGoal : public Derived<IdleThorGoal, AiGoal> {
public:
    IdleThorGoal() { name = "idleThor"; }
    static void DeclareFields(FieldList<IdleThorGoal>& f);
    static void DeclareHooks(HookList<IdleThorGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &IdleThorGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &IdleThorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &IdleThorGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &IdleThorGoal::OnRelease);
    }
    double Evaluate(CAiBrain&) { return 0.01; }
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
    // A roulette draw when due; true when it requested a submode.
    bool Draw(CAiBrain& brain, Thor& t);
    double lastAmbient = 0;
    bool GuardStill = false, walked = false, OLDonlyWPmove = false;
};

class StrikeThorGoal : public Derived<StrikeThorGoal, AiGoal> {
public:
    StrikeThorGoal() { name = "strikeThor"; }
    static void DeclareFields(FieldList<StrikeThorGoal>& f);
    static void DeclareHooks(HookList<StrikeThorGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &StrikeThorGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &StrikeThorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &StrikeThorGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &StrikeThorGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
    bool done = false;
    std::optional<int> delay;
};

class WalkAndStrikeThorGoal : public Derived<WalkAndStrikeThorGoal, AiGoal> {
public:
    WalkAndStrikeThorGoal() { name = "walkAndStrikeThor"; }
    static void DeclareFields(FieldList<WalkAndStrikeThorGoal>& f);
    static void DeclareHooks(HookList<WalkAndStrikeThorGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &WalkAndStrikeThorGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &WalkAndStrikeThorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &WalkAndStrikeThorGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &WalkAndStrikeThorGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
    double _lastHitByEnemyTime = -100, delayBetweenReactionsOnHit = 10, distanceToPlayerStd = 0;
    int mode = 0;
};

class DropHammerGoal : public Derived<DropHammerGoal, AiGoal> {
public:
    DropHammerGoal() { name = "dropHammer"; }
    static void DeclareFields(FieldList<DropHammerGoal>& f);
    static void DeclareHooks(HookList<DropHammerGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &DropHammerGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &DropHammerGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &DropHammerGoal::OnUpdate);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    int mode = 0;
};

class IdleAnimThorGoal : public Derived<IdleAnimThorGoal, AiGoal> {
public:
    IdleAnimThorGoal() { name = "idleAnimThor"; }
    static void DeclareFields(FieldList<IdleAnimThorGoal>& f);
    static void DeclareHooks(HookList<IdleAnimThorGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &IdleAnimThorGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &IdleAnimThorGoal::OnInit)
            .Add(&GoalHooks::OnUpdate, &IdleAnimThorGoal::OnUpdate)
            .Add(&GoalHooks::OnRelease, &IdleAnimThorGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnUpdate(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
    bool done = false;
};

// The data's `Hammer` and `Fists` records, read once; a missing number reads as 0.
struct ThorHammer {
    std::optional<std::string> HitDecal, FXwhenRised, FXwhenHit;
    Vec3 FXwhenRised_Displace;
    double hitAngleDisplace = 0, hitPosDisplace = 0, stren = 0, distance = 0, random = 0;
    double directHitDistance = 0, DamageWhenPlayerIsClose = 0, DamageRange = 0, PlayerThrowUpMax = 0;
    std::optional<double> DamageWhenPlayerIsFar;
};
struct ThorFists {
    double hitPosDisplace = 0, flightTime = 1, radius = 0;
};

// The bolt's control points: the start and 21 more.
inline constexpr std::size_t kThorBoltPoints = 22;

class Thor : public Derived<Thor, BossActor> {
public:
    Thor();
    static void DeclareFields(FieldList<Thor>& f);
    static void DeclareMethods(MethodList<Thor>& m);
    static void DeclareHooks(HookList<Thor>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Thor::OnInitTemplate)
            .Add(&CActorHooks::OnPrecache, &Thor::OnPrecache)
            .Add(&CActorHooks::OnCreateEntity, &Thor::OnCreateEntity)
            .Add(&CActorHooks::CustomUpdate, &Thor::CustomUpdate)
            .Add(&CActorHooks::CustomOnDamage, &Thor::CustomOnDamage)
            .Add(&CActorHooks::CustomOnDeath, &Thor::CustomOnDeath)
            .Add(&CActorHooks::CustomOnDeathUpdate, &Thor::CustomOnDeathUpdate)
            .Add(&CActorHooks::CustomDelete, &Thor::CustomDelete);
    }
    void OnInitTemplate();
    void OnPrecache();
    void OnCreateEntity();
    void CustomUpdate();
    DamageOverride CustomOnDamage(int body, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal);
    bool CustomOnDeath(CObject* attacker);
    void CustomOnDeathUpdate();
    void CustomDelete();
    void Render(double delta) override;

    // Animation events and their helpers.
    void boom();
    void atak2();
    void recharge();
    void ParticleWhenRised();
    void Stomp(const std::string& joint, double modif);
    // The dust of a foot at a point (the actor's own FootFX takes a joint).
    void FootFXAt(Vec3 at);

    ThorMlot* Hammer() const;
    Vec3 Ground() const { return {_groundx, _groundy, _groundz}; }
    // A quake of the level's process; nothing without one.
    void Quake(Vec3 at, double timeOut, double range, double camMove, double camRot, double factor);

    // The data.
    DeepValue HammerData, FistsData, StoneParams, lightWhenDestroy;
    ThorHammer hammer;
    ThorFists fists;
    double CameraMov = 0.1, CameraRot = 0.1, StompTimeOut = 10, StompRange = 30;
    double impulseAfterDeathY = 0, impulseAfterDeathXZ = 0;
    double HammerRecharge = 0.25, stepDamage = 0, walkStep = 6, stopAfterWalking = 0, delayBeetweenAttack = 2;
    bool GuardStillData = false, useOnlyWaypointsWhenGuard = false;
    double minYwhenPFXandSound = 0;

    // The fight.
    Ref<CObject> _weaponE;
    bool _ABdone = false;
    std::optional<bool> _weaponDied;
    std::optional<double> _drawLighting;
    bool _drawLightingOnce = false, _fin = true;
    std::array<Vec3, kThorBoltPoints> _points{};
    EntityHandle eeffxx = NoEntity;
    bool _walkedBeforeStrike = false;

private:
    void DrawBolts(Vec3 start);
    void Warn(const std::string& m) const;
};

}  // namespace grim
