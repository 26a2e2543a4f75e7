// The HUD's test world: a session whose HUD has its pictures at known texel sizes (frames 256 by
// 128, digits 36 by 48, every other picture 32 by 32) on a 1024 by 768 screen, a single game, and
// a weapon that draws its panel through the HUD's helpers as the weapon templates do.
#pragma once

#include <string>
#include <vector>

#include "Classes/CWeapon/CWeapon.h"
#include "HUD/Hud.h"
#include "Main/GameContext.h"
#include "TestWorld.h"

namespace grim::test {

// Draws one icon and a three-digit count over the right frame, placed by the left frame's size
// and the HUD size as the weapon templates place theirs, through GameCtx alone.
class PanelWeapon : public Derived<PanelWeapon, CWeapon> {
public:
    void DrawHUD(double delta) override;
    std::vector<double> deltas;
};

struct HudWorld : World {
    HudWorld();
    // The local player with the panel weapon in slot 1, current.
    RecordingPlayer& AddPlayerWithPanel();
    // One frame's HUD calls (the frame loop's post-render runs Hud:Render).
    std::vector<headless::DrawCall> Draw(double delta = 1.0 / 30);
    // The calls of a frame whose picture has the texture path.
    static std::vector<headless::DrawCall> WithTexture(const std::vector<headless::DrawCall>& calls,
                                                       const std::string& path);
    CHud& hud() { return s->Hud; }
    PanelWeapon* weapon = nullptr;
};

}  // namespace grim::test
