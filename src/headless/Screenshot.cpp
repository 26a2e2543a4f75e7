// Screenshots of the headless engine: the plan and the HUD drawn on a canvas that clips every
// shape to the picture before its loops run, so that no coordinate, size or text length of the
// game's bounds the work beyond the picture's own pixels.
#include "headless/Screenshot.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "headless/EntityStore.h"
#include "headless/HeadlessHud.h"
#include "headless/HeadlessPaths.h"
#include "headless/LevelGeometry.h"
#include "headless/MapFile.h"
#include "headless/WaypointGraph.h"
#include "platform/Codes.h"

namespace grim::headless {

namespace {

// ---- the built-in font: 3 by 5 cells, a glyph drawn in a box of 4 by 6 ----

struct Glyph {
    char c;
    const char* rows;  // 15 cells, row by row from the top; '#' is lit
};
// Only capitals are listed; FontTable gives the lower-case letters the same cells.
constexpr Glyph kGlyphs[] = {
    {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"}, {'3', "###..#.##..####"},
    {'4', "#.##.####..#..#"}, {'5', "####..###..####"}, {'6', "####..####.####"}, {'7', "###..#..#.#..#."},
    {'8', "####.#####.####"}, {'9', "####.####..####"}, {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."},
    {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."}, {'E', "####..##.#..###"}, {'F', "####..##.#..#.."},
    {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"}, {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."},
    {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"}, {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"},
    {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."}, {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"},
    {'S', ".###...#...###."}, {'T', "###.#..#..#..#."}, {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."},
    {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"}, {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"},
    {'.', ".............#."}, {',', "..........#.#.."}, {':', "....#.....#...."}, {';', "....#.....#.#.."},
    {'!', ".#..#..#.....#."}, {'?', "##...#.#.....#."}, {'-', "......###......"}, {'+', "....#.###.#...."},
    {'/', "..#..#.#.#..#.."}, {'(', ".#.#..#..#...#."}, {')', ".#...#..#..#.#."}, {'\'', ".#..#.........."},
    {'"', "#.##.#........."}, {'%', "#.#..#.#.#..#.#"}, {'_', "............###"}, {'=', "...###...###..."},
    {'<', "..#.#.#...#...#"}, {'>', "#...#...#.#.#.."}, {'[', "##.#..#..#..##."}, {']', ".##..#..#..#.##"},
    {'#', "#.#####.#####.#"}, {'*', "#.#.#.#.#......"}, {'@', "####.###.#...##"}, {'&', ".#.#.#.#.#.#.##"},
    {'|', ".#..#..#..#..#."}, {' ', "..............."},
};
// What a byte without a glyph of its own shows (a control byte, a byte above 127).
constexpr const char* kUnknownGlyph = "#.#.#.#.#.#.#.#";

// The glyph of every byte, made once at compile time.
struct FontTable {
    // Bit i is cell i, at row i / 3 and column i % 3 from the top left. 'T' thus sets bits 0, 1,
    // 2, 4, 7, 10 and 13; bit 15 stays clear.
    std::array<std::uint16_t, 256> bits{};
    constexpr FontTable() {
        auto pack = [](const char* rows) {
            std::uint16_t v = 0;
            for (int i = 0; i < 15 && rows[i]; ++i)
                if (rows[i] == '#') v = static_cast<std::uint16_t>(v | (1u << i));
            return v;
        };
        // Every byte gets the unknown pattern first and the listed glyphs then overwrite theirs,
        // so a lookup by any byte value finds something to draw.
        for (auto& b : bits) b = pack(kUnknownGlyph);
        for (const Glyph& g : kGlyphs) {
            bits[static_cast<unsigned char>(g.c)] = pack(g.rows);
            if (g.c >= 'A' && g.c <= 'Z') bits[static_cast<unsigned char>(g.c - 'A' + 'a')] = pack(g.rows);
        }
    }
};
constexpr FontTable kFont;

// ---- the canvas ----

struct Point {
    double x, y;
};

// A picture that every shape is clipped to. Coordinates are pixels of the picture; a shape with a
// coordinate that is no finite number is not drawn.
class Canvas {
public:
    // Holds a reference, so the picture must outlive the canvas. Its rgb must already be width *
    // height * 3 bytes long, because Blend indexes it without a check.
    explicit Canvas(Picture& p) : p_(p) {}

    void Clear(Rgb c) {
        for (std::size_t i = 0; i < p_.rgb.size(); i += 3) p_.rgb[i] = c.r, p_.rgb[i + 1] = c.g, p_.rgb[i + 2] = c.b;
    }

    // The pixels whose centres lie in [x0, x1) by [y0, y1).
    void FillRect(double x0, double y0, double x1, double y1, Rgb c, int alpha) {
        if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
        // The corners may come in either order; a quad of negative width or height covers the same
        // pixels as its mirrored twin.
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        const int ax = Cell(x0, p_.width), bx = Cell(x1, p_.width);
        const int ay = Cell(y0, p_.height), by = Cell(y1, p_.height);
        for (int y = ay; y < by; ++y)
            for (int x = ax; x < bx; ++x) Blend(x, y, c, alpha);
    }

    // The four lines meet at the corners, which are therefore plotted more than once. That is
    // invisible at alpha 255, which the callers here pass, but a lower alpha would make the
    // corners stronger.
    void Outline(double x0, double y0, double x1, double y1, Rgb c, int alpha) {
        Line({x0, y0}, {x1, y0}, c, alpha);
        Line({x1, y0}, {x1, y1}, c, alpha);
        Line({x1, y1}, {x0, y1}, c, alpha);
        Line({x0, y1}, {x0, y0}, c, alpha);
    }

    // A one-pixel line, clipped to the picture first so that its steps are at most the picture's.
    void Line(Point a, Point b, Rgb c, int alpha) {
        if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))) return;
        // Clip shortens a and b in place; they are this method's own copies. The step count must
        // be taken after it, or a far endpoint would set the length of the loop.
        if (!Clip(a, b)) return;
        const double dx = b.x - a.x, dy = b.y - a.y;
        // The longer axis sets the count, so neighbouring points lie at most one pixel apart on
        // both axes and the line has no gaps: 10 across and 3 down gives 10 steps and 11 points. A
        // line of no length gives 0 steps and one point, which is why t avoids the division.
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        for (int i = 0; i <= steps; ++i) {
            const double t = steps == 0 ? 0 : static_cast<double>(i) / steps;
            Plot(a.x + dx * t, a.y + dy * t, c, alpha);
        }
    }

    // A convex polygon given in order (a turned quad), by its pixels' centres.
    void FillConvex(const std::array<Point, 4>& q, Rgb c, int alpha) {
        // The bounding box, cut to the picture by Cell, limits which pixels are tested at all.
        double lx = q[0].x, hx = q[0].x, ly = q[0].y, hy = q[0].y;
        for (const Point& v : q) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
            lx = std::min(lx, v.x), hx = std::max(hx, v.x), ly = std::min(ly, v.y), hy = std::max(hy, v.y);
        }
        const int ax = Cell(lx, p_.width), bx = Cell(hx, p_.width);
        const int ay = Cell(ly, p_.height), by = Cell(hy, p_.height);
        for (int y = ay; y < by; ++y) {
            for (int x = ax; x < bx; ++x) {
                const Point m{x + 0.5, y + 0.5};
                // A centre is inside when it lies on the same side of all four edges. The first
                // cross product that is not 0 sets the side, so the corners may run clockwise or
                // anticlockwise; a centre exactly on an edge gives 0 and does not exclude the
                // pixel.
                int sign = 0;
                bool inside = true;
                for (std::size_t i = 0; i < q.size() && inside; ++i) {
                    const Point& u = q[i];
                    const Point& v = q[(i + 1) % q.size()];
                    const double cross = (v.x - u.x) * (m.y - u.y) - (v.y - u.y) * (m.x - u.x);
                    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
                    if (s != 0 && sign != 0 && s != sign) inside = false;
                    if (s != 0) sign = s;
                }
                if (inside) Blend(x, y, c, alpha);
            }
        }
    }

    // Tests pixel centres within the bounding square. Radius 2 around (10, 10) visits pixels 8 to
    // 11 on each axis and leaves out the four corners, whose squared distance is 1.5 * 1.5 * 2 =
    // 4.5 against 4, so 12 pixels are drawn.
    void Disc(Point at, double radius, Rgb c, int alpha) {
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
        const int ax = Cell(at.x - radius, p_.width), bx = Cell(at.x + radius, p_.width);
        const int ay = Cell(at.y - radius, p_.height), by = Cell(at.y + radius, p_.height);
        for (int y = ay; y < by; ++y)
            for (int x = ax; x < bx; ++x) {
                const double ddx = x + 0.5 - at.x, ddy = y + 0.5 - at.y;
                if (ddx * ddx + ddy * ddy <= radius * radius) Blend(x, y, c, alpha);
            }
    }

    // Text in the built-in font: each character a cell of size / 2 by size, as the HUD measures
    // it. Characters past the picture's right edge are not drawn.
    void Text(double x, double y, std::string_view text, double size, Rgb c, int alpha) {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size) || size <= 0) return;
        // The glyph fills 3 of 4 columns and 5 of 6 rows of its box, and the rest is the gap to
        // its neighbours. At size 12 the advance is 6 pixels, and each font cell is 1.5 wide and 2
        // high.
        const double cw = size / 2, sx = cw / 4, sy = size / 6;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const double cx = x + static_cast<double>(i) * cw;
            // cx only grows with i, so nothing after this character can be visible. A character
            // left of the picture is merely skipped, since later ones may still reach into it.
            if (cx >= p_.width) break;
            if (cx + cw <= 0) continue;
            const std::uint16_t bits = kFont.bits[static_cast<unsigned char>(text[i])];
            for (int cell = 0; cell < 15; ++cell) {
                if (!(bits & (1u << cell))) continue;
                const double gx = cx + (cell % 3) * sx, gy = y + (cell / 3) * sy;
                FillRect(gx, gy, gx + sx, gy + sy, c, alpha);
            }
        }
    }

    int Width() const { return p_.width; }
    int Height() const { return p_.height; }

