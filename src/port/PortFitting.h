// The port's drawing-time adaptations. The widescreen HUD fitting draws each quad of the HUD's
// own operations at the scale of the screen's height, kept at its edge of the 1024 by 768 grid,
// so that a phone's wide screen does not stretch icons and digits. The world stand-in lets the
// hit-blur switch hold back the close-hit blend while every other world call passes through.
#pragma once

#include <memory>

#include "platform/HUD.h"
#include "platform/R3D.h"
#include "platform/WORLD.h"

namespace grim {

class CCfg;
class CObject;
class Session;

// Re-places one quad drawn on a screen of sw by sh pixels: x and width in pixels, and the pivot
// x of a rotated quad when given. False, with nothing changed, when the quad keeps its place: a
// screen no wider than about 1.3605:1, a quad 900 grid units wide or more, no width, or a value
// that is no finite number.
bool FitQuad(double sw, double sh, double& x, double& width, double* pivotX);

// The HUD library as the fitted operations see it: the three quad calls are fitted unless
// `off` is set, every other call passes through unchanged.
class FittingHud final : public HUD {
public:
    FittingHud(HUD& engine, R3D& r3d, const bool& off) : engine_(engine), r3d_(r3d), off_(off) {}
    MaterialHandle GetMaterial(const std::string& texture) override;
    MaterialHandle CreateMaterial(const std::string& texture, int flags) override;
    void MaterialSize(MaterialHandle m, int& w, int& h) const override;
    void ReleaseMaterial(MaterialHandle m) override;
    void DrawQuad(MaterialHandle m, double x, double y, double w, double h) override;
    void DrawQuad(MaterialHandle m, double x, double y, double w, double h, PackedColour colour,
                  const UVWindow& window) override;
    void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b) override;
    void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a) override;
    void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a,
                      const UVWindow& window) override;
    void DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px,
                         double py) override;
    void DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px, double py,
                         int r, int g, int b, int a) override;
    void DrawBorder(double x, double y, double w, double h) override;
    void DrawBossHealth(double percent) override;
    void PrintXY(double x, double y, const std::string& text) override;
    void PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                 int size) override;
    void SetFont(const std::string& font, int size) override;
    double GetTextWidth(const std::string& text) const override;
    double GetTextHeight() const override;
    void SetTransparency(double percent) override;
    int GetTransparency() const override;
    std::string ColorSubstr(const std::string& text, int n) const override;
    std::string StripColorInfo(const std::string& text) const override;
    std::string PrepareString(const std::string& text) const override;

private:
    // Fits in place when the fitting is on; one screen-size query.
    void Fit(double& x, double& width, double* pivotX) const;
    HUD& engine_;
    R3D& r3d_;
    const bool& off_;
};

// The fitting's record: the stand-in library and the switch that suspends it while a
// statistics row draws (their stars follow their texts, so none of their quads may move).
struct PortHudFit {
    PortHudFit(grim::HUD& engine, R3D& r3d) : HUD(engine, r3d, off) {}
    bool off = false;
    FittingHud HUD;
};

// Suspends the fitting for its lifetime and restores the switch as it was, also when the
// guarded call throws.
class HudFitSuspension {
public:
    explicit HudFitSuspension(PortHudFit& fit) : fit_(fit), was_(fit.off) { fit_.off = true; }
    ~HudFitSuspension() { fit_.off = was_; }
    HudFitSuspension(const HudFitSuspension&) = delete;
    HudFitSuspension& operator=(const HudFitSuspension&) = delete;

private:
    PortHudFit& fit_;
    bool was_;
};

// Installs the fitting once: the HUD's operations and the game's post-render drawing reach the
// engine through `fit` (made here on first use and kept by the caller), and the two statistics
// rows run with the fitting suspended. False when it was in place already.
bool FitHud(Session& S, std::shared_ptr<PortHudFit>& fit);

// The world as the hit process sees it: SetRenderTarget is held at 0 (normal rendering) while
// `PortDamageBlur` of the settings is off, read at each call; every other call passes through.
struct PortWorld final : public WORLD {
public:
    PortWorld(WORLD& engine, const CCfg& cfg) : engine_(engine), cfg_(cfg) {}
    void AddEntity(EntityHandle e, bool flag) override;
    void RemoveEntity(EntityHandle e) override;
    bool IsInWorld(EntityHandle e) const override;
    bool LoadMap(const std::string& path) override;
    EntityHandle FindEntityByName(const std::string& name) const override;
    void LateVBsBegin() override;
    void LateVBsEnd() override;
    void UpdateAllEntities() override;
    void SetGameVisible(bool on) override;
    void ApplyTweaks() override;
    void EnableDemonFX(bool on) override;
    void SetupFog(double density) override;
    void EnableOcclude(bool on) override;
    void EnableOccludeAntiPortals(bool on) override;
    void EnableGhostsFX(int on) override;
    void EnableSuperDemonFX(bool on) override;
    void SetWorldSpeed(double speed) override;
    TraceHit LineTrace(Vec3 from, Vec3 to) override;
    TraceHit LineTraceFixedGeom(Vec3 from, Vec3 to) override;
    void Explosion2(Vec3 at, double strength, double range, EntityHandle attacker, int attackType,
                    double damage) override;
    void HitPhysicObject(EntityHandle e, Vec3 at, Vec3 impulse) override;
    void SetDrawDynLights(int setting) override;
    void SetFarClipDist(double distance) override;
    void SetupFog(int mode, double start, double end, double density, std::uint32_t color) override;
    void SetMeshGroupDrawn(int group, bool on) override;
    void SetStaticMeshGroup(int group, bool on) override;
    void SetActiveMeshGroup(int group, bool on) override;
    void SetCollisionGroupMeshGroup(int group, int collisionGroup) override;
    void SetTimeToDeleteMeshGroup(int group, double seconds, double randomize, bool last) override;
    void SetAmbientLight(Vec3 rgb) override;
    void SetDirectionalLight(Vec3 rgb) override;
    void SetDirLight(Vec3 dir, std::uint32_t color, double intensity) override;
    void FlashSkyTexture(int mode, int frame) override;
    void SwitchToState(int state) override;
    void SetRenderTarget(int target, const RenderTargetArgs& args) override;

private:
    WORLD& engine_;
    const CCfg& cfg_;
};

// Makes a hit process (object or class record) reach the world through `world`; nothing for a
// record that is no hit process or one already routed. True when it was routed now.
bool WrapHit(CObject& record, PortWorld& world);

}  // namespace grim
