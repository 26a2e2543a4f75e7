// WORLD of the headless engine: a map's faults are logged with its path and line.
#include "headless/HeadlessWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "headless/Geometry.h"
#include "headless/MapFile.h"
#include "platform/Codes.h"
#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"

namespace grim::headless {

HeadlessWorld::HeadlessWorld(EntityStore& store, const FS& fs, SYSTEM& sys, LevelGeometry& geometry,
                             WaypointGraph& waypoints, SphereGrid& grid)
    : store_(store), fs_(fs), sys_(sys), geometry_(geometry), waypoints_(waypoints), grid_(grid) {
    // The hook keeps map names from outliving their entities. It captures `this`, so the world
    // must stay alive, at the same address, while the store can still release entities.
    store_.OnRelease([this](EntityHandle e, const EntityState& s) {
        if (s.mapEntity) ForgetMapEntity(e);
    });
}

void HeadlessWorld::AddEntity(EntityHandle e, bool flag) {
    // A sound or effect added to the world stays light: no trace or contact reads it.
    if (LightRecord* r = store_.FindLight(e)) {
        r->inWorld = true;
        r->addFlag = flag;
        return;
    }
    auto* s = store_.Find(e);
    if (!s) return;
    s->inWorld = true;
    s->addFlag = flag;
    // Sync after the flag is written: TraceSpheres tests the InWorld bit of the store's compact
    // copy, not this state.
    store_.SyncBody(*s);
}
void HeadlessWorld::RemoveEntity(EntityHandle e) {
    if (auto* s = store_.Find(e)) {
        s->inWorld = false;
        store_.SyncBody(*s);
    }
}
bool HeadlessWorld::IsInWorld(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s && s->inWorld;
}

void HeadlessWorld::ForgetMapEntity(EntityHandle e) {
    std::erase(mapEntities_, e);
    // The release hook hands over a handle, not a name, so the whole name table is searched by
    // value.
    std::erase_if(mapByName_, [e](const auto& kv) { return kv.second == e; });
}

void HeadlessWorld::ClearMap() {
    // The list is moved out first because the release hook erases from mapEntities_, which would
    // upset a loop running over that same vector.
    const std::vector<EntityHandle> old = std::exchange(mapEntities_, {});
    mapByName_.clear();
    loadedMap_.clear();
    geometry_.Clear();
    waypoints_.Clear();
    for (EntityHandle e : old) store_.Remove(e);
}

bool HeadlessWorld::LoadMap(const std::string& path) {
    // The old map goes before the new file is read, so a failed read leaves no map at all. An
    // empty path is therefore a plain unload, and succeeds.
    ClearMap();
    if (path.empty()) return true;
    auto text = ReadWholeFile(fs_, sys_, path);
    if (!text) return false;
    loadedMap_ = path;
    BadLineLog bad([this](const std::string& m) { sys_.Log(m); }, path);
    // Faults read as path, line and reason, such as "a.map:12: ...". They do not stop the load,
    // which still returns true.
    auto report = [&](int line, const std::string& why) { bad(path + ":" + std::to_string(line) + ": " + why); };
    const MapData map = ReadMap(*text, report);
    for (const MapData::Entity& entry : map.entities) {
        const std::string& name = entry.name;
        // The first entity of a name wins; a later one is reported and never created, so a name
        // leads to one handle.
        if (mapByName_.count(name)) {
            report(entry.line, "map entity " + name + " given twice");
            continue;
        }
        auto [e, s] = store_.Add(ETypes::Mesh, name);
        s.pos = entry.pos;
        s.inWorld = true;
        // This mark is what the release hook checks before it cleans the map's lists.
        s.mapEntity = true;
        mapEntities_.push_back(e);
        mapByName_.emplace(name, e);
    }
    for (const Box& b : map.boxes) geometry_.AddBox(b);
    for (double h : map.floors) geometry_.AddFloor(h);
    for (const MapVolume& v : map.volumes) geometry_.AddVolume(v);
    for (const Box& b : map.ladders) geometry_.AddLadder(b);
    // The graph gets the same reporter, so its faults also carry the map's path and line.
    waypoints_.Build(map.waypoints, map.links, report);
    return true;
}

EntityHandle HeadlessWorld::FindEntityByName(const std::string& name) const {
    auto it = mapByName_.find(name);
    return it == mapByName_.end() ? NoEntity : it->second;
}

void HeadlessWorld::LateVBsBegin() {
    // Begins and ends are counted apart, so an unpaired call shows as unequal counts.
    ++switches_.lateVBsBegun;
}
void HeadlessWorld::LateVBsEnd() {
    ++switches_.lateVBsEnded;
}
void HeadlessWorld::UpdateAllEntities() {
    ++switches_.entityUpdates;
}
void HeadlessWorld::SetGameVisible(bool on) {
    switches_.gameVisible = on;
}
void HeadlessWorld::ApplyTweaks() {
    ++switches_.tweaksApplied;
}
void HeadlessWorld::EnableDemonFX(bool on) {
    switches_.demonFX = on;
}
void HeadlessWorld::SetupFog(double density) {
    switches_.fog = density;
}
void HeadlessWorld::EnableOcclude(bool on) {
    switches_.occlude = on;
}
void HeadlessWorld::EnableOccludeAntiPortals(bool on) {
    switches_.occludeAntiPortals = on;
    if (callLog) callLog->Record("WORLD.EnableOccludeAntiPortals", {on});
}
void HeadlessWorld::EnableGhostsFX(int on) {
    switches_.ghostsFX = on;
    if (callLog) callLog->Record("WORLD.EnableGhostsFX", {on});
}
void HeadlessWorld::EnableSuperDemonFX(bool on) {
    switches_.superDemonFX = on;
    if (callLog) callLog->Record("WORLD.EnableSuperDemonFX", {on});
}
void HeadlessWorld::SetWorldSpeed(double speed) {
    switches_.worldSpeed = speed;
}

WORLD::TraceHit HeadlessWorld::LineTrace(Vec3 from, Vec3 to) {
    TraceHit hit = geometry_.Trace(from, to);
    // A sphere wins only when it is nearer than the geometry struck.
    TraceHit body = TraceSpheres(from, to, hit.hit ? hit.distance : std::numeric_limits<double>::infinity());
    // TraceSpheres lets a hit exactly at its bound through, so the strict comparison settles ties:
    // a wall and a sphere both at distance 5 report the wall.
    if (body.hit && (!hit.hit || body.distance < hit.distance)) hit = body;
    return hit;
}

WORLD::TraceHit HeadlessWorld::LineTraceFixedGeom(Vec3 from, Vec3 to) {
    if (scriptedTraces_.empty()) return geometry_.Trace(from, to);
    // Copied before the erase, which would leave a reference to the front element pointing at
    // something else.
    const TraceHit answer = scriptedTraces_.front();
    scriptedTraces_.erase(scriptedTraces_.begin());
    if (callLog) callLog->Record("WORLD.LineTraceFixedGeom", {from.x, from.y, from.z, to.x, to.y, to.z, answer.hit});
    return answer;
}

WORLD::TraceHit HeadlessWorld::TraceSpheres(Vec3 from, Vec3 to, double bound) const {
    TraceHit best;
    const Vec3 d = to - from;
    const double len2 = Dot(d, d);
    // The length test refuses a zero segment, and the last one a segment between finite points so
    // far apart that its squared length overflows.
    if (!IsFinite(from) || !IsFinite(to) || !(len2 > 0) || !std::isfinite(len2)) return best;
    const double len = std::sqrt(len2);
    // Only bodies have spheres: the store's compact copy of them, visited through the grid along
    // the segment; cells entered beyond the nearest hit so far are not walked.
    const BodySpheres& sp = store_.Spheres();
    const std::span<const ListedEntity> listed = store_.Listed(WorkList::Bodies);
    // The grid must match the current spheres before the walk, since bodies may have moved since
    // it was last brought up to date.
    grid_.Update(sp);
    constexpr unsigned kMust = BodySpheres::HasPawn | BodySpheres::InTracer | BodySpheres::InWorld;
    const auto visit = [&](std::uint32_t i) {
        if ((sp.flags[i] & kMust) != kMust) return;
        // The sphere arrays and the Bodies list share one index, so `i` names the same body in
        // both.
        const EntityHandle e = listed[i].handle;
        const double r = sp.r[i];
        const Vec3 pos{sp.x[i], sp.y[i], sp.z[i]};
        const Vec3 m = from - pos;
        // Solves len2*t*t + 2*b*t + c = 0 for the fraction t. From (0,0,0) to (10,0,0) with a
        // sphere of radius 1 at (5,0,0): c = 24, b = -50, disc = 2500 - 2400 = 100, t = (50 - 10)
        // / 100 = 0.4, so the distance is 4.
        const double c = Dot(m, m) - r * r;
        const double b = Dot(m, d);
        const double disc = b * b - len2 * c;
        if (disc < 0) return;
        // The nearer root; it lies behind `from` when the sphere holds it.
        const double t = (-b - std::sqrt(disc)) / len2;
        if (!(t >= 0 && t <= 1)) return;
        const double dist = t * len;
        if (dist > bound) return;
        // Equal distances go to the older entity, so that the answer never hangs on the store's order.
        if (best.hit && (dist > best.distance || (dist == best.distance && e > best.entity))) return;
        const Vec3 p = from + d * t;
        // The point lies r away from the centre, so dividing by r gives a unit normal pointing
        // outward.
        best = {true, dist, p, (p - pos) * (1 / r), e};
    };
    // A margin over the nearest fraction, against rounding in the walk's cell borders.
    const auto limit = [&] {
        const double near = best.hit ? best.distance : bound;
        // Turns the nearest distance into a fraction of the segment: 4 of 10 gives just over 0.4.
        // It is a function because `best` draws nearer during the walk; with no finite bound the
        // whole segment is walked.
        return std::isfinite(near) ? near / len * (1 + 1e-9) + 1e-12 : 1.0;
    };
    grid_.Walk(from, to, visit, limit);
    return best;
}

void HeadlessWorld::Explosion2(Vec3 at, double strength, double range, EntityHandle attacker, int attackType,
                               double damage) {
    // Nothing is damaged or pushed here; the call record is the only effect.
    if (!callLog) return;
    // No attacker is recorded as an empty argument, so it cannot be mistaken for an entity's
    // number.
    const CallArg who = attacker == NoEntity ? CallArg() : CallArg(static_cast<double>(attacker));
    callLog->Record("Explosion2", {at.x, at.y, at.z, strength, range, who, attackType, damage});
}

namespace {
// The bits mark what is off, so the zero-filled array starts with every group on.
constexpr std::uint8_t kDrawnOff = 1, kStaticOff = 2, kActiveOff = 4;
}  // namespace

void HeadlessWorld::SetMeshGroupDrawn(int group, bool on) {
    // Recorded before the range check, so a refused group still shows in Calls.
    calls_.push_back(CallText("SetMeshGroupDrawn", group, on));
    if (group < 0 || group >= kMeshGroups) return;
    auto& b = groupsOff_[static_cast<std::size_t>(group)];
    // Only this switch's bit changes: a group at 5 (drawn and active off) goes to 4 when drawing
    // is turned on.
    b = on ? b & ~kDrawnOff : b | kDrawnOff;
}
void HeadlessWorld::SetStaticMeshGroup(int group, bool on) {
    calls_.push_back(CallText("SetStaticMeshGroup", group, on));
    if (group < 0 || group >= kMeshGroups) return;
    auto& b = groupsOff_[static_cast<std::size_t>(group)];
    b = on ? b & ~kStaticOff : b | kStaticOff;
}
void HeadlessWorld::SetActiveMeshGroup(int group, bool on) {
    calls_.push_back(CallText("SetActiveMeshGroup", group, on));
    if (group < 0 || group >= kMeshGroups) return;
    auto& b = groupsOff_[static_cast<std::size_t>(group)];
    b = on ? b & ~kActiveOff : b | kActiveOff;
}
void HeadlessWorld::SetCollisionGroupMeshGroup(int group, int collisionGroup) {
    if (callLog) callLog->Record("SetCollisionGroupMeshGroup", {group, collisionGroup});
    if (group < 0 || group >= kMeshGroups) return;
    groupCollision_[static_cast<std::size_t>(group)] = collisionGroup;
}
void HeadlessWorld::SetTimeToDeleteMeshGroup(int group, double seconds, double randomize, bool last) {
    if (callLog) callLog->Record("SetTimeToDeleteMeshGroup", {group, seconds, randomize, last});
}
std::optional<int> HeadlessWorld::MeshGroupCollisionGroup(int group) const {
    // A group out of range gets the same answer as one never given a collision group.
    if (group < 0 || group >= kMeshGroups) return std::nullopt;
    return groupCollision_[static_cast<std::size_t>(group)];
}
void HeadlessWorld::SetAmbientLight(Vec3 rgb) {
    calls_.push_back(CallText("SetAmbientLight", rgb.x, rgb.y, rgb.z));
    ambient_ = rgb;
}
void HeadlessWorld::SetDirectionalLight(Vec3 rgb) {
    calls_.push_back(CallText("SetDirectionalLight", rgb.x, rgb.y, rgb.z));
    directional_ = rgb;
}
void HeadlessWorld::SetDirLight(Vec3 dir, std::uint32_t color, double intensity) {
    if (callLog) callLog->Record("WORLD.SetDirLight", {dir.x, dir.y, dir.z, static_cast<double>(color), intensity});
    // Unpacks red, green and blue from the low 24 bits, each 0 to 255, and ignores the top byte:
    // 0x00ff8000 gives (255, 128, 0). This overwrites what SetDirectionalLight kept; direction and
    // intensity live only in the call record.
    directional_ = {static_cast<double>((color >> 16) & 0xff), static_cast<double>((color >> 8) & 0xff),
                    static_cast<double>(color & 0xff)};
}
// The sky flashes many times a second in a storm: its record keeps numbers, written out as text
// only when read.
void HeadlessWorld::FlashSkyTexture(int mode, int frame) {
    if (callLog) callLog->Record("WORLD.FlashSkyTexture", {mode, frame});
    // Mode 0 ends the flash whatever the frame; any other mode shows the given frame.
    if (mode == 0) {
        skyFlash_.reset();
    } else {
        skyFlash_ = frame;
    }
}
bool HeadlessWorld::MeshGroupDrawn(int group) const {
    // Groups out of range answer false, though nobody switched them off.
    return group >= 0 && group < kMeshGroups && !(groupsOff_[static_cast<std::size_t>(group)] & kDrawnOff);
}
bool HeadlessWorld::StaticMeshGroupOn(int group) const {
    return group >= 0 && group < kMeshGroups && !(groupsOff_[static_cast<std::size_t>(group)] & kStaticOff);
}
bool HeadlessWorld::ActiveMeshGroupOn(int group) const {
    return group >= 0 && group < kMeshGroups && !(groupsOff_[static_cast<std::size_t>(group)] & kActiveOff);
}

void HeadlessWorld::HitPhysicObject(EntityHandle e, Vec3 at, Vec3 impulse) {
    // A strike on an entity the store does not hold, or with a coordinate that is not finite,
    // leaves no record.
    if (!callLog || !store_.Contains(e) || !IsFinite(at) || !IsFinite(impulse)) return;
    callLog->Record("HitPhysicObject", {static_cast<double>(e), at.x, at.y, at.z, impulse.x, impulse.y, impulse.z});
}

}  // namespace grim::headless
