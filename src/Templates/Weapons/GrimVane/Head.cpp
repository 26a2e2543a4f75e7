// GrimVane's head: its launch and recall on the game-logic machine, the launch's and the return's
// effects on every machine, the per-frame notice that the head is gone, and the weapon change
// that sends it back.
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/LogicSounds.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"

namespace grim {

namespace {

// Handles travel as plain numbers. An argument that is absent, not a whole number the handle type
// can hold, or NoEntity gives nullopt, and the callers then drop the message.
std::optional<EntityHandle> EntityArg(std::span<const Value> args, std::size_t i) {
    if (args.size() <= i) return std::nullopt;
    const auto e = WholeNumber<EntityHandle>(args[i].AsNumber(0));
    if (!e || *e == NoEntity) return std::nullopt;
    return e;
}

}  // namespace

// One press does one of two things: with a head out it marks that head for return, otherwise it
// launches a new one. A held button (first false) only resets the action state.
void GrimVane::AltFire(bool first, bool combo) {
    _ActionState = "Idle";
    CPlayer* owner = Owner();
    if (!first || !owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (GrimHead* out = Head()) {
        // Setting the flag is all that happens here. It also ends the ray at once, since RayActive
        // is false for a head on its way back.
        out->_back = true;
        ++HeadsRecalled;
        return;
    }
    // The head object may already be gone while its handle is still set. The handle blocks a new
    // launch until BackHeadSFX or OnTick clears it, so two heads never overlap.
    if (owner->_jammed || _grimHeadEntity != NoEntity) return;

    const GrimVaneTunables& t = Tunables();
    const Vec3 eye = EyeOf(S, *owner);
    const Vec3 f = ViewOf(*owner);
    const double speed = combo ? t.GrimHeadSpinningSpeed : t.GrimHeadSpeed;
    const Vec3 velocity = grim::Scale(f, speed);
    // Starts the head 1.7 units ahead of the eye, while the first sweep below starts at the eye
    // itself, so that stretch is not left out.
    const Vec3 start = Add(eye, grim::Scale(f, 1.7));
    if (!Finite(eye) || !Finite(velocity) || !Finite(start)) {
        S.E.sys->Log("GrimVane: no head is launched from a point or along a view that is not finite");
        return;
    }
    auto made = S.Templates.CloneTemplate(std::string(GrimHead::kKey));
    auto* head = dynamic_cast<GrimHead*>(made.get());
    if (!head) {
        S.E.sys->Log("GrimVane: no head to launch (the template GrimHead.CItem is missing)");
        return;
    }
    _spinning = combo;
    // Owner, spin flag and sweep start are set before AddObject, so they are already in place when
    // the object joins the game.
    head->_lastTraceStartPoint = eye;
    head->ObjOwner = Ref<CObject>(owner);
    head->_spinning = _spinning;
    CObject* added = S.AddObject(std::move(made), head->Scale, start, {}, true);
    head = dynamic_cast<GrimHead*>(added);
    // AddObject can return an object without an entity. That object is already registered, so it
    // has to be handed to ToKill rather than just dropped.
    if (!head || head->_Entity == NoEntity) {
        if (added) S.GObjects.ToKill(added);
        S.E.sys->Log("GrimVane: the head's entity could not be made; no head is launched");
        return;
    }
    const EntityHandle he = head->_Entity;
    // Its axis along the view: the sweep point lies behind it on that axis.
    S.E.entity->SetQuaternion(he, QuatFromNormal(f));
    if (_spinning) {
        // The spin of 30 is given about the head's own Z axis and turned into world space by its
        // quaternion, so the orientation must be set before this line.
        S.E.impact->SetAngularVelocity(he, TurnByQuat(S.E.entity->GetQuaternion(he), {0, 0, 30}));
        S.E.entity->PO_EnableGravity(he, false);
        S.E.mdl->SetAnim(he, "opened", false, 1, 0, {}, {});
        owner->State = 13;
    } else {
        owner->State = 12;
    }
    const double damage = _spinning ? t.GrimHeadSpinningDamage : t.GrimHeadDamage;
    // Quad multiplies by four and rounds down: the default 40 becomes 160, the spinning 20 becomes
    // 80, and 10.3 would give 41. The value is fixed at launch, so quad gained or lost in flight
    // does not change it.
    head->Damage = owner->HasQuad ? std::floor(damage * 4) : damage;
    head->BackSpeed = t.GrimHeadBackSpeed;
    head->BackImpulse = t.GrimHeadBackImpulse;
    head->MonstersBackVelocity = t.GrimHeadMonstersBackVelocity;
    head->Range = t.GrimHeadRange;
    r_GrimHead = Ref<CObject>(head);
    ++HeadsLaunched;
    S.E.entity->SetVelocity(he, velocity);
    S.E.entity->PO_EnableGravity(he, false);
    PlayLogicSound(S, "FIRE", S.E.entity->GetPosition(owner->_Entity), 12, 26, owner);
    // The weapon's _grimHeadEntity is not set here. AltFireSFX takes it from this message, and
    // reads the third argument, 1 or 0, back as the spin flag.
    const Value args[] = {static_cast<double>(owner->_Entity), static_cast<double>(he), _spinning ? 1 : 0};
    SendWeaponFX(S, "GrimVane.AltFireSFX", args);
}

void GrimVane::OnTick(double) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    // Only the game-logic machine knows the head object; a client waits for the message.
    if (!S.IsServerOrSingle() || _grimHeadEntity == NoEntity) return;
    // While the entity exists and no weapon change is under way there is nothing to tell. Once the
    // message is handled the handle is cleared, so the notice is not repeated on the next frame.
    if (S.E.entity->Exists(_grimHeadEntity) && !_changed) return;
    const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity)};
    SendWeaponFX(S, "GrimVane.BackHeadSFX", args);
    // A message that could not go (no network) must not leave the weapon waiting for ever.
    if (_grimHeadEntity != NoEntity) {
        r_GrimHead = {};
        _spinning = false;
        _grimHeadEntity = NoEntity;
    }
}

