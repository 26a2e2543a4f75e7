// DriverElectro on the shooter's machine: the beam's picture each frame (tip, lock and wall
// sounds, scorches, four lightning strips, the chain, the tip's effect and light), the effect
// modes, the disk meshes, the loop sounds, the material, the precache and the ammunition panel.
#include <algorithm>
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Templates/Items/ElectroItems.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/DriverElectro/Launch.h"
#include "Templates/Weapons/Lightning.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "stock/BindFX.h"

namespace grim {

namespace {

const std::string kNoName;

// The loop count is set before Play, so the sound already starts as a loop. A missing sound system
// or handle is passed over.
void LoopEndless(SOUND2D* s, SoundHandle h) {
    if (!s || h == NoSound) return;
    s->SetLoopCount(h, 0);
    s->Play(h);
}

void StopLoop(SOUND2D* s, SoundHandle h) {
    if (s && h != NoSound && s->IsPlaying(h)) s->Stop(h);
}

// A colour of the beam's strips.
std::uint32_t BeamColour(GameContext& S) {
    // Drawn anew on each call, so every strip of every frame gets its own shade, with blue the
    // strongest part.
    const int r = DrawWhole(S.Rng, 65, 90), g = DrawWhole(S.Rng, 75, 115), b = DrawWhole(S.Rng, 200, 250);
    return PackRGB(r, g, b);
}

}  // namespace

// Draws only for the local player in first person, while the beam is on and has ammunition. The
// order matters: the lock is settled first, then its sounds, then TipPoint, which the strips, the
// chain, the tip effect and the light all use. TipPoint, `time` and _wallFryTimeOut carry over
// from frame to frame.
void DriverElectro::Render(double delta) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (owner != S.Player.get() || S.Game.TPP || _ActionState != "AltFire" || !(AmmoCount(*owner, "Electro") > 0))
        return;
    // A NaN or infinite delta counts as 0 and a negative one is raised to 0; otherwise it could
    // spoil `time` and _wallFryTimeOut for all later frames.
    const double dt = std::isfinite(delta) ? std::clamp(delta, 0.0, 10.0) : 0;
    const ElectroTunables& t = Tunables();
    const bool single = S.Game.GMode == GModes::SingleGame;
    SOUND2D* snd = S.E.sound2d;
    const Vec3 eye = S.E.entity->PO_GetPawnHeadPos(owner->_Entity);
    const Vec3 f = owner->ForwardVector;
    const Vec3 end = Plus(eye, Scaled(f, t.ElectroLength));
    if (!Finite(eye) || !Finite(f) || !Finite(end)) return;

    // A held thing whose entity is gone (killed since the last tick) is held no more.
    if (_lockedEntity != NoEntity && !S.E.entity->Exists(_lockedEntity)) {
        // Cleared before the comparison below, so the lock loops stop in this same frame.
        _lockedEntity = NoEntity;
        _nearObj = {};
    }
    // Lock sounds. A change from one lock to another leaves the other kind's loop playing.
    if (_lockedEntity != _lastLockedEntity) {
        if (_lockedEntity != NoEntity) {
            const CObject* o = S.EntityToObject.Find(_lockedEntity);
            // A single game goes by the object's class name, multiplayer by whether the model has
            // a "root" joint. In a single game an entity without an object gets the plain lock
            // sound.
            const bool actor = single ? o && o->_Class == "CActor" : S.E.mdl->GetJointIndex(_lockedEntity, "root") >= 0;
            LoopEndless(snd, actor ? _sndFry : _sndLock);
        } else {
            StopLoop(snd, _sndFry);
            StopLoop(snd, _sndLock);
        }
        _lastLockedEntity = _lockedEntity;
    }

