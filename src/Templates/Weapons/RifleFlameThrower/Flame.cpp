// RifleFlameThrower's flamethrower (single game only): its start and end and their effects, a
// tick's fan of traces, the gas-container combo, the flame effects and the shooter's view.
#include <algorithm>
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/LogicSounds.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/DriverElectro/Launch.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "Templates/Weapons/RifleFlameThrower/RifleFlameThrower.h"
#include "stock/BindFX.h"
#include "stock/BurnObject.h"

namespace grim {

namespace {

// The pause of the combo and its sound are the slot-5 template's.
double ElectroAltFireTimeout(GameContext& S) {
    // The cast gives null both for a missing template and for one of another class; either way the
    // built-in default stands in, so ComboFX has a pause to multiply.
    const auto* e = dynamic_cast<const DriverElectro*>(S.Templates.Find(DriverElectro::kKey));
    if (!e) {
        static const ElectroTunables kDefaults;
        return kDefaults.AltFireTimeout;
    }
    return e->TunablesOf(S.Game.GMode != GModes::SingleGame).AltFireTimeout;
}

// The frame whose Z axis is the view: its three axes in world space.
struct ViewFrame {
    // The three axes are of unit length and at right angles, so a point of the flame's fan keeps
    // its distance from the eye when it is turned into world space.
    Vec3 x, y, z;
};
// y is the cross product of z and x. A view along {1, 0, 0} gives x = {0, 0, -1} and y = {0, 1,
// 0}, so y points up for a level view. A view straight up, {0, 1, 0}, gives x = {1, 0, 0} and y =
// {0, 0, -1}.
ViewFrame FrameOf(Vec3 f) {
    const double len = std::sqrt(Dot(f, f));
    // A view of no length, or one that is not finite, falls back to {0, 0, 1}, since dividing by
    // its length would put NaN or infinity into each point of the fan.
    const Vec3 z = len > 1e-9 && std::isfinite(len) ? Scaled(f, 1 / len) : Vec3{0, 0, 1};
    // The side axis is horizontal unless the view is straight up or down.
    Vec3 x{z.z, 0, -z.x};
    double xl = std::sqrt(Dot(x, x));
    // For a vertical view the side axis has no length and could not be normalised, so a fixed one
    // is taken.
    if (xl < 1e-9) {
        x = {1, 0, 0};
        xl = 1;
    }
    x = Scaled(x, 1 / xl);
    const Vec3 y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    return {x, y, z};
}

}  // namespace

// With fuel left, this only sends the message; StartAltFireFX then sets the count, the interval
// and the state. Outside the single game the request is dropped and the state put back to idle.
void RifleFlameThrower::AltFire(bool) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (S.Game.GMode != GModes::SingleGame) {
        _ActionState = "Idle";
        _altfire = false;
        return;
    }
    const double count = AmmoCount(*owner, "FlameThrower");
    if (count > 0) {
        const Value args[] = {static_cast<double>(owner->_Entity), count};
        SendWeaponFX(S, "RifleFlameThrower.StartAltFireFX", args);
        return;
    }
    const Value args[] = {static_cast<double>(owner->_Entity), 2};
    SendWeaponFX(S, "RifleFlameThrower.OutOfAmmoFX", args);
    // An empty tank holds the weapon back for four flame intervals, so a held button does not
    // repeat the empty sound at each update.
    ShotTimeOut = 4 * Tunables().AltFireTimeout;
    _ActionState = "Idle";
    _altfire = false;
}

// Changes no state itself: the weapon goes back to idle in FinishAltFireFX, when the message is
// handled.
void RifleFlameThrower::OnFinishAltFire(const std::string&) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity),
                          AmmoCount(*owner, "FlameThrower")};
    SendWeaponFX(GameCtx(*this), "RifleFlameThrower.FinishAltFireFX", args);
}

