// The HUD's test world.
#include "HudWorld.h"

#include <memory>
#include <utility>

#include "Classes/CPlayer/CPlayer.h"

namespace grim::test {

// Builds a HUD session with textures of known size and a weapon whose panel goes through the HUD's
// own helpers, so a test can check draw calls as exact numbers. The constructor fixes the sizes
// and then loads the HUD data, AddPlayerWithPanel arms the player, and Draw runs a frame whose
// calls WithTexture narrows to one picture.
void PanelWeapon::DrawHUD(double delta) {
    deltas.push_back(delta);
    GameContext& ctx = GameCtx(*this);
    CHud& hud = ctx.GetHud();
    int sw = 0, sh = 0, lw = 0, lh = 0;
    ctx.E.r3d->ScreenSize(sw, sh);
    ctx.E.hud->MaterialSize(hud._matHUDLeft, lw, lh);
    const double H = ctx.Cfg.Get("HUDSize").AsNumber(1);
    // Offsets run from the right edge: at H = 1 and a width of 1024, x(52) is 972.
    auto x = [&](double a) { return (1024 - a * H) * sw / 1024; };
    // Offsets run from the left frame's top: with lh = 128, y(17) is 768 + 17 - 128 = 657.
    auto y = [&](double b) { return (768 + b * H - H * lh) * sh / 768; };
    hud.Quad(hud._matPentagram, x(52), y(17), H, false);
    hud.DrawDigitsText(x(118), y(16), "042", 0.9 * H, 10);
}

HudWorld::HudWorld() {
    headless::HeadlessHud& h = eng.Hud();
    h.SetDefaultTextureSize(32, 32);
    for (const char* frame : {"HUD/hud_top", "HUD/hud_left", "HUD/hud_right"}) h.SetTextureSize(frame, 256, 128);
    for (int d = 0; d <= 9; ++d) {
        h.SetTextureSize("HUD/numbers/" + std::to_string(d), 36, 48);
        h.SetTextureSize("HUD/numbers/" + std::to_string(d) + "_cz", 36, 48);
    }
    s->Game.GMode = GModes::SingleGame;
    s->Hud.LoadData();
}

RecordingPlayer& HudWorld::AddPlayerWithPanel() {
    RecordingPlayer& p = AddLocalPlayer();
    auto w = std::make_unique<PanelWeapon>();
    w->SetContext(s.get());
    // Taken before the move empties w; the player's slot owns the weapon, so this pointer lasts
    // only as long as that slot keeps it.
    weapon = w.get();
    p.Weapons[1] = Owned<CWeapon>(std::move(w));
    p._CurWeaponIndex = 1;
    return p;
}

std::vector<headless::DrawCall> HudWorld::Draw(double delta) {
    Frame(delta);
    return eng.FrameDrawCalls();
}

std::vector<headless::DrawCall> HudWorld::WithTexture(const std::vector<headless::DrawCall>& calls,
                                                      const std::string& path) {
    std::vector<headless::DrawCall> out;
    for (const headless::DrawCall& d : calls) {
        if (d.texture == path) out.push_back(d);
    }
    return out;
}

}  // namespace grim::test
