// The menu's preview calls of the headless engine: recorded, with the state they read back.
#include "headless/HeadlessPreview.h"

namespace grim::headless {

namespace {

// Handles enter the call record as doubles, which hold whole numbers exactly up to 2^53.
double Handle(EntityHandle e) {
    return static_cast<double>(e);
}

}  // namespace

// Only counted and recorded; no entity is touched here. WorldReleases reads the count.
void HeadlessPreview::WorldRelease() {
    ++releases_;
    log_.Record("WORLD.Release", {});
}
void HeadlessPreview::DeleteDelayedEntities() {
    log_.Record("WORLD.DeleteDelayedEntities", {});
}
// Kept as given, without clamping, so GetAmbientColor returns exactly these values; before the
// first call it returns 64, 64, 64, 0.
void HeadlessPreview::AmbientColor(double r, double g, double b, double a) {
    ambient_ = {r, g, b, a};
    log_.Record("WORLD.AmbientColor", {r, g, b, a});
}
void HeadlessPreview::AdvanceFrameCounter() {
    ++frames_;
    log_.Record("WORLD.AdvanceFrameCounter", {});
}
// Recorded only: no animation advances, and the seconds are the caller's, independent of
// GetTimeDelta.
void HeadlessPreview::Tick(EntityHandle e, double seconds) {
    log_.Record("ENTITY.Tick", {Handle(e), seconds});
}
void HeadlessPreview::ResetLights(EntityHandle e) {
    log_.Record("ENTITY.ResetLights", {Handle(e)});
}
// The model's handle is recorded first, then the light's.
void HeadlessPreview::AddLight(EntityHandle e, EntityHandle light) {
    log_.Record("ENTITY.AddLight", {Handle(e), Handle(light)});
}
void HeadlessPreview::Draw(EntityHandle e) {
    log_.Record("ENTITY.Draw", {Handle(e)});
}
void HeadlessPreview::SetAmbient(EntityHandle e, bool on, double r, double g, double b) {
    log_.Record("ENTITY.SetAmbient", {Handle(e), on, r, g, b});
}
void HeadlessPreview::SetMeshVisibility(EntityHandle e, const std::string& mesh, bool shown) {
    log_.Record("MDL.SetMeshVisibility", {Handle(e), std::string_view(mesh), shown});
}
// Does not turn the camera, so GetRotation still reports the angles the camera held before.
void HeadlessPreview::LookAt(Vec3 target) {
    log_.Record("CAM.LookAt", {target.x, target.y, target.z});
}
// Writes through to the CAM object passed to the constructor, so its other users see the move too,
// and GetRotation reads the angles back from it.
void HeadlessPreview::SetTransform(Vec3 pos, Vec3 rotation) {
    cam_.SetPos(pos);
    cam_.SetAng(rotation.x, rotation.y, rotation.z);
    log_.Record("CAM.SetTransform", {pos.x, pos.y, pos.z, rotation.x, rotation.y, rotation.z});
}
void HeadlessPreview::UpdateViewport() {
    log_.Record("CAM.UpdateViewport", {});
}
// The cast keeps a colour with its top bit set positive: 0xFF000000 is recorded as 4278190080, and
// every 32-bit value fits a double exactly.
void HeadlessPreview::Setup(EntityHandle light, int kind, std::uint32_t color, double a, double b, double c, double d) {
    log_.Record("LIGHT.Setup", {Handle(light), kind, static_cast<double>(color), a, b, c, d});
}
void HeadlessPreview::SetFalloff(EntityHandle light, int kind, double nearDistance, double farDistance) {
    log_.Record("LIGHT.SetFalloff", {Handle(light), kind, nearDistance, farDistance});
}
void HeadlessPreview::SetDynamicFlag(EntityHandle light, bool on) {
    log_.Record("LIGHT.SetDynamicFlag", {Handle(light), on});
}
void HeadlessPreview::SetIntensity(EntityHandle light, double value) {
    log_.Record("LIGHT.SetIntensity", {Handle(light), value});
}

}  // namespace grim::headless
