// MiniGunRL on the shooter's machine: the bullets' shared effect each frame, the run-down of the
// barrels, the rotor sounds, the view model's material, the precache and the ammunition panel.
#include "Classes/CPlayer/CPlayer.h"
#include "Main/LogicSounds.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "stock/EarthQuake.h"

namespace grim {

namespace {
const std::string kTracerTexture = "particles/trailgrimvane";
}  // namespace

// The smoke is moved before the state is looked at, so it stays on joint4 while the gun is idle
// too. The shot's flash, sounds and shake are drawn at most once a tick, however many bullets have
// raised shotFX since the last one.
void MiniGunRL::OnClientTick(double) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (_smokepfx != NoEntity && _Entity != NoEntity) {
        const int joint = S.E.mdl->GetJointIndex(_Entity, "joint4");
        S.E.entity->SetPosition(_smokepfx, S.E.mdl->TransformPointByJoint(_Entity, joint, {}));
    }
    if (_ActionState != "AltFire" || !shotFX) return;
    MuzzleFlashFX(0, 0.3);
    S.E.sound->Play2D(sndShot_, 100, true);
    S.E.sound->Play2D(sndShell_, 100, true);
    if (CPlayer* owner = Owner()) {
        const Vec3 at = S.E.entity->GetPosition(owner->_Entity);
        PlayLogicSound(S, "FIRE", at, 8, 16, owner);
        if (auto* quake = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get())) quake->Add(at, 2, 4, false);
    }
    // Lowered last, so that the next tick stays quiet until another bullet raises it.
    shotFX = false;
}

// Other animations leave the state alone, so the barrels count as running down until "endshot" has
// ended.
void MiniGunRL::OnFinishAnim(const std::string& anim) {
    if (anim == "endshot") _ActionState = "Idle";
}

void MiniGunRL::Render(double) {
    if (!HasContext() || _Entity == NoEntity || _ActionState != "AltFire") return;
    const CPlayer* owner = Owner();
    if (!owner || !owner->HasWeaponModifier) return;
    GameContext& S = GameCtx(*this);
    // Roughly one frame in ten draws a tracer; drawing it each frame would give a solid line
    // instead of flickers.
    if (DrawWhole(S.Rng, 0, 10) != 5) return;
    const int joint = S.E.mdl->GetJointIndex(_Entity, "joint4");
    // Both ends are given in the joint's own space, so the streak, 3 long, turns with the barrels.
    const Vec3 from = S.E.mdl->TransformPointByJoint(_Entity, joint, {0, 0.06, 0});
    const Vec3 to = S.E.mdl->TransformPointByJoint(_Entity, joint, {0, 0.06, -3});
    S.E.r3d->DrawSprite1DOF(kTracerTexture, from, to, 0.04, 255, 200, 200);
}

// The flag falls even when there is no sound device. The handles are kept, so the same two loops
// can be started again; OnReleaseEntity is what gives them up.
void MiniGunRL::StopRotors() {
    rotorsLooping_ = false;
    SOUND2D* snd = HasContext() ? Ctx().E.sound2d : nullptr;
    if (!snd) return;
    if (_sndRotor != NoSound) snd->Stop(_sndRotor);
    if (_sndRotor2 != NoSound) snd->Stop(_sndRotor2);
}

// Leaving "AltFire" is also what silences OnClientTick and stops the tracers in Render, as both
// test that state.
void MiniGunRL::OnChangeWeapon() {
    _ActionState = "Idle";
    _altfire = false;
    StopRotors();
}

void MiniGunRL::OnCreateEntity(EntityHandle) {
    ReadTunables();
    if (SOUND2D* snd = HasContext() ? Ctx().E.sound2d : nullptr) {
        // The tests against NoSound keep a second call from creating a loop again and losing the
        // first handle.
        if (_sndRotor == NoSound) _sndRotor = snd->Create("weapons/MiniGunRL/rotor_loop");
        if (_sndRotor2 == NoSound) _sndRotor2 = snd->Create("weapons/MiniGunRL/rotor_loop2");
    }
    ReloadTextures();
}

void MiniGunRL::OnReleaseEntity() {
    rotorsLooping_ = false;
    if (SOUND2D* snd = HasContext() ? Ctx().E.sound2d : nullptr) {
        if (_sndRotor != NoSound) snd->Delete(_sndRotor);
        if (_sndRotor2 != NoSound) snd->Delete(_sndRotor2);
    }
    // The handles are cleared with or without a context, so a later OnCreateEntity makes new loops
    // and nothing touches a deleted one.
    _sndRotor = _sndRotor2 = NoSound;
    if (_smokepfx != NoEntity && HasContext()) Ctx().E.entity->Release(_smokepfx);
    _smokepfx = NoEntity;
}

void MiniGunRL::ReloadTextures() {
    SwapWeaponMaterial(*this, "models/crl/crl_pb", "models/crl/crl_pb_no_specular");
}

void MiniGunRL::OnPrecache() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // LoadHUDData writes into the weapon it is called on, so it runs on a clone, which ends with
    // this method. What remains is that the HUD has been asked for both materials.
    auto copy = S.Templates.CloneTemplate(kKey);
    if (auto* w = dynamic_cast<MiniGunRL*>(copy.get())) {
        w->SetContext(&S);
        w->LoadHUDData();
    }
    static constexpr std::string_view kEffects[] = {"hainrl_fx", "HaingunHitWall", "HaingunHitWater"};
    static constexpr std::string_view kItems[] = {"hainKamyk.CItem", "Rocket.CItem"};
    static constexpr std::string_view kDecals[] = {"bullethole"};
    PrecacheWeapon(S, {kEffects, kItems, kDecals});
}

void MiniGunRL::LoadHUDData() {
    if (!HasContext()) return;
    HUD& hud = *Ctx().E.hud;
    _matAmmoMiniIcon = hud.GetMaterial("HUD/minigun");
    _matAmmoRocketIcon = hud.GetMaterial("HUD/rocket");
}

void MiniGunRL::DrawHUD(double) {
    if (!HasContext()) return;
    // The places belong to the rows and not to the ammunition: the upper is at 17 and the lower at
    // 49 in both orders.
    const AmmoPanelRow normal[2] = {{_matAmmoRocketIcon, 52, 17, "Grenades"}, {_matAmmoMiniIcon, 52, 49, "MiniGun"}};
    const AmmoPanelRow swapped[2] = {{_matAmmoMiniIcon, 52, 17, "MiniGun"}, {_matAmmoRocketIcon, 52, 49, "Grenades"}};
    DrawAmmoPanel(GameCtx(*this), 4, normal, swapped, 3);
}

void MiniGunRL::MuzzleFlashFX(int mode, double size) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // A bullet's light, or a rocket's, at the camera 2.3 higher.
    const LightNumbersT light = mode == 0 ? LightNumbersT{S.PX, S.PY + 2.3, S.PZ, 200, 200, 150, 5, 8, 1, 0, 0.065, 0}
                                          : LightNumbersT{S.PX, S.PY + 2.3, S.PZ, 255, 255, 215, 5, 8, 2, 0, 0, 0.2};
    // The flash depends on the light: when MuzzleLight returns false, no flash is drawn either.
    if (MuzzleLight(*this, _LightName, _lightEnds, light)) MuzzleFlash("joint4", {0, 0, 0}, size);
}

}  // namespace grim
