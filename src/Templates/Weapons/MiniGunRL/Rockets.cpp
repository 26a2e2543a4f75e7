// MiniGunRL's rockets: the launch on the server, the launch's effects on every machine, and the
// shooter's prediction of them.
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/LogicSounds.h"
#include "Templates/Items/Rocket.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "stock/Actions.h"
#include "stock/EarthQuake.h"

namespace grim {

namespace {

// FireSFX is static and may run for a player whose current weapon is another one or who is unknown
// here, so it takes its numbers from the template. The defaults are static because a reference to
// them is returned.
const MiniGunTunables& TemplateTunables(GameContext& S) {
    static const MiniGunTunables kDefaults;
    const auto* t = dynamic_cast<const MiniGunRL*>(S.Templates.Find(MiniGunRL::kKey));
    return t ? t->Tunables() : kDefaults;
}

// Does nothing when the game has no earthquake process or it is of another type.
void Quake(GameContext& S, Vec3 at, double timeOut) {
    if (auto* quake = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get())) quake->Add(at, timeOut, 4, false);
}

}  // namespace

// Launches the rocket but takes no grenade: the count goes down in FireSFX, which the last line
// sends. Every early return sets ShotTimeOut, so a refused launch keeps the same pace as a real
// one.
void MiniGunRL::Fire(bool) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const MiniGunTunables& t = Tunables();
    if (!(AmmoCount(*owner, "Grenades") > 0) || owner->_jammed) {
        const Value args[] = {static_cast<double>(owner->_Entity), 1};
        SendWeaponFX(S, "MiniGunRL.OutOfAmmoFX", args);
        ShotTimeOut = t.FireTimeout;
        return;
    }
    const Vec3 f = owner->ForwardVector;
    // The modifier raises speed and not damage: the default 40 becomes 60.
    const double speed = t.RocketSpeed * (owner->HasWeaponModifier ? 1.5 : 1);
    const Vec3 velocity{f.x * speed, f.y * speed, f.z * speed};
    // Tested before anything is created, so a bad forward vector or speed leaves no object behind.
    if (!Finite(velocity)) {
        S.E.sys->Log("MiniGunRL: a rocket without a finite velocity is not launched");
        ShotTimeOut = t.FireTimeout;
        return;
    }
    if (CPlayer* local = S.Player.get()) local->ExplosiveFired = true;

    Vec3 start = S.E.entity->PO_GetPawnHeadPos(owner->_Entity);
    // The start moves 0.2 ahead of the head only when the way is clear that far; otherwise the
    // rocket could begin on the other side of a near wall.
    if (!owner->Trace(0.2).hit) start = {start.x + f.x * 0.2, start.y + f.y * 0.2, start.z + f.z * 0.2};
    auto made = S.Templates.CloneTemplate("Rocket.CItem");
    auto* rocket = dynamic_cast<Rocket*>(made.get());
    if (!rocket || !Finite(start)) {
        S.E.sys->Log("MiniGunRL: no rocket to launch (the template Rocket.CItem is missing)");
        ShotTimeOut = t.FireTimeout;
        return;
    }
    rocket->Pos = start;
    // Euler angles taken in Z-Y-X order: the pitch from the forward vector, the owner's yaw.
    rocket->Rot = {0, 1.57 - S.E.entity->GetOrientation(owner->_Entity), 1.57 - f.y};
    rocket->ExplosionStrength = t.RocketExplosionStrength;
    rocket->ExplosionRange = t.RocketExplosionRange;
    rocket->Damage = owner->HasQuad ? std::floor(t.RocketDamage * 4) : t.RocketDamage;
    // Ownership of the clone passes on here, so the code below works through added, which may be
    // null.
    CObject* added = S.AddObject(std::move(made), rocket->Scale, start, rocket->Rot, true);
    if (added) {
        ++RocketsFired;
        added->ObjOwner = Ref<CObject>(owner);
        if (added->_Entity != NoEntity) {
            S.E.entity->SetVelocity(added->_Entity, velocity);
            // Without gravity the rocket keeps to the line of its launch velocity.
            S.E.entity->PO_EnableGravity(added->_Entity, false);
        }
    }
    PlayLogicSound(S, "FIRE", S.E.entity->GetPosition(owner->_Entity), 12, 30, owner);
    const Value args[] = {static_cast<double>(owner->_Entity)};
    SendWeaponFX(S, "MiniGunRL.FireSFX", args);
}

