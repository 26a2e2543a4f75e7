// BILLBOARD of the headless engine: the halos set up on billboard entities (kept while the entity
// lives) and the sprite strips of the current frame, recorded for tests; the distance to a
// stretch is computed.
#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "headless/EntityStore.h"
#include "platform/BILLBOARD.h"

namespace grim::headless {

class HeadlessBillboards final : public BILLBOARD {
public:
    explicit HeadlessBillboards(EntityStore& store);
    HeadlessBillboards(const HeadlessBillboards&) = delete;
    HeadlessBillboards& operator=(const HeadlessBillboards&) = delete;

    void SetupCorona(EntityHandle e, const CoronaSetup& c) override;
    double DistToLine(Vec3 p, Vec3 a, Vec3 b) const override;
    void DrawSprite1DOF(Vec3 from, Vec3 to, double width, int r, int g, int b, int a,
                        const std::string& material) override;

    // The frame starts: the last frame's strips are gone.
    void BeginFrame() { used_ = 0; }

    // ---- what happened, for tests ----
    struct Strip {
        Vec3 from, to;
        double width;
        int r, g, b, a;
        std::string material;
    };
    std::span<const Strip> Strips() const { return {strips_.data(), used_}; }
    // The halo of a billboard entity; null when it has none.
    const CoronaSetup* Corona(EntityHandle e) const;

private:
    // A frame's strips past this many are not kept.
    static constexpr std::size_t kMaxStrips = 4096;
    EntityStore& store_;
    std::unordered_map<EntityHandle, CoronaSetup> coronas_;
    // Kept from frame to frame, so that a frame's strips reuse the texts of the last.
    std::vector<Strip> strips_;
    std::size_t used_ = 0;
};

}  // namespace grim::headless
