// Electric lightning as sprite strips: the curve evaluator over a short list of control points
// (`VARRAY`) and the lightning strip `DrawBezierLine`, which keeps no state, so that any module
// (the slot-5 weapon's beam, a boss's hammer) draws with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Types.h"
#include "stock/StockContext.h"

namespace grim {

// A vertex array of control points and the Bezier curve through them: at parameter 0 the curve
// is on the first point, at 1 on the last, shaped by the points between in order. It holds at
// most kMaxPoints points (the rest are refused); it lives on the stack and allocates nothing.
class VARRAY {
public:
    static constexpr std::size_t kMaxPoints = 32;
    // False when the array is full or the point is not finite.
    bool AddPoint(Vec3 p);
    std::size_t Count() const { return count_; }
    // The curve's point at t (clamped to 0..1); the origin for an empty array.
    Vec3 GetBezierPoint(double t) const;

private:
    std::array<Vec3, kMaxPoints> points_{};
    std::size_t count_ = 0;
};

// The packed colour of the renderer (`RGB` of `R3D`), each channel clamped to 0..255.
std::uint32_t PackRGB(int r, int g, int b);

// Samples beyond this many are not drawn.
inline constexpr int kMaxBezierParts = 512;

// Draws one jittered strip of `parts` samples at even parameter steps along the curve of
// `points`: width `size`, colour `color`, material "particles/spaw", drawing mode `mode`. Every
// sample but the first has each coordinate moved by a uniform draw within `rnd`. Fewer than two
// parts or points, a width that is not a finite positive number, or a point that is not finite
// draw nothing; false then.
bool DrawBezierLine(StockContext& S, std::span<const Vec3> points, int parts, int mode, double size,
                    std::uint32_t color, double rnd = 0.05);

}  // namespace grim