// Brings the head home when the weapon is put away, then silences the view effects. The effects
// are stopped even if no head was out.
void GrimVane::OnChangeWeapon() {
    CPlayer* owner = Owner();
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (owner && (r_GrimHead.get() || _grimHeadEntity != NoEntity)) {
        if (GrimHead* head = Head()) {
            if (owner->_died) S.GObjects.ToKill(head);
            head->_back = true;
        }
        // The flag is raised only around this call. It makes OnTick send the head-back notice
        // although the head's entity may still exist. Left set, it would make the next launched
        // head be reported as returned on the following tick.
        _changed = true;
        OnTick(0);
        _changed = false;
        owner->State = 1;
    }
    EnableEnergyFX(false);
    ForceAnim("idle", true);
    PauseLoop(LoopRotor);
    PauseLoop(LoopElectro);
    PauseLoop(LoopShock);
}

// The weapon's state changes only if the player still holds a GrimVane. The sounds and the link
// between owner and head do not depend on that.
void GrimVane::AltFireSFX(GameContext& S, std::span<const Value> args) {
    const auto owner = EntityArg(args, 0);
    const auto head = EntityArg(args, 1);
    if (!owner || !head) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    auto* w = p ? dynamic_cast<GrimVane*>(p->GetCurWeapon()) : nullptr;
    if (w) {
        w->ForceAnim("shot", false);
        w->_grimHeadEntity = *head;
        w->_spinning = args.size() > 2 && args[2].AsNumber(0) == 1;
        // Hiding the meshes, the sounds and the action state concern the shooter's own view, so
        // other machines skip them.
        if (p == S.Player.get()) {
            w->_ActionState = "Shot";
            w->ShowHeadMeshes(false);
            w->PauseLoop(LoopRotor);
            w->EnableEnergyFX(false);
        }
    }
    if (S.E.rigid) S.E.rigid->RegisterLifeChild(*owner, *head);
    WeaponSndEnt(S, kName, "head_shot", *owner);
    QuadSound(S, *owner);
}

// Ends the head's absence: with the reference, the spin flag and the handle cleared, AltFire may
// launch again and Fire may start the rotor.
void GrimVane::BackHeadSFX(GameContext& S, std::span<const Value> args) {
    const auto owner = EntityArg(args, 0);
    if (!owner) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    GrimVane* w = nullptr;
    if (p) {
        // Looks in slot 1 instead of taking the current weapon, because the player may already
        // have switched away when the head comes back.
        auto it = p->Weapons.find(1);
        w = it == p->Weapons.end() ? nullptr : dynamic_cast<GrimVane*>(it->second.get());
    }
    if (w) {
        if (p == S.Player.get()) {
            w->ShowHeadMeshes(true);
            w->PauseLoop(LoopElectro);
            w->PauseLoop(LoopShock);
            w->_ActionState = "End";
        }
        w->ForceAnim("back", false);
        w->r_GrimHead = {};
        w->_spinning = false;
        w->_grimHeadEntity = NoEntity;
        p->State = 1;
    }
    WeaponSndEnt(S, kName, "head_reload", *owner);
}

}  // namespace grim
