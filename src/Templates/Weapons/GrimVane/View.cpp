// GrimVane on the shooter's machine: the animation chain, the energy ray's picture and effect, the
// loop sounds, the head meshes of the view model, its material, the precache and the panel.
#include "Classes/CPlayer/CPlayer.h"
#include "HUD/Hud.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"

namespace grim {

namespace {

// Made once: the frame's ray and effect draw with them and allocate nothing.
const std::string& TrailMaterial() {
    static const std::string kTrail = "particles/trailgrimvane";
    return kTrail;
}
const std::string& RayJoint() {
    static const std::string kJoint = "joint5";
    return kJoint;
}

}  // namespace

// Links the animations: run-up "rozkrecenie" goes on to the loop "obrot", run-down "zwolnienie" to
// "idle". These names are compared in OnUpdate and Render as well, so renaming one here alone
// would stop the rotor's hits or its effect. After "shot" and "back" the weapon becomes ready
// again.
void GrimVane::OnFinishAnim(const std::string& anim) {
    if (anim == "zwolnienie") {
        ShotTimeOut = -1;
        SetAnim("idle");
    } else if (anim == "rozkrecenie") {
        SetAnim("obrot");
    } else if (anim == "back" || anim == "shot") {
        _ActionState = "Idle";
    }
}

// Needs the head object and not just its handle, so it stays false on a client, where only the
// handle is known. Render therefore makes its own test.
bool GrimVane::RayActive() const {
    const GrimHead* head = Head();
    return _grimHeadEntity != NoEntity && head && !head->_back && !_spinning;
}

bool GrimVane::RayHolds() const {
    const CPlayer* owner = Owner();
    if (!owner || !HasContext() || _grimHeadEntity == NoEntity) return false;
    // The modifier skips the aiming test altogether, but a head must still be out.
    if (owner->HasWeaponModifier) return true;
    GameContext& S = GameCtx(*this);
    if (!S.E.billboard) return false;
    const Vec3 eye = EyeOf(S, *owner);
    const Vec3 far = Add(eye, grim::Scale(ViewOf(*owner), 900));
    return S.E.billboard->DistToLine(S.E.entity->GetPosition(_grimHeadEntity), eye, far) < Tunables().GrimRayTolerance;
}

// Gives the damage trace and the drawn ray the same origin, so what the shooter sees matches what
// is hit.
Vec3 GrimVane::RaySource() const {
    const CPlayer* owner = Owner();
    GameContext& S = GameCtx(*this);
    if (S.Game.GMode == GModes::SingleGame && _Entity != NoEntity) {
        const int joint = S.E.mdl->GetJointIndex(_Entity, RayJoint());
        // A negative index means the model has no such joint; the start then falls back to half a
        // unit below the eye, as in a network game.
        if (joint >= 0) return S.E.mdl->TransformPointByJoint(_Entity, joint, {0.03, 0.04, 0});
    }
    const Vec3 eye = owner ? EyeOf(S, *owner) : Vec3{};
    return {eye.x, eye.y - 0.5, eye.z};
}

void GrimVane::Render(double) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (owner != S.Player.get() || S.Game.Paused) return;
    const GrimHead* head = Head();
    // A client has no head object, so a null head is accepted and the handle and the entity
    // decide. Without a ray the energy effect can still show, namely on a modified weapon whose
    // rotor is at full spin.
    if (_grimHeadEntity == NoEntity || (head && head->_back) || _spinning || !S.E.entity->Exists(_grimHeadEntity)) {
        EnableEnergyFX(owner->HasWeaponModifier && Animation == "obrot" && !_combo);
        return;
    }
    bool draw = false, target = false;
    const Vec3 at = S.E.entity->GetPosition(_grimHeadEntity);
    const Vec3 source = RaySource();
    if (RayHolds()) {
        // Uses the same end point as RayDamage, one unit before the head, so the head does not
        // block its own ray.
        const WORLD::TraceHit hit = TraceSkipping(S, source, Sub(at, ViewOf(*owner)), owner->_Entity);
        if (hit.hit && hit.entity != NoEntity) {
            if (S.Game.GMode == GModes::SingleGame) {
                const CObject* obj = S.EntityToObject.Find(hit.entity);
                target = obj && obj->TakesDamage();
            } else if (S.E.rigid) {
                // Outside a single game the target is judged by its entity: a model, or a mesh
                // that is not fixed, counts as one.
                const int type = S.E.rigid->GetEntityType(hit.entity);
                target = type == ETypes::Model || (type == ETypes::Mesh && !S.E.rigid->IsFixedMesh(hit.entity));
            }
        }
        // The ray shows when nothing is in the way or when it strikes a target. With a wall
        // between, hit is true and target false, so it is not drawn.
        draw = !hit.hit || target;
    }
    if (!draw) {
        EnableEnergyFX(false);
        PauseLoop(LoopElectro);
        PauseLoop(LoopShock);
        return;
    }
    if (S.E.billboard) S.E.billboard->DrawSprite1DOF(source, at, 0.1, 255, 255, 255, 255, TrailMaterial());
    EnableEnergyFX(true);
    // Render runs each frame, so the loop is started only if it is not already on; otherwise it
    // would restart all the time.
    if (!LoopPlaying(LoopElectro)) PlayLoop(LoopElectro);
    if (target) {
        if (!LoopPlaying(LoopShock)) PlayLoop(LoopShock);
    } else {
        PauseLoop(LoopShock);
    }
}

