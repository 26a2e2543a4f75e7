// The map reader: the first word of a line picks its form from one table; any other word names a
// world entity.
#include "headless/MapFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "headless/Geometry.h"
#include "headless/NamedNumberLines.h"

namespace grim::headless {

namespace {

using Fields = std::vector<std::string_view>;
using Bad = std::function<void(int line, const std::string& why)>;

// The numbers fields[from] .. fields[from + N - 1], when each is a number.
template <std::size_t N>
std::optional<std::array<double, N>> Numbers(const Fields& fields, std::size_t from) {
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto n = ParseNumber(fields[from + i]);
        if (!n) return std::nullopt;
        out[i] = *n;
    }
    return out;
}

template <std::size_t N>
bool AllFinite(const std::array<double, N>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

bool InWorld(Vec3 p) {
    return std::abs(p.x) <= kWorldBound && std::abs(p.y) <= kWorldBound && std::abs(p.z) <= kWorldBound;
}

// Each reader is handed a line of the right number of fields; false when its values do not read.
// A box-shaped volume (a box, a ladder) of a corner and three sizes, into `to` when it may be.
bool ReadVolume(const Fields& f, int line, std::vector<Box>& to, const Bad& bad) {
    const std::string what(f[0]);
    const auto n = Numbers<6>(f, 1);
    if (!n) return false;
    if (!AllFinite(*n)) {
        bad(line, what + " values must be finite numbers; left out");
    } else if (!((*n)[3] > 0 && (*n)[4] > 0 && (*n)[5] > 0)) {
        bad(line, what + " sizes must be above 0; left out");
    } else {
        const Vec3 corner{(*n)[0], (*n)[1], (*n)[2]};
        const Box b{corner, corner + Vec3{(*n)[3], (*n)[4], (*n)[5]}};
        if (!IsFinite(b.max)) {
            bad(line, what + " values must be finite numbers; left out");
        } else if (InWorld(b.min) && InWorld(b.max)) {
            to.push_back(b);
        } else {
            bad(line, what + " reaches beyond the world's bounds (1e6 m); left out");
        }
    }
    return true;
}

bool ReadBox(const Fields& f, int line, MapData& map, const Bad& bad) {
    return ReadVolume(f, line, map.boxes, bad);
}
bool ReadLadder(const Fields& f, int line, MapData& map, const Bad& bad) {
    return ReadVolume(f, line, map.ladders, bad);
}

bool ReadFloor(const Fields& f, int line, MapData& map, const Bad& bad) {
    const auto n = Numbers<1>(f, 1);
    if (!n) return false;
    if (!AllFinite(*n)) {
        bad(line, "floor height must be a finite number; left out");
    } else if (std::abs((*n)[0]) > kWorldBound) {
        bad(line, "floor height lies beyond the world's bounds (1e6 m); left out");
    } else {
        map.floors.push_back((*n)[0]);
    }
    return true;
}

bool ReadWaypoint(const Fields& f, int line, MapData& map, const Bad& bad) {
    const auto n = Numbers<3>(f, 2);
    if (!n) return false;
    const Vec3 pos{(*n)[0], (*n)[1], (*n)[2]};
    // A point that is not finite is the graph's to report; one far out would make links of
    // lengths beyond any search.
    if (AllFinite(*n) && !InWorld(pos)) {
        bad(line, "waypoint " + std::string(f[1]) + " lies beyond the world's bounds (1e6 m); left out");
        return true;
    }
    map.waypoints.push_back({line, std::string(f[1]), pos});
    return true;
}

bool ReadLink(const Fields& f, int line, MapData& map, const Bad&) {
    map.links.push_back({line, std::string(f[1]), std::string(f[2])});
    return true;
}

// `region`, `deathzone` and `glass`: a name (or tag) and a box as `box` gives it. Each kind is
// tested against every body each frame (a region is also one bit per body), so a map holds at
// most kMaxVolumesOfAKind of each.
template <MapVolume::Kind K>
bool ReadVolume(const Fields& f, int line, MapData& map, const Bad& bad) {
    MapData box;
    const Fields boxFields = {f[0], f[2], f[3], f[4], f[5], f[6], f[7]};
    if (!ReadBox(boxFields, line, box, bad)) return false;
    if (box.boxes.empty()) return true;
    const auto ofKind =
        std::count_if(map.volumes.begin(), map.volumes.end(), [](const MapVolume& v) { return v.kind == K; });
    if (ofKind >= kMaxVolumesOfAKind) {
        const char* plural = K == MapVolume::Kind::Region      ? "regions"
                             : K == MapVolume::Kind::DeathZone ? "deathzones"
                                                               : "glass panes";
        bad(line, "a map has at most " + std::to_string(kMaxVolumesOfAKind) + " " + plural + "; left out");
        return true;
    }
    map.volumes.push_back({K, std::string(f[1]), box.boxes.front()});
    return true;
}

struct LineForm {
    std::string_view word;
    std::size_t fields;  // with the word
    const char* shape;
    bool (*read)(const Fields&, int, MapData&, const Bad&);
};
constexpr LineForm kForms[] = {
    {"box", 7, "box x y z width height depth", &ReadBox},
    {"floor", 2, "floor height", &ReadFloor},
    {"waypoint", 5, "waypoint name x y z", &ReadWaypoint},
    {"link", 3, "link name name", &ReadLink},
    {"region", 8, "region name x y z width height depth", &ReadVolume<MapVolume::Kind::Region>},
    {"deathzone", 8, "deathzone name x y z width height depth", &ReadVolume<MapVolume::Kind::DeathZone>},
    {"glass", 8, "glass tag x y z width height depth", &ReadVolume<MapVolume::Kind::Glass>},
    {"ladder", 7, "ladder x y z width height depth", &ReadLadder},
};

}  // namespace

MapData ReadMap(const std::string& text, const Bad& bad) {
    MapData map;
    ForEachFieldLine(text, [&](int line, const Fields& f) {
        const auto* form =
            std::find_if(std::begin(kForms), std::end(kForms), [&](const LineForm& lf) { return lf.word == f[0]; });
        if (form != std::end(kForms)) {
            if (f.size() != form->fields || !form->read(f, line, map, bad))
                bad(line, std::string("not a line \"") + form->shape + "\"");
            return;
        }
        const auto n = f.size() == 4 ? Numbers<3>(f, 1) : std::nullopt;
        if (!n) {
            bad(line, "not a map entity line");
        } else if (!AllFinite(*n)) {
            bad(line, "map entity " + std::string(f[0]) + " is not at a finite point; left out");
        } else if (!InWorld({(*n)[0], (*n)[1], (*n)[2]})) {
            bad(line, "map entity " + std::string(f[0]) + " lies beyond the world's bounds (1e6 m); left out");
        } else {
            map.entities.push_back({line, std::string(f[0]), {(*n)[0], (*n)[1], (*n)[2]}});
        }
    });
    return map;
}

}  // namespace grim::headless
