// PREVIEW: the calls of the WORLD, ENTITY, MDL, CAM and INP libraries that only the menus make:
// drawing one model by hand for the player preview (ambient colour, frame counter, a model's tick,
// lights and draw, mesh visibility, a temporary camera) and releasing the world when a client
// leaves its server. Kept apart from the main interfaces, which stay as the game uses them.
#pragma once

#include <array>
#include <string>

#include "platform/Types.h"

namespace grim {

// The world's ambient colour: red, green, blue and a fourth value, as the engine keeps it.
using AmbientRGBA = std::array<double, 4>;

class PREVIEW {
public:
    virtual ~PREVIEW() = default;
    // ---- WORLD ----
    // Releases the world's level (the map and its entities).
    virtual void WorldRelease() = 0;
    // Frees the entities whose release was delayed.
    virtual void DeleteDelayedEntities() = 0;
    virtual AmbientRGBA GetAmbientColor() const = 0;
    virtual void AmbientColor(double r, double g, double b, double a) = 0;
    virtual void AdvanceFrameCounter() = 0;
    // ---- ENTITY ----
    // Advances a model's animation by hand.
    virtual void Tick(EntityHandle e, double seconds) = 0;
    virtual void ResetLights(EntityHandle e) = 0;
    virtual void AddLight(EntityHandle e, EntityHandle light) = 0;
    virtual void Draw(EntityHandle e) = 0;
    // The model's own ambient colour, on or off.
    virtual void SetAmbient(EntityHandle e, bool on, double r, double g, double b) = 0;
    // ---- MDL ----
    virtual void SetMeshVisibility(EntityHandle e, const std::string& mesh, bool shown) = 0;
    // ---- CAM ----
    virtual Vec3 GetRotation() const = 0;
    virtual void LookAt(Vec3 target) = 0;
    // Puts the camera at a position with a rotation (as GetPos and GetRotation give them).
    virtual void SetTransform(Vec3 pos, Vec3 rotation) = 0;
    virtual void UpdateViewport() = 0;
    // ---- INP ----
    // The real seconds of the last frame.
    virtual double GetTimeDelta() const = 0;
};

}  // namespace grim
