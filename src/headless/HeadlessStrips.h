// STRIPS of the headless engine: the sprite strips rendered since the frame began and the live
// lights, kept for tests and the host to read. Storage is reused from frame to frame, so a
// steady frame of strips allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/STRIPS.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

class HeadlessStrips final : public STRIPS {
public:
    // Strips of one frame and points of one strip past these bounds are dropped (once logged a frame).
    static constexpr std::size_t kMaxStrips = 1024, kMaxPoints = 1024;
    static constexpr std::size_t kMaxLights = 256;

    explicit HeadlessStrips(SYSTEM& log);

    StripHandle Spr_Create(double width, std::uint32_t color, const std::string& material, int mode) override;
    void Spr_AddPoint(StripHandle s, Vec3 p) override;
    void Spr_Render(StripHandle s) override;
    LightHandle CreateLight(Vec3 at, int r, int g, int b, double a1, double a2, double a3) override;
    void Setup(LightHandle l, int kind, int r, int g, int b, int a, double f1, double f2, double f3, double intensity,
               const std::string& name) override;
    void SetFalloff(LightHandle l, double nearRange, double farRange) override;
    void SetLightPosition(LightHandle l, Vec3 at) override;
    void ReleaseLight(LightHandle l) override;

    // The engine's frame start: the strips of the frame before are forgotten.
    void BeginFrame();

    struct Strip {
        StripHandle handle = NoStrip;
        double width = 0;
        std::uint32_t color = 0;
        std::string material;
        int mode = 0;
        bool rendered = false;
        std::vector<Vec3> points;
    };
    struct Light {
        LightHandle handle = NoLight;
        Vec3 at;
        int r = 0, g = 0, b = 0, a = 255, kind = 0;
        double intensity = 0, nearRange = 0, farRange = 0;
        std::string name;
    };
    // The strips rendered in this frame, in the order they were rendered.
    std::span<const Strip> Rendered() const { return {rendered_.data(), renderedCount_}; }
    const std::vector<Light>& Lights() const { return lights_; }
    const Light* FindLight(LightHandle l) const;
    // Strips begun but never rendered, over the run.
    std::uint64_t Abandoned() const { return abandoned_; }

private:
    Strip* Open(StripHandle s);
    Light* Get(LightHandle l);

    SYSTEM& log_;
    // Strips being built (few at a time) and those rendered this frame; elements are reused.
    std::vector<Strip> open_, rendered_;
    std::size_t openCount_ = 0, renderedCount_ = 0;
    std::vector<Light> lights_;
    StripHandle nextStrip_ = 1;
    LightHandle nextLight_ = 1;
    std::uint64_t abandoned_ = 0;
    bool loggedFull_ = false;
};

}  // namespace grim::headless
