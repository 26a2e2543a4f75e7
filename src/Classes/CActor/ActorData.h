// The template data an actor reads: `s_SubClass` (model data: animations and their events, sound
// and particle definitions, effects, head tracking, turn animations), `s_Physics` and `AiParams`.
// Each is read once, when the template's data file sets it, into a typed record that every copy
// of the template shares and none writes.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "stock/Value.h"

namespace grim {

// Told of each entry of the data that is passed over, with the reason.
using DataWarn = std::function<void(const std::string&)>;

// An animation event: at `time` seconds of animation time, the actor's method `method` runs
// with up to seven arguments.
struct AnimEvent {
    double time = 0;
    std::string method;
    std::vector<Value> args;
};

// An entry of `Animations`: a positional list in the data.
struct AnimRecord {
    std::optional<double> speed;  // time scale; 1.0 when absent
    // The moving curve as the data gives it: absent, true/false, or a channel mask.
    Value movingCurve;
    bool hasMovingCurveEntry = false;
    std::vector<AnimEvent> events;
    std::optional<double> blend;  // seconds; 0.201 when absent
    bool moveWithAnimation = false;
};

struct SoundDefinition {
    std::vector<std::string> samples;
    bool disablePitch = false;
    std::optional<double> playChance;
    std::optional<double> dist1, dist2;
    std::optional<std::string> joint;
    bool loop = false;
};

struct ParticleDefinition {
    std::string pfx;
    std::optional<double> scale;
    std::optional<std::string> joint;
    std::optional<Vec3> offset;
    bool rotateWithJoint = false;
    std::optional<Vec3> rotateWithJointOffset;
};

struct FresnelDefinition {
    double Refract = 0, Fresnel = 0;
    Vec3 ReflTint, RefrTint;  // R, G, B
};

struct BindFXRow {
    std::string name;
    double scale = 1;
    std::string joint;
    Vec3 offset;
};

struct TrailDefinition {
    std::string name;
    std::vector<std::string> joints;
};

struct BindLightDefinition {
    std::string templateKey;
    std::string joint;
};

// A bone list of a ragdoll or gib (`RagdollCollisions`, `RagdollCollisionsGib`): rows (joint,
// sound, bleeds) and the engine's limits of its reports.
struct RagdollCollisionSet {
    struct Bone {
        std::string joint;
        std::optional<std::string> sound;
        bool bleeds = false;
    };
    std::vector<Bone> Bones;
    double MinTime = 0, MinStren = 0;
};

// What a ragdoll or gib registered of its bones: joint index to (sound, bleeds).
using BoneCollisionData = std::map<int, std::pair<std::optional<std::string>, bool>>;
// That map as its field reads: a list of rows (joint, sound, bleeds) in joint order.
Value BoneDataValue(const BoneCollisionData& bones);

// A row of `GibEmitters`: an effect bound to a joint of the gib.
struct GibEmitter {
    std::string joint, effect;
    Value rotateWithJoint;
};

struct ActorSubClass {
    std::map<std::string, AnimRecord, std::less<>> Animations;
    std::map<std::string, std::vector<AnimEvent>, std::less<>> SoundsDefinitionsBindings;
    std::vector<BindFXRow> bindFX;
    std::optional<double> bindFXkeepScale;
    std::vector<TrailDefinition> Trails;
    std::optional<BindLightDefinition> BindLight;
    std::vector<std::pair<std::string, std::string>> xchgTextures;
    std::optional<std::string> SoundDir;
    bool rotateHead = false;
    std::optional<std::string> rotateHeadBone;
    std::optional<Vec3> rotateHeadRight, rotateHeadLeft, rotateHeadCoords, rotateHeadCoordsAdd;
    std::map<std::string, SoundDefinition, std::less<>> SoundsDefinitions;
    std::map<std::string, ParticleDefinition, std::less<>> ParticlesDefinitions;
    std::map<std::string, std::array<double, 4>, std::less<>> Specular;
    std::map<std::string, FresnelDefinition, std::less<>> RefractFresnel;
    std::optional<std::string> rotate45L, rotate45R, rotate90L, rotate90R;
    std::vector<std::string> Ambients;
    // The brain, damage and the dead body (Classes/Ai, Damage.cpp, Ragdoll.cpp).
    std::optional<double> rotateHeadAngle;  // the number `rotateHead` gives: the head's limit
    double rotateHeadMaxSpeed = 0;
    std::vector<std::string> Falling, Hits, notBleedingJoints;
    std::optional<std::vector<std::string>> DeathJoints;
    std::optional<std::string> ragdollJoint, gibFX, gibShader;
    bool CollidableRagdoll = false;
    std::optional<RagdollCollisionSet> RagdollCollisions, RagdollCollisionsGib;
    std::vector<GibEmitter> GibEmitters;
    std::optional<double> GibExplosionStrength, GibExplosionRange, GibExplosionDeltaY;
    // The table as the data gave it, for the entries that later code reads.
    Value raw;
};

struct ActorPhysics {
    std::optional<int> BodyType;
    std::optional<double> BodyScale, Mass, Friction, Restitution, RagdollFriction, InertiaTensorMultiplier;
    Value raw;
};

// The gun record `weapon` of a shooting monster; angles in degrees. A number out of its range
// is passed over when read, so that an attack needing it is skipped.
struct GunRecord {
    double spreadAngle = 0;
    std::optional<double> maxDist;
    std::optional<int> bulletsPerShot;
    std::optional<double> damagePerBullet;
    double PO_HitForce = 0;
    std::optional<double> maxYaw, maxPitch;
    std::optional<std::string> fireParticle;
    double fireParticleSize = 1;
    std::string bulletHitWallParticle = "RifleHitWall";
    double bulletHitWallParticleSize = 0.5;
};

struct ActorAiParams {
    std::vector<std::string> aiGoals;
    bool alwaysSee = false;
    double viewDistance = 0, viewDistance360 = 0, viewAngle = 0, viewAnglePitch = 0;
    std::optional<double> attackRange;
    // The senses and the body (Classes/Ai, Damage.cpp).
    double updateSpeed = 0;
    bool huntPlayer = false, seeThruWalls = false, forceRotateHead = false, madonnaFX = false;
    std::optional<std::string> walkArea;
    std::optional<double> walkStep, immortalBodiesCounter;
    // Attacks: the gun and its muzzles, the melee blow, the throw.
    std::optional<GunRecord> weapon;
    std::optional<std::string> weaponBindPos, secondWeaponBindPos;
    std::optional<Vec3> weaponBindPosShift, secondWeaponBindPosShift;
    std::optional<double> weaponDamage, weaponRange, attackRangeAngle;
    std::optional<std::string> ThrowableItem, throwItemBindTo, hideMesh;
    std::optional<Vec3> throwItemBindToOffset;
    std::optional<double> throwDeltaY, throwMaxAngleYawDiff, throwMaxAnglePitchDiff, throwVelocity, throwAngle;
    std::optional<double> throwDistMinus, throwAngularVelocitySpeed, escapeAfterThrowTime;
    Value raw;
};

// Readers of the data's tables; an entry of a wrong form is passed over with a warning, and the
// rest is read. A value that is no table gives nothing.
std::shared_ptr<const ActorSubClass> ReadActorSubClass(const Value& v, const DataWarn& warn);
std::shared_ptr<const ActorPhysics> ReadActorPhysics(const Value& v, const DataWarn& warn);
std::shared_ptr<const ActorAiParams> ReadActorAiParams(const Value& v, const DataWarn& warn);

// The record of the class itself: an empty sound definition map.
const std::shared_ptr<const ActorSubClass>& EmptyActorSubClass();

}  // namespace grim