private:
    // The first pixel whose centre is at or past v, within 0 .. n.
    static int Cell(double v, int n) {
        // Pixel i has its centre at i + 0.5, so 2.5 gives pixel 2 and 2.6 gives pixel 3. Used for
        // both ends of a range, this makes the upper end exclusive, and shapes sharing an edge
        // value do not both cover a pixel. The bounds are compared as doubles before the cast,
        // because a huge value would not fit an int.
        const double c = std::ceil(v - 0.5);
        return c <= 0 ? 0 : c >= n ? n : static_cast<int>(c);
    }
    void Plot(double x, double y, Rgb c, int alpha) {
        // Clip leaves a border of one pixel around the picture, so points can still fall outside
        // and are dropped here. Rounding down matters: -0.5 becomes -1 and is dropped, while a
        // plain cast would turn it into column 0.
        const double fx = std::floor(x), fy = std::floor(y);
        if (fx < 0 || fy < 0 || fx >= p_.width || fy >= p_.height) return;
        Blend(static_cast<int>(fx), static_cast<int>(fy), c, alpha);
    }
    void Blend(int x, int y, Rgb c, int alpha) {
        // x and y must already lie within the picture; Cell's limits and Plot's test see to that.
        // Rows follow one another from the top, three bytes a pixel.
        std::uint8_t* px =
            &p_.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p_.width) + static_cast<std::size_t>(x)) *
                    3];
        if (alpha >= 255) {
            px[0] = c.r, px[1] = c.g, px[2] = c.b;
            return;
        }
        if (alpha <= 0) return;
        auto mix = [alpha](int src, int dst) {
            // Adding 127 rounds to the nearest value instead of down: black at alpha 96 over 200
            // gives (0 + 200 * 159 + 127) / 255 = 125, where plain division would give 124.
            return static_cast<std::uint8_t>((src * alpha + dst * (255 - alpha) + 127) / 255);
        };
        px[0] = mix(c.r, px[0]), px[1] = mix(c.g, px[1]), px[2] = mix(c.b, px[2]);
    }
    // Liang-Barsky against the picture grown by a pixel; false when nothing is left.
    bool Clip(Point& a, Point& b) const {
        const double lo = -1, hx = p_.width + 1.0, hy = p_.height + 1.0;
        double t0 = 0, t1 = 1;
        const double dx = b.x - a.x, dy = b.y - a.y;
        // One entry for each side: left, right, top, bottom. The point at parameter t is within a
        // side while t * p <= q; t0 and t1 close in on the part of the line that satisfies all
        // four.
        const double p[] = {-dx, dx, -dy, dy};
        const double q[] = {a.x - lo, hx - a.x, a.y - lo, hy - a.y};
        for (int i = 0; i < 4; ++i) {
            // The line runs parallel to this side: it is either wholly beyond it, or the side sets
            // no limit. Dividing by this 0 is avoided as well.
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            const double r = q[i] / p[i];
            // A negative p means the line enters across this side, which raises the start; a
            // positive one means it leaves, which lowers the end.
            if (p[i] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
            if (t0 > t1) return false;
        }
        // b must be set first, since both results are measured from the original a.
        b = {a.x + dx * t1, a.y + dy * t1};
        a = {a.x + dx * t0, a.y + dy * t0};
        return true;
    }

    Picture& p_;
};

