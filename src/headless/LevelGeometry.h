// The level's fixed geometry in the headless engine, as the loaded map gives it: axis-aligned boxes,
// solid from every side, and floor planes: endless horizontal planes, solid from above only (what
// stands or falls above one rests on it; below it nothing is held or hit). Pawns move against it
// (headless/PawnPhysics.h) and line traces hit it (WORLD).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/WORLD.h"

namespace grim::headless {

struct Box {
    Vec3 min, max;  // min below max on every axis
};

// Where the segment from + t d (t in [0, 1]) enters the box: t and the entered face's normal. A
// start inside the box never enters it.
struct BoxEntry {
    double t;
    Vec3 normal;
};
bool EnterBox(const Box& b, Vec3 from, Vec3 d, BoxEntry& out);

// A volume of the map that the engine reports on (headless/HeadlessEvents.h): a region that
// bodies enter and leave, a death zone, or a glass pane that a body breaks. It holds nothing up.
struct MapVolume {
    enum class Kind { Region, DeathZone, Glass };
    Kind kind = Kind::Region;
    std::string name;  // the region's or zone's name, the pane's grouping tag
    Box box;
};

class LevelGeometry {
public:
    void Clear();
    // The caller gives finite values, a box with min below max on each axis.
    void AddBox(const Box& b) { boxes_.push_back(b); }
    void AddFloor(double height) { floors_.push_back(height); }
    // A ladder: a volume, not solid, in which a player's pawn climbs (headless/HeadlessPlayer.h).
    void AddLadder(const Box& b) { ladders_.push_back(b); }

    const std::vector<Box>& Boxes() const { return boxes_; }
    // Into `out`, in ascending order and each once, the indices in Boxes() of every box whose
    // extent over x and z meets the rectangle lo..hi (faces included), and perhaps a few more:
    // the caller tests each. The rectangle's bounds are finite, lo at most hi.
    void BoxesNear(double loX, double loZ, double hiX, double hiZ, std::vector<std::uint32_t>& out) const;
    // Calls f(k) with the index of every box whose extent over x and z meets the rectangle, in
    // no fixed order and perhaps more than once (a box over several cells), and perhaps a few
    // more: for a caller whose answer neither order nor repetition changes. Same bounds as above.
    template <class F>
    void ForBoxesNear(double loX, double loZ, double hiX, double hiZ, F&& f) const;
    const std::vector<double>& Floors() const { return floors_; }
    void AddVolume(MapVolume v) { volumes_.push_back(std::move(v)); }
    const std::vector<MapVolume>& Volumes() const { return volumes_; }
    // Grows at every Clear, so that what is kept per volume knows a new map.
    unsigned Generation() const { return generation_; }
    const std::vector<Box>& Ladders() const { return ladders_; }
    // Whether the point lies in a ladder's volume, its faces included.
    bool OnLadder(Vec3 p) const;

    // The nearest surface the segment enters, with NoEntity as what was hit; a box that holds
    // `from` inside is not hit (a trace leaving it passes), a floor is hit only from above (a
    // start on the floor going down hits it at distance 0). Equal distances go to the box
    // listed first, and to a box before a floor.
    WORLD::TraceHit Trace(Vec3 from, Vec3 to) const;

private:
    // A uniform grid over x and z of the boxes, each cell listing the boxes that meet it in
    // ascending order; made on the first query after the boxes changed.
    struct BoxGrid {
        std::size_t boxes = ~std::size_t{0};  // the count it was made for
        unsigned generation = ~0u;
        double x0 = 0, z0 = 0, cell = 1;
        double perCell = 1;  // 1 / cell: the cell of a coordinate is found by a product, build and query alike
        int nx = 0, nz = 0;
        std::vector<std::uint32_t> first;  // cell c's boxes: items[first[c] .. first[c + 1])
        std::vector<std::uint32_t> items;
    };
    // Makes `g` with about `perSide` times the square root of the box count cells a side.
    void MakeGrid(BoxGrid& g, int perSide) const;
    // The cell range of a coordinate range along one axis, clamped to the grid.
    static void CellRange(double lo, double hi, double origin, double perCell, int n, int& a, int& b) {
        // In doubles first, so that a far coordinate never reaches the cast out of range.
        const double top = static_cast<double>(n - 1);
        a = static_cast<int>(std::clamp(std::floor((lo - origin) * perCell), 0.0, top));
        b = static_cast<int>(std::clamp(std::floor((hi - origin) * perCell), 0.0, top));
    }
    // The traces' grid, made anew when the boxes changed since it was made: about one cell a box.
    const BoxGrid& Grid() const {
        if (grid_.boxes != boxes_.size() || grid_.generation != generation_) MakeGrid(grid_, 1);
        return grid_;
    }
    // The grid of the queries near a place (a pawn's move, a body's contacts), which span a
    // cell or two: finer, so that a query meets few boxes that are not beside it.
    const BoxGrid& NearGrid() const {
        if (nearGrid_.boxes != boxes_.size() || nearGrid_.generation != generation_) MakeGrid(nearGrid_, 4);
        return nearGrid_;
    }
    // Past this many cells a query takes every box rather than the cells' lists.
    static constexpr std::size_t kWideQuery = 64;
    mutable BoxGrid grid_, nearGrid_;

    std::vector<Box> boxes_;
    std::vector<double> floors_;
    std::vector<MapVolume> volumes_;
    unsigned generation_ = 0;
    std::vector<Box> ladders_;
};

template <class F>
void LevelGeometry::ForBoxesNear(double loX, double loZ, double hiX, double hiZ, F&& f) const {
    const BoxGrid& g = NearGrid();
    if (g.nx == 0) return;
    int ax, bx, az, bz;
    CellRange(loX, hiX, g.x0, g.perCell, g.nx, ax, bx);
    CellRange(loZ, hiZ, g.z0, g.perCell, g.nz, az, bz);
    if (static_cast<std::size_t>(bx - ax + 1) * static_cast<std::size_t>(bz - az + 1) > kWideQuery) {
        for (std::size_t k = 0; k < boxes_.size(); ++k) f(static_cast<std::uint32_t>(k));
        return;
    }
    for (int x = ax; x <= bx; ++x) {
        const std::size_t row = static_cast<std::size_t>(x) * static_cast<std::size_t>(g.nz);
        for (std::uint32_t i = g.first[row + static_cast<std::size_t>(az)],
                           end = g.first[row + static_cast<std::size_t>(bz) + 1];
             i < end; ++i) {
            f(g.items[i]);
        }
    }
}

}  // namespace grim::headless