// The points are offsets from the eye in the view's frame, tried in their listed order, and the
// first trace to hit ends the search. One tick therefore strikes one target at most, and the order
// of FlameRangePoints decides which. An object is damaged and set alight; a surface without an
// object gets burning gas.
void RifleFlameThrower::FlameThrowerTest() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const RifleTunables& t = Tunables();
    const Vec3 eye = S.E.entity->PO_GetPawnHeadPos(owner->_Entity);
    const Vec3 f = owner->ForwardVector;
    if (!Finite(eye) || !Finite(f)) return;
    const ViewFrame r = FrameOf(f);
    // The modifier stretches the whole fan: a point {0, 0, 8} is traced to 10 ahead of the eye.
    const double k = owner->HasWeaponModifier ? 1.25 : 1;
    WORLD::TraceHit hit;
    for (const Vec3& p : t.FlameRangePoints) {
        const Vec3 d = Plus(Plus(Scaled(r.x, p.x * k), Scaled(r.y, p.y * k)), Scaled(r.z, p.z * k));
        hit = owner->TraceToPoint(Plus(eye, d));
        if (hit.hit) break;
    }
    if (!hit.hit) return;
    CObject* obj = hit.entity != NoEntity ? S.EntityToObject.Find(hit.entity) : nullptr;
    if (obj) {
        // OnDamage may end the object, so it is reached through the reference afterwards and burnt
        // only if it is still there. An object that takes no damage is set alight all the same.
        const Ref<CObject> keep(obj);
        if (obj->TakesDamage())
            obj->OnDamage({.damage = t.FlameDamage,
                           .attacker = owner,
                           .attackType = AttackTypes::FlameThrower,
                           .at = hit.point,
                           .normal = hit.normal,
                           .body = 0});
        if (CObject* still = keep.get()) {
            BurnObject(*still);
            ++Burned;
        }
        return;
    }
    auto made = S.Templates.CloneTemplate("FlameThrowerGas.CItem");
    auto* gas = dynamic_cast<CItem*>(made.get());
    if (!gas) {
        S.E.sys->Log("RifleFlameThrower: no template FlameThrowerGas.CItem; no gas is left");
        return;
    }
    // One step back along the view, so that the gas starts in front of the surface and not in it.
    const Vec3 at = Minus(hit.point, f);
    gas->SetField("sound", Value("impacts/barrel-wood-fire-loop"));
    // The lifetime varies by a fifth either way: 10 becomes 8 to 12. Only the clone is changed, so
    // the template keeps its own value.
    if (gas->TimeToLive) *gas->TimeToLive *= S.FRand(0.8, 1.2);
    // The object is handed over here. From this call on, only the returned pointer is used, and it
    // may be null or of another class.
    CObject* added = S.AddObject(std::move(made), gas->Scale, at, gas->Rot, true);
    auto* item = dynamic_cast<CItem*>(added);
    if (!item) return;
    ++GasMade;
    // SynchronizeSlot has precedence; _SynchronizeSlot is called only when the first is not set.
    if (item->SynchronizeSlot) {
        item->Synchronize();
    } else if (item->_SynchronizeSlot) {
        item->_SynchronizeSlot(*item);
    }
    if (item->_Entity != NoEntity) S.E.entity->SetVelocity(item->_Entity, Scaled(f, 10));
}

// Pressing fire during the flame throws a burning container. The flame is ended before the fuel is
// counted, so it stops even when there is too little for a throw. The cost is taken in ComboFX,
// which is sent last: a throw that fails for want of a template, an aim or an object costs
// nothing.
void RifleFlameThrower::ComboCheck() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (S.Game.GMode != GModes::SingleGame || _ActionState != "AltFire") return;
    if (!S.E.player->PO_IsActionState(owner->_Entity, Actions::Fire)) return;
    OnFinishAltFire(_ActionState);
    if (AmmoCount(*owner, "FlameThrower") < kContainerCost) {
        const Value args[] = {static_cast<double>(owner->_Entity), 2};
        SendWeaponFX(S, "RifleFlameThrower.OutOfAmmoFX", args);
        return;
    }
    const Vec3 f = owner->ForwardVector;
    const Vec3 start = LaunchStart(S, *owner, 1.3);
    auto made = S.Templates.CloneTemplate("RFTGasContainer.CItem");
    if (!made || !Finite(start) || !Finite(f)) {
        S.E.sys->Log("RifleFlameThrower: no container to throw (no template RFTGasContainer.CItem, or no finite aim)");
        return;
    }
    // Read before the call below, because the order in which arguments are evaluated is not fixed
    // and the pointer may be moved from first.
    const double scale = made->GetField("Scale").AsNumber(1);
    CObject* box = S.AddObject(std::move(made), scale, start, LaunchRotation(S, *owner), true);
    if (!box) return;
    box->ObjOwner = Ref<CObject>(owner);
    BurnObject(*box);
    ++Containers;
    if (box->_Entity != NoEntity) {
        // A level view along {0, 0, 1} gives a speed of {0, 5, 20}, so the container rises a
        // little before it falls.
        S.E.entity->SetVelocity(box->_Entity, Plus(Scaled(f, 20), {0, 5, 0}));
        const double spin = S.FRand(-20, -10);
        // The spin is chosen about the container's own z axis and then turned into world space by
        // its present rotation, so the object has to be placed already.
        S.E.impact->SetAngularVelocity(box->_Entity,
                                       RotateByQuat(S.E.entity->GetQuaternion(box->_Entity), {0, 0, spin}));
    }
    const Value args[] = {static_cast<double>(owner->_Entity)};
    SendWeaponFX(S, "RifleFlameThrower.ComboFX", args);
    PlayLogicSound(S, "FIRE", start, 26, 52, owner);
}

