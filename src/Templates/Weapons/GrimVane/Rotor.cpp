// GrimVane's rotor: its start and stop with their effects on every machine, its five short
// traces each logic step, the spinning-head combo it leads to, and the jam that stops it.
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"

namespace grim {

namespace {

// `v` given in a frame whose Z axis is the unit direction `f` (its X axis level), in the world.
Vec3 InViewFrame(Vec3 f, Vec3 v) {
    // This vector is level and at right angles to f. It vanishes when f points straight up or
    // down, so a fixed X axis replaces it there. With f = {1, 0, 0} the axes are x = {0, 0, -1}
    // and y = {0, 1, 0}, and the offset {1, 1, 1.5} becomes {1.5, 1, -1}.
    Vec3 x{f.z, 0, -f.x};
    double lx = Length(x);
    if (lx < 1e-9) {
        x = {1, 0, 0};
        lx = 1;
    }
    x = grim::Scale(x, 1 / lx);
    const Vec3 y{f.y * x.z - f.z * x.y, f.z * x.x - f.x * x.z, f.x * x.y - f.y * x.x};
    return Add(Add(grim::Scale(x, v.x), grim::Scale(y, v.y)), grim::Scale(f, v.z));
}

// Null for a missing player and for one holding another weapon, so the effect handlers need a
// single test.
GrimVane* CurrentGrimVane(CPlayer* p) {
    return p ? dynamic_cast<GrimVane*>(p->GetCurWeapon()) : nullptr;
}

std::optional<EntityHandle> EntityArg(std::span<const Value> args, std::size_t i) {
    if (args.size() <= i) return std::nullopt;
    const auto e = WholeNumber<EntityHandle>(args[i].AsNumber(0));
    if (!e || *e == NoEntity) return std::nullopt;
    return e;
}

}  // namespace

// The rotor cannot start while its head is out. Otherwise nothing changes here: animation, state
// and combo delay are set when StartFireSFX handles the message.
void GrimVane::Fire(bool) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    if (r_GrimHead.get()) {
        _ActionState = "Idle";
        return;
    }
    const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity)};
    SendWeaponFX(GameCtx(*this), "GrimVane.StartFireSFX", args);
}

// Sends nothing while a head is out, since Fire started no rotor then and the weapon's animation
// belongs to the head.
void GrimVane::OnFinishFire(const std::string&) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext() || r_GrimHead.get()) return;
    const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity)};
    SendWeaponFX(GameCtx(*this), "GrimVane.FinishFireSFX", args);
}

void GrimVane::StartFireSFX(GameContext& S, std::span<const Value> args) {
    const auto e = EntityArg(args, 0);
    if (!e) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    if (GrimVane* w = CurrentGrimVane(p)) {
        // Restarts the count at each start of the rotor. The animation set next leads to "obrot"
        // through OnFinishAnim, and OnUpdate traces during both. The state "Fire" is what
        // ComboCheck waits for.
        w->_ComboDelay = kComboDelay;
        w->SetAnim("rozkrecenie", false);
        w->_ActionState = "Fire";
        p->State = 11;
        if (p == S.Player.get()) w->PlayLoop(LoopRotor);
    }
    WeaponSndEnt(S, kName, "rotor_start", *e);
    QuadSound(S, *e);
}

void GrimVane::FinishFireSFX(GameContext& S, std::span<const Value> args) {
    const auto e = EntityArg(args, 0);
    if (!e) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    if (GrimVane* w = CurrentGrimVane(p)) {
        w->SetAnim("zwolnienie", false);
        p->State = 1;
        // Only the shooter's machine resets the action state and stops the loop. The animation and
        // the player's state change for the others too.
        if (p == S.Player.get()) {
            w->_ActionState = "Idle";
            w->PauseLoop(LoopRotor);
            w->EnableEnergyFX(false);
        }
    }
    WeaponSndEnt(S, kName, "rotor_stop", *e);
}

// The delay starts at 15 and OnUpdate takes one off per step, so the combo opens after the
// fifteenth step.
void GrimVane::ComboCheck() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext() || _ActionState != "Fire" || _ComboDelay > 0) return;
    if (!GameCtx(*this).E.player->PO_IsActionState(owner->_Entity, Actions::AltFire)) return;
    // Leaving the "Fire" state first means one spin of the rotor gives one spinning head, even if
    // the button stays down.
    _ActionState = "Idle";
    _fire = false;
    _altfire = true;
    AltFire(true, true);
}

