// The engine's own codes that its calls take: entity types, physics body shapes and collision
// groups. The engine reads these exact numbers, so every value is fixed.
#pragma once

namespace grim {

// Engine entity types (there is no 7).
struct ETypes {
    static constexpr int None = 0;
    static constexpr int Mesh = 1;
    static constexpr int Light = 2;
    static constexpr int ParticleFX = 3;
    static constexpr int Model = 4;
    static constexpr int Region = 5;
    static constexpr int Decal = 6;
    static constexpr int Billboard = 8;
    static constexpr int Environment = 9;
    static constexpr int Trail = 10;
    static constexpr int Sound = 11;
};

// Shapes of physics bodies; Sphere is the same shape as Simple.
struct BodyTypes {
    static constexpr int Default = 0;
    static constexpr int Simple = 1;
    static constexpr int Sphere = 1;
    static constexpr int Fatter = 2;
    static constexpr int DefaultSweep = 3;
    static constexpr int FromMesh = 4;
    static constexpr int FromMeshNonConvex = 5;
    static constexpr int FromMeshNotCentered = 7;
    static constexpr int SphereSweep = 9;
    static constexpr int FatterSweep = 10;
    static constexpr int FromMeshSweep = 11;
    static constexpr int FromRagdoll = 15;
    static constexpr int Player = 100;
};

// Physics collision groups; 11 to 19 are unused.
struct ECollisionGroups {
    static constexpr int Fixed = 1;
    static constexpr int Phantom = 2;
    static constexpr int Normal = 3;
    static constexpr int Body = 4;
    static constexpr int Missile = 5;
    static constexpr int Ragdoll = 6;
    static constexpr int Noncolliding = 7;
    static constexpr int Particles = 8;
    static constexpr int InsideItems = 9;
    static constexpr int RagdollNonColliding = 10;
    static constexpr int RagdollColliding = 20;
    static constexpr int RagdollSpecial = 21;
    static constexpr int Barrier = 22;
    static constexpr int PlayerBody = 23;
    static constexpr int FixedSpecial = 24;
    static constexpr int OnlyWithFixedSpecial = 25;
    static constexpr int HCGNormalNCWithSelf = 26;
    static constexpr int MonsterBarrier = 27;
    // Collides like Fixed, and also with Noncolliding.
    static constexpr int HCGFixedWithNoncollidable = 28;
    static constexpr int HCGNormalBodyNCWithSelf = 29;
    static constexpr int ClientGrenade = 30;
};

}  // namespace grim
