// PREVIEW and LIGHT of the headless engine: the menu's hand-drawn model and its light, the
// world's ambient colour and frame counter, and the temporary camera. Every call is recorded in
// the engine's call record (ENGINELOG) as "LIBRARY.Call(args)"; the state that a later call reads
// back (the ambient colour, the camera) is real.
#pragma once

#include <cstdint>

#include "platform/CAM.h"
#include "platform/ENGINELOG.h"
#include "platform/LIGHT.h"
#include "platform/PREVIEW.h"

namespace grim::headless {

class HeadlessPreview final : public PREVIEW, public LIGHT {
public:
    HeadlessPreview(ENGINELOG& log, CAM& cam) : log_(log), cam_(cam) {}

    void WorldRelease() override;
    void DeleteDelayedEntities() override;
    AmbientRGBA GetAmbientColor() const override { return ambient_; }
    void AmbientColor(double r, double g, double b, double a) override;
    void AdvanceFrameCounter() override;
    void Tick(EntityHandle e, double seconds) override;
    void ResetLights(EntityHandle e) override;
    void AddLight(EntityHandle e, EntityHandle light) override;
    void Draw(EntityHandle e) override;
    void SetAmbient(EntityHandle e, bool on, double r, double g, double b) override;
    void SetMeshVisibility(EntityHandle e, const std::string& mesh, bool shown) override;
    Vec3 GetRotation() const override { return cam_.GetAng(); }
    void LookAt(Vec3 target) override;
    void SetTransform(Vec3 pos, Vec3 rotation) override;
    void UpdateViewport() override;
    double GetTimeDelta() const override { return timeDelta_; }

    void Setup(EntityHandle light, int kind, std::uint32_t color, double a, double b, double c, double d) override;
    void SetFalloff(EntityHandle light, int kind, double nearDistance, double farDistance) override;
    void SetDynamicFlag(EntityHandle light, bool on) override;
    void SetIntensity(EntityHandle light, double value) override;

    // The engine's frame hands over its real seconds.
    void SetTimeDelta(double seconds) { timeDelta_ = seconds; }
    std::uint64_t FrameCounter() const { return frames_; }
    int WorldReleases() const { return releases_; }

private:
    ENGINELOG& log_;
    CAM& cam_;
    AmbientRGBA ambient_{64, 64, 64, 0};
    std::uint64_t frames_ = 0;
    int releases_ = 0;
    double timeDelta_ = 0;
};

}  // namespace grim::headless