// Predicts only the first shot of a press, and only with grenades left, since the server would
// refuse an empty launcher.
void MiniGunRL::Client_FirePrediction(bool first) {
    CPlayer* owner = Owner();
    if (!first || !owner || !HasContext() || !(AmmoCount(*owner, "Grenades") > 0)) return;
    GameContext& S = GameCtx(*this);
    const Value args[] = {static_cast<double>(owner->_Entity)};
    S.Net.RawCallMethod("MiniGunRL.FireSFX", args);
    // Raised after the effects have been called: raised before, it would make FireSFX take the
    // prediction for the server's confirmation, clear the flag and show nothing.
    AfterPrediction = true;
    _predictedAt = S.Game.currentTime;
}

void MiniGunRL::FireSFX(GameContext& S, std::span<const Value> args) {
    if (args.empty()) return;
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    const MiniGunTunables& t = TemplateTunables(S);
    const Vec3 at = S.E.entity->GetPosition(*e);
    if (p) {
        // Comes before the early return below, so a confirmed rocket still costs its grenade when
        // its effects were already shown by prediction.
        if (!S.WEAPON_PREDICTION && !S.Game.NoAmmoLoss) SetAmmoCount(*p, "Grenades", AmmoCount(*p, "Grenades") - 1);
        CWeapon* w = p->GetCurWeapon();
        if (w) {
            w->_ActionState = "Idle";
            w->ShotTimeOut = t.FireTimeout;
        }
        auto* mg = dynamic_cast<MiniGunRL*>(w);
        if (mg && mg->AfterPrediction) {
            // The shooter saw this rocket already, at its prediction.
            mg->AfterPrediction = false;
            return;
        }
        if (p == S.Player.get() && mg) {
            Quake(S, at, 15);
            if (S.Cfg.Get("ViewWeaponModel").Truthy()) {
                // The handle can outlast its effect, so it is also checked for existence; a
                // vanished effect is made again.
                if (mg->_smokepfx == NoEntity || !S.E.entity->Exists(mg->_smokepfx)) {
                    // Made once and kept alive: every later rocket restarts it.
                    mg->_smokepfx = S.AddPFX("hainrl_fx", 0.5, at);
                    if (mg->_smokepfx != NoEntity && S.E.particle) S.E.particle->SetImmortal(mg->_smokepfx, true);
                    // Runs the client tick with no time elapsed, so the new effect does not wait
                    // for the next one.
                    mg->OnClientTick(0);
                } else {
                    if (S.E.particle) S.E.particle->Restart(mg->_smokepfx);
                }
            }
            mg->MuzzleFlashFX(1, 0.4);
            mg->ForceAnim("RL", false);
        }
    } else {
        // A player this machine does not know: a light at its launcher.
        const double yaw = S.E.entity->GetOrientation(*e);
        // One unit ahead by yaw and 2.3 up: an entity at (10, 0, 5) with yaw 0 gets its light at
        // (10, 2.3, 6).
        const Vec3 l{at.x + std::sin(yaw) * 1, at.y + 2.3, at.z + std::cos(yaw) * 1};
        // The coordinates become text in an action command, so only finite numbers may go in.
        if (Finite(l)) {
            const Value list = Value::List({Value("Light:" + FormatNumber(l.x) + "," + FormatNumber(l.y) + "," +
                                                  FormatNumber(l.z) + ",255,255,185, 3, 4 , 2, 0, 0, 0.1")});
            AddAction(S, list);
        }
    }
    // Not reached by a confirmation that ended a prediction, so the shooter hears the launch once.
    WeaponSndEnt(S, kName, "rocket_launch", *e);
    QuadSound(S, *e);
}

}  // namespace grim
