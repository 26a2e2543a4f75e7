// WORLD of the headless engine: membership of entities, the loaded map with its named entities,
// fixed geometry and waypoints (headless/MapFile.h), the world-wide switches as the layer last set
// them, and line traces against the fixed geometry and the sphere of each pawn in the world and
// in the intersection solver.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "headless/CallText.h"
#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"
#include "headless/SphereGrid.h"
#include "headless/WaypointGraph.h"
#include "platform/ENGINELOG.h"
#include "platform/FS.h"
#include "platform/SYSTEM.h"
#include "platform/WORLD.h"

namespace grim::headless {

// The world-wide switches, as the layer last set them.
struct WorldSwitches {
    bool gameVisible = true, demonFX = false, occlude = true, occludeAntiPortals = true, superDemonFX = false;
    int ghostsFX = 0;
    double fog = 0, worldSpeed = 1;
    int lateVBsBegun = 0, lateVBsEnded = 0, entityUpdates = 0, tweaksApplied = 0;
};

class HeadlessWorld final : public WORLD {
public:
    // ---- the menus' video settings, recorded in order (Calls) ----
    void SetDrawDynLights(int setting) override { calls_.push_back(CallText("SetDrawDynLights", setting)); }
    void SetFarClipDist(double distance) override { calls_.push_back(CallText("SetFarClipDist", distance)); }
    void SetupFog(int mode, double start, double end, double density, std::uint32_t color) override {
        calls_.push_back(CallText("SetupFog", mode, start, end, density, color));
    }
    // The new game's state switch, recorded with them.
    void SwitchToState(int state) override { calls_.push_back(CallText("SwitchToState", state)); }
    const std::vector<std::string>& Calls() const { return calls_; }
    // The render-target calls, recorded in order with the rest.
    void SetRenderTarget(int target, const RenderTargetArgs& a) override {
        calls_.push_back(CallText("SetRenderTarget", target, a[0], a[1], a[2], a[3], a[4], a[5], a[6]));
    }

    // ---- mesh groups and lights: kept, and recorded in Calls (the sky flash in the call log) ----
    void SetMeshGroupDrawn(int group, bool on) override;
    void SetStaticMeshGroup(int group, bool on) override;
    void SetActiveMeshGroup(int group, bool on) override;
    void SetCollisionGroupMeshGroup(int group, int collisionGroup) override;
    void SetTimeToDeleteMeshGroup(int group, double seconds, double randomize, bool last) override;
    // The collision group a mesh group's pieces were given; nothing before the first call.
    std::optional<int> MeshGroupCollisionGroup(int group) const;
    void SetAmbientLight(Vec3 rgb) override;
    void SetDirectionalLight(Vec3 rgb) override;
    void SetDirLight(Vec3 dir, std::uint32_t color, double intensity) override;
    void FlashSkyTexture(int mode, int frame) override;
    // A group is drawn and solid until switched off; groups outside 0 to kMeshGroups - 1 are refused.
    static constexpr int kMeshGroups = 256;
    bool MeshGroupDrawn(int group) const;
    bool StaticMeshGroupOn(int group) const;
    bool ActiveMeshGroupOn(int group) const;
    Vec3 AmbientLight() const { return ambient_; }
    Vec3 DirectionalLight() const { return directional_; }
    // The sky's frame shown lit, or nothing while the sky shows no flash.
    std::optional<int> SkyFlashFrame() const { return skyFlash_; }

    // Maps are read through `fs`, their bad lines go to the log of `sys`; a map's geometry and
    // waypoints replace what `geometry` and `waypoints` held.
    // `grid` is the bodies' sphere grid, which other traces share.
    HeadlessWorld(EntityStore& store, const FS& fs, SYSTEM& sys, LevelGeometry& geometry, WaypointGraph& waypoints,
                  SphereGrid& grid);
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
    // Kept in Switches and recorded in the call log.
    void EnableOccludeAntiPortals(bool on) override;
    void EnableGhostsFX(int on) override;
    void EnableSuperDemonFX(bool on) override;
    void SetWorldSpeed(double speed) override;
    // The nearest of the fixed geometry (LevelGeometry::Trace) and the pawn spheres that the
    // segment enters; a sphere that holds `from` is not hit (a trace leaving a body does not hit
    // that body); at equal distances the geometry is hit.
    TraceHit LineTrace(Vec3 from, Vec3 to) override;
    // The fixed geometry only, unless a test scripted the answers: then the next scripted answer
    // (recorded in the call log with the segment), whatever the geometry holds.
    TraceHit LineTraceFixedGeom(Vec3 from, Vec3 to) override;
    // Queues an answer for the next LineTraceFixedGeom; answers are given in the order queued.
    void ScriptFixedGeomTrace(const TraceHit& answer) { scriptedTraces_.push_back(answer); }
    void Explosion2(Vec3 at, double strength, double range, EntityHandle attacker, int attackType,
                    double damage) override;
    // Ragdoll parts and loose bodies are not simulated: the strike goes to the call record.
    void HitPhysicObject(EntityHandle e, Vec3 at, Vec3 impulse) override;
    ENGINELOG* callLog = nullptr;  // the engine's call record, set by the engine

    std::size_t MapEntityCount() const { return mapEntities_.size(); }
    const std::string& LoadedMap() const { return loadedMap_; }
    const WorldSwitches& Switches() const { return switches_; }

private:
    void ClearMap();
    // The nearest sphere that the segment enters nearer than `bound` (a distance along it).
    TraceHit TraceSpheres(Vec3 from, Vec3 to, double bound) const;
    // Drops a map entity that ENTITY released from the map's lists.
    void ForgetMapEntity(EntityHandle e);

    EntityStore& store_;
    const FS& fs_;
    SYSTEM& sys_;
    LevelGeometry& geometry_;
    WaypointGraph& waypoints_;
    SphereGrid& grid_;
    std::unordered_map<std::string, EntityHandle> mapByName_;
    std::vector<EntityHandle> mapEntities_;
    std::string loadedMap_;
    WorldSwitches switches_;
    std::vector<std::string> calls_;
    // Bits of the groups switched off (drawn, static mesh, active), by group.
    std::array<std::uint8_t, kMeshGroups> groupsOff_{};
    std::array<std::optional<int>, kMeshGroups> groupCollision_{};
    Vec3 ambient_{}, directional_{};
    std::optional<int> skyFlash_;
    std::vector<TraceHit> scriptedTraces_;
};

}  // namespace grim::headless
