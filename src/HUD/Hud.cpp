// CHud: materials, the animation clock, and the parts of the HUD that the game's frame shows
// (the demo view, the check-point notice, the pause notice).
#include "HUD/Hud.h"

#include <string>

#include "Main/Session.h"

namespace grim {

namespace {
constexpr double kGridW = 1024, kGridH = 768;
}

const FieldTable<CHud>& CHud::Fields() {
    static const FieldTable<CHud> table = [] {
        FieldTable<CHud> t;
        t.Add("Enabled", &CHud::Enabled)
            .Add("TickCount", &CHud::TickCount)
            .Add("_showSPStats", &CHud::_showSPStats)
            .Add("_showCheckPointInfo", &CHud::_showCheckPointInfo)
            .Add("_nearestIsCheckpoint", &CHud::_nearestIsCheckpoint)
            .Add("_lastTime", &CHud::_lastTime);
        return t;
    }();
    return table;
}

void CHud::LoadData() {
    HUD& hud = *S.E.hud;
    hud.GetMaterial("HUD/energia");
    for (const char* c : {"HUD/armor_green", "HUD/armor_yellow", "HUD/armor_red", "HUD/armor_blue"}) hud.GetMaterial(c);
    // Crosshairs are numbered from 1, and 0 stands for the first; any other number that names
    // none (negative, not finite, beyond an int) gives the first as well.
    int crosshair = WholeNumber<int>(S.Cfg.Get("Crosshair").AsNumber(1)).value_or(1);
    if (crosshair <= 0) crosshair = 1;
    _matCrosshair = hud.GetMaterial("HUD/crosshair" + std::to_string(crosshair));
    for (int d = 0; d <= 9; ++d) {
        hud.GetMaterial("HUD/digits/" + std::to_string(d));
        hud.GetMaterial("HUD/digits/red" + std::to_string(d));
    }
    for (const char* m : {"HUD/frame_left", "HUD/frame_right", "HUD/frame_middle", "HUD/boss_icon", "HUD/compass",
                          "HUD/packet_loss", "HUD/crosshair_demon", "HUD/weapon_modifier"}) {
        hud.GetMaterial(m);
    }
    S.E.console->SetMPMsgColor(255, 186, 122);
    S.E.console->SetMPMsgPosition(0, 0);
    S.E.console->SetMPMsgFont("courbd", 20);
    _crosshairScale = S.Cfg.Get("CrosshairSize").AsNumber(1);
    _transparency = S.Cfg.Get("HUDTransparency").AsNumber(25);
}

void CHud::Tick(double delta) {
    TickCount += delta * 10;
}

void CHud::Render(double delta) {
    if (S.E.console->DemoIsPlaying()) {
        DrawDemoView();
        return;
    }
    if (_showCheckPointInfo && S.Game.GMode == GModes::SingleGame) DrawCheckPointInfo();
    if (S.Game.Paused) DrawPauseNotice();
}

void CHud::Clear() {
    if (_ShotGun != NoEntity) {
        S.E.entity->Release(_ShotGun);
        _ShotGun = NoEntity;
    }
    r_closestEnemy = nullptr;
    _nearestCheckPoint = nullptr;
    _lastTime = 0;
}

void CHud::DrawDemoView() {
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    S.E.hud->PrintXY(-1, 20.0 * h / kGridH, "DEMO", "timesbd", 230, 161, 97, 26);
}

void CHud::DrawCheckPointInfo() {
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    const double sx = w / kGridW, sy = h / kGridH;
    S.E.hud->DrawBorder(332 * sx, 320 * sy, 360 * sx, 100 * sy);
    S.E.hud->PrintXY(-1, 350 * sy, S.Languages.Text(647), "timesbd", 230, 161, 97, 26);
    S.E.hud->PrintXY(-1, 385 * sy, S.Languages.Text(648) + "...", "timesbd", 230, 161, 97, 26);
}

void CHud::DrawPauseNotice() {
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    const double sx = w / kGridW, sy = h / kGridH;
    S.E.hud->DrawQuadRGBA(NoMaterial, 0, 0, w, h, 0, 0, 0, 90);
    S.E.hud->DrawBorder(332 * sx, 220 * sy, 360 * sx, 100 * sy);
    S.E.hud->PrintXY(-1, 260 * sy, S.Languages.Text(709), "timesbd", 230, 161, 97, 26);
}

}  // namespace grim
