// CHud: its pictures, its clock, the drawing pass of a frame and the drawing helpers. The
// compass, boss bar and the other overlays of the pass live in HudOverlays.cpp.
#include "HUD/Hud.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"

namespace grim {

namespace {

constexpr int kTextureFlags = 8 + 2;  // NoLOD + NoMipMaps of TextureFlags
constexpr const char* kFont = "timesbd";
constexpr int kFontSize = 26;

// Whole numbers on the HUD are cut toward zero and kept to 15 digits, so that no value (an
// infinity, 1e300) reaches a conversion it does not fit.
long long WholeForDisplay(double v) {
    // This test has to come before the clamp: clamp passes a NaN through, and converting a NaN to
    // an integer is undefined.
    if (std::isnan(v)) return 0;
    // Fifteen nines lie below 2^53, so a double holds the limit exactly and the cast fits a long
    // long.
    constexpr double kMax = 999999999999999.0;
    return static_cast<long long>(std::trunc(std::clamp(v, -kMax, kMax)));
}

// `v` with at least `digits` digits and leading zeros, into `out` (its storage reused).
void FormatWhole(double v, int digits, std::string& out) {
    char buf[32];
    // The width comes from `digits` and counts the sign: 7 at width 3 gives "007", -5 gives "-05",
    // and 1234 stays "1234" because the width is a minimum, not a cut.
    const int n = std::snprintf(buf, sizeof buf, "%0*lld", digits, WholeForDisplay(v));
    out.assign(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The last three characters of a text.
std::string_view LastThree(std::string_view s) {
    return s.size() > 3 ? s.substr(s.size() - 3) : s;
}

// A character of a digit helper read as a whole number; nothing for any other text.
std::optional<int> ReadWhole(std::string_view s) {
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // Reading must reach the end of the text, so "5a" is refused instead of being read as 5.
    if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

// An alpha or channel given as any number, as the engine takes it.
int Channel(double v) {
    // A NaN fails `v > 0` and becomes 0, like minus infinity; plus infinity becomes 255.
    if (!std::isfinite(v)) return v > 0 ? 255 : 0;
    // Clamping comes first so that the cast stays in range; the fraction is dropped, so 127.5
    // gives 127.
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

// The choice is made anew on each call, so setting or clearing HudEnv takes effect with the next
// drawing operation. Without a HudEnv, the engine's library must exist.
HUD& CHud::Lib() const {
    return HudEnv ? *HudEnv : *S.E.hud;
}

// Fills the 32 crosshair paths. Entry 0 is the plain one; each stem then gives names ending in 1
// to 9: cross1 to cross9, cross91 to cross99, cross991 to cross999. That fills entries 1 to 27,
// and the bound on k stops the last stem after cross9991 to cross9994. The setting selects by
// position, so changing the order changes which picture a stored number means.
CHud::CHud(Session& s) : S(s) {
    _crosshairs[0] = "HUD/crosshair";
    std::size_t k = 1;
    for (int stem : {0, 9, 99, 999}) {
        for (int d = 1; d <= 9 && k < _crosshairs.size(); ++d) {
            _crosshairs[k++] = "HUD/crossy/cross" + std::to_string(stem * 10 + d);
        }
    }
}

// The table is built on the first call and shared by all CHud objects, since it holds pointers to
// members and not addresses within one object. The strings are the lookup names, so renaming a
// member here need not change its string.
const FieldTable<CHud>& CHud::Fields() {
    static const FieldTable<CHud> table = [] {
        FieldTable<CHud> t;
        t.Add("Enabled", &CHud::Enabled)
            .Add("showCompassArrow", &CHud::showCompassArrow)
            .Add("TickCount", &CHud::TickCount)
            .Add("_showSPStats", &CHud::_showSPStats)
            .Add("_showCheckPointInfo", &CHud::_showCheckPointInfo)
            .Add("_showFPS", &CHud::_showFPS)
            .Add("_showPacketLoss", &CHud::_showPacketLoss)
            .Add("NoCrosshair", &CHud::NoCrosshair)
            .Add("_overlayMessage", &CHud::_overlayMessage)
            .Add("_overlayMsgStart", &CHud::_overlayMsgStart)
            .Add("_lastCross", &CHud::_lastCross)
            .Add("CrossScale", &CHud::CrossScale)
            .Add("_nearestIsCheckpoint", &CHud::_nearestIsCheckpoint)
            .Add("_lastTime", &CHud::_lastTime)
            .Add("_arrowRot", &CHud::_arrowRot)
            .Add("upDown", &CHud::upDown)
            .Add("_glowTrans", &CHud::_glowTrans)
            .Add("_glowTrans2", &CHud::_glowTrans2);
        return t;
    }();
    return table;
}

// ---- pictures and clock ----

void CHud::LoadData() {
    HUD& hud = Lib();
    auto make = [&](const std::string& path) { return hud.CreateMaterial(path, kTextureFlags); };
    _matHealth = make("HUD/energia");
    _matArmorNormal = make("HUD/armor");
    _matArmorGreen = make("HUD/armor_zielony");
    _matArmorYellow = make("HUD/armor_zolty");
    _matArmorRed = make("HUD/armor_czerwony");
    // The same handle under a second name; no further material is created for it.
    _matArmor = _matArmorNormal;

    if (S.Cfg.Has("Crosshair")) {
        const Value& c = S.Cfg.Get("Crosshair");
        // A stored 0 is written back as 1, so the settings themselves then name a valid entry.
        // This must precede the CrosshairPath call, which reads the setting again.
        if (c.IsNumber() && c.AsNumber() == 0) S.Cfg.Set("Crosshair", 1.0);
        // Remembering the path that is loaded keeps DrawCrosshairRefresh from releasing and
        // recreating the same picture on the first frame.
        _lastCross = CrosshairPath();
    } else {
        _lastCross = _crosshairs[0];
    }
    _matCrosshair = make(_lastCross);

    const bool onyx = S.Cfg.Get("OnyxEdition").AsBool(false);
    // The suffix goes to the three frame pictures alone; the other pictures are the same in both
    // editions.
    const std::string frame = onyx ? "_onyx" : "";
    _matDemonCross = make("HUD/crossy/crosshair_demon_morph");
    _matModifier = make("HUD/modifier");
    _matHUDTop = make("HUD/hud_top" + frame);
    _matHUDLeft = make("HUD/hud_left" + frame);
    _matHUDRight = make("HUD/hud_right" + frame);
    _matPentagram = make("HUD/pentagram");
    _matMoney = make("HUD/ikona_dusze_zlota");
    // The array index is the digit itself, which DrawDigitOf relies on when it picks a picture.
    for (int d = 0; d <= 9; ++d) {
        _matDigits[static_cast<std::size_t>(d)] = make("HUD/numbers/" + std::to_string(d));
        _matDigitsRed[static_cast<std::size_t>(d)] = make("HUD/numbers/" + std::to_string(d) + "_cz");
    }
    _matNumbers = make("HUD/cyfry");
    _matStar = make("HUD/gwiazdka");
    _matBossFace = make("HUD/hud_boss");
    _matBossGiant = make("HUD/kompas/icon_giant");
    _matBossSwamp = make("HUD/kompas/icon_swamp");
    _matBossThor = make("HUD/kompas/icon_thor");
    _matBossAlastor = make("HUD/kompas/icon_alastor");
    _matBossSpider = make("HUD/kompas/icon_spider");
    _matBossAlastor2 = make("HUD/kompas/icon_alastor2");
    _matCompassArrow = make("HUD/kompas/strzalka_kompas");
    _matCompassArrShadow = make("HUD/kompas/strzalka_kompas_cien");
    _matCompassArrGlow = make("HUD/kompas/strzalka_glow_next");
    _matCompassUp = make("HUD/kompas/wsk_gora_wyl");
    _matCompassUpOn = make("HUD/kompas/wsk_gora_wl");
    _matCompassDown = make("HUD/kompas/wsk_dol_wyl");
    _matCompassDownOn = make("HUD/kompas/wsk_dol_wl");
    _matPacketLoss = make("HUD/packet_loss");
    _matHead = make("HUD/czaszka sama");
    _matEyes = make("HUD/oczy_do_czachy copy");
    _matDemons = make("HUD/demon count 64 % transp");
    _matDemonsGrey = make("HUD/demon count szary30 % transp");
    _matLifeIcon = make("HUD/eskulap");
    _matShieldIcon = make("HUD/tarcza");
    _matGameOver = make("HUD/gejm_ouwer");
    _arrowRot = 0;
    // From here on Render no longer returns at its first test.
    loaded_ = true;

    S.E.console->SetMPMsgColor(mpMsgColor[0], mpMsgColor[1], mpMsgColor[2]);
    S.E.console->SetMPMsgPosition(mpMsgPosition[0], mpMsgPosition[1]);
    S.E.console->SetMPMsgFont(mpMsgFont, mpMsgFontTex, mpMsgFontSize);

    // Render draws with the CrossScale field and does not read this setting again, whereas it
    // fetches the transparency back from the library every frame.
    CrossScale = S.Cfg.Get("CrosshairSize").AsNumber(1);
    Lib().SetTransparency(S.Cfg.Get("HUDTransparency").AsNumber(25));
}

const std::string& CHud::CrosshairPath() const {
    // The console gives only 1 to 32; anything else the file may hold (0 before LoadData, 33, a
    // fraction, a text) takes the first crosshair.
    const Value& c = S.Cfg.Get("Crosshair");
    // A setting without a number counts as 1, the first crosshair.
    const double n = c.AsNumber(1);
    // The range is tested in the negated form so that a NaN is refused too, and before the cast
    // below, which needs a value that fits. Setting 32 gives index 31, the last entry.
    if (!(n >= 1 && n <= 32) || n != std::floor(n)) return _crosshairs[0];
    return _crosshairs[static_cast<std::size_t>(n) - 1];
}

void CHud::Tick(double delta) {
    TickCount += delta * 10;
}

// Resetting the handle after the release lets Clear run twice without releasing the entity twice.
// A _lastTime of 0 makes Render choose compass targets on the next single-player frame that gets
// that far, instead of waiting out the second.
void CHud::Clear() {
    if (_ShotGun != NoEntity) {
        S.E.entity->Release(_ShotGun);
        _ShotGun = NoEntity;
    }
    r_closestEnemy = nullptr;
    _nearestCheckPoint = nullptr;
    _lastTime = 0;
}

// ---- the frame ----

double CHud::HudSize() const {
    const Value& v = S.Cfg.Get("HUDSize");
    // A setting that is absent is normal and gives size 1 without a log line.
    if (v.IsNil()) return 1;
    // A value that is no number becomes NaN, which fails the range test below and so ends in the
    // logged fallback.
    const double s = v.AsNumber(std::nan(""));
    if (s > 0 && s <= 10) return s;
    // NaN never equals itself, so two NaNs are matched by hand; otherwise a text in the setting
    // would be logged on every frame. Only the last bad value is remembered: 12 is logged once,
    // and a change to 0 is logged again.
    if (!loggedHudSize_ || !(*loggedHudSize_ == s || (std::isnan(s) && std::isnan(*loggedHudSize_)))) {
        loggedHudSize_ = s;
        S.E.sys->Log("Hud: HUDSize is no number from above 0 to 10; the HUD is drawn at size 1");
    }
    return 1;
}

double CHud::ScreenW() const {
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    return w;
}

double CHud::ScreenH() const {
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    return h;
}

// Takes one snapshot of screen, scale and mode, so that the parts of a frame agree with each
// other. Lw and Lh come from the left frame picture, so its material must be loaded for the bottom
// row to be placed.
CHud::Frame CHud::ReadFrame() const {
    Frame f;
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    f.w = w, f.h = h;
    f.S = HudSize();
    int lw = 0, lh = 0;
    Lib().MaterialSize(_matHUDLeft, lw, lh);
    f.Lw = lw, f.Lh = lh;
    f.single = S.Game.GMode == GModes::SingleGame;
    f.demon = S.Game.IsDemon;
    return f;
}

void CHud::DrawForDemo() {
    // Tested here as well as in Render, because this method is public and can be called on its
    // own.
    if (ScreenW() <= 0 || ScreenH() <= 0) return;
    const Frame f = ReadFrame();
    if (_showFPS || (S.Cfg.Get("ShowFPS").AsBool(false) && !f.single)) DrawTopLines(f, false);
}

// Draws from back to front and leaves early in stages. Frame rate, match timer, countdown and vote
// line come before the Enabled test, so they show even with the display switched off. The frames
// come next, then the counters that lie on them, then the single-player overlays and the pause
// box. Moving a call past one of the returns changes the modes in which it appears.
void CHud::Render(double delta) {
    if (!loaded_) return;
    const Frame f = ReadFrame();
    // Positions divide by the screen size: a screen of no size draws nothing.
    if (f.w <= 0 || f.h <= 0) {
        // Logged once for each spell without a size: the flag is cleared below as soon as the
        // screen has one again.
        if (!loggedScreen_) S.E.sys->Log("Hud: the screen has no size; the HUD is not drawn");
        loggedScreen_ = true;
        return;
    }
    loggedScreen_ = false;
    if (S.E.console->DemoIsPlaying()) {
        DrawForDemo();
        return;
    }
    // The second argument adds the packet loss line, so that line appears in multiplayer only.
    if (_showFPS || (S.Cfg.Get("ShowFPS").AsBool(false) && !f.single)) DrawTopLines(f, !f.single);
    DrawMatchTimer(f);
    DrawCountdown(f);
    DrawVoteLine(f);
    if (!Enabled) return;

    // The player may be absent; the frames are still drawn then, without crosshair or counters.
    CPlayer* player = S.Player.get();
    if (player) {
        if (!player->_died && f.demon) {
            // The setting is a percentage that tops out lower here than for the normal crosshair:
            // 100 gives alpha 96 and 50 gives 48.
            const int alpha = Channel(S.Cfg.Get("CrosshairTrans").AsNumber(100) * 96 / 100);
            QuadRGBA(_matDemonCross, f.w / 2, f.h / 2, CrossScale, true, 255, 255, 255, alpha);
        }
        if (player->HasWeaponModifier) Lib().DrawQuad(_matModifier, 0, 0, f.w, f.h);
    }
    // In demon mode the rest of the display is skipped unless an object of this name is
    // registered.
    if (f.demon && !S.GObjects.Find("Lucifer_001")) return;
    // Must run before DrawPlayerPanel, which draws whatever _matCrosshair holds.
    if (S.Cfg.Has("Crosshair") && !f.demon) DrawCrosshairRefresh();

    const int A = Lib().GetTransparency();
    // Offsets from the middle are multiplied by the scale, so the picture grows about the centre
    // line. At scale 1 it starts at grid 282, which is pixel 352.5 on a screen 1280 wide; at scale
    // 2 it starts at grid 52.
    if (f.single) QuadTrans(_matHUDTop, f.X(512 - 230 * f.S), 0, f.S, false, A);
    QuadTrans(_matHUDLeft, 0, f.Y(768 - f.S * f.Lh), f.S, false, A);
    // Placed with the left picture's size, so the right one meets the screen edge only while both
    // pictures have the same size.
    QuadTrans(_matHUDRight, f.X(1024 - f.S * f.Lw), f.Y(768 - f.S * f.Lh), f.S, false, A);
    if (f.single) {
        Quad(_matPentagram, f.X(512 - 105 * f.S), f.Y(14 * f.S), f.S, false);
        Quad(_matMoney, f.X(512 + 55 * f.S), f.Y(4 * f.S), f.S, false);
    }
    // Bottom(14) lies 14 scaled units below the top edge of the frame, so the icon moves with the
    // frame when HUDSize changes.
    Quad(_matHealth, f.X(17 * f.S), f.Y(f.Bottom(14)), f.S, false);
    if (player) DrawPlayerPanel(f, delta);

    if (f.single) {
        const double now = S.E.inp->GetTime();
        // Choosing targets is limited to once a second; a _lastTime of 0 forces it at once.
        if (_lastTime == 0 || now - _lastTime >= 1.0) {
            UpdateCompass();
            _lastTime = now;
        }
        if (showCompassArrow) RenderCompass(f);
        // The up and down markers stand in for the boss bar and are drawn only when RenderBoss
        // reports no boss.
        if (!RenderBoss(f)) RenderUpDown(f);
        if (_showSPStats) RenderSPStats();
        if (_showCheckPointInfo) DrawCheckPointBox(f);
        DrawCentreMessage(f);
    }
    // The veil darkens what has been drawn so far; the speedmeter and the packet loss picture come
    // after it and stay bright.
    if (S.Game.Paused) DrawPauseBox(f);
    if (f.demon) return;
    DrawSpeedmeter(f);
    if (_showPacketLoss && !f.single) DrawPacketLossPicture(f);
}

// Follows a change of the setting while the game runs. Paths are compared first, so an ordinary
// frame creates no material. _lastCross must be updated together with the handle, or the picture
// would be recreated on every frame.
void CHud::DrawCrosshairRefresh() {
    const std::string& path = CrosshairPath();
    if (path == _lastCross) return;
    Lib().ReleaseMaterial(_matCrosshair);
    _matCrosshair = Lib().CreateMaterial(path, kTextureFlags);
    _lastCross = path;
}

// Needs a player, which Render checks before the call. The counters share the buffer digits_, so
// each must be drawn before the next one is formatted.
void CHud::DrawPlayerPanel(const Frame& f, double delta) {
    CPlayer& p = *S.Player.get();
    if (!p._died && !NoCrosshair.value_or(false)) {
        // Here 100 percent is fully opaque: 100 gives 255 and 50 gives 127.
        const int alpha = Channel(S.Cfg.Get("CrosshairTrans").AsNumber(100) * 255 / 100);
        QuadRGBA(_matCrosshair, f.w / 2, f.h / 2, CrossScale, true, Channel(S.Cfg.Get("CrosshairR").AsNumber(255)),
                 Channel(S.Cfg.Get("CrosshairG").AsNumber(255)), Channel(S.Cfg.Get("CrosshairB").AsNumber(255)), alpha);
    }
    // The order is the meaning of ArmorType 0 to 3; a type outside that range draws no armour
    // icon.
    const MaterialHandle armour[] = {_matArmorNormal, _matArmorGreen, _matArmorYellow, _matArmorRed};
    if (p.ArmorType >= 0 && p.ArmorType <= 3) {
        Quad(armour[p.ArmorType], f.X(17 * f.S), f.Y(f.Bottom(49)), f.S, false);
    }
    if (CWeapon* w = p.GetCurWeapon()) w->DrawHUD(delta);
    if (f.single) {
        FormatWhole(S.Game.BodyCountTotal, 5, digits_);
        DrawDigitsText(f.X(512 - 202 * f.S), f.Y(14 * f.S), digits_, 0.8 * f.S, std::nullopt);
        FormatWhole(p.SoulsCount, 5, digits_);
        // A negative warning turns the number red from its magnitude upward. With
        // Demon_HowManyCorpses at 66 the warning is -61, so the counter is red from 61 souls on.
        DrawDigitsText(f.X(512 + 105 * f.S), f.Y(14 * f.S), digits_, 0.8 * f.S, 5.0 - S.Game.Demon_HowManyCorpses);
    }
    // Cutting toward zero would show 000 for a health of 0.4, so anything between 0 and 1 is shown
    // as 1.
    const double health = p.Health > 0 && p.Health < 1 ? 1 : p.Health;
    FormatWhole(health, 3, digits_);
    DrawDigitsText(f.X(52 * f.S), f.Y(f.Bottom(16)), LastThree(digits_), 0.9 * f.S, p.HealthWarning);
    // Frozen armour is only displayed as 0; the player's own value is left alone. The warning
    // colour goes by the displayed 0.
    FormatWhole(p.FrozenArmor ? 0 : p.Armor, 3, digits_);
    DrawDigitsText(f.X(52 * f.S), f.Y(f.Bottom(50)), LastThree(digits_), 0.9 * f.S, p.ArmorWarning);
}

void CHud::PrintTopRight(const Frame& f, const std::string& text, int line, int r, int g, int b) {
    HUD& hud = Lib();
    // The font has to be set before measuring, since width and height place the text against the
    // right edge.
    hud.SetFont(kFont, kFontSize);
    const double tw = hud.GetTextWidth(text), th = hud.GetTextHeight();
    // The dark copy goes first, one pixel right and down, so that the coloured text lies over it
    // as a shadow effect.
    hud.PrintXY(f.w - tw + 1, line * th + 1, text, kFont, 15, 15, 15, kFontSize);
    hud.PrintXY(f.w - tw, line * th, text, kFont, r, g, b, kFontSize);
}

// Builds both lines in digits_, so the first is printed before the second is put together. A loss
// of 2.7 reads as ": 2%" after the translated label.
void CHud::DrawTopLines(const Frame& f, bool packetLoss) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "FPS: %d", static_cast<int>(WholeForDisplay(S.E.r3d->GetFPS())));
    digits_.assign(buf);
    PrintTopRight(f, digits_, 0, 230, 161, 97);
    if (!packetLoss) return;
    const double loss = S.E.net->GetClientPacketLoss(S.E.net->GetClientID());
    std::snprintf(buf, sizeof buf, ": %lld%%", WholeForDisplay(loss));
    digits_.assign(S.Languages.TXT->Text("MPStats.PacketLoss"));
    digits_.append(buf);
    PrintTopRight(f, digits_, 1, 230, 161, 97);
}

void CHud::DrawCheckPointBox(const Frame& f) {
    HUD& hud = Lib();
    // The border gets plain grid numbers while the text heights go through f.Y to pixels. 312 plus
    // half of 400 is 512, the middle of the grid.
    hud.DrawBorder(312, 200, 400, 140);
    hud.PrintXY(-1, f.Y(240), S.Languages.Text(647), kFont, 230, 161, 97, kFontSize);
    digits_.assign(S.Languages.Text(648)).append("...");
    hud.PrintXY(-1, f.Y(280), digits_, kFont, 230, 161, 97, kFontSize);
}

void CHud::DrawPauseBox(const Frame& f) {
    HUD& hud = Lib();
    // Black at alpha 90 of 255 covers the whole screen at about a third; the border and text
    // follow so that they are not darkened.
    hud.DrawQuadRGBA(NoMaterial, 0, 0, f.w, f.h, 0, 0, 0, 90);
    hud.DrawBorder(332, 220, 360, 100);
    hud.PrintXY(-1, f.Y(260), S.Languages.Text(709), kFont, 230, 161, 97, kFontSize);
}

void CHud::DrawPacketLossPicture(const Frame& f) {
    int mw = 0, mh = 0;
    Lib().MaterialSize(_matPacketLoss, mw, mh);
    // Keeps 8 grid units from the top and right edges and ignores HUDSize. A picture 64 wide on a
    // screen 2048 wide starts (64 + 8) * 2 = 144 pixels from the right.
    Lib().DrawQuad(_matPacketLoss, f.w - (mw + 8) * f.w / 1024, 8 * f.h / 768, mw * f.w / 1024, mh * f.h / 768);
}

// ---- drawing helpers ----

void CHud::Quad(MaterialHandle m, double x, double y, double size, bool centre) {
    int tw = 0, th = 0;
    Lib().MaterialSize(m, tw, th);
    // A width of -1 marks a handle with no material behind it; nothing is drawn then.
    if (tw == -1) {
        S.Game.Print("Hud:Quad - material: " + std::to_string(m) + " not found!");
        return;
    }
    // Only the size is stretched, as x and y are already pixels. 64 texels at size 0.5 on a screen
    // 2048 wide become 64 pixels.
    const double w = tw * size * ScreenW() / 1024, h = th * size * ScreenH() / 768;
    if (centre) x -= w / 2, y -= h / 2;
    Lib().DrawQuad(m, x, y, w, h);
}

namespace {
// The picture's size at a scale, stretched to the screen, and the corner for a centred one.
struct Placed {
    double x, y, w, h;
};
// Width and height are stretched separately, so a screen that is not 4:3 distorts the picture.
// Centring uses the stretched size and therefore comes last.
Placed Place(HUD& hud, R3D& r3d, MaterialHandle m, double x, double y, double size, bool centre) {
    int tw = 0, th = 0, sw = 0, sh = 0;
    hud.MaterialSize(m, tw, th);
    r3d.ScreenSize(sw, sh);
    Placed p{x, y, tw * size * sw / 1024, th * size * sh / 768};
    if (centre) p.x -= p.w / 2, p.y -= p.h / 2;
    return p;
}
}  // namespace

// The window picks the part of the picture but does not shrink the area: the size passed is that
// of the whole picture, unlike in QuadSlice.
void CHud::QuadUV(MaterialHandle m, double x, double y, double size, bool centre, const UVWindow& window) {
    const Placed p = Place(Lib(), *S.E.r3d, m, x, y, size, centre);
    Lib().DrawQuad(m, p.x, p.y, p.w, p.h, RGB(255, 255, 255), window);
}

void CHud::QuadTrans(MaterialHandle m, double x, double y, double size, bool centre, int alpha) {
    const Placed p = Place(Lib(), *S.E.r3d, m, x, y, size, centre);
    Lib().DrawQuadRGBA(m, p.x, p.y, p.w, p.h, 255, 255, 255, alpha);
}

// White at the given alpha keeps the picture's own colours. As in QuadUV, the window leaves the
// size alone.
void CHud::QuadTransUV(MaterialHandle m, double x, double y, double size, bool centre, int alpha,
                       const UVWindow& window) {
    const Placed p = Place(Lib(), *S.E.r3d, m, x, y, size, centre);
    Lib().DrawQuadRGBA(m, p.x, p.y, p.w, p.h, 255, 255, 255, alpha, window);
}

void CHud::QuadRGBA(MaterialHandle m, double x, double y, double size, bool centre, int r, int g, int b, int a) {
    const Placed p = Place(Lib(), *S.E.r3d, m, x, y, size, centre);
    Lib().DrawQuadRGBA(m, p.x, p.y, p.w, p.h, r, g, b, a);
}

// The corner is (x, y), as centring is off. The pivot and the angle go to the library unchanged;
// only the size is stretched.
void CHud::QuadRot(MaterialHandle m, double x, double y, double size, double angle, double px, double py) {
    const Placed p = Place(Lib(), *S.E.r3d, m, x, y, size, false);
    Lib().DrawQuadRotated(m, p.x, p.y, p.w, p.h, angle, px, py);
}

void CHud::QuadRotTrans(MaterialHandle m, double x, double y, double size, double angle, double px, double py,
                        int alpha) {
    const Placed p = Place(Lib(), *S.E.r3d, m, x, y, size, false);
    Lib().DrawQuadRotated(m, p.x, p.y, p.w, p.h, angle, px, py, 255, 255, 255, alpha);
}

// Shrinks the area along with the window, so that a bar is cut off rather than squeezed. At w =
// 100, u1 = 0 and u2 = 0.25 give 25, while u1 = 0.25 and u2 = 1 give 75. A bound of 0 leaves its
// factor out. Here w and h are final pixels and are not stretched to the screen.
void CHud::QuadSlice(MaterialHandle m, double w, double h, double x, double y, const UVWindow& window) {
    if (window.u1 > 0) w *= 1 - window.u1;
    if (window.u2 > 0) w *= window.u2;
    if (window.v1 > 0) h *= 1 - window.v1;
    if (window.v2 > 0) h *= window.v2;
    Lib().DrawQuad(m, x, y, w, h, RGB(255, 255, 255), window);
}

void CHud::DrawChar(double x, double y, std::string_view character, PackedColour colour, double size) {
    const std::optional<int> n = ReadWhole(character);
    if (!n || *n < 0 || *n > 15) return;
    int tw = 0, th = 0;
    Lib().MaterialSize(_matNumbers, tw, th);
    // Both are integer operations, stored as doubles afterwards: glyph 6 is column 2, row 1, so
    // its window runs from (0.5, 0.25) to (0.75, 0.5).
    const double col = *n % 4, row = *n / 4;
    Lib().DrawQuad(_matNumbers, x, y, tw / 4.0 * size, th / 4.0 * size, colour,
                   {col * 0.25, row * 0.25, col * 0.25 + 0.25, row * 0.25 + 0.25});
}

// Characters advance by half a cell: a sheet 128 wide has cells of 32 and steps of 16 at size 1.
// Each character is passed on singly, so only glyphs 0 to 9 can appear; any other character leaves
// a gap.
void CHud::DrawText(double x, double y, std::string_view text, PackedColour colour, double size) {
    int tw = 0, th = 0;
    Lib().MaterialSize(_matNumbers, tw, th);
    for (std::size_t i = 0; i < text.size(); ++i) {
        DrawChar(x + static_cast<double>(i) * tw / 4.0 * size * 0.5, y, text.substr(i, 1), colour, size);
    }
}

void CHud::DrawDigitOf(const std::array<MaterialHandle, 10>& set, double x, double y, std::string_view character,
                       double scale) {
    const std::optional<int> d = ReadWhole(character);
    // The range test guards the array index below.
    if (!d || *d < 0 || *d > 9) return;
    const MaterialHandle m = set[static_cast<std::size_t>(*d)];
    int tw = 0, th = 0;
    // Each digit is drawn at its own picture's size; spacing is the caller's business.
    Lib().MaterialSize(m, tw, th);
    Lib().DrawQuad(m, x, y, tw * scale * ScreenW() / 1024, th * scale * ScreenH() / 768);
}

void CHud::DrawDigit(double x, double y, std::string_view character, double scale) {
    DrawDigitOf(_matDigits, x, y, character, scale);
}

void CHud::DrawDigitRed(double x, double y, std::string_view character, double scale) {
    DrawDigitOf(_matDigitsRed, x, y, character, scale);
}

// The warning is compared with the text as shown, not with the value behind it. A text that is not
// wholly a number is never red.
void CHud::DrawDigitsText(double x, double y, std::string_view text, double scale, std::optional<double> warning) {
    bool red = false;
    if (warning) {
        double n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc{} && end == text.data() + text.size() && !text.empty()) {
            // With a warning of 25, "025" is red and "026" is not; with -61, "00061" is red and
            // "00060" is not.
            red = *warning >= 0 ? n <= *warning : n >= -*warning;
        }
    }
    int tw = 0, th = 0;
    Lib().MaterialSize(_matDigits[4], tw, th);
    // The picture of the 4, less 4 texels, sets one step for all characters, so the columns stay
    // put when the digits change. At 24 texels, scale 1 and a screen 1024 wide, the step is 20
    // pixels.
    const double step = (tw - 4) * ScreenW() / 1024 * scale;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const double at = x + static_cast<double>(i) * step;
        if (red) {
            DrawDigitRed(at, y, text.substr(i, 1), scale);
        } else {
            DrawDigit(at, y, text.substr(i, 1), scale);
        }
    }
}

}  // namespace grim
