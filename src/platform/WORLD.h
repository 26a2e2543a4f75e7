// WORLD: the level world: its map and named world entities, membership of entities, and the
// world-wide switches that the level's load and release set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Types.h"

namespace grim {

class WORLD {
public:
    virtual ~WORLD() = default;
    // Puts an entity into the world with an engine flag of its own (actors pass the negation of
    // their `Visible`); the flag is recorded.
    virtual void AddEntity(EntityHandle e, bool flag = false) = 0;
    virtual void RemoveEntity(EntityHandle e) = 0;
    virtual bool IsInWorld(EntityHandle e) const = 0;
    // Loads a map file ("../Data/Maps/..."), replacing the map in the world; an empty path only
    // empties the world's map. False when the file cannot be read (the world's map is then empty).
    virtual bool LoadMap(const std::string& path) = 0;
    // The map's world entity of that name; NoEntity when the map has none.
    virtual EntityHandle FindEntityByName(const std::string& name) const = 0;
    // Brackets the creation of a level's vertex buffers.
    virtual void LateVBsBegin() = 0;
    virtual void LateVBsEnd() = 0;
    // Refreshes every entity of the world after a load.
    virtual void UpdateAllEntities() = 0;
    // Whether the game world is drawn at all.
    virtual void SetGameVisible(bool on) = 0;
    // Applies the stock tunables that the world reads.
    virtual void ApplyTweaks() = 0;
    virtual void EnableDemonFX(bool on) = 0;
    // Fog density; 0 removes the fog.
    virtual void SetupFog(double density) = 0;
    virtual void EnableOcclude(bool on) = 0;
    // Occlusion by the map's anti-portals, apart from the portals' own.
    virtual void EnableOccludeAntiPortals(bool on) = 0;
    // The world's ghosts effect (1 on, 0 off) and its super-demon effect.
    virtual void EnableGhostsFX(int on) = 0;
    virtual void EnableSuperDemonFX(bool on) = 0;
    // Speed factor of the world's simulation (1 normal).
    virtual void SetWorldSpeed(double speed) = 0;

    // A line trace from one point to another: against everything in the tracer, or against the
    // level's fixed geometry only.
    struct TraceHit {
        bool hit = false;
        double distance = 0;
        Vec3 point, normal;
        EntityHandle entity = NoEntity;
    };
    virtual TraceHit LineTrace(Vec3 from, Vec3 to) = 0;
    virtual TraceHit LineTraceFixedGeom(Vec3 from, Vec3 to) = 0;
    // The engine's side of an explosion at a point: strength, range, the attacking entity (none:
    // NoEntity), attack type and damage. The stock `Explosion2` calls it, then pushes the bodies in
    // range and reports each entity reached.
    virtual void Explosion2(Vec3 at, double strength, double range, EntityHandle attacker, int attackType,
                            double damage) = 0;
    // Strikes the physics body of an entity (a ragdoll part, a loose body) at a point with an
    // impulse; a body that takes no pushes ignores it.
    virtual void HitPhysicObject(EntityHandle e, Vec3 at, Vec3 impulse) = 0;
    // ---- the menus' video settings ----
    virtual void SetDrawDynLights(int setting) = 0;
    virtual void SetFarClipDist(double distance) = 0;
    // The fog of a level: mode, start and end distances, density and packed colour.
    virtual void SetupFog(int mode, double start, double end, double density, std::uint32_t color) = 0;
    // ---- the level's mesh groups and lights, as the level scripts switch them ----
    // Whether a static mesh group is drawn, and whether its static mesh collides.
    virtual void SetMeshGroupDrawn(int group, bool on) = 0;
    virtual void SetStaticMeshGroup(int group, bool on) = 0;
    // Switches an active (breakable) mesh group on or off.
    virtual void SetActiveMeshGroup(int group, bool on) = 0;
    // The collision group of a mesh group's pieces, and how long they last once set loose (with
    // its random spread; `last` keeps the pieces until they come to rest).
    virtual void SetCollisionGroupMeshGroup(int group, int collisionGroup) = 0;
    virtual void SetTimeToDeleteMeshGroup(int group, double seconds, double randomize, bool last) = 0;
    // The level's ambient light and its directional light, colours of 0 to 255 a channel.
    virtual void SetAmbientLight(Vec3 rgb) = 0;
    virtual void SetDirectionalLight(Vec3 rgb) = 0;
    // The directional light whole: its direction, packed colour (0xRRGGBB) and intensity.
    virtual void SetDirLight(Vec3 dir, std::uint32_t color, double intensity) = 0;
    // The sky's flash: mode 10 shows the sky lit with one of its frames; (0, 0) ends the flash.
    virtual void FlashSkyTexture(int mode, int frame) = 0;
    // ---- the new game's ----
    // Puts the engine into one of its states; the campaign choice passes 2 first.
    virtual void SwitchToState(int state) = 0;
    // ---- the hit process's screen blend ----
    // Where the world is drawn: 0 the screen (normal rendering), another target blends the last
    // frames through it; the seven values after it are the blend's own settings.
    using RenderTargetArgs = std::array<double, 7>;
    virtual void SetRenderTarget(int target, const RenderTargetArgs& args) = 0;
};

}  // namespace grim
