// The widescreen HUD fitting and the hit-blur world: see PortFitting.h.
#include "port/PortFitting.h"

#include <cmath>

#include "Main/Session.h"
#include "port/PortMenu.h"
#include "port/PortSteps.h"
#include "stock/PlayerHit.h"
#include "stock/Templates.h"

namespace grim {

namespace {
// Keeps HUD pictures in proportion on wide screens and lets Cfg switch the hit blur off, both by
// putting an object between the game and an engine library. FittingHud sends its quad draws
// through Fit and FitQuad and hands the rest straight to the engine. PortWorld does the same for
// the world that hit processes use, altering SetRenderTarget alone. FitHud and InstallHitBlur put
// the two in place as plain pointers, so their owners must outlive the users.
constexpr double kGridW = 1024, kGridH = 768;
// Grid units at or above which a quad spans the screen and keeps the full width.
constexpr double kFullWidth = 900;
// Groups by the quad's centre on the grid: left of this, right of kGridW minus it, else centre.
constexpr double kEdgeGroup = 256;
constexpr std::string_view kHitProcessKey = "TPlayerHit.CProcess";

}  // namespace

// Writes x, width and pivot together at the end or not at all; false means that the caller's
// values stand. The width is brought to the vertical scale: at 1920 by 1080 a quad of 120 pixels
// is 64 grid units and becomes 64 × 1.40625 = 90 pixels.
bool FitQuad(double sw, double sh, double& x, double& width, double* pivotX) {
    if (!std::isfinite(x) || !std::isfinite(width) || !(sw > 0) || !(sh > 0)) return false;
    // s >= 0.98 u, with u = sw / 1024 and s = sh / 768, without dividing: the 4:3 screens'
    // early way out.
    if (sh * kGridW >= 0.98 * sw * kGridH) return false;
    const double toGrid = kGridW / sw, s = sh / kGridH;
    const double vw = width * toGrid;
    // Zero and negative widths are left alone, as are pictures that span the screen: at 1920
    // pixels across, those of 1687.5 or more.
    if (vw <= 0 || vw >= kFullWidth) return false;
    const double gx = x * toGrid;
    // The centre, not the left edge, chooses the group. At 1920 by 1080 a quad at 1800, 120 wide,
    // has its centre at 960 + 32 = 992 and goes right: the base is 1920 - 1440 = 480, the new x
    // 480 + 1350 = 1830, and the right edge stays at 1830 + 90 = 1920. A centre of exactly 256 or
    // 768 counts as middle.
    const double c = gx + vw / 2;
    // Each group keeps its offset from its anchor (the left edge, the right edge or the centre)
    // at s pixels a grid unit: the new x is base + gx × s.
    const double base = c < kEdgeGroup ? 0 : c > kGridW - kEdgeGroup ? sw - kGridW * s : sw / 2 - kGridW / 2 * s;
    const double nx = base + gx * s;
    // The pivot uses the quad's base, not a group of its own, or the picture would turn about a
    // displaced point. For a quad at 1800, a pivot at its middle, 1860, becomes 480 + 1395 = 1875,
    // again the middle. A pivot that is not finite stays while the quad is still fitted.
    const bool movePivot = pivotX && std::isfinite(*pivotX);
    const double npx = movePivot ? base + *pivotX * toGrid * s : 0;
    // A place far outside any screen can overflow on the way: such a quad keeps its own.
    if (!std::isfinite(nx) || !std::isfinite(npx)) return false;
    x = nx;
    width = vw * s;
    if (movePivot) *pivotX = npx;
    return true;
}

// Asks for the screen size at each draw, so a change of resolution needs no reset; a size of 0
// makes FitQuad leave the quad alone. While off_ is set, nothing is fitted.
void FittingHud::Fit(double& x, double& width, double* pivotX) const {
    if (off_) return;
    int w = 0, h = 0;
    r3d_.ScreenSize(w, h);
    FitQuad(w, h, x, width, pivotX);
}

// x and w are this call's own copies, so the caller's numbers do not change. y and h go on as
// given, because FitQuad adjusts the width to the scale of the height.
void FittingHud::DrawQuad(MaterialHandle m, double x, double y, double w, double h) {
    Fit(x, w, nullptr);
    engine_.DrawQuad(m, x, y, w, h);
}
void FittingHud::DrawQuad(MaterialHandle m, double x, double y, double w, double h, PackedColour colour,
                          const UVWindow& window) {
    Fit(x, w, nullptr);
    engine_.DrawQuad(m, x, y, w, h, colour, window);
}
void FittingHud::DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b) {
    Fit(x, w, nullptr);
    engine_.DrawQuadRGBA(m, x, y, w, h, r, g, b);
}
void FittingHud::DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a) {
    Fit(x, w, nullptr);
    engine_.DrawQuadRGBA(m, x, y, w, h, r, g, b, a);
}
void FittingHud::DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b, int a,
                              const UVWindow& window) {
    Fit(x, w, nullptr);
    engine_.DrawQuadRGBA(m, x, y, w, h, r, g, b, a, window);
}
void FittingHud::DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px,
                                 double py) {
    // The horizontal pivot is fitted with the quad; py goes through as given, like y and h.
    Fit(x, w, &px);
    engine_.DrawQuadRotated(m, x, y, w, h, angle, px, py);
}
void FittingHud::DrawQuadRotated(MaterialHandle m, double x, double y, double w, double h, double angle, double px,
                                 double py, int r, int g, int b, int a) {
    Fit(x, w, &px);
    engine_.DrawQuadRotated(m, x, y, w, h, angle, px, py, r, g, b, a);
}