// Clamps before narrowing, so that 300 becomes 255 rather than wrapping round to 44.
std::uint8_t Channel(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// ---- the plan ----

// The extent over x and z of what the plan shows; a point beyond the map's bound does not widen it
// (it still draws where it falls).
struct Extent {
    // Starts inside out, with the low ends at plus infinity and the high ends at minus infinity,
    // so the first point added sets all four. The other initialisers read lx, so it has to stay
    // declared first.
    double lx = std::numeric_limits<double>::infinity(), lz = lx, hx = -lx, hz = -lx;
    void Add(double x, double z) {
        if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > kWorldBound || std::fabs(z) > kWorldBound) return;
        lx = std::min(lx, x), hx = std::max(hx, x), lz = std::min(lz, z), hz = std::max(hz, z);
    }
    bool Empty() const { return lx > hx; }
};

// World (x, z) to picture pixels.
struct PlanView {
    // (cx, cz) is the world point shown at picture position (ox, oy), and scale is pixels per
    // world unit. Picture y grows downwards while larger z is drawn higher, hence the minus; a
    // box's top left corner on the plan is therefore its min x and max z.
    double scale = 1, ox = 0, oy = 0, cx = 0, cz = 0;
    Point At(double x, double z) const { return {ox + (x - cx) * scale, oy - (z - cz) * scale}; }
};