// Arguments are the entity and its fuel. A bad handle drops the whole effect, but a valid one
// without a player still gets the sounds at the end.
void RifleFlameThrower::StartAltFireFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    if (CPlayer* p = EffectPlayer(S, args[0])) {
        SetAmmoCount(*p, "FlameThrower", ReceivedCount(args[1]));
        if (auto* w = dynamic_cast<RifleFlameThrower*>(p->GetCurWeapon())) {
            // OnUpdate takes 1 away before it tests for 0 or less, so an interval of 0 makes the
            // first flame tick come at the very next update.
            w->_ShotInterval = 0;
            w->ShotTimeOut = w->Tunables().AltFireTimeout;
            // The loop, the animation and the "AltFire" state belong to the player of this machine
            // alone.
            if (p == S.Player.get()) {
                if (S.E.sound2d && w->_sndLoop != NoSound) {
                    S.E.sound2d->SetLoopCount(w->_sndLoop, 0);
                    S.E.sound2d->Play(w->_sndLoop);
                }
                w->SetAnim("flame");
                w->_ActionState = "AltFire";
            }
        }
    }
    QuadSound(S, *e);
    WeaponSndEnt(S, kName, "flame_start", *e);
}

// The count is taken over even when the player holds another weapon by now. The state is reset for
// any holder of this weapon; the standing flame and the sounds follow only for the local player.
void RifleFlameThrower::FinishAltFireFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    auto* w = p ? dynamic_cast<RifleFlameThrower*>(p->GetCurWeapon()) : nullptr;
    if (p) SetAmmoCount(*p, "FlameThrower", ReceivedCount(args[1]));
    if (w) {
        w->_ActionState = "Idle";
        w->_altfire = false;
    }
    if (!w || p != S.Player.get()) return;
    w->EnableFX(1);
    WeaponSnd2D(S, kName, "flame_stop");
    if (S.E.sound2d && w->_sndLoop != NoSound && S.E.sound2d->IsPlaying(w->_sndLoop)) S.E.sound2d->Stop(w->_sndLoop);
}

// The cost and the pause apply to whatever weapon the player holds when the message arrives; the
// "flameend" animation needs this very weapon and the local player.
void RifleFlameThrower::ComboFX(GameContext& S, std::span<const Value> args) {
    if (args.empty()) return;
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    if (CPlayer* p = EffectPlayer(S, args[0])) {
        // The cost never takes the count below 0, on any machine.
        if (!S.Game.NoAmmoLoss)
            SetAmmoCount(*p, "FlameThrower", std::max(AmmoCount(*p, "FlameThrower") - kContainerCost, 0.0));
        CWeapon* w = p->GetCurWeapon();
        if (w) {
            // The pause is fifteen intervals of the slot-5 weapon, so changing that weapon's
            // AltFireTimeout changes this combo too.
            w->ShotTimeOut = 15 * ElectroAltFireTimeout(S);
            w->_ActionState = "Idle";
        }
        if (w && dynamic_cast<RifleFlameThrower*>(w) && p == S.Player.get()) w->ForceAnim("flameend", false);
    }
    WeaponSndEnt(S, DriverElectro::kName, "electrodisk_shot", *e);
    QuadSound(S, *e);
}

// Each handle is cleared once released, so a second call does nothing. _oldmode is left as it was:
// anyone who calls this outside EnableFX must reset it, or EnableFX will take the same mode for
// already shown.
void RifleFlameThrower::ReleaseFX() {
    if (!HasContext()) return;
    ENTITY& ent = *Ctx().E.entity;
    for (EntityHandle* h : {&_fxStart, &_fxEnd, &_fxEnd2}) {
        if (*h != NoEntity) ent.Release(*h);
        *h = NoEntity;
    }
}