// ---- the rest of the library passes through ----
MaterialHandle FittingHud::GetMaterial(const std::string& texture) {
    return engine_.GetMaterial(texture);
}
MaterialHandle FittingHud::CreateMaterial(const std::string& texture, int flags) {
    return engine_.CreateMaterial(texture, flags);
}
void FittingHud::MaterialSize(MaterialHandle m, int& w, int& h) const {
    engine_.MaterialSize(m, w, h);
}
void FittingHud::ReleaseMaterial(MaterialHandle m) {
    engine_.ReleaseMaterial(m);
}
// Borders, the boss health and text keep the caller's numbers on a wide screen too; only the quad
// draws are fitted.
void FittingHud::DrawBorder(double x, double y, double w, double h) {
    engine_.DrawBorder(x, y, w, h);
}
void FittingHud::DrawBossHealth(double percent) {
    engine_.DrawBossHealth(percent);
}
void FittingHud::PrintXY(double x, double y, const std::string& text) {
    engine_.PrintXY(x, y, text);
}
void FittingHud::PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                         int size) {
    engine_.PrintXY(x, y, text, font, r, g, b, size);
}
void FittingHud::SetFont(const std::string& font, int size) {
    engine_.SetFont(font, size);
}
double FittingHud::GetTextWidth(const std::string& text) const {
    return engine_.GetTextWidth(text);
}
double FittingHud::GetTextHeight() const {
    return engine_.GetTextHeight();
}
void FittingHud::SetTransparency(double percent) {
    engine_.SetTransparency(percent);
}
int FittingHud::GetTransparency() const {
    return engine_.GetTransparency();
}
std::string FittingHud::ColorSubstr(const std::string& text, int n) const {
    return engine_.ColorSubstr(text, n);
}
std::string FittingHud::StripColorInfo(const std::string& text) const {
    return engine_.StripColorInfo(text);
}
std::string FittingHud::PrepareString(const std::string& text) const {
    return engine_.PrepareString(text);
}