    // Mode 2 stands for both the free and the locked beam; only a wall struck without a lock
    // changes it to 3.
    int mode = 2;
    const WORLD::TraceHit hit = owner->TraceToPoint(end);
    if (_lockedEntity == NoEntity) {
        // The level's own geometry is struck too, though it is no entity.
        if (hit.hit) {
            // This branch runs each frame of contact, so the loop is started only if it is not
            // playing yet.
            if (snd && _sndGeoFry != NoSound && !snd->IsPlaying(_sndGeoFry)) LoopEndless(snd, _sndGeoFry);
            // The tip stays 0.1 in front of the surface.
            TipPoint = Minus(hit.point, Scaled(f, 0.1));
            _wallFryTimeOut -= dt;
            // Limits the scorches. With frames of 0.016 the timer goes 0.03, 0.014, -0.002, so
            // every second frame leaves a mark. Over water it is not reset and stays run out, so
            // the first dry hit marks at once.
            if (_wallFryTimeOut <= 0 && !S.E.impact->IsWater(hit.entity)) {
                S.E.impact->SpawnDecal(hit.entity, "electro", hit.point, hit.normal);
                S.AddPFX("electro_hit_wall", 0.5, TipPoint, std::nullopt, hit.normal);
                _wallFryTimeOut = 0.03;
            }
            mode = 3;
        } else {
            // In a single game the old tip is kept here, because it glides towards the end point
            // further down.
            if (!single) TipPoint = end;
            StopLoop(snd, _sndGeoFry);
        }
    } else {
        if (!single) TipPoint = end;
        StopLoop(snd, _sndGeoFry);
    }
    // The draw is made per frame and not scaled by dt, so a higher frame rate gives more sparks.
    if (DrawWhole(S.Rng, 0, 29) == 0) S.E.sound->Play2D(sndSpark_, DrawWhole(S.Rng, 30, 80), true);
    if (single && _lockedEntity != NoEntity) TipPoint = GetLockedObjPos();
    // The phase of the sway advances by 6 per unit of dt and wraps after a full circle, where sine
    // and cosine join without a jump.
    time = std::fmod(time + 6 * dt, 2 * 3.14159265358979323846);
    if (_lockedEntity == NoEntity && mode == 2) {
        // The share of the remaining gap closed in this frame. At speed 4 and dt 0.05 it is 0.2;
        // at dt 0.5 it would be 2 and overshoot, so it is capped at 1, which lands on the target.
        const double step = std::min(t.ElectroCenterSpeed * dt, 1.0);
        if (single) {
            const Vec3 to{end.x, end.y + 0.8 * std::sin(time), end.z};
            TipPoint = Plus(TipPoint, Scaled(Minus(to, TipPoint), step));
            TipPoint.y += S.FRand(-0.1, 0.1);
        } else {
            TipPoint = end;
        }
    }
    // The tip feeds the next frame's glide, so one bad value would persist; `end` was checked
    // above.
    if (!Finite(TipPoint)) TipPoint = end;

    // The eye is the fallback while the weapon has no entity or no muzzle joint.
    Vec3 start = eye;
    if (_Entity != NoEntity && muzzleJoint_ >= 0)
        start = S.E.mdl->TransformPointByJoint(_Entity, muzzleJoint_, {-0.1, 0, 0});
    const Vec3 ahead7 = Plus(eye, Scaled(f, 7)), ahead4 = Plus(eye, Scaled(f, 4));
    Vec3 outer[4], inner[4];
    std::size_t n = 2;
    if (single) {
        outer[0] = start;
        outer[1] = {ahead7.x, ahead7.y + std::cos(time) / 2 + S.FRand(-0.1, 0.1), ahead7.z};
        const Vec3 mid{ahead7.x, ahead7.y + std::sin(time) / 3 + S.FRand(-0.2, 0.2), ahead7.z};
        // Half of the way from `mid` to the tip, while the inner strips go 0.9 of the way from
        // `ahead4`. For a tip 30 straight ahead that is about 18.5 and 27.4, so the outer pair
        // bends widely and the inner pair stays close to the aim.
        outer[2] = Plus(mid, Scaled(Minus(TipPoint, mid), 0.5));
        outer[3] = TipPoint;
        inner[0] = start;
        inner[1] = ahead4;
        inner[2] = Plus(ahead4, Scaled(Minus(TipPoint, ahead4), 0.9));
        inner[3] = TipPoint;
        n = 4;
    } else {
        // Multiplayer passes just the two ends, which leaves no control point to bend the line.
        outer[0] = inner[0] = start;
        outer[1] = inner[1] = TipPoint;
    }
    for (int m : {11, 12}) DrawBezierLine(S, std::span(outer, n), 15, m, S.FRand(0.08, 0.1), BeamColour(S));
    for (int m : {11, 12}) DrawBezierLine(S, std::span(inner, n), 15, m, S.FRand(0.03, 0.05), BeamColour(S));
    if (const CObject* chained = _nearObj.get()) ElectroDisk::RenderFX(S, TipPoint, *chained);

