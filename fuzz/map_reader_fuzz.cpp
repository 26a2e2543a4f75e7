// libFuzzer target of the map reader: any text is read without a crash, and whatever it keeps is
// within the bounds that the engine relies on (finite values inside the world, boxes of positive
// size, each kind of volume within its count).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "headless/MapFile.h"

namespace {

using namespace grim::headless;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "map reader broken: %s\n", what);
    __builtin_trap();
}

void CheckPoint(grim::Vec3 p) {
    for (double v : {p.x, p.y, p.z})
        if (!(std::abs(v) <= kWorldBound)) Broken("a point beyond the world's bounds kept");
}

void CheckBox(const Box& b) {
    CheckPoint(b.min);
    CheckPoint(b.max);
    if (!(b.min.x < b.max.x && b.min.y < b.max.y && b.min.z < b.max.z)) Broken("a box without a positive size kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t reports = 0;
    const MapData map = ReadMap(text, [&](int line, const std::string& why) {
        if (line < 1 || why.empty()) Broken("a report without a line or a reason");
        ++reports;
    });
    for (const auto& e : map.entities) CheckPoint(e.pos);
    for (const Box& b : map.boxes) CheckBox(b);
    for (const Box& b : map.ladders) CheckBox(b);
    for (double f : map.floors)
        if (!(std::abs(f) <= kWorldBound)) Broken("a floor beyond the world's bounds kept");
    for (const auto& w : map.waypoints)
        if (std::isfinite(w.pos.x) && std::isfinite(w.pos.y) && std::isfinite(w.pos.z)) CheckPoint(w.pos);
    long counts[3] = {};
    for (const MapVolume& v : map.volumes) {
        CheckBox(v.box);
        if (++counts[static_cast<int>(v.kind)] > kMaxVolumesOfAKind) Broken("more volumes of a kind than the bound");
    }
    // The graph takes whatever the map kept and must not fail on it either.
    WaypointGraph graph;
    graph.Build(map.waypoints, map.links, [](int, const std::string&) {});
    if (graph.Size() > map.waypoints.size()) Broken("the graph holds more waypoints than the map");
    (void)reports;
    return 0;
}