// Centres the extent in the picture at one scale for both axes, so that proportions hold. With 600
// by 400 pixels of room and an extent of 100 by 200, the ratios are 6 and 2, and 2 is taken so
// that both fit.
PlanView FitPlan(const Extent& e, int w, int h) {
    PlanView v;
    v.ox = w / 2.0, v.oy = h / 2.0;
    // With nothing to show, the world's origin sits in the middle at scale 1. Going on would add
    // opposite infinities and make the centre NaN.
    if (e.Empty()) return v;
    v.cx = (e.lx + e.hx) / 2, v.cz = (e.lz + e.hz) / 2;
    // The lower limits keep the division sound when all points share an x or z, and when the
    // picture is smaller than its two margins.
    const double spanX = std::max(e.hx - e.lx, 1e-3), spanZ = std::max(e.hz - e.lz, 1e-3);
    const double roomX = std::max(1.0, w - 2.0 * kPlanMargin), roomZ = std::max(1.0, h - 2.0 * kPlanMargin);
    v.scale = std::min(roomX / spanX, roomZ / spanZ);
    return v;
}

// Decides both what widens the extent and what is drawn, so the two passes of DrawPlan agree.
// Pawns are tested separately there, and an entity attached to a parent is left out.
bool IsPlanEntity(const EntityState& s) {
    return s.inWorld && !s.mapEntity && s.parent == NoEntity && (s.type == ETypes::Model || s.type == ETypes::Mesh);
}

// An actor's entity is named after its object, with the layer's suffix after a colon.
std::string_view ShownName(const std::string& name) {
    // find gives npos when there is no colon, so the limit of 64 bytes applies then too:
    // "Grunt:body" shows as "Grunt". The result is a view into name and must not outlive it.
    return std::string_view(name).substr(0, std::min(name.find(':'), std::size_t{64}));
}

