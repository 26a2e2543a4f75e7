// CHud: the in-game display. The frame loop ticks it every frame and draws it while the mouse is
// locked; the game sets the switches it reads. Its drawing helpers (Quad, DrawDigitsText, ...)
// are what the weapon templates draw their ammunition panels with; each passes the engine exactly
// the arguments of its quad variant, since the engine tells the variants apart by their count.
// Positions of the helpers are screen pixels; the display itself is laid out on a 1024 by 768
// grid stretched to the screen (Hud.cpp).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "HUD/StatsPanels.h"
#include "platform/HUD.h"
#include "platform/Types.h"
#include "stock/CObject.h"
#include "stock/Fields.h"

namespace grim {

class Session;
class CObject;
class CPlayer;

class CHud {
public:
    explicit CHud(Session& s);

    // Creates the pictures, hands the multiplayer message style and the HUD transparency to the
    // engine. Once at start-up, never on a dedicated server.
    void LoadData();
    // Advances the HUD clock: tenths of a second of frame time.
    void Tick(double delta);
    // Draws the display of one frame; `delta` goes on to the weapon panel.
    void Render(double delta);
    // The display during demo playback: the frame-rate line alone.
    void DrawForDemo();
    // Forgets the compass targets; also releases the shotgun model that older code parked here.
    void Clear();

    // ---- drawing helpers; positions in screen pixels, sizes as picture scales ----
    // The picture at its texel size × size (stretched to the screen), its top-left corner at
    // (x, y), or its centre when `centre`; a missing picture is logged and not drawn.
    // HUDSize, or 1 (logged once per value) when it is no number in (0, 10].
    double HudSize() const;
    void Quad(MaterialHandle m, double x, double y, double size, bool centre);
    void QuadUV(MaterialHandle m, double x, double y, double size, bool centre, const UVWindow& window);
    void QuadTrans(MaterialHandle m, double x, double y, double size, bool centre, int alpha);
    void QuadTransUV(MaterialHandle m, double x, double y, double size, bool centre, int alpha, const UVWindow& window);
    void QuadRGBA(MaterialHandle m, double x, double y, double size, bool centre, int r, int g, int b, int a);
    // Not centred; `angle` in radians about the pivot.
    void QuadRot(MaterialHandle m, double x, double y, double size, double angle, double px, double py);
    void QuadRotTrans(MaterialHandle m, double x, double y, double size, double angle, double px, double py, int alpha);
    // A window of the picture over w by h pixels, the size cut by the window's share.
    void QuadSlice(MaterialHandle m, double w, double h, double x, double y, const UVWindow& window);
    // Glyph n (0 to 15) of the 4 by 4 sheet `_matNumbers`, unstretched; nothing for another text.
    void DrawChar(double x, double y, std::string_view character, PackedColour colour, double size);
    void DrawText(double x, double y, std::string_view text, PackedColour colour, double size);
    // One digit picture; nothing for a character that is no digit.
    void DrawDigit(double x, double y, std::string_view character, double scale);
    void DrawDigitRed(double x, double y, std::string_view character, double scale);
    // Every character of `text` as a digit picture, red when the warning says so: a warning of 0
    // or more turns the number red at or below it, a negative one at or above its magnitude. A
    // character that is no digit keeps its place blank.
    void DrawDigitsText(double x, double y, std::string_view text, double scale, std::optional<double> warning);

    // ---- the compass (HudOverlays.cpp) ----
    // Chooses the compass targets: the nearest live monster, else the nearest checkpoint; active
    // checkpoints are removed while a monster lives. At most once a real second.
    void UpdateCompass();

    // ---- the statistics panels (StatsPanels.cpp) ----
    // The in-game panel of the level played.
    void RenderSPStats();
    // One counter line of the in-game panel and of the map panel; the port replaces them.
    StatLineSlot DrawSingleStat{StockDrawSingleStat}, DrawSingleStat2{StockDrawSingleStat2};
    // Texts that the panels format into, kept so that a frame draws without allocating.
    std::array<std::string, 4> _statsText;

    static const FieldTable<CHud>& Fields();

    // The drawing library that the HUD's own operations reach: the engine's, unless another
    // stands in for it (the port's widescreen fitting sets HudEnv). Code outside the HUD draws
    // through the engine's library itself.
    HUD& Lib() const;
    HUD* HudEnv = nullptr;

    Session& S;

    // Switches read by Render.
    bool Enabled = true;
    bool showCompassArrow = true;
    bool _showSPStats = false;
    bool _showCheckPointInfo = false;
    bool _showFPS = false;
    bool _showPacketLoss = false;
    std::optional<bool> NoCrosshair;
    std::string _overlayMessage;
    double _overlayMsgStart = 0;

    double TickCount = 0;

    // The crosshair.
    std::array<std::string, 32> _crosshairs;
    std::string _lastCross;  // "" before LoadData (the record's -1)
    double CrossScale = 1;

