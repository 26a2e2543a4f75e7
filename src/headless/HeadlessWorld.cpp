// WORLD of the headless engine. The map format: one named world entity a line, "name x y z";
// "#" starts a comment.
#include "headless/HeadlessWorld.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "platform/Codes.h"

namespace grim::headless {

HeadlessWorld::HeadlessWorld(EntityStore& store, const FS& fs, SYSTEM& sys) : store_(store), fs_(fs), sys_(sys) {
    store_.OnRelease([this](EntityHandle e, const EntityState& s) {
        if (s.mapEntity) ForgetMapEntity(e);
    });
}

void HeadlessWorld::AddEntity(EntityHandle e) {
    if (auto* s = store_.Find(e)) s->inWorld = true;
}
void HeadlessWorld::RemoveEntity(EntityHandle e) {
    if (auto* s = store_.Find(e)) s->inWorld = false;
}
bool HeadlessWorld::IsInWorld(EntityHandle e) const {
    const auto* s = store_.Find(e);
    return s && s->inWorld;
}

void HeadlessWorld::ForgetMapEntity(EntityHandle e) {
    std::erase(mapEntities_, e);
    std::erase_if(mapByName_, [e](const auto& kv) { return kv.second == e; });
}

void HeadlessWorld::ClearMap() {
    const std::vector<EntityHandle> old = std::exchange(mapEntities_, {});
    mapByName_.clear();
    loadedMap_.clear();
    for (EntityHandle e : old) store_.Remove(e);
}

bool HeadlessWorld::LoadMap(const std::string& path) {
    ClearMap();
    if (path.empty()) return true;
    auto text = fs_.ReadFile(path);
    if (!text) return false;
    loadedMap_ = path;
    std::istringstream in(*text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name)) continue;
        Vec3 p;
        std::string rest;
        if (!(fields >> p.x >> p.y >> p.z) || (fields >> rest)) {
            sys_.Log(path + ":" + std::to_string(lineNo) + ": not a map entity line");
            continue;
        }
        if (mapByName_.count(name)) {
            sys_.Log(path + ":" + std::to_string(lineNo) + ": map entity " + name + " given twice");
            continue;
        }
        auto [e, s] = store_.Add(ETypes::Mesh, name);
        s.pos = p;
        s.inWorld = true;
        s.mapEntity = true;
        mapEntities_.push_back(e);
        mapByName_.emplace(name, e);
    }
    return true;
}

EntityHandle HeadlessWorld::FindEntityByName(const std::string& name) const {
    auto it = mapByName_.find(name);
    return it == mapByName_.end() ? NoEntity : it->second;
}

void HeadlessWorld::LateVBsBegin() { ++switches_.lateVBsBegun; }
void HeadlessWorld::LateVBsEnd() { ++switches_.lateVBsEnded; }
void HeadlessWorld::UpdateAllEntities() { ++switches_.entityUpdates; }
void HeadlessWorld::SetGameVisible(bool on) { switches_.gameVisible = on; }
void HeadlessWorld::ApplyTweaks() { ++switches_.tweaksApplied; }
void HeadlessWorld::EnableDemonFX(bool on) { switches_.demonFX = on; }
void HeadlessWorld::SetupFog(double density) { switches_.fog = density; }
void HeadlessWorld::EnableOcclude(bool on) { switches_.occlude = on; }
void HeadlessWorld::SetWorldSpeed(double speed) { switches_.worldSpeed = speed; }

}  // namespace grim::headless