bool FitHud(Session& S, std::shared_ptr<PortHudFit>& fit) {
    // A fitting that already serves as the HUD's library must not wrap the stat operations a
    // second time.
    if (fit && S.Hud.HudEnv == &fit->HUD) return false;
    if (!fit) fit = std::make_shared<PortHudFit>(*S.E.hud, *S.E.r3d);
    // The lambda holds its own share of the fit, which therefore lives as long as the replaced
    // operation. The suspension is a named local so that it lasts through the call to previous; a
    // temporary would end before it.
    const auto suspended = [f = fit](CHud& hud, const StatLine& line, const StatLineOp& previous) {
        HudFitSuspension off(*f);
        previous(hud, line);
    };
    S.Hud.DrawSingleStat.Replace(suspended);
    S.Hud.DrawSingleStat2.Replace(suspended);
    // The test at the top looks at HudEnv alone, so PostRenderEnv has to be set together with it.
    S.Hud.HudEnv = &fit->HUD;
    S.Game.PostRenderEnv = &fit->HUD;
    return true;
}

// ---- the hit-blur world ----

void PortWorld::SetRenderTarget(int target, const RenderTargetArgs& args) {
    // The switch is read at each call, so a change acts on the next one without a new
    // installation. When it is off, a blend target becomes 0 with seven zero values: the engine is
    // told to draw normally instead of being told nothing. A request for 0 passes whatever the
    // switch says.
    if (target != 0 && !cfg_.Get("PortDamageBlur").Truthy()) return engine_.SetRenderTarget(0, {});
    engine_.SetRenderTarget(target, args);
}

// This and the operations below forward unchanged, so a hit process can use the port's world for
// whatever it asks of a world.
void PortWorld::AddEntity(EntityHandle e, bool flag) {
    engine_.AddEntity(e, flag);
}
void PortWorld::RemoveEntity(EntityHandle e) {
    engine_.RemoveEntity(e);
}
bool PortWorld::IsInWorld(EntityHandle e) const {
    return engine_.IsInWorld(e);
}
bool PortWorld::LoadMap(const std::string& path) {
    return engine_.LoadMap(path);
}
EntityHandle PortWorld::FindEntityByName(const std::string& name) const {
    return engine_.FindEntityByName(name);
}
void PortWorld::LateVBsBegin() {
    engine_.LateVBsBegin();
}
void PortWorld::LateVBsEnd() {
    engine_.LateVBsEnd();
}
void PortWorld::UpdateAllEntities() {
    engine_.UpdateAllEntities();
}
void PortWorld::SetGameVisible(bool on) {
    engine_.SetGameVisible(on);
}
void PortWorld::ApplyTweaks() {
    engine_.ApplyTweaks();
}
void PortWorld::EnableDemonFX(bool on) {
    engine_.EnableDemonFX(on);
}
void PortWorld::SetupFog(double density) {
    engine_.SetupFog(density);
}
void PortWorld::EnableOcclude(bool on) {
    engine_.EnableOcclude(on);
}
void PortWorld::EnableOccludeAntiPortals(bool on) {
    engine_.EnableOccludeAntiPortals(on);
}
void PortWorld::EnableGhostsFX(int on) {
    engine_.EnableGhostsFX(on);
}
void PortWorld::EnableSuperDemonFX(bool on) {
    engine_.EnableSuperDemonFX(on);
}
void PortWorld::SetWorldSpeed(double speed) {
    engine_.SetWorldSpeed(speed);
}
WORLD::TraceHit PortWorld::LineTrace(Vec3 from, Vec3 to) {
    return engine_.LineTrace(from, to);
}
WORLD::TraceHit PortWorld::LineTraceFixedGeom(Vec3 from, Vec3 to) {
    return engine_.LineTraceFixedGeom(from, to);
}
void PortWorld::Explosion2(Vec3 at, double strength, double range, EntityHandle attacker, int attackType,
                           double damage) {
    engine_.Explosion2(at, strength, range, attacker, attackType, damage);
}
void PortWorld::HitPhysicObject(EntityHandle e, Vec3 at, Vec3 impulse) {
    engine_.HitPhysicObject(e, at, impulse);
}
void PortWorld::SetDrawDynLights(int setting) {
    engine_.SetDrawDynLights(setting);
}
void PortWorld::SetFarClipDist(double distance) {
    engine_.SetFarClipDist(distance);
}
void PortWorld::SetupFog(int mode, double start, double end, double density, std::uint32_t color) {
    engine_.SetupFog(mode, start, end, density, color);
}
void PortWorld::SetMeshGroupDrawn(int group, bool on) {
    engine_.SetMeshGroupDrawn(group, on);
}
void PortWorld::SetStaticMeshGroup(int group, bool on) {
    engine_.SetStaticMeshGroup(group, on);
}
void PortWorld::SetActiveMeshGroup(int group, bool on) {
    engine_.SetActiveMeshGroup(group, on);
}
void PortWorld::SetCollisionGroupMeshGroup(int group, int collisionGroup) {
    engine_.SetCollisionGroupMeshGroup(group, collisionGroup);
}
void PortWorld::SetTimeToDeleteMeshGroup(int group, double seconds, double randomize, bool last) {
    engine_.SetTimeToDeleteMeshGroup(group, seconds, randomize, last);
}
void PortWorld::SetAmbientLight(Vec3 rgb) {
    engine_.SetAmbientLight(rgb);
}
void PortWorld::SetDirectionalLight(Vec3 rgb) {
    engine_.SetDirectionalLight(rgb);
}
void PortWorld::SetDirLight(Vec3 dir, std::uint32_t color, double intensity) {
    engine_.SetDirLight(dir, color, intensity);
}
void PortWorld::FlashSkyTexture(int mode, int frame) {
    engine_.FlashSkyTexture(mode, frame);
}
void PortWorld::SwitchToState(int state) {
    engine_.SwitchToState(state);
}

