// DriverElectro: its tunables, fields and network methods, the shurikens and the disk combo. The
// beam's logic is in Beam.cpp, the shooter's view and the beam's picture in View.cpp.
#include "Templates/Weapons/DriverElectro/DriverElectro.h"

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/LogicSounds.h"
#include "Templates/Items/ElectroItems.h"
#include "Templates/Weapons/DriverElectro/Launch.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "stock/Fields.h"

namespace grim {

namespace {

// clang-format off
constexpr TunableBound<ElectroTunables> kBounds[] = {
    {"ShurikenSpeed",                &ElectroTunables::ShurikenSpeed,                0, 1000, false},
    {"ShurikenExplosionStrength",    &ElectroTunables::ShurikenExplosionStrength,    0, 1e6,  false},
    {"ShurikenExplosionRange",       &ElectroTunables::ShurikenExplosionRange,       0, 1000, false},
    {"ShurikenExplosionDamage",      &ElectroTunables::ShurikenExplosionDamage,      0, 1e6,  false},
    {"ShurikenDamage",               &ElectroTunables::ShurikenDamage,               0, 1e6,  false},
    {"ShurikenExplodeAfterTime",     &ElectroTunables::ShurikenExplodeAfterTime,     0, 3600, false},
    {"FireTimeout",                  &ElectroTunables::FireTimeout,                  0, 3000, false},
    {"AltFireTimeout",               &ElectroTunables::AltFireTimeout,               1, 300,  false},
    {"MinBurst",                     &ElectroTunables::MinBurst,                     1, 1000, true},
    {"ElectroLength",                &ElectroTunables::ElectroLength,                0, 1000, false, true},
    {"ElectroDamage",                &ElectroTunables::ElectroDamage,                0, 1e6,  false},
    {"ElectroAutoLockTolerance",     &ElectroTunables::ElectroAutoLockTolerance,     -1, 1,   false},
    {"EnemyThrowBack",               &ElectroTunables::EnemyThrowBack,               -1e4, 1e4, false},
    {"EnemyThrowUp",                 &ElectroTunables::EnemyThrowUp,                 -1e4, 1e4, false},
    {"ElectroCenterSpeed",           &ElectroTunables::ElectroCenterSpeed,           0, 1000, false},
    {"ElectroDiskCost",              &ElectroTunables::ElectroDiskCost,              0, 1e6,  true},
    {"ElectroDiskExplosionStrength", &ElectroTunables::ElectroDiskExplosionStrength, 0, 1e6,  false},
    {"ElectroDiskExplosionRange",    &ElectroTunables::ElectroDiskExplosionRange,    0, 1000, false},
    {"ElectroDiskExplosionDamage",   &ElectroTunables::ElectroDiskExplosionDamage,   0, 1e6,  false},
    {"ElectroDiskDamage",            &ElectroTunables::ElectroDiskDamage,            0, 1e6,  false},
    {"ElectroDiskLifeTime",          &ElectroTunables::ElectroDiskLifeTime,          0, 3600, false},
    {"ElectroDiskPinnedLifeTime",    &ElectroTunables::ElectroDiskPinnedLifeTime,    0, 3600, false},
};
// clang-format on

const ElectroTunables& TemplateTunables(GameContext& S) {
    // Static, so that the returned reference outlives the call. It serves when the template is
    // absent or of another class; an effect message then still finds values, such as a FireTimeout
    // of 10.
    static const ElectroTunables kDefaults;
    const auto* t = dynamic_cast<const DriverElectro*>(S.Templates.Find(DriverElectro::kKey));
    if (!t) return kDefaults;
    return t->TunablesOf(S.Game.GMode != GModes::SingleGame);
}

}  // namespace

// Starts from the struct's defaults and lets kBounds drive the reading, so a tunable without a row
// in that table keeps its default whatever the template says.
ElectroTunables ElectroTunables::Read(const WeaponTunables& t, SYSTEM* log, const std::string& where) {
    ElectroTunables r;
    ReadBoundedTunables<ElectroTunables>(t, kBounds, r, log, where);
    return r;
}

void DriverElectro::DeclareFields(FieldList<DriverElectro>& f) {
    f.Add("TipPoint", &DriverElectro::TipPoint)
        .Add("_ShotInterval", &DriverElectro::_ShotInterval)
        .Add("_showDiskTime", &DriverElectro::_showDiskTime)
        .Add("_wallFryTimeOut", &DriverElectro::_wallFryTimeOut)
        .Add("time", &DriverElectro::time)
        .Add("_damage", &DriverElectro::_damage)
        .Add("_oldmode", &DriverElectro::_oldmode)
        .Add("ShurikensFired", &DriverElectro::ShurikensFired)
        .Add("DisksFired", &DriverElectro::DisksFired)
        .Add("BeamTicks", &DriverElectro::BeamTicks)
        .Add("BeamHits", &DriverElectro::BeamHits)
        .Add("BodiesShaken", &DriverElectro::BodiesShaken);
}

// Const because the two sets are a mutable cache. Each run replaces both pointers, so a reference
// from an earlier TunablesOf may dangle afterwards: fetch it anew and do not keep it across
// OnCreateEntity, which runs this again. Without a context the log is null.
void DriverElectro::ReadTunables() const {
    SYSTEM* log = HasContext() ? Ctx().E.sys : nullptr;
    sp_ = std::make_shared<const ElectroTunables>(
        ElectroTunables::Read(SubClassOf(false), log, "DriverElectro s_SubClass"));
    mp_ = std::make_shared<const ElectroTunables>(
        ElectroTunables::Read(SubClassOf(true), log, "DriverElectro s_MPSubClass"));
}

// Reads on first use when no entity has been created yet. Testing sp_ alone is enough because
// ReadTunables sets both pointers together.
const ElectroTunables& DriverElectro::TunablesOf(bool multiplayer) const {
    if (!sp_) ReadTunables();
    return multiplayer ? *mp_ : *sp_;
}

const ElectroTunables& DriverElectro::Tunables() const {
    const bool single = !HasContext() || GameCtx(*this).Game.GMode == GModes::SingleGame;
    return TunablesOf(!single);
}

// These names are the ones passed to SendWeaponFX, so a changed string has to change in both
// places.
void DriverElectro::RegisterNetMethods(GameContext& S) {
    static constexpr WeaponFXMethod kMethods[] = {
        {"DriverElectro.StartAltFireFX", &DriverElectro::StartAltFireFX},
        {"DriverElectro.ComboFX", &DriverElectro::ComboFX},
        {"DriverElectro.FinishAltFireFX", &DriverElectro::FinishAltFireFX},
        {"DriverElectro.OnChangeLockedEntity", &DriverElectro::OnChangeLockedEntity},
        {"DriverElectro.FireSFX", &DriverElectro::FireSFX},
        {"DriverElectro.OutOfAmmoFX", &DriverElectro::OutOfAmmoFX},
    };
    RegisterWeaponFX(S, kMethods);
}

// Launches one shuriken and leaves the ammunition, the timeout of the shot and the animation to
// FireSFX, which is sent at the end. The two early returns further down send no FireSFX, so they
// take no shuriken and set ShotTimeOut themselves.
void DriverElectro::Fire(bool) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const ElectroTunables& t = Tunables();
    if (!(AmmoCount(*owner, "Shurikens") > 0)) {
        const Value args[] = {static_cast<double>(owner->_Entity), 1};
        SendWeaponFX(S, "DriverElectro.OutOfAmmoFX", args);
        ShotTimeOut = t.FireTimeout;
        return;
    }
    const Vec3 f = owner->ForwardVector;
    const Vec3 start = LaunchStart(S, *owner, 1);
    const Vec3 velocity = Scaled(f, t.ShurikenSpeed);
    auto made = S.Templates.CloneTemplate("ShurikenW.CItem");
    auto* star = dynamic_cast<ShurikenW*>(made.get());
    // A missing template, a template of another class and a non-finite aim all end here, before
    // anything enters the world.
    if (!star || !Finite(start) || !Finite(velocity)) {
        S.E.sys->Log("DriverElectro: no shuriken to launch (no template ShurikenW.CItem, or no finite aim)");
        ShotTimeOut = t.FireTimeout;
        return;
    }
    star->ExplosionStrength = t.ShurikenExplosionStrength;
    star->ExplosionRange = t.ShurikenExplosionRange;
    // With quad the damage is multiplied by 4 and rounded down: 40 becomes 160, 12.3 becomes 49.
    // Without it a fraction is kept.
    star->ExplosionDamage = owner->HasQuad ? std::floor(t.ShurikenExplosionDamage * 4) : t.ShurikenExplosionDamage;
    star->Damage = owner->HasQuad ? std::floor(t.ShurikenDamage * 4) : t.ShurikenDamage;
    star->_ExplodeTimer = t.ShurikenExplodeAfterTime;
    const Vec3 rot = LaunchRotation(S, *owner);
    // `star` points into `made`, so its fields are filled before the move hands the object over;
    // afterwards `added` tells whether there is an object to set in motion.
    CObject* added = S.AddObject(std::move(made), star->Scale, start, rot, true);
    EntityHandle shot = NoEntity;
    if (added) {
        ++ShurikensFired;
        added->ObjOwner = Ref<CObject>(owner);
        shot = added->_Entity;
        if (shot != NoEntity) {
            S.E.entity->SetVelocity(shot, velocity);
            // The spin is 120 about the item's own y axis. The entity's orientation turns that
            // vector into the world, so the shuriken spins about the same body axis at any aim; an
            // unturned entity gets {0, 120, 0}.
            S.E.impact->SetAngularVelocity(shot, RotateByQuat(S.E.entity->GetQuaternion(shot), {0, 120, 0}));
            S.E.entity->PO_EnableGravity(shot, false);
        }
    }
    PlayLogicSound(S, "FIRE", S.E.entity->GetPosition(owner->_Entity), 12, 26, owner);
    // The byte of the message carries nothing: it goes as 0.
    const Value args[] = {static_cast<double>(owner->_Entity), static_cast<double>(shot)};
    SendWeaponFX(S, "DriverElectro.FireSFX", args);
}