// Works in two passes: the first gathers the extent of everything to be shown, because the scale
// must be known before anything can be placed. The second paints from back to front, so the order
// of the blocks decides what covers what: volumes, boxes, waypoints, walks, the floor heights,
// other entities and finally players.
void DrawPlan(const SceneParts& scene, Canvas& cv) {
    const LevelGeometry& geo = scene.geometry;
    Extent e;
    for (const Box& b : geo.Boxes()) e.Add(b.min.x, b.min.z), e.Add(b.max.x, b.max.z);
    for (const MapVolume& v : geo.Volumes()) e.Add(v.box.min.x, v.box.min.z), e.Add(v.box.max.x, v.box.max.z);
    for (std::size_t i = 0; i < scene.waypoints.Size(); ++i) {
        const Vec3 p = scene.waypoints.Position(static_cast<int>(i));
        e.Add(p.x, p.z);
    }
    scene.store.ForEach([&](EntityHandle, const EntityState& s) {
        if (s.pawn || IsPlanEntity(s)) e.Add(s.pos.x, s.pos.z);
    });
    const PlanView view = FitPlan(e, cv.Width(), cv.Height());

    // A floor is only a height with no outline of its own, so a level that has any gets the floor
    // colour over the whole picture.
    cv.Clear(geo.Floors().empty() ? kPlanBackground : kPlanFloor);
    const double textSize = 12;
    for (const MapVolume& v : geo.Volumes()) {
        // a is the top left and b the bottom right in the picture, which is why a takes the
        // largest z. The label below relies on this to start inside the region's corner.
        const Point a = view.At(v.box.min.x, v.box.max.z), b = view.At(v.box.max.x, v.box.min.z);
        switch (v.kind) {
            case MapVolume::Kind::Region:
                cv.FillRect(a.x, a.y, b.x, b.y, kRegionColour, 48);
                cv.Outline(a.x, a.y, b.x, b.y, kRegionColour, 255);
                cv.Text(a.x + 2, a.y + 2, ShownName(v.name), textSize, kRegionColour, 255);
                break;
            case MapVolume::Kind::DeathZone:
                cv.FillRect(a.x, a.y, b.x, b.y, kDeathZoneColour, 96);
                cv.Outline(a.x, a.y, b.x, b.y, kDeathZoneColour, 255);
                break;
            case MapVolume::Kind::Glass:
                cv.Outline(a.x, a.y, b.x, b.y, kGlassColour, 255);
                break;
        }
    }
    for (const Box& box : geo.Boxes()) {
        const Point a = view.At(box.min.x, box.max.z), b = view.At(box.max.x, box.min.z);
        // Partly transparent, so that volumes painted before still show through a box.
        cv.FillRect(a.x, a.y, b.x, b.y, kBoxColour, 160);
        cv.Outline(a.x, a.y, b.x, b.y, kBoxColour, 255);
    }
    const WaypointGraph& wp = scene.waypoints;
    for (std::size_t i = 0; i < wp.Size(); ++i) {
        const int n = static_cast<int>(i);
        const Vec3 p = wp.Position(n);
        for (const WaypointGraph::Edge& edge : wp.Edges(n)) {
            // An edge is drawn from its lower-numbered end, so one listed at both ends is blended
            // once; at alpha 110 a second pass would make it look stronger.
            if (edge.to < n) continue;
            const Vec3 q = wp.Position(edge.to);
            cv.Line(view.At(p.x, p.z), view.At(q.x, q.z), kWaypointColour, 110);
        }
    }
    // A loop of its own, after all the lines, so that no line crosses over a waypoint's dot.
    for (std::size_t i = 0; i < wp.Size(); ++i) {
        const Vec3 p = wp.Position(static_cast<int>(i));
        cv.Disc(view.At(p.x, p.z), 2, kWaypointColour, 255);
    }
    scene.paths.ForEachWalk([&](std::span<const Vec3> points) {
        // Joins each point to the one before it; starting at 1 means a walk of no points or one
        // point draws nothing.
        for (std::size_t i = 1; i < points.size(); ++i)
            cv.Line(view.At(points[i - 1].x, points[i - 1].z), view.At(points[i].x, points[i].z), kPathColour, 255);
    });
    if (!geo.Floors().empty()) {
        std::string floors = "floors at y";
        for (std::size_t i = 0; i < geo.Floors().size() && i < 8; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, " %.1f", geo.Floors()[i]);
            floors += n;
        }
        cv.Text(4, cv.Height() - textSize - 4, floors, textSize, kBoxColour, 255);
    }
    // Shared by all calls of the lambda below: actors past kMaxActorLabels, in the store's order,
    // keep their disc and direction but get no name.
    std::size_t labels = 0;
    // Yaw 0 points up the picture, towards larger z, and a yaw of a quarter turn (pi / 2) points
    // right, towards larger x. The length is in pixels, so it does not change with the plan's
    // scale.
    auto facing = [&](Point at, double yaw, double length, Rgb c) {
        if (!std::isfinite(yaw)) return;
        cv.Line(at, {at.x + std::sin(yaw) * length, at.y - std::cos(yaw) * length}, c, 255);
    };
    scene.store.ForEach([&](EntityHandle, const EntityState& s) {
        if (s.pawn || !IsPlanEntity(s)) return;
        const Point at = view.At(s.pos.x, s.pos.z);
        // po may be null, so it is tested before monsterType is read; entities without either
        // become small squares.
        if (s.po && s.po->monsterType) {
            cv.Disc(at, 4, kActorColour, 255);
            facing(at, s.yaw, 10, kActorColour);
            if (labels++ < kMaxActorLabels) cv.Text(at.x + 6, at.y - 6, ShownName(s.name), textSize, kActorColour, 255);
        } else {
            cv.FillRect(at.x - 2, at.y - 2, at.x + 2, at.y + 2, kItemColour, 255);
        }
    });
    // Players last, so that nothing hides them.
    scene.store.ForEach([&](EntityHandle, const EntityState& s) {
        if (!s.pawn) return;
        const Point at = view.At(s.pos.x, s.pos.z);
        cv.Disc(at, 5, kPlayerColour, 255);
        facing(at, s.yaw, 20, kPlayerColour);
    });
}

