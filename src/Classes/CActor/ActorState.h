// The actor's state, one record per concern. CActor inherits every record, so each member keeps
// its name in the code and in the field list (`Actor.Pos`, `Actor._isWalking`); a record groups
// what one concern reads and writes, and orders its members so that they pack without holes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/ActorData.h"
#include "stock/CObject.h"

namespace grim {

// A reference as its field reads: the registry name of the object, nil once it is gone.
inline Value RefName(const Ref<CObject>& r) {
    const CObject* o = r.get();
    return o ? Value(o->_Name) : Value();
}

// The drawn per-actor speeds (`_randomizedParams`).
struct RandomizedParams {
    std::optional<double> WalkSpeed, FlySpeed, RunSpeed, RotateSpeed;
};

// What a sound or effect event found of its names the first time it fired (Effects.cpp): the
// definition of its key, the samples as played, its joint's index, the effect of a footstep.
// It holds for the template, entity and sound folder it was found with, and is found anew when
// one of them changed.
struct EventNames {
    std::shared_ptr<const ActorSubClass> sub;  // held, so that the definitions found stay
    EntityHandle entity = NoEntity;
    std::string soundDirectory;
    bool soundFound = false;
    const SoundDefinition* sound = nullptr;  // nothing: the key has no definition
    std::vector<std::string> samples;        // the definition's samples, as SampleName names them
    const Value* jointArg = nullptr;         // the joint argument the index was found for
    bool jointFound = false;
    int joint = -1;
    bool footFound = false;  // FootFX's joint, by the event's name of it
    int footJoint = -1;
    bool dustFound = false;
    const ParticleDefinition* dust = nullptr;
};

// One event of the current animation's list, its method resolved when the list was made.
struct ActorAnimEvent {
    double time = 0;
    std::string method;
    const Method* fn = nullptr;
    std::vector<Value> args;
    mutable EventNames names{};
};

// What the frame and step calls (Tick, PreUpdate, Update, the event walk, the idle test) read
// of every actor, of every concern, side by side in a few cache lines: a crowd of actors is
// walked three times a frame, and members spread over the whole actor cost a line each.
struct ActorFrame {
    // Template data, shared by the copies of a template.
    std::shared_ptr<const ActorSubClass> s_SubClass = EmptyActorSubClass();
    std::shared_ptr<const ActorAiParams> AiParams;
    Owned<CAiBrain> _AIBrain;
    // The switches that every call tests first, beside the brain and the AI parameters.
    // Steps a hit animation holds the brain; absent or false is no delay.
    std::optional<double> _hitDelay;
    // The life cycle.
    std::optional<double> enableAIin;
    std::optional<double> TimeToDelete;
    std::optional<bool> _isWalking, _flying;
    std::optional<bool> _isRotating, _rotatingWithAnim;
    std::optional<bool> _disableRotateHead;
    bool disableRotateHeadToZero = false;
    std::optional<bool> _isAnimating;
    std::optional<bool> _animLoop;
    std::optional<bool> _gibbed;
    bool AIenabled = true;
    bool _DontCheckFloors = false;
    bool _HasMovingCurve = false, _moveWithAnimation = false;
    bool _died = false;
    bool _enabledRD = false;
    // Placement.
    Vec3 Pos;
    double angle = 0;
    // Animation.
    double _CurAnimLength = 0, _CurAnimTime = 0, _LastAnimTime = -1;
    double _noAnimTimer = 1;
    std::optional<double> _walkAnimSpeed, _walkAnimSpeedMax;
    std::string Animation = "idle";
    int _CurAnimIndex = 0;
    int _lastEventCheck = 1;
    // Turning and the head's offsets that the brain's head tracking writes.
    double _angleDest = 0, _distToAngle = 0, _lastVel = 0;
    double _angleAttackX = 0, _angleAttackY = 0;
    // Walking.
    double _groundx = 0, _groundy = 0, _groundz = 0;
    std::optional<Vec3> _v_vel;
    std::optional<double> maxWalkAcc;
    std::optional<double> _notIsWalkingTimer;
};

// Identity and placement.
struct ActorPlacement {
    std::string Model = "raven";
    std::optional<Quat> Rot;
    double Scale = 1;
    double shadow = 0;
    bool IsBoss = false;
};

// The life cycle and the brain: the pawn, the AI switches, the template data and the coarse state.
struct ActorLife {
    // Template data, shared by the copies of a template (the model data and the AI parameters
    // are in ActorFrame).
    std::shared_ptr<const ActorPhysics> s_Physics;
    // The template's own goals (`_CustomAiStates`), by their names.
    std::vector<GoalPtr> _CustomAiStates;
    std::string _state = "IDLE";
    RandomizedParams _randomizedParams;
    std::optional<double> _SphereSize;
    bool CreatePO = false;
    std::optional<bool> Pinned;
    std::optional<bool> Visible;
};

// Walking (Locomotion.cpp) and flying (Flying.cpp).
struct ActorWalking {
    Vec3 _Point;
    // The velocity (units per second) that the SetVel event launches the pawn at.
    std::optional<Vec3> _vdest;
    std::optional<std::string> _runAltAnim, _forceWalkAnim;
    PathHandle _Path = NoPath;
    double WalkSpeed = 1.0, RunSpeed = 1.0;
    double _notIsWalkingTimerAmount = 3;
    double CollisionDetect = 0.4;
    double smoothFly = 1.0;
    double _checkRadius = 0.2;
    double _Speed = 0.2;
    double _lastCantMoveTime = -100, _lastlastCantMoveTime = -100;
    double _destx = 0, _desty = 0, _destz = 0, _destAngle = 0;
    double _distToEnd = 0, _distStart = 0;
    double _walkTotalMove = 0;
    double _lastgroundx = 0, _lastgroundy = 0, _lastgroundz = 0;
    // Planned and measured movement of the obstacle window, and of the window before.
    double _shouldMove = 0, _butMove = 0;
    double _lastD = 0;
    std::optional<double> FlySpeed;
    std::optional<double> randomizeWalks;
    std::optional<double> havokInfluenceInMonsterMovement;
    std::optional<double> _lastPitch;
    std::optional<double> _displacement, _overrideMovingCurve;
    std::optional<double> checkColInFlight, flyEmulateGravityEffect;
    std::optional<double> _walkMaxDist;
    std::optional<double> _lastShouldMove, _lastbutMove, _lastCheck;
    std::optional<double> _lastDistToEnd;
    bool NeverRun = false, NeverWalk = false, NeverMove = false, onlyWPmove = false, doNotUseWP = false;
    bool _walkWithAngle = false, _moveBackward = false, _preferWP = false, _disableInitialRotate = false;
    // Settings of the actor or its template.
    std::optional<bool> flyingMode, doNotDampMovementIfLastStepPassesDestination, disbleRotWhenStartWalk;
    std::optional<bool> _doNotLoopWalkAnim, _disableRotatingWhileWalking, _moveWithAnimationDoNotUpdateAngle, _panzer;
    std::optional<bool> _flyWithAngle;
    // The current walk or flight: true heading straight for the destination, absent following
    // waypoints, false refused by the floor test.
    std::optional<bool> _forceMove;
};

// Turning (Turning.cpp) and the head's offsets that the brain's head tracking writes.
struct ActorTurning {
    std::optional<std::string> _animRotName;
    double RotateSpeed = 10;
    double _angleVel = 0, _lastAngle = 0;
    std::optional<double> _angleDestAnim, _NEXTangleDestAnim;
    std::optional<double> _rotateWithAnimgStepAngle;
};

// Animation (Animation.cpp).
struct ActorAnimation {
    std::map<std::string, std::vector<ActorAnimEvent>, std::less<>> _AnimEVENTS;
    // The animation whose list in _AnimEVENTS is the current one (`_AnimationEvents`).
    std::optional<std::string> _AnimationEventsOf;
    std::string _HasMovingCurveRot;
    std::optional<std::string> _animationBeforeHit;
    double _oldAngle = 0;
    std::optional<bool> AnimationLoop;
    std::optional<bool> disableNoAnimDetection;
};

// Damage, hits and death (Damage.cpp).
struct ActorDamage {
    // The soul the body drops: absent or false none, "red" the red soul, anything else the normal one.
    Value throwHeart = false;
    std::optional<std::string> _lastHitAnim;
    std::vector<EntityHandle> _pfxWhenFrozen;
    double Health = 100;
    double DeathTimer = 100;
    double _lastDamageTime = -100;
    double _lastBlood = 0;
    std::optional<double> _HealthMax;
    std::optional<double> _HealthAfterDeath;
    std::optional<double> deathBlendTime, minimumTimeBetweenHitAnimation, forceMonsterCanAttackAnotherMonsterChance;
    std::optional<double> _deathTimer, _hitDelaySND;
    std::optional<int> _diedByAttackType;
    bool Immortal = false, NotCountable = false, disableFreeze = false, notBleeding = false;
    // Which parts of the body a projectile may strike: a joint that no ragdoll bone links, and
    // the root link; read by the projectiles' hit tests, not by the base.
    bool stakeCanHitNotLinkedJoint = false, DontTestRootLink = false;
    // What the slot-1 weapon's head counts on a dead body: hits towards its next item, items given.
    std::optional<int> _hitByGrimCount;
    int _treasuresGained = 0;
    std::optional<bool> _disableHits, _disableDeathSounds;
    std::optional<bool> _frozen, _burning;
};

// The dead body: ragdoll, gibs and electric shaking (Ragdoll.cpp).
struct ActorRagdoll {
    // Joint index to (sound, bleeds) of the registered bones.
    BoneCollisionData _raggDollPrecomputedCollData;
    std::optional<std::string> _forceGibFX;
    std::optional<Vec3> _gibbedByDemon;
    std::optional<Vec3> _A;  // the gib's self-explosion centre (`_Ax`, `_Ay`, `_Az`)
    Ref<CObject> _procBind;
    EntityHandle _electroFX = NoEntity, _electroSound = NoEntity, _fx = NoEntity;
    std::optional<double> enableGibWhenHPBelow;
    std::optional<double> _enableGibWhenHPBonusHP;
    std::optional<double> RagdollCollDamage, _forceGibExplosionStrength;
    std::optional<double> _inertiaTensorDelayedEnable, _ragdollShockTime, _shakeStr;
    std::optional<double> _enableMovedByExplosions;
    int _shakeJoint = -1;
    bool _NonCollidableWithOtherRagDolls = false;
    // StdRagdollOnCollision stands in the collision slot.
    bool _ragdollCollisions = false;
    std::optional<bool> _disableGibSound;
    std::optional<bool> _shakeStrUp;
};

// Sounds and effects (Effects.cpp).
struct ActorEffects {
    std::string _SoundDirectory;
    std::string _sndHitName;
    // The name the stoppable sound was bound under; a list compares by identity.
    Value _sndStoppableID_CBindedName;
    std::vector<EntityHandle> _trails;
    std::optional<std::string> waterImpJoint;
    Ref<CObject> _proc;
    Ref<CObject> _objWaterImpactMain;
    // The bound light the actor owns, a registered object.
    Ref<CObject> _boundLight;
    SoundHandle _sndHitId = NoSound;
    EntityHandle _sndStoppableID_CBinded = NoEntity;
    EntityHandle _trailSword = NoEntity;
    EntityHandle _trail = NoEntity;
    double waterImpAmplitude = 0, waterImpPeriod = 0, waterImpRange = 0, waterImpSpeed = 0;
    std::optional<bool> disablePFX;
};

// Throwing (Throwing.cpp).
struct ActorThrowing {
    // The object carried or about to be thrown.
    Ref<CObject> _objTakenToThrow;
    // When set, a ballistic throw only stores its launch velocity here.
    std::optional<Vec3> _getVelOnly;
    bool _throwModeRagdoll = false;
};

}  // namespace grim