// Applies the results of a shot to the player named by args[0]. The sounds stand outside the
// player test, so they are still requested for the entity when EffectPlayer yields nobody.
void DriverElectro::FireSFX(GameContext& S, std::span<const Value> args) {
    if (args.empty()) return;
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    if (CPlayer* p = EffectPlayer(S, args[0])) {
        if (!S.Game.NoAmmoLoss) SetAmmoCount(*p, "Shurikens", AmmoCount(*p, "Shurikens") - 1);
        if (CWeapon* w = p->GetCurWeapon()) {
            // The timeout comes from the template, since the current weapon may be of another
            // class when the message is handled; hence also the plain CWeapon pointer.
            w->ShotTimeOut = TemplateTunables(S).FireTimeout;
            w->_ActionState = "Idle";
            w->SetAnim("SHshot", true);
        }
    }
    WeaponSndEnt(S, kName, "shuriken_shot", *e);
    QuadSound(S, *e);
}

// Turns a running beam into a disk, only in a single game, in the state AltFire and with fire
// pressed. As in Fire, the payment is left to the message, here ComboFX, so a return before it
// leaves the disk uncharged.
void DriverElectro::ComboCheck() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (S.Game.GMode != GModes::SingleGame || _ActionState != "AltFire") return;
    if (!S.E.player->PO_IsActionState(owner->_Entity, Actions::Fire)) return;
    const ElectroTunables& t = Tunables();
    // The beam is finished before the cost is checked, so pressing fire ends it even when there is
    // too little ammunition for a disk.
    OnFinishAltFire(_ActionState);
    // Exactly the cost is enough: with a cost of 20, 20 passes and 19 sends OutOfAmmoFX with 2,
    // where Fire sends 1.
    if (AmmoCount(*owner, "Electro") < t.ElectroDiskCost) {
        const Value args[] = {static_cast<double>(owner->_Entity), 2};
        SendWeaponFX(S, "DriverElectro.OutOfAmmoFX", args);
        return;
    }
    const Vec3 f = owner->ForwardVector;
    const Vec3 start = LaunchStart(S, *owner, 1.3);
    auto made = S.Templates.CloneTemplate(ElectroDisk::kKey);
    auto* disk = dynamic_cast<ElectroDisk*>(made.get());
    if (!disk || !Finite(start) || !Finite(f)) {
        S.E.sys->Log("DriverElectro: no disk to launch (no template ElectroDisk.CItem, or no finite aim)");
        return;
    }
    CObject* added = S.AddObject(std::move(made), disk->Scale, start, LaunchRotation(S, *owner), true);
    // The item has been handed over, so the pointer is taken again from what AddObject returned.
    // The fields are set only after this check, and a null result ends the combo without charge.
    disk = dynamic_cast<ElectroDisk*>(added);
    if (!disk) return;
    disk->ObjOwner = Ref<CObject>(owner);
    disk->ExplosionStrength = t.ElectroDiskExplosionStrength;
    disk->ExplosionRange = t.ElectroDiskExplosionRange;
    disk->ExplosionDamage =
        owner->HasQuad ? std::floor(t.ElectroDiskExplosionDamage * 4) : t.ElectroDiskExplosionDamage;
    disk->Damage = owner->HasQuad ? std::floor(t.ElectroDiskDamage * 4) : t.ElectroDiskDamage;
    // The life is scaled by 30, so 5 becomes 150, while the pinned life is handed over unscaled.
    disk->Timeout = t.ElectroDiskLifeTime * 30;
    disk->ElectroDiskPinnedLifeTime = t.ElectroDiskPinnedLifeTime;
    _lastEDisk = disk->_Entity;
    ++DisksFired;
    if (disk->_Entity != NoEntity) S.E.entity->SetVelocity(disk->_Entity, Scaled(f, 100));
    const Value args[] = {static_cast<double>(owner->_Entity)};
    SendWeaponFX(S, "DriverElectro.ComboFX", args);
    PlayLogicSound(S, "FIRE", start, 26, 52, owner);
}