// May be called each frame with either value: enabling returns early while the effect exists, and
// disabling without one releases nothing. Disabling also silences the electro loop, so callers
// that want the sound must start it after enabling.
void GrimVane::EnableEnergyFX(bool enable) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    ENTITY& ent = *S.E.entity;
    if (!enable) {
        if (_fx != NoEntity) ent.Release(_fx);
        _fx = NoEntity;
        PauseLoop(LoopElectro);
        return;
    }
    // A handle whose entity has vanished does not count, and a new effect is made in its place.
    if (_fx != NoEntity && ent.Exists(_fx)) return;
    if (_Entity == NoEntity) return;
    _fx = ent.Create(ETypes::ParticleFX, "FX_grim_elektro", "", 0.03);
    if (!ent.Exists(_fx)) {
        // Forgetting the failed handle lets the next call try again.
        _fx = NoEntity;
        return;
    }
    const int joint = S.E.mdl->GetJointIndex(_Entity, RayJoint());
    ent.RegisterChild(_Entity, _fx, false, joint);
    if (S.E.particle) S.E.particle->SetParentOffset(_fx, {0.04, 0.04, 0.02}, JointId{joint, RayJoint()}, std::nullopt);
    S.E.world->AddEntity(_fx);
}

// Returns a reference so that creation and release can store into the right field. Any value other
// than the first two selects the shock loop.
SoundHandle& GrimVane::LoopHandle(Loop which) {
    return which == LoopRotor ? _sndRotor : which == LoopElectro ? _sndElectro : _sndShock;
}

// Sets full volume each time, because PauseLoop leaves the sound at volume 0. If the sound was
// never created, the loop is not marked as playing.
void GrimVane::PlayLoop(Loop which) {
    SoundHandle h = LoopHandle(which);
    if (!HasContext() || h == NoSound) return;
    SOUND2D& snd = *GameCtx(*this).E.sound2d;
    snd.SetLoopCount(h, 0);
    snd.SetVolume(h, 100, 0);
    snd.Play(h);
    loopOn_[which] = true;
}

// Only mutes the sound and keeps its handle. The flag makes repeated calls cheap, which matters as
// OnUpdate calls this on each step of a jam.
void GrimVane::PauseLoop(Loop which) {
    SoundHandle h = LoopHandle(which);
    if (!HasContext() || h == NoSound || !loopOn_[which]) return;
    GameCtx(*this).E.sound2d->SetVolume(h, 0, 0);
    loopOn_[which] = false;
}