    // Style of the engine's multiplayer message line.
    std::array<int, 3> mpMsgColor{255, 186, 122};
    std::array<int, 2> mpMsgPosition{0, 0};
    std::string mpMsgFont = "courbd", mpMsgFontTex;
    int mpMsgFontSize = 20;

    // Pictures, NoMaterial until LoadData.
    MaterialHandle _matHealth = NoMaterial, _matArmor = NoMaterial, _matArmorNormal = NoMaterial,
                   _matArmorGreen = NoMaterial, _matArmorYellow = NoMaterial, _matArmorRed = NoMaterial;
    MaterialHandle _matCrosshair = NoMaterial, _matDemonCross = NoMaterial, _matModifier = NoMaterial;
    MaterialHandle _matHUDTop = NoMaterial, _matHUDLeft = NoMaterial, _matHUDRight = NoMaterial;
    MaterialHandle _matPentagram = NoMaterial, _matMoney = NoMaterial;
    std::array<MaterialHandle, 10> _matDigits{}, _matDigitsRed{};  // by digit 0 to 9
    MaterialHandle _matNumbers = NoMaterial, _matStar = NoMaterial;
    MaterialHandle _matBossFace = NoMaterial, _matBossGiant = NoMaterial, _matBossSwamp = NoMaterial,
                   _matBossThor = NoMaterial, _matBossAlastor = NoMaterial, _matBossSpider = NoMaterial,
                   _matBossAlastor2 = NoMaterial;
    MaterialHandle _matCompassArrow = NoMaterial, _matCompassArrShadow = NoMaterial, _matCompassArrGlow = NoMaterial;
    MaterialHandle _matCompassUp = NoMaterial, _matCompassUpOn = NoMaterial, _matCompassDown = NoMaterial,
                   _matCompassDownOn = NoMaterial;
    MaterialHandle _matPacketLoss = NoMaterial;
    MaterialHandle _matHead = NoMaterial, _matEyes = NoMaterial, _matDemons = NoMaterial, _matDemonsGrey = NoMaterial,
                   _matLifeIcon = NoMaterial, _matShieldIcon = NoMaterial, _matGameOver = NoMaterial;

    // Compass and marker state.
    Ref<CObject> r_closestEnemy;
    Ref<CObject> _nearestCheckPoint;
    bool _nearestIsCheckpoint = false;
    double _lastTime = 0;
    double _arrowRot = 0;
    std::optional<int> upDown;
    double _glowTime = 0, _glowDir = 0, _glowTrans = 0, _glowStart = 0;
    double _glowTime2 = 0, _glowDir2 = 0, _glowTrans2 = 0, _glowStart2 = 0;

    EntityHandle _ShotGun = NoEntity;

private:
    // A digit character of one picture set (normal or red); anything else draws nothing.
    void DrawDigitOf(const std::array<MaterialHandle, 10>& set, double x, double y, std::string_view character,
                     double scale);
    // The frame's screen and scale, read once at the start of Render.
    struct Frame {
        double w = 0, h = 0;
        double S = 1;           // HUDSize
        double Lw = 0, Lh = 0;  // the left frame's texel size
        bool single = true, demon = false;
        // Grid to pixels.
        double X(double gx) const { return gx * w / 1024; }
        double Y(double gy) const { return gy * h / 768; }
        // Grid y of the bottom row for an element's own offset k.
        double Bottom(double k) const { return 768 + S * k - S * Lh; }
    };
    Frame ReadFrame() const;
    double ScreenW() const;
    double ScreenH() const;
    // The crosshair entry that the setting names: entry 1 for anything outside 1 to 32.
    const std::string& CrosshairPath() const;
    // A line printed at the top right, over its dark copy; `line` counts from 0.
    void PrintTopRight(const Frame& f, const std::string& text, int line, int r, int g, int b);
    void DrawTopLines(const Frame& f, bool packetLoss);
    void DrawCrosshairRefresh();
    void DrawPlayerPanel(const Frame& f, double delta);
    void DrawCheckPointBox(const Frame& f);
    void DrawPauseBox(const Frame& f);
    void DrawPacketLossPicture(const Frame& f);
    // The overlays (HudOverlays.cpp).
    CObject* NearestLiveActor(const CPlayer& p) const;
    void RenderCompass(const Frame& f);
    void RenderUpDown(const Frame& f);
    // The boss icon and bar; false when no boss is registered (the markers are drawn instead).
    bool RenderBoss(const Frame& f);
    void DrawMatchTimer(const Frame& f);
    void DrawCountdown(const Frame& f);
    void DrawVoteLine(const Frame& f);
    void DrawCentreMessage(const Frame& f);
    void DrawSpeedmeter(const Frame& f);

    mutable std::optional<double> loggedHudSize_;
    bool loggedScreen_ = false, loggedBossMax_ = false;
    // Set by LoadData: a HUD without its pictures draws nothing.
    bool loaded_ = false;
    // Text of the digit counters, kept so that a frame formats without allocating.
    std::string digits_, text_;
};

}  // namespace grim