// ---- the HUD's calls ----

void DrawHudCalls(const HeadlessHud& hud, double screenW, double screenH, double k, Canvas& cv) {
    // Carried from call to call: a Font call sets the size for the unstyled texts after it, so the
    // calls must be replayed in their recorded order. That order also puts later calls on top of
    // earlier ones.
    double fontSize = 16;
    for (const DrawCall& d : hud.DrawCalls()) {
        const Rgb tint{Channel(d.r), Channel(d.g), Channel(d.b)};
        const int alpha = std::clamp(d.a, 0, 255);
        switch (d.kind) {
            case DrawCall::Quad: {
                // A quad of no picture is a plain colour only in DrawQuadRGBA; in the others it has
                // nothing to show, as a missing picture has not.
                const std::string_view call = d.call;
                const bool plain = d.material == NoMaterial && call == "DrawQuadRGBA";
                // The sizes start at -1 and stay there without a material, so anything but a plain
                // quad then counts as missing and is shown as an outline.
                int tw = -1, th = -1;
                if (d.material != NoMaterial) hud.MaterialSize(d.material, tw, th);
                const bool missing = !plain && (tw < 0 || th < 0);
                Rgb c = tint;
                if (!plain) {
                    const Rgb t = TextureColour(d.texture);
                    // DrawQuad with five arguments shows the texture's colour untinted. Otherwise
                    // each channel is multiplied by the tint's share of 255: 200 with a tint of
                    // 128 gives 100, and a tint of 255 changes nothing.
                    c = call == "DrawQuad" && d.argc == 5 ? t
                                                          : Rgb{static_cast<std::uint8_t>(t.r * tint.r / 255),
                                                                static_cast<std::uint8_t>(t.g * tint.g / 255),
                                                                static_cast<std::uint8_t>(t.b * tint.b / 255)};
                }
                // DrawQuad is painted opaque whatever alpha the call holds.
                const int a = call == "DrawQuad" ? 255 : alpha;
                const double x = d.x * k, y = d.y * k, w = d.w * k, h = d.h * k;
                if (call == "DrawQuadRotated") {
                    // Turns the corners about the pivot (px, py) by an angle in radians. The pivot
                    // is scaled by k like the corners, or the quad would swing about the wrong
                    // place in a reduced picture. As y grows downwards, a positive angle turns
                    // clockwise on the picture.
                    const double px = d.px * k, py = d.py * k, cs = std::cos(d.angle), sn = std::sin(d.angle);
                    auto turn = [&](double vx, double vy) {
                        return Point{px + (vx - px) * cs - (vy - py) * sn, py + (vx - px) * sn + (vy - py) * cs};
                    };
                    // The corners go round the quad in order, as FillConvex and the outline loop
                    // both need; listed crosswise, the edges would cross.
                    const std::array<Point, 4> q{turn(x, y), turn(x + w, y), turn(x + w, y + h), turn(x, y + h)};
                    if (missing) {
                        for (std::size_t i = 0; i < 4; ++i) cv.Line(q[i], q[(i + 1) % 4], c, 255);
                    } else {
                        cv.FillConvex(q, c, a);
                    }
                } else if (missing) {
                    cv.Outline(x, y, x + w, y + h, c, 255);
                    cv.Text(x + 2, y + 2, d.texture.empty() ? std::string_view("nil") : std::string_view(d.texture),
                            10 * k, c, 255);
                } else {
                    cv.FillRect(x, y, x + w, y + h, c, a);
                }
                break;
            }
            case DrawCall::Border: {
                // These coordinates are on a grid of 1024 by 768 stretched over the screen, each
                // axis by its own factor, then reduced by k. On a screen 1920 wide with k at 1, gx
                // is 1.875, so x 512 lands at 960.
                const double gx = screenW / 1024 * k, gy = screenH / 768 * k;
                const double x0 = d.x * gx, y0 = d.y * gy, x1 = (d.x + d.w) * gx, y1 = (d.y + d.h) * gy;
                cv.FillRect(x0, y0, x1, y1, Rgb{0, 0, 0}, 96);
                cv.Outline(x0, y0, x1, y1, Rgb{200, 200, 200}, 255);
                break;
            }
            case DrawCall::BossHealth: {
                const double gx = screenW / 1024 * k, gy = screenH / 768 * k;
                // The clamp alone would let NaN through, so a percentage that is not finite is
                // tested first and shows an empty bar; 150 shows a full one.
                const double share = std::isfinite(d.percent) ? std::clamp(d.percent, 0.0, 100.0) / 100 : 0;
                // Centred on the grid, with 312 units on either side of a bar 400 wide; a share of
                // 0.5 ends the filled part at 512.
                const double x0 = 312 * gx, y0 = 24 * gy, x1 = 712 * gx, y1 = 40 * gy;
                cv.FillRect(x0, y0, x1, y1, Rgb{40, 0, 0}, 200);
                cv.FillRect(x0, y0, x0 + (x1 - x0) * share, y1, Rgb{200, 20, 20}, 255);
                cv.Outline(x0, y0, x1, y1, Rgb{200, 200, 200}, 255);
                break;
            }
            case DrawCall::Text: {
                // A call with eight arguments brings its own size and colour; a shorter one takes
                // the size of the last Font call and is white.
                const bool styled = d.argc == 8;
                const double size = styled ? d.size : fontSize;
                const Rgb c = styled ? tint : Rgb{255, 255, 255};
                // Kept in screen pixels until the draw call scales it by k. Five characters of
                // size 16 measure 40, so on a screen 1024 wide they are centred at x 492.
                double x = d.x;
                // x -1 centres the text across the screen, as the HUD measures it.
                if (x == -1) x = (screenW - static_cast<double>(d.text.size()) * size / 2) / 2;
                cv.Text(x * k, d.y * k, d.text, size * k, c, 255);
                break;
            }
            case DrawCall::Font:
                fontSize = d.size > 0 ? d.size : 16;
                break;
        }
    }
}