void GrimVane::ShowHeadMeshes(bool on) {
    if (!HasContext() || _Entity == NoEntity) return;
    IMPACT& impact = *GameCtx(*this).E.impact;
    for (std::string_view mesh : kHeadMeshes) impact.SetMeshVisibility(_Entity, std::string(mesh), on);
}

void GrimVane::OnCreateEntity(EntityHandle) {
    ReadTunables();
    if (HasContext()) {
        SOUND2D& snd = *GameCtx(*this).E.sound2d;
        // The order must follow the Loop enum, because the index is cast to it below.
        static constexpr std::string_view kLoops[3] = {"rotor_loop", "electro_loop", "shock_loop"};
        for (int i = 0; i < 3; ++i) {
            SoundHandle& h = LoopHandle(static_cast<Loop>(i));
            // Sounds that already exist are kept, so a second call without a release in between
            // leaks none.
            if (h == NoSound) {
                h = snd.Create("weapons/GrimVane/" + std::string(kLoops[i]));
                snd.DisableRandomize(h);
            }
        }
    }
    ReloadTextures();
}

void GrimVane::OnReleaseEntity() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    EnableEnergyFX(false);
    for (int i = 0; i < 3; ++i) {
        SoundHandle& h = LoopHandle(static_cast<Loop>(i));
        if (h != NoSound) S.E.sound2d->Delete(h);
        // Resetting the handle lets OnCreateEntity make the sound afresh and keeps PlayLoop from
        // using a deleted one.
        h = NoSound;
        loopOn_[i] = false;
    }
}

void GrimVane::ReloadTextures() {
    SwapWeaponMaterial(*this, "models/gvw/gvw_pb", "models/gvw/gvw_pb_no_specular");
}

void GrimVane::OnPrecache() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // A temporary copy of the template loads the panel's materials ahead of play and is dropped at
    // the end. It needs the context first, since LoadHUDData does nothing without one.
    auto copy = S.Templates.CloneTemplate(std::string(kKey));
    if (auto* w = dynamic_cast<GrimVane*>(copy.get())) {
        w->SetContext(&S);
        w->LoadHUDData();
    }
    static constexpr std::string_view kEffects[] = {"FX_grim_elektro"};
    static constexpr std::string_view kItems[] = {"GrimHead.CItem"};
    PrecacheWeapon(S, {kEffects, kItems, {}});
    S.E.hud->GetMaterial(TrailMaterial());
}

void GrimVane::LoadHUDData() {
    if (!HasContext()) return;
    HUD& hud = *Ctx().E.hud;
    _matAmmoOpenIcon = hud.GetMaterial("HUD/grimvane_open");
    _matAmmoCloseIcon = hud.GetMaterial("HUD/grimvane_close");
    _matInfinity = hud.GetMaterial("HUD/infinity");
}

void GrimVane::DrawHUD(double) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // Two layouts of the same rows: the open icon comes first in one and the closed icon in the
    // other.
    const AmmoPanelRow normal[2] = {{_matAmmoOpenIcon, 62, 12, {}}, {_matAmmoCloseIcon, 62, 50, {}}};
    const AmmoPanelRow swapped[2] = {{_matAmmoCloseIcon, 62, 12, {}}, {_matAmmoOpenIcon, 62, 44, {}}};
    DrawAmmoPanel(S, 1, normal, swapped, 3);
    CHud& hud = S.GetHud();
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    int frameW = 0, frameH = 0;
    S.E.hud->MaterialSize(hud._matHUDLeft, frameW, frameH);
    const double H = hud.HudSize();
    // Draws an infinity sign for each of the two rows in place of a count, as neither mode uses
    // ammunition. The signs are alike, so they stay put whichever layout is shown.
    for (const double b : {15.0, 50.0}) {
        const Vec3 at = PanelPoint(121, b, w, h, H, frameH);
        hud.Quad(_matInfinity, at.x, at.y, H, false);
    }
}

}  // namespace grim