// Mode 0 shows nothing, 1 the small standing flame and 2 the full jet. A call with the present
// mode returns at once, which lets Render and OnUpdate ask at every turn without building the
// effects anew.
void RifleFlameThrower::EnableFX(int mode) {
    if (mode == _oldmode || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    ReleaseFX();
    _oldmode = mode;
    if (_Entity == NoEntity) return;
    const CPlayer* owner = Owner();
    const double k = owner && owner->HasWeaponModifier ? 1.25 : 1;
    if (mode == 1) {
        _fxStart = BindFX(S, _Entity, "RFT_smallflame", 0.08, "joint17", {}, std::nullopt);
        if (_fxStart != NoEntity) S.E.entity->EnableGunPass(_fxStart, true);
    } else if (mode == 2) {
        // With the modifier the sizes grow from 0.08 to 0.1 and from 0.25 to 0.3125. They are
        // fixed when the effects are made, until the next change of mode.
        _fxStart = BindFX(S, _Entity, "RFT_smallflame", 0.08 * k, "joint17", {}, std::nullopt);
        _fxEnd = BindFX(S, _Entity, "RFT_flame", 0.25 * k, "joint17", {}, Vec3{0, 1.57, 0});
        _fxEnd2 = BindFX(S, _Entity, "RFT_flameWarp", 0.25 * k, "joint17", {}, Vec3{0, 1.57, 0});
    }
}

// Render only raises the jet, and only in the local player's first-person view; OnUpdate and
// FinishAltFireFX bring it back to the standing flame.
void RifleFlameThrower::Render(double) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (owner != S.Player.get() || S.Game.TPP) return;
    if (_ActionState == "AltFire" && AmmoCount(*owner, "FlameThrower") > 0) EnableFX(2);
}

void RifleFlameThrower::OnChangeWeapon() {
    if (HasContext() && Ctx().E.sound2d && _sndLoop != NoSound && Ctx().E.sound2d->IsPlaying(_sndLoop))
        Ctx().E.sound2d->Stop(_sndLoop);
    // Mode 0 is recorded as well as shown, so the next update with the weapon in use can light the
    // small flame again.
    EnableFX(0);
}

void RifleFlameThrower::OnCreateEntity(EntityHandle) {
    ReadTunables();
    if (HasContext() && Ctx().E.sound2d && _sndLoop == NoSound)
        _sndLoop = Ctx().E.sound2d->Create("weapons/RifleFlameThrower/flame_loop");
    ReloadTextures();
}

void RifleFlameThrower::OnReleaseEntity() {
    // Stops the loop and releases the effects first, so that the sound is not playing when it is
    // deleted.
    OnChangeWeapon();
    if (HasContext() && Ctx().E.sound2d && _sndLoop != NoSound) Ctx().E.sound2d->Delete(_sndLoop);
    _sndLoop = NoSound;
}

void RifleFlameThrower::ReloadTextures() {
    SwapWeaponMaterial(*this, "models/esl/esl_tex2pb", "models/esl/esl_tex2pb_no_specular");
}

void RifleFlameThrower::OnPrecache() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // As LoadHUDData fills fields of the weapon, a throwaway clone takes them and the template
    // stays untouched.
    auto copy = S.Templates.CloneTemplate(kKey);
    if (auto* w = dynamic_cast<RifleFlameThrower*>(copy.get())) {
        w->SetContext(&S);
        w->LoadHUDData();
    }
    // The names repeat those used in EnableFX and HitWallSFX; an effect renamed there must be
    // renamed here too, or it is no longer loaded ahead.
    static constexpr std::string_view kEffects[] = {"RFT_smallflame", "RFT_flame", "RFT_flameWarp", "RifleHitWall"};
    static constexpr std::string_view kItems[] = {"Kamyk.CItem", "FlameThrowerGas.CItem"};
    static constexpr std::string_view kDecals[] = {"bullethole"};
    PrecacheWeapon(S, {kEffects, kItems, kDecals});
}

void RifleFlameThrower::LoadHUDData() {
    if (!HasContext()) return;
    HUD& hud = *Ctx().E.hud;
    _matAmmoIcon = hud.GetMaterial("HUD/rifle");
    _matAmmoElectroIcon = hud.GetMaterial("HUD/ikona_flamer");
}

void RifleFlameThrower::DrawHUD(double) {
    if (!HasContext()) return;
    // The horizontal place goes with the icon, 56 for the rifle and 52 for the flame, whichever
    // row it stands in.
    const AmmoPanelRow normal[2] = {{_matAmmoIcon, 56, 12, "Rifle"}, {_matAmmoElectroIcon, 52, 47, "FlameThrower"}};
    const AmmoPanelRow swapped[2] = {{_matAmmoElectroIcon, 52, 13, "FlameThrower"}, {_matAmmoIcon, 56, 49, "Rifle"}};
    DrawAmmoPanel(GameCtx(*this), 6, normal, swapped, 4);
}

}  // namespace grim