// ---- PNG ----

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the output string that EncodePng hands to png_set_write_fn.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// The bytes are already in the string, so there is nothing to flush. It is still passed, because
// libpng puts its own flush, meant for a FILE, in place of a null one.
void NoFlush(png_structp) {}
// libpng requires that an error handler does not return. The message is copied into EncodePng's
// error string before the jump to WriteRows' setjmp abandons the frames in between.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message ? message : "libpng failed";
    png_longjmp(png, 1);
}
// Replaces libpng's default handler, which prints warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// The longjmp of libpng's errors lands here, in a frame that holds no object with a destructor.
bool WriteRows(png_structp png, png_infop info, const Picture& p, png_bytep* rows) {
    // Returns 0 when first called and nonzero when OnPngError jumps back, so it must come before
    // the calls below, which may all raise an error.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Flat areas and lines: the cheap filter and a fast level compress them well enough.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 3);
    // Only the pointers are handed over, so the row array and the pixels must stay in place until
    // png_write_png returns.
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

// The colour depends on the name alone, so a texture looks the same wherever and whenever it is
// drawn. The mask 0x9f is at most 159, which keeps each channel within 96 to 255 without
// overflowing the byte.
Rgb TextureColour(const std::string& texture) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : texture) h = (h ^ c) * 16777619u;
    // Bright enough to show on the plan's dark ground.
    return {static_cast<std::uint8_t>(96 + (h & 0x9f)), static_cast<std::uint8_t>(96 + ((h >> 8) & 0x9f)),
            static_cast<std::uint8_t>(96 + ((h >> 16) & 0x9f))};
}

// Returns the reason when there is no picture, leaving out untouched, and nothing on success.
std::optional<std::string> DrawScreenshot(const SceneParts& scene, int screenW, int screenH, Picture& out) {
    if (screenW <= 0 || screenH <= 0)
        return "the screen is " + std::to_string(screenW) + " by " + std::to_string(screenH) + " pixels";
    // At most 1, so a small screen is never enlarged, while a side twice kMaxPictureSide gives
    // 0.5. The same factor for both sides keeps the screen's shape.
    const double k =
        std::min({1.0, static_cast<double>(kMaxPictureSide) / screenW, static_cast<double>(kMaxPictureSide) / screenH});
    // The lower limit keeps one pixel when a very long, thin screen would round a side to 0.
    out.width = std::clamp(static_cast<int>(std::lround(screenW * k)), 1, kMaxPictureSide);
    out.height = std::clamp(static_cast<int>(std::lround(screenH * k)), 1, kMaxPictureSide);
    // Has to come before any drawing, as the canvas writes by index. Reusing the same Picture lets
    // the vector keep its memory between screenshots.
    out.rgb.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3, 0);
    Canvas cv(out);
    // The plan clears the canvas, so it must come before the HUD. It fits itself to the picture's
    // size, while the HUD's calls are in screen pixels and need k.
    DrawPlan(scene, cv);
    DrawHudCalls(scene.hud, screenW, screenH, k, cv);
    return std::nullopt;
}