    // Called once TipPoint is final, because a change of mode places the new effect and light
    // there. The moves after it serve the frames in which the mode stays the same.
    EnableFX(mode);
    if (_fxEnd != NoEntity) S.E.entity->SetPosition(_fxEnd, TipPoint);
    if (_light != NoLight && S.E.strips) {
        STRIPS& l = *S.E.strips;
        l.SetLightPosition(_light, {TipPoint.x - f.x * 0.5, TipPoint.y + 0.5, TipPoint.z - f.z * 0.5});
        l.Setup(_light, 2, 200, 200, 255, 255, 0, 0, 0, S.FRand(1, 2), kNoName);
        l.SetFalloff(_light, S.FRand(2, 3), S.FRand(5, 6));
    }
}

// The handles are reset so that a second call releases nothing twice. _oldmode is left alone:
// after a bare call, EnableFX with the same mode would still return early.
void DriverElectro::ReleaseFX() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (_light != NoLight && S.E.strips) S.E.strips->ReleaseLight(_light);
    if (_fxStart != NoEntity) S.E.entity->Release(_fxStart);
    if (_fxEnd != NoEntity) S.E.entity->Release(_fxEnd);
    _light = NoLight;
    _fxStart = _fxEnd = NoEntity;
}

// Rebuilds the effects only on a change of mode; an empty _oldmode equals no mode, so the first
// call goes through. Mode 0 just releases, 1 makes the start effect, 2 adds the end effect and the
// light, and 3 has the light without the end effect.
void DriverElectro::EnableFX(int mode) {
    if (_oldmode == mode || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    ReleaseFX();
    if (mode >= 1 && mode <= 3 && _Entity != NoEntity) {
        _fxStart = BindFX(S, _Entity, mode == 1 ? "electro_start1" : "electro_start2", 0.04, "joint2",
                          {0.18, 0.075, 0.065}, std::nullopt);
    }
    if (mode == 2) _fxEnd = S.AddPFX("electro_end", 0.8, TipPoint);
    if ((mode == 2 || mode == 3) && S.E.strips) _light = S.E.strips->CreateLight({}, 255, 255, 255, 2, 5, 1);
    if (_fxEnd != NoEntity) S.E.entity->SetPosition(_fxEnd, TipPoint);
    // A light exists here only if `strips` was there to create it, so the pointer needs no second
    // test.
    if (_light != NoLight) S.E.strips->SetLightPosition(_light, {TipPoint.x, TipPoint.y + 0.5, TipPoint.z});
    _oldmode = mode;
}

void DriverElectro::ShowDiskMeshes(bool on) {
    if (_Entity == NoEntity || !HasContext()) return;
    for (const char* mesh : kDiskMeshes) Ctx().E.impact->SetMeshVisibility(_Entity, mesh, on);
}

void DriverElectro::OnTick(double delta) {
    const CPlayer* owner = Owner();
    if (!owner || !HasContext() || owner != GameCtx(*this).Player.get()) return;
    if (_showDiskTime > 0) {
        // A negative or non-finite delta leaves the time as it is. From 0.5 in steps of 0.2 it
        // goes 0.3, 0.1, -0.1, and the third call shows the meshes.
        _showDiskTime -= std::isfinite(delta) ? std::max(delta, 0.0) : 0;
        // The meshes come back once, when the time runs out.
        if (_showDiskTime <= 0) {
            _showDiskTime = 0;
            ShowDiskMeshes(true);
        }
    } else {
        _showDiskTime = 0;
    }
}

void DriverElectro::StopLoops() {
    if (!HasContext()) return;
    SOUND2D* s = Ctx().E.sound2d;
    for (SoundHandle h : {_sndLoop, _sndLock, _sndFry, _sndGeoFry}) StopLoop(s, h);
}

void DriverElectro::OnCreateEntity(EntityHandle e) {
    ReadTunables();
    if (HasContext()) {
        GameContext& S = GameCtx(*this);
        // -1 makes Render start the beam at the eye.
        muzzleJoint_ = e != NoEntity ? S.E.mdl->GetJointIndex(e, "joint2") : -1;
        if (SOUND2D* s = S.E.sound2d) {
            auto make = [&](SoundHandle& h, const char* name) {
                // An existing handle is reused, so creating the entity again does not leave a
                // second sound behind.
                if (h == NoSound) h = s->Create(std::string("weapons/DriverElectro/") + name);
                s->SetLoopCount(h, 0);
            };
            make(_sndLoop, "electro_loop");
            make(_sndLock, "electro_lock");
            make(_sndFry, "electro_monsters_fry");
            make(_sndGeoFry, "electro_geometry_fry");
        }
    }
    ReloadTextures();
}

void DriverElectro::OnReleaseEntity() {
    // Runs while the sound handles are still valid. Below they become NoSound, which StopLoop
    // skips and OnCreateEntity takes as the sign to create them again.
    OnChangeWeapon();
    if (!HasContext()) return;
    if (SOUND2D* s = Ctx().E.sound2d) {
        for (SoundHandle* h : {&_sndLoop, &_sndLock, &_sndFry, &_sndGeoFry}) {
            if (*h != NoSound) s->Delete(*h);
            *h = NoSound;
        }
    }
}

void DriverElectro::ReloadTextures() {
    SwapWeaponMaterial(*this, "models/esl/esl_tex2pb", "models/esl/esl_tex2pb_no_specular");
}

void DriverElectro::OnPrecache() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    auto copy = S.Templates.CloneTemplate(kKey);
    if (auto* w = dynamic_cast<DriverElectro*>(copy.get())) {
        // The context has to be set first, since LoadHUDData returns at once without one. The copy
        // serves only to request the panel's materials.
        w->SetContext(&S);
        w->LoadHUDData();
    }
    static constexpr std::string_view kEffects[] = {"electro_end", "electro_start1", "electro_start2",
                                                    "electro_hit_wall", "electro_hit"};
    static constexpr std::string_view kItems[] = {"ShurikenW.CItem", "ElectroDisk.CItem"};
    static constexpr std::string_view kDecals[] = {"electro"};
    PrecacheWeapon(S, {kEffects, kItems, kDecals});
    S.E.hud->GetMaterial("particles/spaw");
}

void DriverElectro::LoadHUDData() {
    if (!HasContext()) return;
    HUD& hud = *Ctx().E.hud;
    _matAmmoIcon = hud.GetMaterial("HUD/ikona_szuriken");
    _matAmmoElectroIcon = hud.GetMaterial("HUD/ikona_electro");
}

void DriverElectro::DrawHUD(double) {
    if (!HasContext()) return;
    // Both layouts are built and passed on; they hold the same two rows in opposite order, each
    // with its own positions.
    const AmmoPanelRow normal[2] = {{_matAmmoIcon, 56, 11, "Shurikens"}, {_matAmmoElectroIcon, 52, 42, "Electro"}};
    const AmmoPanelRow swapped[2] = {{_matAmmoElectroIcon, 52, 10, "Electro"}, {_matAmmoIcon, 56, 47, "Shurikens"}};
    DrawAmmoPanel(GameCtx(*this), 5, normal, swapped, 4);
}

}  // namespace grim
