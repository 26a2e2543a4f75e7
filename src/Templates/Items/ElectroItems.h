// The slot-5 weapon's thrown items: the shuriken ("ShurikenW.CItem"), which flies without gravity
// and strikes the first thing it meets, and the electro disk ("ElectroDisk.CItem"), which flies
// until its time runs out and whose template offers the chain lightning of the beam.
#pragma once

#include <optional>

#include "Classes/CItem/CItem.h"

namespace grim {

class CPlayer;
class CWeapon;

// What both carry: what the launcher set for their hit and explosion.
struct ThrownCharge {
    double ExplosionStrength = 0, ExplosionRange = 0, ExplosionDamage = 0, Damage = 0;
};

class ShurikenW : public Derived<ShurikenW, CItem> {
public:
    static void DeclareFields(FieldList<ShurikenW>& f);
    static void DeclareHooks(HookList<ShurikenW>& h) {
        h.Add(&CItemHooks::OnApply, &ShurikenW::OnApply)
            .Add(&CItemHooks::CustomOnCollision, &ShurikenW::OnContact)
            .Add(&CItemHooks::OnUpdate, &ShurikenW::OnUpdate);
    }
    void OnApply(const CItem* old);
    // Strikes what it meets (never its owner) and bursts; true: the base does no more.
    bool OnContact(const CollisionReport& r);
    // Its explode timer, in seconds, runs down by the step.
    void OnUpdate();
    void Burst(CObject* struck);

    double ExplosionStrength = 0, ExplosionRange = 0, ExplosionDamage = 0, Damage = 0;
    ThrownCharge Charge() const { return {ExplosionStrength, ExplosionRange, ExplosionDamage, Damage}; }
    std::optional<double> _ExplodeTimer;
    bool _burst = false;
};

class ElectroDisk : public Derived<ElectroDisk, CItem> {
public:
    static constexpr std::string_view kKey = "ElectroDisk.CItem";
    static void DeclareFields(FieldList<ElectroDisk>& f);
    static void DeclareHooks(HookList<ElectroDisk>& h) {
        h.Add(&CItemHooks::OnApply, &ElectroDisk::OnApply)
            .Add(&CItemHooks::CustomOnCollision, &ElectroDisk::OnContact)
            .Add(&CItemHooks::OnUpdate, &ElectroDisk::OnUpdate);
    }
    void OnApply(const CItem* old);
    // A target is struck and the disk bursts; a wall pins it for its pinned life.
    bool OnContact(const CollisionReport& r);
    // `Timeout` steps of life.
    void OnUpdate();

    // ---- the chain lightning, on the template record ----
    // Damages the live actor nearest to `at` within `ChainRange` (neither `hit` nor the owner of
    // `weapon`) by `ChainDamage` and returns it, or nothing.
    static CObject* FindAndDamageEnemy(GameContext& S, const CWeapon& weapon, Vec3 at, const CObject* hit);
    // Draws the chain from a point to the object.
    static void RenderFX(GameContext& S, Vec3 from, const CObject& to);

    double ExplosionStrength = 0, ExplosionRange = 0, ExplosionDamage = 0, Damage = 0;
    ThrownCharge Charge() const { return {ExplosionStrength, ExplosionRange, ExplosionDamage, Damage}; }
    double Timeout = 150;
    double ElectroDiskPinnedLifeTime = 3;
    double ChainRange = 8, ChainDamage = 10;
    bool _pinned = false;
};

}  // namespace grim