bool EncodePng(const Picture& p, std::string& out, std::string& error) {
    out.clear();
    // A buffer that does not match the size is refused as well, since libpng reads width * 3 bytes
    // from each row pointer.
    if (p.width <= 0 || p.height <= 0 || p.rgb.size() != static_cast<std::size_t>(p.width) * p.height * 3) {
        error = "the picture has no pixels";
        return false;
    }
    // The address of error becomes the pointer that OnPngError reads back, so it has to live as
    // long as png.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // The vector belongs to this frame and not to WriteRows, because a longjmp out of libpng would
    // skip its destructor there.
    std::vector<png_bytep> rows(static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(p.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) * 3);
    // A first guess at the compressed size, to save regrowing; the string still grows when the
    // data needs more.
    out.reserve(p.rgb.size() / 8);
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    // A null info skips the writing and ends in the same clean-up as a failed write.
    const bool ok = info && WriteRows(png, info, p, rows.data());
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Part of a PNG may have been appended before the failure, so it is dropped and the caller
    // never gets a broken file's bytes.
    if (!ok) {
        if (error.empty()) error = "libpng failed";
        out.clear();
    }
    return ok;
}

// The request is cleared first, whatever comes of it. Drawing and encoding happen in memory before
// the folder is touched, so a failure there leaves nothing on disk; each failing step ends in
// Refuse.
void HeadlessScreenshots::Take(int w, int h) {
    pending_ = false;
    if (auto why = DrawScreenshot(scene_, w, h, picture_)) {
        Refuse(*why);
        return;
    }
    std::string error;
    if (!EncodePng(picture_, png_, error)) {
        Refuse(error);
        return;
    }
    if (!files_.CreateDirectory("Screenshots")) {
        Refuse(
            "Screenshots in the home folder is not a folder of its own (a file, a link that leads out, or no home "
            "folder)");
        return;
    }
    // The date part of the engine's local time, when it has one.
    std::string date = sys_.LocalTimestamp().substr(0, 8);
    // Anything but eight digits is replaced by zeros, so the file name keeps its form and takes in
    // no other character from the timestamp.
    if (date.size() != 8 || !std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }))
        date = "00000000";
    // A name that is taken is skipped; the counter goes on from the last name used.
    constexpr int kMaxCounter = 9999;
    std::string name;
    // The counter is raised before each try, so names run from 0001 to 9999. It is a member, so
    // the next screenshot goes on from there instead of testing the used names again.
    while (counter_ < kMaxCounter) {
        char text[64];
        std::snprintf(text, sizeof text, "Screenshots/shot_%s_%04d.png", date.c_str(), ++counter_);
        if (!files_.Exists(text)) {
            name = text;
            break;
        }
    }
    // Reached when the counter has run out; with counter_ left at the limit, later calls end here
    // too.
    if (name.empty()) {
        Refuse("every name of the day, up to " + std::to_string(kMaxCounter) + ", is taken");
        return;
    }
    // Only a completed write changes saved_ and lastFile_ and clears the last error. After a
    // failed one the counter has already moved on, so the next attempt uses a later number.
    switch (files_.Write(name, png_)) {
        case WriteStatus::Written:
            ++saved_;
            lastFile_ = name;
            lastError_.clear();
            sys_.Log("Screenshot saved: " + name + " (" + std::to_string(picture_.width) + " x " +
                     std::to_string(picture_.height) + ")");
            return;
        case WriteStatus::NoSpace:
            Refuse("no space left for " + name);
            return;
        case WriteStatus::NotAllowed:
            Refuse(name + " may not be written");
            return;
        case WriteStatus::Failed:
            Refuse(name + " could not be written");
            return;
    }
}

// The common end of every failure: counts it, keeps the reason and logs it. lastFile_ still names
// the last screenshot that was saved.
bool HeadlessScreenshots::Refuse(const std::string& why) {
    ++refused_;
    lastError_ = why;
    sys_.Log("Screenshot not saved: " + why);
    return false;
}

}  // namespace grim::headless
