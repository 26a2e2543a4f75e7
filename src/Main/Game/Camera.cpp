// The first-person camera: placed at the local player's eyes and turned by the mouse every frame
// after physics, and the switch of the local player between its body and a free camera.
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "stock/EarthQuake.h"

namespace grim {

namespace {
constexpr double kMaxPitch = 80;
}  // namespace

void CGame::UpdateViewFromPlayer() {
    CPlayer* p = S.Player.get();
    if (!p || p->_Entity == NoEntity) return;
    if ((S.E.net && S.E.net->IsPlayingRecording()) || S.E.console->DemoIsPlaying()) return;
    double dx = 0, dy = 0;
    S.E.mouse->GetDelta(dx, dy);
    // A pointer that reports no number moves nothing.
    if (!std::isfinite(dx)) dx = 0;
    if (!std::isfinite(dy)) dy = 0;
    if (S.Cfg.Frame().invertMouse) dy = -dy;
    // The camera holds the view's angles with the last shake's turn added: take it off before the
    // mouse turns the view, then add the shake of this frame.
    const Vec3 last = viewShake_;
    const auto* quake = dynamic_cast<const EarthQuake*>(_EarthQuakeProc.get());
    viewShake_ = quake ? quake->CameraRotation() : Vec3{};
    Vec3 ang = S.E.cam->GetAng();
    ang.x -= last.x;
    ang.y -= last.y;
    const EntityHandle e = p->_Entity;
    Vec3 eye = S.E.entity->GetPosition(e);
    if (S.E.entity->PO_IsEnabled(e)) {
        eye = S.E.entity->PO_GetPawnHeadPos(e);
        eye.y -= S.E.player->GetCameraFix(e);
    }
    S.E.cam->SetPos(eye);
    // fmod keeps the sign: -370 becomes -10.
    const double h = std::fmod(ang.x + dx, 360.0);
    const double v = std::clamp(std::fmod(ang.y + dy, 360.0), -kMaxPitch, kMaxPitch);
    S.E.cam->SetAng((std::isfinite(h) ? h : 0) + viewShake_.x, (std::isfinite(v) ? v : 0) + viewShake_.y, viewShake_.z);
}

void CGame::SwitchPlayerToPhysics(bool onlyEnable) {
    if (!S.Player && GMode == GModes::SingleGame) CreatePlayerSP();
    CPlayer* p = S.Player.get();
    if (!p) {
        S.E.mouse->Lock(!S.E.mouse->IsLocked());
        return;
    }
    const EntityHandle e = p->_Entity;
    const bool on = S.E.entity->PO_IsEnabled(e);
    if (onlyEnable && on) return;
    CWeapon* w = p->GetCurWeapon();
    if (!on && !p->_died) {
        S.E.entity->PO_SetPawnHeadPos(e, S.E.cam->GetPos());
        S.E.entity->SetVelocity(e, {0, 0, 0});
        if (w) S.E.world->AddEntity(w->_Entity);
        p->Pos = S.E.entity->GetPosition(e);
        S.E.entity->EnableDeathZoneTest(e, true);
    } else {
        S.E.entity->EnableDeathZoneTest(e, false);
        S.PX = 0, S.PY = -400, S.PZ = 0;
        S.E.entity->SetPosition(e, {S.PX, S.PY, S.PZ});
        if (w) S.E.world->RemoveEntity(w->_Entity);
    }
    S.E.entity->PO_Enable(e, !on);
    S.E.inp->Reinit(S.E.r3d->IsFullscreen() ? true : !on);
    S.E.mouse->Lock(!on);
}

}  // namespace grim