bool WrapHit(CObject& record, PortWorld& world) {
    // The cast gives null for a record of another class, and _portHit marks one that is routed
    // already; in both cases nothing is changed. The record keeps a plain pointer, so the world
    // must outlive it.
    auto* hit = dynamic_cast<TPlayerHit*>(&record);
    if (!hit || hit->_portHit) return false;
    hit->WorldEnv = &world;
    hit->_portHit = true;
    return true;
}

// The hit processes made through the stock cloning reach the world through the port's world; so
// does the class record when it is loaded, so that a copy made from it otherwise does as well. A
// failure while routing a process is ignored: that process then blurs whatever the switch says.
void InstallHitBlur(Session& S, CPortMenu& port) {
    if (!port.World) port.World = std::make_shared<PortWorld>(*S.E.world, S.Cfg);
    // The kept operation also shows that the slot is replaced. Replacing it again would keep this
    // hook as its own previous operation and send each clone into endless recursion.
    if (!port.CloneTemplate) {
        port.CloneTemplate = S.Templates.CloneTemplateSlot.Replace([s = &S](std::string_view key) {
            CPortMenu* p = s->PortMenu.get();
            // With no port menu or no kept operation to call, the stock cloning answers directly.
            if (!p || !p->CloneTemplate) return s->Templates.BaseCloneTemplate(key);
            std::unique_ptr<CObject> made = p->CloneTemplate(key);
            if (made && p->World && key == kHitProcessKey) {
                try {
                    WrapHit(*made, *p->World);
                } catch (...) {
                }
            }
            return made;
        });
    }
    // Null while the class is not loaded; hit processes cloned later are still caught by the slot
    // above.
    if (CObject* record = S.Templates.FindLoaded(kHitProcessKey)) {
        try {
            WrapHit(*record, *port.World);
        } catch (...) {
        }
    }
}

void InstallHudFitting(Session& S, CPortMenu& port) {
    // The result is dropped because a fitting that stands already is no failure.
    FitHud(S, port.HudFit);
}

}  // namespace grim