// Tries the centre line first, 1.8 units long, then four slanted ones of about 2.06 units (the
// root of 1 + 1 + 2.25). It stops at the first hit, so at most one thing is struck per step. The
// caller must have checked the owner and the context.
bool GrimVane::RotorTrace(WORLD::TraceHit& hit, int& body) const {
    const CPlayer* owner = Owner();
    GameContext& S = GameCtx(*this);
    const Vec3 eye = EyeOf(S, *owner);
    const Vec3 f = ViewOf(*owner);
    for (const Vec3& p : _points) {
        hit = TraceSkipping(S, eye, Add(eye, InViewFrame(f, p)), owner->_Entity, &body);
        if (hit.hit) return true;
    }
    return false;
}

void GrimVane::OnUpdate() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (_ComboDelay > 0) _ComboDelay -= 1;
    const bool ray = RayActive();
    // Clients never deal ray damage. RayActive is evaluated once, before any damage, and the same
    // answer decides below whether the rotor may trace.
    if (ray && S.IsServerOrSingle() && RayHolds()) RayDamage();

    if ((Animation == "obrot" || Animation == "rozkrecenie") && !ray) {
        WORLD::TraceHit hit;
        int body = 0;
        if (RotorTrace(hit, body)) {
            const bool local = owner == S.Player.get();
            if (S.IsServerOrSingle()) {
                CObject* obj = hit.entity != NoEntity ? S.EntityToObject.Find(hit.entity) : nullptr;
                // OnDamage may end the object, so the code after it asks this reference again and
                // leaves the raw pointer alone.
                const Ref<CObject> target(obj);
                if (obj && obj->TakesDamage()) {
                    // The weapon modifier doubles the blade damage, 10 to 20 by default. Unlike
                    // the ray and the head, the rotor applies no quad factor here.
                    const double damage = Tunables().GrimKnifeDamage * (owner->HasWeaponModifier ? 2 : 1);
                    ++RotorHits;
                    obj->OnDamage({.damage = damage,
                                   .attacker = owner,
                                   .attackType = AttackTypes::GrimvaneRotor,
                                   .at = hit.point,
                                   .normal = hit.normal,
                                   .body = body});
                    if (local && target.get() && target->_Class == "CActor") WeaponSnd2D(S, kName, "rotor_hit_enemy");
                }
                // The push needs only a physics body, so loose things without a game object behind
                // them are moved too.
                if (body && S.E.rigid)
                    S.E.rigid->HitPhysicObject(body, hit.point,
                                               grim::Scale(ViewOf(*owner), Tunables().GrimKnifeImpulse));
            }
            if (local) {
                const bool model = S.E.rigid && S.E.rigid->GetEntityType(hit.entity) == ETypes::Model;
                WeaponSnd2D(S, kName, model ? "rotor_hit_enemy" : "rotor_hit_wall");
            }
        }
    }

    // Once the stop is handled the animation is no longer "obrot", so a lasting jam does not ask
    // for it again each step.
    if (Animation == "obrot" && owner->_jammed) OnFinishFire(_ActionState);
    if (owner->_jammed) {
        // A jam calls the head back, or removes it if the owner died. Handling the message clears
        // the reference, so this branch is not taken again for the same head.
        if (GrimHead* head = Head()) {
            if (owner->_died) S.GObjects.ToKill(head);
            head->_back = true;
            const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity)};
            SendWeaponFX(S, "GrimVane.BackHeadSFX", args);
        }
        EnableEnergyFX(false);
        PauseLoop(LoopRotor);
        PauseLoop(LoopElectro);
        PauseLoop(LoopShock);
    }
}

// Hurts whatever stands between the weapon and its head. OnUpdate calls it only while the ray is
// active and held.
void GrimVane::RayDamage() {
    CPlayer* owner = Owner();
    GrimHead* head = Head();
    if (!owner || !head || head->_Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const Vec3 f = ViewOf(*owner);
    // The view vector has length 1, so the trace ends one unit short of the head and does not take
    // the head itself for the victim.
    const Vec3 to = Sub(S.E.entity->GetPosition(head->_Entity), f);
    int body = 0;
    const WORLD::TraceHit hit = TraceSkipping(S, RaySource(), to, owner->_Entity, &body);
    if (!hit.hit || hit.entity == NoEntity) return;
    CObject* obj = S.EntityToObject.Find(hit.entity);
    if (!obj || !obj->TakesDamage()) return;
    // Draws of 50 and above do nothing, so damage lands on 1 to 49, slightly under half of the
    // steps. The draw comes after the target tests, so no random number is used up without a
    // victim.
    if (DrawWhole(S.Rng, 1, 100) >= 50) return;
    const double base = Tunables().GrimRayDamage;
    ++RayHits;
    // Quad turns the default 5 into 20, rounded down for fractions as at the head's launch.
    obj->OnDamage({.damage = owner->HasQuad ? std::floor(base * 4) : base,
                   .attacker = owner,
                   .attackType = AttackTypes::Grimvane,
                   .at = hit.point,
                   .normal = hit.normal,
                   .body = body});
}

}  // namespace grim
