// WORLD of the headless engine: membership of entities, the loaded map and its named entities,
// the world-wide switches as the layer last set them, and line traces: against the sphere of each
// pawn in the world and in the intersection solver; the level's fixed geometry has no shapes yet.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "headless/EntityStore.h"
#include "platform/FS.h"
#include "platform/SYSTEM.h"
#include "platform/WORLD.h"

namespace grim::headless {

// The world-wide switches, as the layer last set them.
struct WorldSwitches {
    bool gameVisible = true, demonFX = false, occlude = true;
    double fog = 0, worldSpeed = 1;
    int lateVBsBegun = 0, lateVBsEnded = 0, entityUpdates = 0, tweaksApplied = 0;
};

class HeadlessWorld final : public WORLD {
public:
    // Maps are read through `fs`; their bad lines go to the log of `sys`.
    HeadlessWorld(EntityStore& store, const FS& fs, SYSTEM& sys);
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    // The flag is the engine's own; it is recorded, and drawing is left to EnableDraw.
    void AddEntity(EntityHandle e, bool flag = false) override;
    void RemoveEntity(EntityHandle e) override;
    bool IsInWorld(EntityHandle e) const override;
    bool LoadMap(const std::string& path) override;
    EntityHandle FindEntityByName(const std::string& name) const override;
    void LateVBsBegin() override;
    void LateVBsEnd() override;
    void UpdateAllEntities() override;
    void SetGameVisible(bool on) override;
    void ApplyTweaks() override;
    void EnableDemonFX(bool on) override;
    void SetupFog(double density) override;
    void EnableOcclude(bool on) override;
    void SetWorldSpeed(double speed) override;
    // The nearest pawn sphere that the segment enters; one that holds `from` is not hit (a trace
    // leaving a body does not hit that body).
    TraceHit LineTrace(Vec3 from, Vec3 to) override;
    TraceHit LineTraceFixedGeom(Vec3 from, Vec3 to) override;

    std::size_t MapEntityCount() const { return mapEntities_.size(); }
    const std::string& LoadedMap() const { return loadedMap_; }
    const WorldSwitches& Switches() const { return switches_; }

private:
    void ClearMap();
    // Drops a map entity that ENTITY released from the map's lists.
    void ForgetMapEntity(EntityHandle e);

    EntityStore& store_;
    const FS& fs_;
    SYSTEM& sys_;
    std::unordered_map<std::string, EntityHandle> mapByName_;
    std::vector<EntityHandle> mapEntities_;
    std::string loadedMap_;
    WorldSwitches switches_;
};

}  // namespace grim::headless