void DriverElectro::ComboFX(GameContext& S, std::span<const Value> args) {
    if (args.empty()) return;
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    if (CPlayer* p = EffectPlayer(S, args[0])) {
        const ElectroTunables& t = TemplateTunables(S);
        if (!S.Game.NoAmmoLoss) SetAmmoCount(*p, "Electro", AmmoCount(*p, "Electro") - t.ElectroDiskCost);
        CWeapon* w = p->GetCurWeapon();
        if (w) {
            // With the default AltFireTimeout of 3 this is 45.
            w->ShotTimeOut = 15 * t.AltFireTimeout;
            w->_ActionState = "Idle";
        }
        auto* de = dynamic_cast<DriverElectro*>(w);
        // Only the local player's weapon hides its disks, for 0.5, until OnTick brings them back.
        // `de` is null when the current weapon is missing or of another class, and the step is
        // skipped.
        if (de && p == S.Player.get()) {
            de->ForceAnim("DISCshot", false);
            de->ShowDiskMeshes(false);
            de->_showDiskTime = 0.5;
        }
    }
    WeaponSndEnt(S, kName, "electrodisk_shot", *e);
    QuadSound(S, *e);
}

void DriverElectro::OutOfAmmoFX(GameContext& S, std::span<const Value> args) {
    OutOfAmmoSound(S, kName, args);
}

}  // namespace grim
