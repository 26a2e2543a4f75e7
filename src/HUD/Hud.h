// CHud: the in-game display. The frame loop ticks it every frame and draws it while the mouse is
// locked; the game sets the flags it reads.
#pragma once

#include "platform/Types.h"
#include "stock/CObject.h"
#include "stock/Fields.h"

namespace grim {

class Session;
class CObject;

class CHud {
public:
    explicit CHud(Session& s) : S(s) {}

    // Creates the materials the HUD draws and sets the console's multiplayer message style.
    void LoadData();
    // Advances the HUD's animation clock.
    void Tick(double delta);
    // Draws the HUD of one frame (the demo view alone while a demo plays).
    void Render(double delta);
    // Releases what the HUD holds of the level.
    void Clear();

    static const FieldTable<CHud>& Fields();

    Session& S;
    bool Enabled = true;
    double TickCount = 0;
    bool _showSPStats = false;
    bool _showCheckPointInfo = false;
    Ref<CObject> r_closestEnemy;
    Ref<CObject> _nearestCheckPoint;
    bool _nearestIsCheckpoint = false;
    double _lastTime = 0;
    EntityHandle _ShotGun = NoEntity;

    // Materials made by LoadData.
    MaterialHandle _matCrosshair = NoMaterial;
    double _crosshairScale = 1;
    double _transparency = 25;

private:
    void DrawDemoView();
    void DrawCheckPointInfo();
    void DrawPauseNotice();
};

}  // namespace grim
