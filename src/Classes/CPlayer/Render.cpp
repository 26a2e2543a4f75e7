// CPlayer's drawing: the weapon's render calls, the poison and jam colour overlay, the pick-up
// and damage flashes, and the ammunition rules of the multiplayer modes.
#include <cmath>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Advances a flash phase by the frame and draws it over the whole screen; the phase ends past 2π.
void DrawFlash(GameContext& s, std::optional<double>& phase, double delta, int r, int g, int b, double alpha) {
    if (!phase) return;
    *phase += 30 * delta;
    // Written as a negation so that a NaN phase also ends the flash.
    if (!(*phase <= kTwoPi)) {
        phase.reset();
        return;
    }
    int w = 0, h = 0;
    s.E.r3d->ScreenSize(w, h);
    // The opacity follows a cosine: 0 at phase 0, the full alpha at π and 0 again at 2π. For alpha
    // 80, phase π/2 gives about 40.
    const double a = alpha * (1 - (1 + std::cos(*phase)) / 2);
    s.E.hud->DrawQuadRGBA(NoMaterial, 0, 0, w, h, r, g, b, static_cast<int>(a));
}

}  // namespace

// Called from ClientRender, so the counts are forced again on each frame that gets that far.
// Outside the Playing state the first branch wins whatever the mode, and Ember Rush's own limits
// apply only during play.
void CPlayer::ApplyModeAmmoRules() {
    GameContext& s = S();
    if (s.Game.GMode == GModes::SingleGame) return;
    const std::string& mode = s.MPCfg.GameMode;
    if (s.MPCfg.GameState != GameStates::Playing || mode == "Voosh") {
        for (auto& [kind, count] : Ammo) count = 999;
    } else if (mode == "Ember Rush") {
        Ammo["MiniGun"] = 0;
        Ammo["Grenades"] = 999;
    }
}

void CPlayer::ClientRender(double delta) {
    if (!HasContext()) return;
    GameContext& s = S();
    if (!s.HudEnabled()) return;
    ApplyModeAmmoRules();
    CWeapon* w = GetCurWeapon();
    if (s.Game.Active && !_died && !Visible.value_or(false) && w) w->ClientRender(delta);
    if (!_DrawColorQuad) return;
    // The overlay fades in while either state lasts and out at the same rate afterwards. Dropping
    // below 0 switches it off and resets the level for the next time.
    if (_poisoned || _jammed) {
        _col = std::min(1.0, _col + delta);
    } else {
        _col -= delta;
        if (_col < 0) {
            _DrawColorQuad = false;
            _col = 0;
            return;
        }
    }
    int sw = 0, sh = 0;
    s.E.r3d->ScreenSize(sw, sh);
    const double alpha = std::clamp(_QuadAlphaMax * _col, 0.0, 255.0);
    s.E.hud->DrawQuadRGBA(NoMaterial, 0, 0, sw, sh, _ColorOfQuad[0], _ColorOfQuad[1], _ColorOfQuad[2],
                          static_cast<int>(alpha));
}

void CPlayer::Render(double delta) {
    if (!HasContext()) return;
    GameContext& s = S();
    if (!s.HudEnabled() || !s.Game.Active || _died || Visible.value_or(false)) return;
    if (CWeapon* w = GetCurWeapon()) w->RenderHook(delta);
}

// The damage flash is drawn second and so lies over the pick-up flash. Neither depends on
// HudEnabled.
void CPlayer::PostRender(double delta) {
    if (!HasContext()) return;
    DrawFlash(S(), TickCount, delta, 80, 80, 180, 60);
    DrawFlash(S(), TickCountDamage, delta, 210, 0, 0, 80);
}

void CPlayer::PickupFX() {
    if (_died) return;
    if (!TickCount) {
        TickCount = 0;
    } else if (*TickCount > std::numbers::pi) {
        // Mirroring the phase keeps the opacity, as the cosine is symmetric about π: 1.5π becomes
        // 0.5π, and a fading flash brightens again without a jump. One still rising is left alone.
        TickCount = kTwoPi - *TickCount;
    }
}

}  // namespace grim
